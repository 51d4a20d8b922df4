/*
 * Keeps one payload in an 8-byte union, with _type saying which member is live and therefore what
 * clear() must delete. Constructors, assignments and reset() change the two together, while
 * conversions and container accessors only read _type. Copies go through copyContentFrom() and
 * moves hand over the raw word; both assignments accept a source nested inside the value being
 * assigned. On a type mismatch the const accessors answer shared empty containers and the mutable
 * ones a per-thread scratch. getDescription() walks nested values through the const accessors.
 */
#include "base/Value.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/Log.h"
#include "base/Utils.h"

namespace tessel {

// Constant initialisation puts this in place before run-time initialisers start, so static objects
// elsewhere may already refer to it.
constinit const Value Value::Null;

// The vector is constant-initialised; the maps are built before main, with the default maximum load
// factor of 1.0.
constinit const ValueVector ValueVectorNull;
const ValueMap ValueMapNull;
const ValueMapIntKey ValueMapIntKeyNull;

namespace {

// Applied to the maps that reset() creates; copyContentFrom() then replaces it with the factor of
// the source map.
constexpr float kMaxLoadFactor = 1.0f;

const char* typeName(Value::Type type) {
    switch (type) {
    case Value::Type::NONE:
        return "NONE";
    case Value::Type::BYTE:
        return "BYTE";
    case Value::Type::INTEGER:
        return "INTEGER";
    case Value::Type::FLOAT:
        return "FLOAT";
    case Value::Type::DOUBLE:
        return "DOUBLE";
    case Value::Type::BOOLEAN:
        return "BOOLEAN";
    case Value::Type::STRING:
        return "STRING";
    case Value::Type::VECTOR:
        return "VECTOR";
    case Value::Type::MAP:
        return "MAP";
    case Value::Type::INT_KEY_MAP:
        return "INT_KEY_MAP";
    }
    // Reached only for a number outside the enumerators. The switch has no default, so compilers
    // can warn when a new type is left out.
    return "unknown";
}

// A missing entry reads as NONE and callers may take an empty container from it on purpose; any other
// mismatch means the data does not have the shape its reader expects.
void reportMismatch(const char* accessor, Value::Type type) {
    if (type != Value::Type::NONE) {
        log("value: %s() on a %s value; answering an empty container", accessor, typeName(type));
    }
}

// Truncation toward zero that stays defined for every input: the int range saturates, NaN gives 0.
int truncateToInt(double value) {
    // NaN compares false with both limits below and would otherwise reach the cast, which is
    // undefined for it.
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    // Only values strictly between the limits arrive here, so the cast is defined: 2.9 gives 2 and
    // -2.9 gives -2.
    return static_cast<int>(value);
}

// atoi's reading (leading blanks, a sign, digits up to the first other character), saturating instead
// of wrapping when the number does not fit.
int textToInt(const std::string& text) {
    // " 42abc" gives 42, text without leading digits gives 0, and "3000000000" ends as 2147483647.
    // Where long has 32 bits, strtol itself clamps and the tests below never fire.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// Fixed-point text with the given digits after the point. std::to_chars always formats as the C locale
// does, whatever locale the game has set.
template <typename Number> std::string fixedText(Number value, int fractionDigits) {
    // The largest double in fixed notation has 309 integer digits; add the point, 16 digits and a sign.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, fractionDigits);
    // to_chars reports a full buffer through ec and leaves the buffer contents unspecified, so
    // nothing of it may be used.
    if (result.ec != std::errc()) {
        return std::string();
    }
    return std::string(buffer, result.ptr);
}

void appendTabs(std::string& out, int count) {
    out.append(static_cast<size_t>(count), '\t');
}

// Appends the value and ends with a line feed, calling itself for each element one level deeper. A
// vector holding the integer 5 becomes "[", a line with one tab and "0: 5", then "]". The
// recursion is as deep as the nesting.
void appendDump(std::string& out, const Value& value, int depth) {
    const auto openBlock = [&](char bracket) {
        // A nested container follows its "key: " on the same line, so its bracket is moved to a
        // new line; at depth 0 there is no key to break away from.
        if (depth > 0) {
            out += '\n';
        }
        appendTabs(out, depth);
        out += bracket;
        out += '\n';
    };
    const auto closeBlock = [&](char bracket) {
        appendTabs(out, depth);
        out += bracket;
        out += '\n';
    };
    const auto appendEntry = [&](const std::string& key, const Value& element) {
        appendTabs(out, depth + 1);
        out += key;
        out += ": ";
        appendDump(out, element, depth + 1);
    };

    switch (value.getType()) {
    case Value::Type::VECTOR: {
        openBlock('[');
        const ValueVector& vector = value.asValueVector();
        for (size_t i = 0; i < vector.size(); ++i) {
            appendEntry(std::to_string(i), vector[i]);
        }
        closeBlock(']');
        break;
    }
    case Value::Type::MAP:
        openBlock('{');
        for (const auto& [key, element] : value.asValueMap()) {
            appendEntry(key, element);
        }
        closeBlock('}');
        break;
    case Value::Type::INT_KEY_MAP:
        openBlock('{');
        for (const auto& [key, element] : value.asIntKeyMap()) {
            appendEntry(std::to_string(key), element);
        }
        closeBlock('}');
        break;
    default:
        // Scalars and strings finish the line their key began. A NONE element gives an empty text,
        // so only its key shows.
        out += value.asString();
        out += '\n';
        break;
    }
}

// Handed out by the mutable accessors on a type mismatch; one per thread so loader threads do not share.
template <typename Container> Container& emptyScratch() {
    // Each container type has its own scratch. A second mismatch of that type on the same thread
    // returns the same object and empties it, so an earlier reference sees its contents vanish.
    thread_local Container scratch;
    scratch.clear();
    return scratch;
}

} // namespace

Value::Value(unsigned char value) : _type(Type::BYTE) {
    _field.byteVal = value;
}

Value::Value(int value) : _type(Type::INTEGER) {
    _field.intVal = value;
}

Value::Value(float value) : _type(Type::FLOAT) {
    _field.floatVal = value;
}

Value::Value(double value) : _type(Type::DOUBLE) {
    _field.doubleVal = value;
}

Value::Value(bool value) : _type(Type::BOOLEAN) {
    _field.boolVal = value;
}

Value::Value(const char* text) : _type(Type::STRING) {
    // The string is allocated even for null, because a STRING must have a live strVal: conversions
    // and copies dereference it without a test.
    _field.strVal = text ? new std::string(text) : new std::string();
}

Value::Value(const std::string& text) : _type(Type::STRING) {
    _field.strVal = new std::string(text);
}

Value::Value(const ValueVector& vector) : _type(Type::VECTOR) {
    _field.vectorVal = new ValueVector(vector);
}

Value::Value(ValueVector&& vector) : _type(Type::VECTOR) {
    _field.vectorVal = new ValueVector(std::move(vector));
    vector.clear();
}

Value::Value(const ValueMap& map) : _type(Type::MAP) {
    _field.mapVal = new ValueMap(map);
}

Value::Value(ValueMap&& map) : _type(Type::MAP) {
    _field.mapVal = new ValueMap(std::move(map));
    // A moved-from map is only guaranteed to be valid, not empty, so it is cleared to make that
    // certain.
    map.clear();
}

Value::Value(const ValueMapIntKey& map) : _type(Type::INT_KEY_MAP) {
    _field.intKeyMapVal = new ValueMapIntKey(map);
}

Value::Value(ValueMapIntKey&& map) : _type(Type::INT_KEY_MAP) {
    _field.intKeyMapVal = new ValueMapIntKey(std::move(map));
    map.clear();
}

// The default member initialisers have made this value NONE already, so the assignment finds
// nothing to free and takes its direct path.
Value::Value(const Value& other) {
    *this = other;
}

// Starts as NONE for the same reason; the move assignment then only transfers the word and the
// type.
Value::Value(Value&& other) noexcept {
    *this = std::move(other);
}

Value::~Value() {
    clear();
}

Value& Value::operator=(const Value& other) {
    if (this == &other) {
        return *this;
    }
    // A scalar or string target is overwritten directly; a container target goes through a
    // temporary copy.
    if (!holdsContainer()) {
        // Nothing can be nested inside a scalar or a string, so the source cannot vanish under us.
        copyContentFrom(other);
        return *this;
    }
    // The source may be an element of our own container: copy it out before our content changes.
    Value copy;
    // If an allocation throws here, this value still has its old content.
    copy.copyContentFrom(other);
    // With different types the copy's payload is simply taken over, and the move assignment frees
    // the old container.
    if (copy._type != _type) {
        *this = std::move(copy);
        return *this;
    }
    // Same container type: keep our container object and move the copied elements into it.
    switch (_type) {
    // The container object stays at its address, so a reference from an earlier asValueVector()
    // call still names this value's vector, though references to its old elements are no longer
    // valid.
    case Type::VECTOR:
        *_field.vectorVal = std::move(*copy._field.vectorVal);
        break;
    case Type::MAP: {
        // Read from the copy: the source itself may be freed by the assignment.
        const float loadFactor = copy._field.mapVal->max_load_factor();
        *_field.mapVal = std::move(*copy._field.mapVal);
        // Set explicitly so the result has the source's load factor whatever the library's move
        // assignment does with it.
        _field.mapVal->max_load_factor(loadFactor);
        break;
    }
    case Type::INT_KEY_MAP: {
        const float loadFactor = copy._field.intKeyMapVal->max_load_factor();
        *_field.intKeyMapVal = std::move(*copy._field.intKeyMapVal);
        _field.intKeyMapVal->max_load_factor(loadFactor);
        break;
    }
    default:
        break;
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this == &other) {
        return *this;
    }
    // Detach the source before freeing our content: it may be an element of our own container.
    const Field field = other._field;
    const Type type = other._type;
    // Once the source is NONE its destructor frees nothing, which leaves the saved pointer with
    // exactly one owner even if clear() destroys the source.
    other._field.bits = 0;
    other._type = Type::NONE;
    clear();
    // From here on the source may no longer exist, as when a vector value is assigned its own
    // first element; only the two locals may be read.
    _field = field;
    _type = type;
    return *this;
}

bool Value::holdsContainer() const {
    return _type == Type::VECTOR || _type == Type::MAP || _type == Type::INT_KEY_MAP;
}

// Precondition: the source must not be nested inside this value, since reset() may free it before
// it is read. The copy assignment ensures this by calling it on a temporary or on a value that
// holds no container.
void Value::copyContentFrom(const Value& other) {
    // Afterwards both types agree, and for strings and containers the pointer is live, so the
    // cases below can assign through it. Content of the same type is not freed first, which lets a
    // string reuse its storage.
    reset(other._type);
    switch (other._type) {
    case Type::NONE:
        break;
    case Type::BYTE:
    case Type::INTEGER:
    case Type::FLOAT:
    case Type::DOUBLE:
    case Type::BOOLEAN:
        // The scalar members share this word, so one copy serves whichever of them is live.
        _field.bits = other._field.bits;
        break;
    case Type::STRING:
        *_field.strVal = *other._field.strVal;
        break;
    case Type::VECTOR:
        *_field.vectorVal = *other._field.vectorVal;
        break;
    case Type::MAP:
        _field.mapVal->max_load_factor(other._field.mapVal->max_load_factor());
        *_field.mapVal = *other._field.mapVal;
        break;
    case Type::INT_KEY_MAP:
        _field.intKeyMapVal->max_load_factor(other._field.intKeyMapVal->max_load_factor());
        *_field.intKeyMapVal = *other._field.intKeyMapVal;
        break;
    }
}

// Deleting a container destroys its elements, whose destructors call clear() in turn, so a whole
// tree is freed depth first.
void Value::clear() {
    switch (_type) {
    case Type::STRING:
        delete _field.strVal;
        break;
    case Type::VECTOR:
        delete _field.vectorVal;
        break;
    case Type::MAP:
        delete _field.mapVal;
        break;
    case Type::INT_KEY_MAP:
        delete _field.intKeyMapVal;
        break;
    default:
        break;
    }
    // Dropping the pointer along with the type makes a second clear() harmless and gives reset()
    // the zero it needs for scalars.
    _field.bits = 0;
    _type = Type::NONE;
}

void Value::reset(Type type) {
    if (_type == type) {
        return;
    }
    clear();
    switch (type) {
    case Type::STRING:
        _field.strVal = new std::string();
        break;
    case Type::VECTOR:
        _field.vectorVal = new ValueVector();
        break;
    case Type::MAP:
        _field.mapVal = new ValueMap();
        _field.mapVal->max_load_factor(kMaxLoadFactor);
        break;
    case Type::INT_KEY_MAP:
        _field.intKeyMapVal = new ValueMapIntKey();
        _field.intKeyMapVal->max_load_factor(kMaxLoadFactor);
        break;
    // Scalars need no work: clear() left all bits zero, which reads as 0, 0.0 or false.
    default:
        break;
    }
    // Set last, so that if a container or string allocation throws, the value is still NONE and
    // its destructor has nothing to delete.
    _type = type;
}

int Value::asInt() const {
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return _field.intVal;
    case Type::FLOAT:
        return truncateToInt(_field.floatVal);
    case Type::DOUBLE:
        return truncateToInt(_field.doubleVal);
    case Type::BOOLEAN:
        return _field.boolVal ? 1 : 0;
    case Type::STRING:
        // Only the leading integer counts: the text "12.7" gives 12 and "true" gives 0.
        return textToInt(*_field.strVal);
    default:
        return 0;
    }
}

float Value::asFloat() const {
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        // Integers beyond 2^24 may round, since a float has 24 significant bits: 16777217 gives
        // 16777216.
        return static_cast<float>(_field.intVal);
    case Type::FLOAT:
        return _field.floatVal;
    case Type::DOUBLE:
        return static_cast<float>(_field.doubleVal);
    case Type::BOOLEAN:
        return _field.boolVal ? 1.0f : 0.0f;
    case Type::STRING:
        // Parsed as a double and narrowed afterwards; "0.123456789" is read as 0.1234567.
        return static_cast<float>(truncatedAtof(_field.strVal->c_str()));
    default:
        return 0.0f;
    }
}

