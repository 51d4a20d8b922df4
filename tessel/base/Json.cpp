/*
 * Turns JSON text into a linked tree in a single forward pass and answers lookups on that tree.
 * Each parse function takes the current position and returns the position after what it read, or
 * null on failure, which passes straight up to jsonParse. Nodes are linked to their parent before
 * they are filled, so one jsonDispose on the root cleans up a half-built tree. Nodes and strings
 * are allocated and freed through process-wide hooks, which are read without a lock.
 */
#include "base/Json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

namespace tessel {

namespace {

JsonMallocFn s_mallocFn = std::malloc;
JsonFreeFn s_freeFn = std::free;
JsonDebugMallocFn s_debugMallocFn = nullptr;

// Passes the place of use to the debug hook, which is why these are macros and not functions.
#define TS_JSON_ALLOC(size) jsonMalloc((size), __FILE__, __LINE__)
#define TS_JSON_NEW_NODE() static_cast<Json*>(jsonCalloc(1, sizeof(Json), __FILE__, __LINE__))

// Every byte from 1 to 32: the control characters and the blank.
const char* skipWhitespace(const char* p) {
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
    // be skipped as blanks.
    while (*p != '\0' && static_cast<unsigned char>(*p) <= 32) {
        ++p;
    }
    return p;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads the four hex digits after "\u" at p (p points at the backslash). Returns the code point, or -1
// when p does not start a complete escape; never reads past the terminating NUL.
long readUnicodeEscape(const char* p) {
    if (p[0] != '\\' || p[1] != 'u') {
        return -1;
    }
    long code = 0;
    for (int i = 2; i < 6; ++i) {
        const int digit = hexDigit(p[i]); // a NUL is not a digit, so the walk stops at the end
        if (digit < 0) {
            return -1;
        }
        code = code * 16 + digit;
    }
    return code;
}

// Writes the shortest UTF-8 form and returns the new end, without a terminating NUL. For example
// 0x20AC falls in the three-byte branch and gives E2 82 AC.
char* appendUtf8(char* out, unsigned long code) {
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// Translates the escape at p (p points at the backslash, p[1] is not NUL) into out. Returns the byte
// after the escape; *outEnd gets the new end of the output.
const char* translateEscape(const char* p, char** outEnd) {
    char* out = *outEnd;
    const char kind = p[1];
    switch (kind) {
    case 'b':
        *out++ = '\b';
        break;
    case 'f':
        *out++ = '\f';
        break;
    case 'n':
        *out++ = '\n';
        break;
    case 'r':
        *out++ = '\r';
        break;
    case 't':
        *out++ = '\t';
        break;
    case 'u': {
        const long code = readUnicodeEscape(p);
        if (code < 0) {
            // Too few hex digits: the escape gives nothing; go on after the "u" and the digits present.
            p += 2;
            while (hexDigit(*p) >= 0) {
                ++p;
            }
            *outEnd = out;
            return p;
        }
        p += 6;
        // A code point above 0xFFFF is written as two escapes, a high half and then a low half,
        // each carrying 10 bits. For D83D and DE00 the bits are 0x3D and 0x200, so the result is
        // 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (code >= 0xD800 && code <= 0xDBFF) {
            const long low = readUnicodeEscape(p);
            if (low >= 0) {
                p += 6;
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    out = appendUtf8(out, 0x10000 + ((static_cast<unsigned long>(code & 0x3FF) << 10) |
                                                     static_cast<unsigned long>(low & 0x3FF)));
                }
            }
        } else if (code != 0 && !(code >= 0xDC00 && code <= 0xDFFF)) {
            out = appendUtf8(out, static_cast<unsigned long>(code));
        }
        *outEnd = out;
        return p;
    }
    // Covers the quote, the backslash and the slash, which stand for themselves; an unknown letter
    // is also kept without its backslash.
    default:
        *out++ = kind;
        break;
    }
    *outEnd = out;
    return p + 2;
}

// Parses the string whose opening quote is at p into a new buffer. Returns the byte after the closing
// quote (or the terminating NUL of a string cut off by the end), or null when memory runs out.
const char* parseString(const char* p, char** outText) {
    // Works in two passes: the first finds the closing quote and so an upper bound for the buffer,
    // the second copies and translates. The text is stored only once complete, so the node never
    // holds a partial string.
    const char* const start = p + 1;
    const char* end = start;
    while (*end != '\0' && *end != '"') {
        if (*end == '\\') {
            if (end[1] == '\0') {
                break; // a backslash at the very end: the string ends before it
            }
            // Skips the escaped byte as well, so that an escaped quote does not end the string.
            end += 2;
        } else {
            ++end;
        }
    }
    // No escape grows: "\uXXXX" gives at most 3 bytes, a pair of them 4.
    char* text = static_cast<char*>(TS_JSON_ALLOC(static_cast<size_t>(end - start) + 1));
    if (text == nullptr) {
        return nullptr;
    }
    char* out = text;
    const char* in = start;
    while (in < end) {
        if (*in == '\\') {
            in = translateEscape(in, &out);
        } else {
            *out++ = *in++;
        }
    }
    *out = '\0';
    *outText = text;
    return *end == '"' ? end + 1 : end;
}

// Casting a double outside the integer's range is undefined, so the range is checked first. The
// limit is built from the minimum because that is a power of two and exact as a double, while the
// 64-bit maximum is not. Infinity clamps like other large values.
template <typename Int> Int truncateClamped(double value) {
    constexpr double kLimit = -static_cast<double>(std::numeric_limits<Int>::min()); // 2^31 or 2^63
    if (value >= kLimit) {
        return std::numeric_limits<Int>::max();
    }
    if (value < -kLimit) {
        return std::numeric_limits<Int>::min();
    }
    return static_cast<Int>(value);
}

// Whether an out-of-range decimal text is too large (true) or too small (false) for a double.
bool overflows(const char* begin, const char* end) {
    const char* p = begin;
    if (*p == '-') {
        ++p;
    }
    long magnitude = 0; // the decimal exponent of the first significant digit, roughly
    bool seenSignificant = false;
    bool inFraction = false;
    for (; p < end && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            inFraction = true;
        } else if (!seenSignificant && *p == '0') {
            if (inFraction) {
                --magnitude;
            }
        } else {
            seenSignificant = true;
            if (!inFraction) {
                ++magnitude;
            }
        }
    }
    long exponent = 0;
    if (p < end) {
        // from_chars accepts a leading minus but not a plus, so the plus is stepped over here.
        const char* digits = p + 1 + (p[1] == '+' ? 1 : 0);
        if (std::from_chars(digits, end, exponent).ec == std::errc::result_out_of_range) {
            exponent = *digits == '-' ? -100000 : 100000; // past any double either way
        }
        // Keeps the sum below from overflowing a long that has only 32 bits.
        if (exponent > 100000 || exponent < -100000) {
            exponent = exponent > 0 ? 100000 : -100000;
        }
    }
    return magnitude + exponent > 0;
}

// Unlike strtod, from_chars ignores the locale, so the decimal point is a dot everywhere. Text too
// large for the type becomes infinity and text too small becomes zero, both with the sign of the
// text.
template <typename Real> Real parseReal(const char* begin, const char* end) {
    Real value = 0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        const Real magnitude = overflows(begin, end) ? std::numeric_limits<Real>::infinity() : Real(0);
        value = *begin == '-' ? -magnitude : magnitude;
    }
    return value;
}

