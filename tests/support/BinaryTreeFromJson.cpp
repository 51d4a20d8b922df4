/*
 * Converts JSON into the binary layout tree by walking the parsed value recursively. Names, texts
 * and kinds go to the writer as they are met, while node records wait in a list so that a parent's
 * children can be given adjacent slots before any subtree is filled. The finished list is then
 * written in slot order, which makes a slot's index its offset. A node with too many children
 * stops the walk, and the result is empty.
 */
#include "support/BinaryTreeFromJson.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "support/BinaryTreeWriter.h"

namespace tessel::test {

namespace {

// The tree's type codes (0 null, 1 false, 2 true, 3 object, 4 array, 5 string, 6 number).
int typeOf(const rapidjson::Value& value) {
    switch (value.GetType()) {
    case rapidjson::kNullType:
        return 0;
    case rapidjson::kFalseType:
        return 1;
    case rapidjson::kTrueType:
        return 2;
    case rapidjson::kObjectType:
        return 3;
    case rapidjson::kArrayType:
        return 4;
    case rapidjson::kStringType:
        return 5;
    case rapidjson::kNumberType:
        return 6;
    }
    return 0;
}

std::string textOf(const rapidjson::Value& value) {
    if (value.IsString()) {
        // The explicit length keeps text that contains a zero character whole on its way out of
        // the JSON value.
        return std::string(value.GetString(), value.GetStringLength());
    }
    if (value.IsBool()) {
        return value.GetBool() ? "1" : "0";
    }
    if (value.IsNumber()) {
        // Numbers go through the JSON writer, so 12 becomes "12" and 1.5 becomes "1.5".
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        value.Accept(writer);
        return buffer.GetString();
    }
    // Null, objects and arrays have no text of their own.
    return "";
}

// Call build() first and finish() once, after build() has returned true: finish() appends the
// records to the writer, so a second call would append them again.
class Builder {
public:
    bool build(const rapidjson::Value& root) {
        // Slot 0 is the root's, taken before any child block is reserved.
        _records.resize(1);
        return fillElement(0, root);
    }
    BinaryTreeWriter& finish() {
        for (const BinaryTreeWriter::Record& record : _records) {
            _writer.record(record);
        }
        return _writer;
    }

private:
    // Reserves count consecutive records for a node's children; returns the first one's index.
    bool reserve(size_t count, size_t* first) {
        // The record keeps the count in one byte, so 256 would be stored as 0.
        if (count > 255) {
            return false;
        }
        *first = _records.size();
        // Growing may move the records, so the code passes slots around as indices and not as
        // references. With the root and two children in place, the next block starts at index 3.
        _records.resize(_records.size() + count);
        return true;
    }
    // 16 is the size of a record as the writer lays it out, so index 3 lies at byte 48.
    static uint32_t offsetOf(size_t index) { return static_cast<uint32_t>(index * 16); }

    // An object's members are records of its own kind, one per member.
    bool fillMembers(const rapidjson::Value& object, int kind, size_t first) {
        int index = 0;
        for (const auto& member : object.GetObject()) {
            // The index picks the slot and also names the member within the kind, so this loop has
            // to run in the order in which kindOf() listed the members.
            if (!fillMember(first + size_t(index), member.value, kind, index)) {
                return false;
            }
            ++index;
        }
        return true;
    }
    // Registers a new kind on each call, even for objects with the same members, so it is called
    // once per object.
    int kindOf(const rapidjson::Value& object) {
        std::vector<std::pair<char, std::string>> members;
        for (const auto& member : object.GetObject()) {
            // The letter is 'N' plus the type code: 'P' for true (2), 'S' for a string (5), 'T'
            // for a number (6).
            members.emplace_back(char('N' + typeOf(member.value)),
                                 std::string(member.name.GetString(), member.name.GetStringLength()));
        }
        return _writer.objectKind("Object", members);
    }
    // The record of an object member or an array, then its children after it.
    bool fillChildren(size_t slot, const rapidjson::Value& value, BinaryTreeWriter::Record record) {
        size_t first = 0;
        if (value.IsObject()) {
            // The whole block is reserved before going down, so the siblings stay adjacent and the
            // grandchildren land behind them.
            if (!reserve(value.MemberCount(), &first)) {
                return false;
            }
            record.childCount = static_cast<uint8_t>(value.MemberCount());
            record.childrenOffset = offsetOf(first);
            // The children are named by this object's own kind, while the record itself still
            // carries the kind of the parent that names it.
            const int kind = kindOf(value);
            _records[slot] = record;
            return fillMembers(value, kind, first);
        }
        // Callers pass nothing but objects and arrays, so the value is an array here.
        if (!reserve(value.Size(), &first)) {
            return false;
        }
        record.childCount = static_cast<uint8_t>(value.Size());
        record.childrenOffset = offsetOf(first);
        _records[slot] = record;
        for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
            if (!fillElement(first + i, value[i])) {
                return false;
            }
        }
        return true;
    }

    // A member: the parent's kind and the member's index name it; the kind's letter gives its type.
    bool fillMember(size_t slot, const rapidjson::Value& value, int parentKind, int index) {
        BinaryTreeWriter::Record record;
        record.objectIndex = static_cast<int16_t>(parentKind);
        record.attributeIndex = static_cast<int16_t>(index);
        record.valueOffset = _writer.string(textOf(value));
        if (value.IsObject() || value.IsArray()) {
            return fillChildren(slot, value, record);
        }
        // A scalar member does not set its count byte, since the letter in the parent's kind
        // already tells its type.
        _records[slot] = record;
        return true;
    }

    // An array element (or the root): objects carry their kind, scalars their type in the count byte.
    bool fillElement(size_t slot, const rapidjson::Value& value) {
        BinaryTreeWriter::Record record;
        if (value.IsObject()) {
            record.valueOffset = _writer.string("");
            // An empty value text: the element's name is its kind's.
            const int kind = kindOf(value);
            record.objectIndex = static_cast<int16_t>(kind);
            size_t first = 0;
            if (!reserve(value.MemberCount(), &first)) {
                return false;
            }
            record.childCount = static_cast<uint8_t>(value.MemberCount());
            record.childrenOffset = offsetOf(first);
            _records[slot] = record;
            return fillMembers(value, kind, first);
        }
        if (value.IsArray()) {
            record.valueOffset = _writer.string("");
            return fillChildren(slot, value, record);
        }
        record.attributeIndex = 0;
        // An element has no kind letter to tell its type. The number 7 in an array is stored with
        // count byte 6 and the text "7".
        record.childCount = static_cast<uint8_t>(typeOf(value));
        record.valueOffset = _writer.string(textOf(value));
        record.childrenOffset = _writer.string("");
        _records[slot] = record;
        return true;
    }

    BinaryTreeWriter _writer;
    std::vector<BinaryTreeWriter::Record> _records;
};

} // namespace

std::vector<unsigned char> binaryTreeFromJson(const rapidjson::Value& root, bool compressed) {
    Builder builder;
    if (!builder.build(root)) {
        return {};
    }
    return builder.finish().image(compressed);
}

std::vector<unsigned char> binaryTreeFromJson(const std::string& json, bool compressed) {
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    if (document.HasParseError()) {
        return {};
    }
    // The document owns the values and stays alive until the image, which holds its own copies, is
    // complete.
    return binaryTreeFromJson(document, compressed);
}

} // namespace tessel::test
