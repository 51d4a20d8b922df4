// The engine's variant value and its containers: the in-memory form of property lists, the configuration
// and the game's data tables.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessel {

class Value;

/// Values in insertion order.
using ValueVector = std::vector<Value>;
/// String-keyed values; iteration follows the hash table, not insertion or key order.
using ValueMap = std::unordered_map<std::string, Value>;
/// Integer-keyed values; iteration follows the hash table.
using ValueMapIntKey = std::unordered_map<int, Value>;

/// Empty containers the accessors of Value answer when a value holds something else.
extern const ValueVector ValueVectorNull;
extern const ValueMap ValueMapNull;
extern const ValueMapIntKey ValueMapIntKeyNull;

/// One value that is nothing, a byte, an integer, a float, a double, a boolean, a string, or a vector or
/// map of values. It owns its string or container: copies are deep, moves hand the content over and
/// leave the source NONE. Not reference counted; one thread at a time.
class Value {
public:
    /// What the value holds. The numbers are stored and tested.
    enum class Type : int32_t {
        NONE = 0,
        BYTE = 1,
        INTEGER = 2,
        FLOAT = 3,
        DOUBLE = 4,
        BOOLEAN = 5,
        STRING = 6,
        VECTOR = 7,
        MAP = 8,
        INT_KEY_MAP = 9,
    };

    /// The shared NONE value for functions that return a Value by reference when they have nothing.
    static const Value Null;

    /// NONE.
    constexpr Value() = default;
    explicit Value(unsigned char value);
    explicit Value(int value);
    explicit Value(float value);
    explicit Value(double value);
    explicit Value(bool value);
    /// A STRING holding a copy of the text; a null pointer gives an empty STRING, not NONE.
    explicit Value(const char* text);
    explicit Value(const std::string& text);
    /// A VECTOR holding a deep copy.
    explicit Value(const ValueVector& vector);
    /// A VECTOR taking over the elements; the source is left empty.
    explicit Value(ValueVector&& vector);
    /// A MAP holding a deep copy.
    explicit Value(const ValueMap& map);
    /// A MAP taking over the entries; the source is left empty.
    explicit Value(ValueMap&& map);
    /// An INT_KEY_MAP holding a deep copy.
    explicit Value(const ValueMapIntKey& map);
    /// An INT_KEY_MAP taking over the entries; the source is left empty.
    explicit Value(ValueMapIntKey&& map);

    Value(const Value& other);
    /// Takes the other's content; the other is left NONE.
    Value(Value&& other) noexcept;
    ~Value();

    /// A deep copy. A string or container of the same type is reused rather than reallocated. The source
    /// may be an element nested inside this value.
    Value& operator=(const Value& other);
    /// Takes the other's content and leaves it NONE. The source may be nested inside this value.
    Value& operator=(Value&& other) noexcept;

    Type getType() const { return _type; }

    /// Whether the type is NONE.
    bool isNull() const { return _type == Type::NONE; }

    /// Frees any string or container and makes the value NONE.
    void clear();

    /// Gives the value the type with a zero scalar or an empty string or container. Does nothing when
    /// the type is already the requested one, so existing content of that type is kept.
    void reset(Type type);

    // Conversions never fail: a type with no sensible conversion gives 0, false or an empty text. Numbers
    // are written as the C locale writes them, whatever locale the process has set.

    /// Floats and doubles truncate toward zero (saturating at the int range, NaN gives 0); texts read as
    /// atoi does, saturating at the int range; booleans give 0 or 1.
    int asInt() const;
    /// Texts read with at most 7 digits after the decimal point.
    float asFloat() const;
    /// Texts read with at most 7 digits after the decimal point.
    double asDouble() const;
    /// A text is false only when it is exactly "0" or "false"; every other text, empty included, is true.
    bool asBool() const;
    /// A byte gives the one character of that code; a float 7 digits after the point, a double 16;
    /// booleans "true" or "false"; NONE and containers an empty text.
    std::string asString() const;

    // Container access. On a value of another type these answer an empty container instead of reading
    // a pointer out of the wrong payload; a type mismatch other than NONE is logged. The mutable forms
    // then answer a scratch container that is emptied on each such call: writes to it are discarded.

    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;
    ValueMapIntKey& asIntKeyMap();
    const ValueMapIntKey& asIntKeyMap() const;

    /// A line feed followed by an indented dump of the value; vectors and maps are walked recursively, maps
    /// in their iteration order.
    std::string getDescription() const;

private:
    // Which member is live is given by _type; the pointer members are owned.
    union Field {
        uint64_t bits;
        unsigned char byteVal;
        int intVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string* strVal;
        ValueVector* vectorVal;
        ValueMap* mapVal;
        ValueMapIntKey* intKeyMapVal;
    };
    static_assert(sizeof(Field) == 8, "the payload is one 8-byte word");

    bool holdsContainer() const;
    void copyContentFrom(const Value& other);

    Field _field{0};
    Type _type = Type::NONE;
};

} // namespace tessel