// A number: an optional "-", digits with an optional fraction, an optional exponent. Returns the byte
// after it, or null when no digit was found.
const char* parseNumber(const char* p, Json* item) {
    const char* const begin = p;
    if (*p == '-') {
        ++p;
    }
    bool digits = false;
    bool integral = true;
    while (*p >= '0' && *p <= '9') {
        ++p;
        digits = true;
    }
    if (*p == '.') {
        integral = false;
        ++p;
        while (*p >= '0' && *p <= '9') {
            ++p;
            digits = true;
        }
    }
    // Catches a lone "-" or "."; digits on one side of the point are enough, so ".5" and "5." both
    // pass.
    if (!digits) {
        return nullptr;
    }
    if (*p == 'e' || *p == 'E') {
        // The exponent is taken only if a digit follows it. In "1e" the number ends after the 1
        // and the "e" is left for the caller, which rejects it inside an array or object.
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-') {
            ++exponent;
        }
        if (*exponent >= '0' && *exponent <= '9') {
            integral = false;
            p = exponent;
            while (*p >= '0' && *p <= '9') {
                ++p;
            }
        }
    }
    item->type = JsonNumber;
    item->valueDouble = parseReal<double>(begin, p);
    // Parsed again from the text and not narrowed from the double, which avoids rounding twice.
    // "1e39" is finite as a double but infinite here.
    item->valueFloat = parseReal<float>(begin, p);
    // Integer text is read directly as 64 bits, since a double is exact only up to 2^53. For
    // 3000000000, valueInt64 holds the number itself and valueInt is clamped to 2147483647.
    if (integral) {
        int64_t exact = 0;
        const auto result = std::from_chars(begin, p, exact);
        if (result.ec == std::errc::result_out_of_range) {
            exact = *begin == '-' ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        }
        item->valueInt64 = exact;
        item->valueInt = exact > std::numeric_limits<int32_t>::max()   ? std::numeric_limits<int32_t>::max()
                         : exact < std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min()
                                                                       : static_cast<int32_t>(exact);
    } else {
        // Starts from the rounded double, so "-2.7" gives -2 and "1e3" gives 1000.
        item->valueInt64 = truncateClamped<int64_t>(item->valueDouble);
        item->valueInt = truncateClamped<int32_t>(item->valueDouble);
    }
    return p;
}