double Value::asDouble() const {
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return _field.intVal;
    case Type::FLOAT:
        return _field.floatVal;
    case Type::DOUBLE:
        return _field.doubleVal;
    case Type::BOOLEAN:
        return _field.boolVal ? 1.0 : 0.0;
    case Type::STRING:
        return truncatedAtof(_field.strVal->c_str());
    default:
        return 0.0;
    }
}

bool Value::asBool() const {
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal != 0;
    case Type::INTEGER:
        return _field.intVal != 0;
    case Type::FLOAT:
        // NaN differs from zero and reads as true, while -0.0 equals zero and reads as false.
        return _field.floatVal != 0.0f;
    case Type::DOUBLE:
        return _field.doubleVal != 0.0;
    case Type::BOOLEAN:
        return _field.boolVal;
    case Type::STRING:
        // The comparison is exact and not numeric, so "0.0" and "False" are true.
        return *_field.strVal != "0" && *_field.strVal != "false";
    default:
        return false;
    }
}

std::string Value::asString() const {
    switch (_type) {
    case Type::BYTE:
        // Byte 65 gives "A", not "65", so reading the text back with asInt() does not restore the
        // byte.
        return std::string(1, static_cast<char>(_field.byteVal));
    case Type::INTEGER:
        return std::to_string(_field.intVal);
    case Type::FLOAT:
        // Digits are padded as well as rounded: 0.5f gives "0.5000000".
        return fixedText(_field.floatVal, 7);
    case Type::DOUBLE:
        return fixedText(_field.doubleVal, 16);
    case Type::BOOLEAN:
        return _field.boolVal ? "true" : "false";
    case Type::STRING:
        return *_field.strVal;
    default:
        return std::string();
    }
}

