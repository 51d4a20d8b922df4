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

/// Names a value in messages ("attlogic[2].round") without building the text: a key, or a parent label
/// with an index or a field after it, formatted only when a check fails. A label refers to its parent and
/// to the texts it was made from, so it lives no longer than they do (a full expression, or a loop body).
class TableLabel {
public:
    TableLabel(const char* key) : _text(key) {}
    TableLabel(const std::string& key) : _text(key.c_str()) {}
    /// "key[index]".
    TableLabel(const char* key, size_t index) : _text(key), _index(index), _indexed(true) {}

    /// "this[index]".
    TableLabel at(size_t index) const { return TableLabel(this, nullptr, index, true); }
    /// "this.field".
    TableLabel dot(const char* field) const { return TableLabel(this, field, 0, false); }

    std::string text() const;

private:
    TableLabel(const TableLabel* parent, const char* text, size_t index, bool indexed)
        : _parent(parent), _text(text), _index(index), _indexed(indexed) {}

    const TableLabel* _parent = nullptr;
    const char* _text = nullptr;
    size_t _index = 0;
    bool _indexed = false;
};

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
    void setMember(std::string member) {
        _member = std::move(member);
        _memberPrefix = nullptr;
    }
    /// The same for "<prefix><index>", formatted only if a message needs it (the prefix must outlive it).
    void setMember(const char* prefix, size_t index) {
        _memberPrefix = prefix;
        _memberIndex = index;
    }

    /// Logs the defect (only the first of a reader), counts the table as damaged (or missing) for the
    /// run's audit and marks the reader failed. Always false.
    bool fail(const TableLabel& key, const std::string& what);
    /// The file of the last reader that failed since the last call, then forgets it; empty when none
    /// failed (main thread): what a screen that cannot go on names to the player.
    static std::string takeLastFailedFile();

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
    int32_t integerOf(const Value* value, const TableLabel& label);
    int32_t numberAsIntOf(const Value* value, const TableLabel& label);
    float numberOf(const Value* value, const TableLabel& label);
    std::string stringOf(const Value* value, const TableLabel& label);
    const Value* arrayOf(const Value* value, const TableLabel& label, size_t minSize = 0);
    const Value* objectOf(const Value* value, const TableLabel& label);
    /// Every element an integer, at least minSize of them.
    std::vector<int32_t> integers(const Value& object, const char* key, size_t minSize = 0);

    /// The value under the key (its first member of that name, as a search answers), or null.
    const Value* find(const Value& object, const char* key);

private:
    using Pool = rapidjson::MemoryPoolAllocator<>;

    /// Parses the NUL-terminated text in place (its strings stay in it); it is already deciphered and
    /// `enciphered` only shapes the message.
    void parse(tessel::FileBuffer& text, bool enciphered);

    std::string _file;
    std::string _member;
    const char* _memberPrefix = nullptr; // with _memberIndex, the member when set; else _member
    size_t _memberIndex = 0;
    TableScratch* _scratch = nullptr; // held while this reader lives, or null
    tessel::FileBuffer _ownText;      // the text when no scratch is held
    std::optional<Pool> _pool;        // over the scratch's block when one is held
    std::optional<rapidjson::Document> _document;
    bool _failed = false;
    // The file itself is not in the bundle (a miss, not damage).
    bool _missing = false;

    // Loaders read an object's keys mostly in the order the table writes them, so find tries the member
    // after the one it found last in that object before it searches. A few objects are followed at once:
    // a record's fields are read around the elements of its arrays.
    struct Cursor {
        const Value* object = nullptr;
        rapidjson::SizeType next = 0; // members before it are all marked in `names`
        uint64_t names = 0;           // a bit per name (of 64) of those members
    };
    static constexpr size_t kCursors = 4;
    Cursor _cursors[kCursors];
    size_t _oldestCursor = 0;
};

/// Truncates toward zero into the 32-bit range.
int32_t truncateToInt(double value);