// Declared ahead because arrays and objects call it for their contents while it calls them in
// turn.
const char* parseValue(Json* item, const char* p, int depth);

// Expects p at the opening bracket. An empty array keeps a null child and size 0 from the
// zero-filled node. The last pointer makes appending constant-time and keeps the elements in text
// order.
const char* parseArray(Json* item, const char* p, int depth) {
    item->type = JsonArray;
    p = skipWhitespace(p + 1);
    if (*p == ']') {
        return p + 1;
    }
    Json* last = nullptr;
    for (;;) {
        Json* element = TS_JSON_NEW_NODE();
        if (element == nullptr) {
            return nullptr;
        }
        // Linked before it is parsed, so a failure further in frees it with the rest of the tree.
        if (last == nullptr) {
            item->child = element;
        } else {
            last->next = element;
        }
        last = element;
        ++item->size;
        p = parseValue(element, skipWhitespace(p), depth + 1);
        if (p == nullptr) {
            return nullptr;
        }
        p = skipWhitespace(p);
        if (*p == ']') {
            return p + 1;
        }
        if (*p != ',') {
            return nullptr;
        }
        // Another element must follow the comma: in "[1,]" parseValue meets the bracket and fails
        // the parse.
        ++p;
    }
}

// Works like parseArray, but each node first receives its key in name and then its value, so one
// node holds the whole member. Duplicate keys are all kept, in text order.
const char* parseObject(Json* item, const char* p, int depth) {
    item->type = JsonObject;
    p = skipWhitespace(p + 1);
    if (*p == '}') {
        return p + 1;
    }
    Json* last = nullptr;
    for (;;) {
        Json* member = TS_JSON_NEW_NODE();
        if (member == nullptr) {
            return nullptr;
        }
        if (last == nullptr) {
            item->child = member;
        } else {
            last->next = member;
        }
        last = member;
        ++item->size;
        p = skipWhitespace(p);
        // Also rejects a comma before the closing brace, as a key has to follow each comma.
        if (*p != '"') {
            return nullptr;
        }
        p = parseString(p, &member->name);
        if (p == nullptr) {
            return nullptr;
        }
        p = skipWhitespace(p);
        if (*p != ':') {
            return nullptr;
        }
        p = parseValue(member, skipWhitespace(p + 1), depth + 1);
        if (p == nullptr) {
            return nullptr;
        }
        p = skipWhitespace(p);
        if (*p == '}') {
            return p + 1;
        }
        if (*p != ',') {
            return nullptr;
        }
        ++p;
    }
}

// Picks the parser from the first byte, so p must already be past any whitespace. The node's type
// is set before its contents are read, and the end of the text falls to the default branch and
// fails.
const char* parseValue(Json* item, const char* p, int depth) {
    switch (*p) {
    case '"':
        item->type = JsonString;
        return parseString(p, &item->valueString);
    case '[':
        // The root has depth 0, so 256 nested arrays or objects parse and the 257th fails.
        return depth >= kJsonMaxDepth ? nullptr : parseArray(item, p, depth);
    case '{':
        return depth >= kJsonMaxDepth ? nullptr : parseObject(item, p, depth);
    case 'f':
        // Only the prefix is compared, so whatever follows the word is judged by the caller.
        if (std::strncmp(p, "false", 5) == 0) {
            item->type = JsonFalse;
            return p + 5;
        }
        return nullptr;
    case 'n':
        if (std::strncmp(p, "null", 4) == 0) {
            item->type = JsonNull;
            return p + 4;
        }
        return nullptr;
    case 't':
        if (std::strncmp(p, "true", 4) == 0) {
            item->type = JsonTrue;
            item->valueInt = 1;
            item->valueInt64 = 1;
            item->valueDouble = 1.0;
            return p + 4;
        }
        return nullptr;
    default:
        if (*p == '-' || (*p >= '0' && *p <= '9')) {
            return parseNumber(p, item);
        }
        return nullptr;
    }
}

