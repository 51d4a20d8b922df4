#include "data/TableReader.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include "base/Log.h"
#include "base/ResourceMisses.h"
#include "base/TextJoin.h"
#include "data/DataFileCipher.h"
#include "platform/FileUtils.h"

namespace {

const char* typeName(const rapidjson::Value& value) {
    switch (value.GetType()) {
    case rapidjson::kNullType:
        return "null";
    case rapidjson::kFalseType:
    case rapidjson::kTrueType:
        return "a boolean";
    case rapidjson::kObjectType:
        return "an object";
    case rapidjson::kArrayType:
        return "an array";
    case rapidjson::kStringType:
        return "a string";
    case rapidjson::kNumberType:
        return value.IsInt64() || value.IsUint64() ? "an integer" : "a fractional number";
    }
    return "something else";
}

// Hands the parser's events to the document and refuses an array or object opened deeper than the limit.
// The parser recurses once per level, so a hostile file of nested brackets is stopped at the level where it
// goes too deep, before it can exhaust the stack; the document's own values (pool-allocated) are freed
// without recursion.
class DepthLimitedHandler {
public:
    using Ch = char;

    explicit DepthLimitedHandler(rapidjson::Document& document) : _document(document) {}

    bool tooDeep() const { return _tooDeep; }

    bool Null() { return _document.Null(); }
    bool Bool(bool b) { return _document.Bool(b); }
    bool Int(int i) { return _document.Int(i); }
    bool Uint(unsigned i) { return _document.Uint(i); }
    bool Int64(int64_t i) { return _document.Int64(i); }
    bool Uint64(uint64_t i) { return _document.Uint64(i); }
    bool Double(double d) { return _document.Double(d); }
    bool RawNumber(const Ch* text, rapidjson::SizeType length, bool copy) {
        return _document.RawNumber(text, length, copy);
    }
    bool String(const Ch* text, rapidjson::SizeType length, bool copy) {
        return _document.String(text, length, copy);
    }
    bool Key(const Ch* text, rapidjson::SizeType length, bool copy) {
        return _document.Key(text, length, copy);
    }
    bool StartObject() { return enter() && _document.StartObject(); }
    bool EndObject(rapidjson::SizeType memberCount) {
        --_depth;
        return _document.EndObject(memberCount);
    }
    bool StartArray() { return enter() && _document.StartArray(); }
    bool EndArray(rapidjson::SizeType elementCount) {
        --_depth;
        return _document.EndArray(elementCount);
    }

private:
    bool enter() {
        _tooDeep = ++_depth > TableReader::kMaxDepth;
        return !_tooDeep;
    }

    rapidjson::Document& _document;
    int _depth = 0;
    bool _tooDeep = false;
};

// Whether the name is "<prefix><number>", the number written without leading zeros.
bool isNumberedName(const rapidjson::Value& name, std::string_view prefix, rapidjson::SizeType number) {
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof(digits), number);
    const std::string_view tail(digits, static_cast<size_t>(written.ptr - digits));
    const std::string_view text(name.GetString(), name.GetStringLength());
    return text.size() == prefix.size() + tail.size() && text.starts_with(prefix) && text.ends_with(tail);
}

std::string_view nameOf(const rapidjson::Value& name) {
    return std::string_view(name.GetString(), name.GetStringLength());
}

bool isName(const rapidjson::Value& name, std::string_view wanted) {
    return name.GetStringLength() == wanted.size() && nameOf(name) == wanted;
}

// One of 64 bits for a member name, from its length and its first and last characters.
uint64_t nameBit(std::string_view name) {
    const size_t mix = name.empty() ? 0
                                    : name.size() * 31 + static_cast<unsigned char>(name.front()) * 7 +
                                          static_cast<unsigned char>(name.back());
    return uint64_t{1} << (mix & 63);
}

// A number as a message shows it: "1e+39", "4294967296".
std::string numberText(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.12g", value);
    return text;
}

// The pool's own header at the start of a block.
constexpr size_t kPoolHeaderBytes = 64;

} // namespace

