// The one table of the save record's keys: for each field its key text, encoding, index range and
// default. Loading, saving, defaults and comparison all walk this table, so a field is added in one
// place.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "data/SaveRecord.h"

enum class SaveType {
    Int,    ///< decimal text, read by the atoi rule clamped to 32 bits; absent or empty: the default
    Bool,   ///< "true" / "false"; anything else: the default
    Text,   ///< unchanged; absent: empty
    Quad,   ///< "a-b-c-d"; missing parts read 0
    Amount, ///< held as decimal text, stored as the int encoding of its value
};

struct SaveKey {
    /// The key is `prefix` + index (+ `middle` + page), or `prefix` alone for a single value.
    const char* prefix;
    const char* middle;
    SaveType type;
    int count;     ///< indexes 0..count-1; 0 for a single value
    int pageCount; ///< pages of a two-index key ("itemposconfig_<slot>_page_<page>"), else 0
    int32_t defaultValue;
    int32_t (*defaultAt)(int index); ///< a default that depends on the index, or null
    void* (*field)(SaveRecord& record);

    /// Values this key stands for (indexes times pages).
    int valueCount() const;
    /// The key text of value i (for a two-index key i = page * count + slot).
    std::string keyText(int i) const;
    int32_t defaultOf(int i) const { return defaultAt ? defaultAt(i) : defaultValue; }
};

/// Every key of the record, in the record's order.
std::span<const SaveKey> saveKeys();

/// The activity reward map's names and index count ("key_activity_<name>_rewardget_<i>").
std::span<const char* const> saveActivityNames();
inline constexpr int kSaveActivityIndexCount = 4;
std::string saveActivityKey(const std::string& name, int index);

/// The C atoi rule (blanks, a sign, leading digits, anything else 0) saturated to 32 bits.
int32_t parseSaveInt(const std::string& text);

/// Sets value i of the key to its default.
void setSaveDefault(const SaveKey& key, int i, SaveRecord& record);
/// Decodes a stored text (or its absence) into value i.
void decodeSaveValue(const SaveKey& key, int i, const std::string* stored, SaveRecord& record);
/// The stored text of value i.
std::string encodeSaveValue(const SaveKey& key, int i, SaveRecord& record);
/// Whether value i differs between the two records.
bool saveValueDiffers(const SaveKey& key, int i, SaveRecord& a, SaveRecord& b);

/// a + b held to the 32-bit range: counters and currencies stop at the ends instead of wrapping.
int32_t addSaturating(int32_t a, int32_t b);