// Folds only A to Z, so the bytes of non-ASCII letters must match exactly. The mismatch test comes
// before the end test: when one name is shorter, its NUL differs from the other's byte and the
// loop stops before reading past it.
bool namesEqualIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') {
            ca = static_cast<unsigned char>(ca - 'A' + 'a');
        }
        if (cb >= 'A' && cb <= 'Z') {
            cb = static_cast<unsigned char>(cb - 'A' + 'a');
        }
        if (ca != cb) {
            return false;
        }
        if (ca == '\0') {
            return true;
        }
    }
}

} // namespace

void jsonSetHooks(JsonMallocFn mallocFn, JsonFreeFn freeFn, JsonDebugMallocFn debugMallocFn) {
    s_mallocFn = mallocFn != nullptr ? mallocFn : std::malloc;
    s_freeFn = freeFn != nullptr ? freeFn : std::free;
    s_debugMallocFn = debugMallocFn;
}

void* jsonMalloc(size_t size, const char* file, int line) {
    if (s_debugMallocFn != nullptr) {
        return s_debugMallocFn(size, file, line);
    }
    return s_mallocFn(size);
}

void* jsonCalloc(size_t count, size_t size, const char* file, int line) {
    // Dividing the maximum tests for overflow without causing it; the size check avoids a division
    // by zero.
    if (size != 0 && count > std::numeric_limits<size_t>::max() / size) {
        return nullptr;
    }
    // The hooks need not return cleared memory, and the parser relies on null links, null strings
    // and zero sizes in new nodes.
    void* block = jsonMalloc(count * size, file, line);
    if (block != nullptr) {
        std::memset(block, 0, count * size);
    }
    return block;
}

void jsonFree(void* pointer) {
    s_freeFn(pointer);
}

Json* jsonParse(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    Json* root = TS_JSON_NEW_NODE();
    if (root == nullptr) {
        return nullptr;
    }
    // Any failure below leaves the nodes built so far reachable from the root, so freeing the root
    // is enough.
    if (parseValue(root, skipWhitespace(text), 0) == nullptr) {
        jsonDispose(root);
        return nullptr;
    }
    return root;
}

void jsonDispose(Json* node) {
    // Recursion only follows children, so it is bounded by kJsonMaxDepth for parsed trees.
    while (node != nullptr) {
        // Read before the node is freed. Siblings are handled by this loop and not by recursion,
        // so a long array does not deepen the stack.
        Json* next = node->next;
        jsonDispose(node->child);
        if (node->valueString != nullptr) {
            jsonFree(node->valueString);
        }
        if (node->name != nullptr) {
            jsonFree(node->name);
        }
        jsonFree(node);
        node = next;
    }
}

// Walks the members in order, so each lookup is linear and the first of several duplicate keys
// wins. Array elements have no name, so a null key on a non-empty array gives its first element.
Json* jsonGetItem(Json* object, const char* key) {
    if (object == nullptr) {
        return nullptr;
    }
    for (Json* member = object->child; member != nullptr; member = member->next) {
        if (key == nullptr ? member->name == nullptr
                           : member->name != nullptr && namesEqualIgnoringCase(member->name, key)) {
            return member;
        }
    }
    return nullptr;
}

const char* jsonGetString(Json* object, const char* key, const char* defaultValue) {
    const Json* member = jsonGetItem(object, key);
    // A member of another kind has no string: the caller's default stands in, never a null pointer.
    return member != nullptr && member->type == JsonString && member->valueString != nullptr
               ? member->valueString
               : defaultValue;
}

int jsonGetInt(Json* object, const char* key, int defaultValue) {
    const Json* member = jsonGetItem(object, key);
    // The kind of the member is not checked: a string such as "5" or a null gives 0, not the
    // default. The 64-bit and double lookups behave the same way.
    return member != nullptr ? member->valueInt : defaultValue;
}

int64_t jsonGetInt64(Json* object, const char* key, int64_t defaultValue) {
    const Json* member = jsonGetItem(object, key);
    return member != nullptr ? member->valueInt64 : defaultValue;
}

double jsonGetDouble(Json* object, const char* key, double defaultValue) {
    const Json* member = jsonGetItem(object, key);
    return member != nullptr ? member->valueDouble : defaultValue;
}

Json* jsonGetItemAt(Json* array, int index) {
    if (array == nullptr) {
        return nullptr;
    }
    Json* element = array->child;
    // Follows the links from the first element, so a loop over all indices costs quadratic time;
    // following next directly is cheaper.
    for (int i = 0; element != nullptr && i < index; ++i) {
        element = element->next;
    }
    return element;
}

} // namespace tessel
