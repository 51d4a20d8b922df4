// Checked reading of one game-data table: the file read (and deciphered for "jsonb/"), parsed, and every
// field taken with its JSON type checked. The first defect is logged once, naming the file, the member
// and the key, and the reader stays failed; its getters then answer zero values, so a loader can read on
// and simply throw its records away when ok() is false.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/TableScratch.h"

class TableReader {
public:
    using Value = rapidjson::Value;

    /// Deepest nesting of arrays and objects accepted; the tables need four.
    static constexpr int kMaxDepth = 32;

    /// Reads and parses the file; enciphered files are deciphered first. With a scratch, its memory is
    /// used while this reader lives (the reader must not outlive it).
    TableReader(std::string file, bool enciphered, TableScratch* scratch = nullptr);
    /// Parses bytes already in memory (deciphered when asked) as if read from `file`.
    TableReader(std::string file, std::string bytes, bool enciphered);
    ~TableReader();

    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;

    bool ok() const { return !_failed; }
    const std::string& file() const { return _file; }
    const Value& root() const { return *_document; }

    /// The member or element named in later messages.
    void setMember(std::string member) { _member = std::move(member); }

    /// Logs the defect (only the first of a reader) and marks the reader failed. Always false.
    bool fail(const std::string& key, const std::string& what);

    /// The root's members "<prefix>0" .. "<prefix>N-1", N being its member count, each an object; empty
    /// (failed) for a root that is no object, has no members or misses a number.
    std::vector<const Value*> numberedMembers(const char* prefix);
    /// The root array's elements (objects when asked); empty (failed) for a root that is no array or
    /// has no elements.
    std::vector<const Value*> elements(bool objects);

    // Fields of an object. "integer" wants a JSON integer in the 32-bit range; "number" any number,
    // truncated toward zero (saturating) for an int. A missing key or another type fails.
    int32_t integer(const Value& object, const char* key);
    int32_t numberAsInt(const Value& object, const char* key);
    float number(const Value& object, const char* key);
    bool boolean(const Value& object, const char* key);
    std::string string(const Value& object, const char* key);
    /// The array under the key with at least minSize elements, or null (failed).
    const Value* array(const Value& object, const char* key, size_t minSize = 0);
    /// Whether the object has the key (for optional keys).
    static bool has(const Value& object, const char* key);

    // Values already in hand; `label` names them in messages ("attlogic[2].round").
    int32_t integerOf(const Value* value, const std::string& label);
    int32_t numberAsIntOf(const Value* value, const std::string& label);
    float numberOf(const Value* value, const std::string& label);
    std::string stringOf(const Value* value, const std::string& label);
    const Value* arrayOf(const Value* value, const std::string& label, size_t minSize = 0);
    const Value* objectOf(const Value* value, const std::string& label);
    /// Every element an integer, at least minSize of them.
    std::vector<int32_t> integers(const Value& object, const char* key, size_t minSize = 0);

    /// "key[i]", the label of an array element in messages.
    static std::string indexed(const char* key, size_t i) {
        return std::string(key) + "[" + std::to_string(i) + "]";
    }

    /// The value under the key, or null.
    static const Value* find(const Value& object, const char* key);

private:
    using Pool = rapidjson::MemoryPoolAllocator<>;

    /// Parses the NUL-terminated text in place (its strings stay in it); it is already deciphered and
    /// `enciphered` only shapes the message.
    void parse(std::vector<char>& text, bool enciphered);

    std::string _file;
    std::string _member;
    TableScratch* _scratch = nullptr; // held while this reader lives, or null
    std::vector<char> _ownText;       // the text when no scratch is held
    std::optional<Pool> _pool;        // over the scratch's block when one is held
    std::optional<rapidjson::Document> _document;
    bool _failed = false;
};

/// Truncates toward zero into the 32-bit range.
int32_t truncateToInt(double value);