ValueVector& Value::asValueVector() {
    if (_type != Type::VECTOR) {
        reportMismatch("asValueVector", _type);
        // Not this value's data: the value keeps its type, and whatever is written here is gone at
        // the next mismatch. Call reset() first to turn the value into a vector.
        return emptyScratch<ValueVector>();
    }
    return *_field.vectorVal;
}

const ValueVector& Value::asValueVector() const {
    if (_type != Type::VECTOR) {
        reportMismatch("asValueVector", _type);
        // The const forms can share one global across threads because nobody can write through the
        // reference.
        return ValueVectorNull;
    }
    return *_field.vectorVal;
}

ValueMap& Value::asValueMap() {
    if (_type != Type::MAP) {
        reportMismatch("asValueMap", _type);
        // As with vectors, entries added here do not reach the value.
        return emptyScratch<ValueMap>();
    }
    return *_field.mapVal;
}

const ValueMap& Value::asValueMap() const {
    if (_type != Type::MAP) {
        reportMismatch("asValueMap", _type);
        return ValueMapNull;
    }
    return *_field.mapVal;
}

ValueMapIntKey& Value::asIntKeyMap() {
    if (_type != Type::INT_KEY_MAP) {
        reportMismatch("asIntKeyMap", _type);
        return emptyScratch<ValueMapIntKey>();
    }
    return *_field.intKeyMapVal;
}

const ValueMapIntKey& Value::asIntKeyMap() const {
    if (_type != Type::INT_KEY_MAP) {
        reportMismatch("asIntKeyMap", _type);
        // Also the answer for a MAP: string keys are not converted to integers.
        return ValueMapIntKeyNull;
    }
    return *_field.intKeyMapVal;
}

std::string Value::getDescription() const {
    std::string out = "\n";
    // Depth 0 puts the outermost bracket at the left margin; a scalar gives just its text on the
    // second line.
    appendDump(out, *this, 0);
    return out;
}

} // namespace tessel