int32_t truncateToInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double t = std::trunc(value);
    if (t >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (t <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(t);
}

void TableScratch::growPool(size_t bytes) {
    const size_t words = (std::min(bytes, kMaxPoolBytes) + sizeof(uint64_t) - 1) / sizeof(uint64_t);
    _pool.reset(); // before the new block, so that the two are never held at once
    _pool.reset(new uint64_t[words]);
    _poolBytes = words * sizeof(uint64_t);
}

TableReader::TableReader(std::string file, bool enciphered, TableScratch* scratch) : _file(std::move(file)) {
    if (scratch && !scratch->_held) {
        scratch->_held = true;
        _scratch = scratch;
    }
    tessel::FileBuffer* text = _scratch ? &_scratch->_text : &_ownText;
    tessel::FileUtils* files = tessel::FileUtils::getInstance();
    if (!files || !files->getDataIntoBuffer(_file, text)) {
        _document.emplace();
        _missing = !files || !files->isFileExist(_file);
        fail("", _missing ? "the file is missing" : "the file is empty");
        return;
    }
    if (_scratch && text->size() > TableScratch::kMaxTextBytes) {
        // Not kept: the text moves to this reader, which also parses into memory of its own.
        _ownText.swap(*text);
        _scratch->_held = false;
        _scratch = nullptr;
        text = &_ownText;
    }
    if (enciphered) {
        decipherDataBytes(reinterpret_cast<unsigned char*>(text->data()), text->size());
    }
    text->push_back('\0');
    parse(*text, enciphered);
}

TableReader::TableReader(std::string file, std::string bytes, bool enciphered) : _file(std::move(file)) {
    _ownText.reserve(bytes.size() + 1);
    _ownText.assign(bytes.begin(), bytes.end());
    if (enciphered) {
        decipherDataBytes(reinterpret_cast<unsigned char*>(_ownText.data()), _ownText.size());
    }
    _ownText.push_back('\0');
    parse(_ownText, enciphered);
}

TableReader::~TableReader() {
    if (!_scratch) {
        return;
    }
    // A table whose document outgrew the scratch's block spilled into blocks of its own: grow the block
    // so that the next such table fits.
    const size_t used = _pool ? _pool->Size() : 0;
    _document.reset();
    _pool.reset();
    if (used + kPoolHeaderBytes > _scratch->_poolBytes && used < TableScratch::kMaxPoolBytes) {
        _scratch->growPool(used + used / 4 + kPoolHeaderBytes);
    }
    _scratch->_held = false;
}

void TableReader::parse(tessel::FileBuffer& text, bool enciphered) {
    // The terminating NUL is ours, not the file's.
    const size_t byteCount = text.size() - 1;
    if (_scratch) {
        // A parsed table takes about three times its text (16 bytes a value, 32 a member), up to five for
        // arrays of small numbers; a table that needs more spills into blocks of its own.
        const size_t wanted = 4 * byteCount + kPoolHeaderBytes;
        if (wanted > _scratch->_poolBytes) {
            _scratch->growPool(wanted);
        }
        _pool.emplace(_scratch->_pool.get(), _scratch->_poolBytes);
        _document.emplace(&*_pool);
    } else {
        _document.emplace();
    }
    // The document takes the parser's events through the depth check (Populate keeps the root it is
    // handed); the strings stay in the text.
    rapidjson::ParseResult result;
    bool tooDeep = false;
    auto parseInto = [&](rapidjson::Document& document) {
        rapidjson::GenericInsituStringStream<rapidjson::UTF8<>> stream(text.data());
        DepthLimitedHandler handler(document);
        result = rapidjson::Reader().Parse<rapidjson::kParseInsituFlag>(stream, handler);
        tooDeep = handler.tooDeep();
        return !result.IsError();
    };
    _document->Populate(parseInto);
    if (tooDeep) {
        fail("", tessel::joinText("nested deeper than ", kMaxDepth, " levels"));
        _document->SetNull();
    } else if (result.IsError()) {
        fail("", tessel::joinText(
                     "is not JSON", (enciphered ? " (or not enciphered with this build's key)" : ""), ": ",
                     rapidjson::GetParseError_En(result.Code()), " at offset ", result.Offset()));
        _document->SetNull();
    }
}

std::string TableLabel::text() const {
    std::string text = _parent ? _parent->text() : std::string();
    if (_text) {
        if (_parent) {
            text += '.';
        }
        text += _text;
    }
    if (_indexed) {
        text += '[';
        text += std::to_string(_index);
        text += ']';
    }
    return text;
}

namespace {

std::string s_lastFailedFile;

} // namespace

std::string TableReader::takeLastFailedFile() {
    std::string file;
    file.swap(s_lastFailedFile);
    return file;
}

bool TableReader::fail(const TableLabel& key, const std::string& what) {
    if (!_failed) {
        _failed = true;
        s_lastFailedFile = _file;
        // The run's audit counts it: a file the bundle lacks, or one it holds that cannot be used.
        if (_missing) {
            tessel::ResourceMisses::note(tessel::ResourceKind::File, _file);
        } else {
            tessel::ResourceMisses::noteDamaged("table", _file);
        }
        const std::string member = _memberPrefix ? _memberPrefix + std::to_string(_memberIndex) : _member;
        const std::string keyText = key.text();
        std::string where = tessel::joinText("tables: '", _file, "'");
        if (!member.empty()) {
            where += tessel::joinText(" member '", member, "'");
        }
        if (!keyText.empty()) {
            where += tessel::joinText(" key '", keyText, "'");
        }
        tessel::log("%s: %s", where.c_str(), what.c_str());
    }
    return false;
}

const TableReader::Value* TableReader::find(const Value& object, const char* key) {
    if (!object.IsObject()) {
        return nullptr;
    }
    const std::string_view name(key);
    Cursor* cursor = nullptr;
    for (Cursor& c : _cursors) {
        if (c.object == &object) {
            cursor = &c;
            break;
        }
    }
    if (!cursor) {
        cursor = &_cursors[_oldestCursor];
        _oldestCursor = (_oldestCursor + 1) % kCursors;
        *cursor = Cursor{&object, 0, 0};
    }
    const auto members = object.MemberBegin();
    const rapidjson::SizeType count = object.MemberCount();
    // The member at the cursor is the first of its name unless an earlier member has the same name's
    // bit; then the search settles it.
    const uint64_t bit = nameBit(name);
    if (cursor->next < count && (cursor->names & bit) == 0 && isName(members[cursor->next].name, name)) {
        cursor->names |= bit;
        return &members[cursor->next++].value;
    }
    for (rapidjson::SizeType i = 0; i < count; ++i) {
        if (isName(members[i].name, name)) {
            for (; cursor->next <= i; ++cursor->next) {
                cursor->names |= nameBit(nameOf(members[cursor->next].name));
            }
            return &members[i].value;
        }
    }
    return nullptr;
}

bool TableReader::has(const Value& object, const char* key) {
    return object.IsObject() && object.FindMember(key) != object.MemberEnd();
}

std::vector<const TableReader::Value*> TableReader::numberedMembers(const char* prefix) {
    std::vector<const Value*> members;
    if (!ok()) {
        return members;
    }
    if (!_document->IsObject()) {
        fail("", tessel::joinText("the root is ", typeName(*_document), ", not an object"));
        return members;
    }
    const rapidjson::SizeType count = _document->MemberCount();
    if (count == 0) {
        fail("", "the table has no members");
        return members;
    }
    members.reserve(count);
    const std::string_view wanted(prefix);
    bool inOrder = true;
    for (rapidjson::SizeType i = 0; i < count; ++i) {
        // Tables are written in order: the i-th member is most often the one numbered i, and then no
        // search by name is needed. While every earlier member was found so, none of them bears this
        // name, so the i-th is the first of its name, as the search would answer.
        const auto at = _document->MemberBegin() + i;
        inOrder = inOrder && isNumberedName(at->name, wanted, i);
        const Value* member = inOrder ? &at->value : find(*_document, (prefix + std::to_string(i)).c_str());
        if (!member) {
            setMember(prefix, i);
            fail("", tessel::joinText("missing: members must be numbered 0..", count - 1, " without a gap"));
            members.clear();
            return members;
        }
        if (!member->IsObject()) {
            setMember(prefix, i);
            fail("", tessel::joinText("is ", typeName(*member), ", not an object"));
            members.clear();
            return members;
        }
        members.push_back(member);
    }
    setMember("");
    return members;
}

std::vector<const TableReader::Value*> TableReader::elements(bool objects) {
    std::vector<const Value*> list;
    if (!ok()) {
        return list;
    }
    if (!_document->IsArray()) {
        fail("", tessel::joinText("the root is ", typeName(*_document), ", not an array"));
        return list;
    }
    if (_document->Empty()) {
        fail("", "the table has no elements");
        return list;
    }
    list.reserve(_document->Size());
    for (rapidjson::SizeType i = 0; i < _document->Size(); ++i) {
        if (objects && !(*_document)[i].IsObject()) {
            setMember(std::to_string(i));
            fail("", tessel::joinText("is ", typeName((*_document)[i]), ", not an object"));
            list.clear();
            return list;
        }
        list.push_back(&(*_document)[i]);
    }
    return list;
}

int32_t TableReader::integerOf(const Value* value, const TableLabel& label) {
    if (!value) {
        fail(label, "missing");
        return 0;
    }
    if (!value->IsInt()) {
        fail(label, tessel::joinText("wants an integer in the 32-bit range, holds ", typeName(*value)));
        return 0;
    }
    return value->GetInt();
}

int32_t TableReader::numberAsIntOf(const Value* value, const TableLabel& label) {
    if (!value) {
        fail(label, "missing");
        return 0;
    }
    if (!value->IsNumber()) {
        fail(label, tessel::joinText("wants a number, holds ", typeName(*value)));
        return 0;
    }
    // Saturating would hand the game another number than the table's without a word.
    const double truncated = std::trunc(value->GetDouble());
    if (!(truncated >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
          truncated <= static_cast<double>(std::numeric_limits<int32_t>::max()))) {
        fail(label,
             tessel::joinText("wants a number in the 32-bit range, holds ", numberText(value->GetDouble())));
        return 0;
    }
    return static_cast<int32_t>(truncated);
}

float TableReader::numberOf(const Value* value, const TableLabel& label) {
    if (!value) {
        fail(label, "missing");
        return 0.0f;
    }
    if (!value->IsNumber()) {
        fail(label, tessel::joinText("wants a number, holds ", typeName(*value)));
        return 0.0f;
    }
    // Past the float range the narrowing gives infinity, which no field of a table can mean.
    const double number = value->GetDouble();
    if (!(std::fabs(number) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        fail(label, tessel::joinText("wants a number in the float range, holds ", numberText(number)));
        return 0.0f;
    }
    return static_cast<float>(number);
}

std::string TableReader::stringOf(const Value* value, const TableLabel& label) {
    if (!value) {
        fail(label, "missing");
        return std::string();
    }
    if (!value->IsString()) {
        fail(label, tessel::joinText("wants a string, holds ", typeName(*value)));
        return std::string();
    }
    return std::string(value->GetString(), value->GetStringLength());
}

const TableReader::Value* TableReader::arrayOf(const Value* value, const TableLabel& label, size_t minSize) {
    if (!value) {
        fail(label, "missing");
        return nullptr;
    }
    if (!value->IsArray()) {
        fail(label, tessel::joinText("wants an array, holds ", typeName(*value)));
        return nullptr;
    }
    if (value->Size() < minSize) {
        fail(label, tessel::joinText("has ", value->Size(), " elements, needs at least ", minSize));
        return nullptr;
    }
    return value;
}

const TableReader::Value* TableReader::objectOf(const Value* value, const TableLabel& label) {
    if (!value) {
        fail(label, "missing");
        return nullptr;
    }
    if (!value->IsObject()) {
        fail(label, tessel::joinText("wants an object, holds ", typeName(*value)));
        return nullptr;
    }
    return value;
}

int32_t TableReader::integer(const Value& object, const char* key) {
    return integerOf(find(object, key), key);
}

int32_t TableReader::numberAsInt(const Value& object, const char* key) {
    return numberAsIntOf(find(object, key), key);
}

float TableReader::number(const Value& object, const char* key) {
    return numberOf(find(object, key), key);
}

bool TableReader::boolean(const Value& object, const char* key) {
    const Value* value = find(object, key);
    if (!value) {
        fail(key, "missing");
        return false;
    }
    if (!value->IsBool()) {
        fail(key, tessel::joinText("wants a boolean, holds ", typeName(*value)));
        return false;
    }
    return value->GetBool();
}

std::string TableReader::string(const Value& object, const char* key) {
    return stringOf(find(object, key), key);
}

const TableReader::Value* TableReader::array(const Value& object, const char* key, size_t minSize) {
    return arrayOf(find(object, key), key, minSize);
}

std::vector<int32_t> TableReader::integers(const Value& object, const char* key, size_t minSize) {
    std::vector<int32_t> values;
    const Value* list = array(object, key, minSize);
    if (!list) {
        return values;
    }
    values.reserve(list->Size());
    for (rapidjson::SizeType i = 0; i < list->Size(); ++i) {
        values.push_back(integerOf(&(*list)[i], TableLabel(key, i)));
    }
    return values;
}
