// A small, lenient reader of JSON text into a tree of nodes, with lookups by key that ignore letter
// case. The game's ranking and gift-code replies are read with it; other JSON goes through rapidjson.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessel {

/// Node kinds; the numbers are part of the node layout callers read.
enum : int32_t {
    JsonFalse = 0,
    JsonTrue = 1,
    JsonNull = 2,
    JsonNumber = 3,
    JsonString = 4,
    JsonArray = 5,
    JsonObject = 6,
};

/// Nesting deeper than this (arrays and objects inside each other) fails the parse: the reader recurses
/// once per level, and a reply of a million "[" must not exhaust the stack.
inline constexpr int kJsonMaxDepth = 256;

/// One value of the tree, allocated zero-filled through the hooks below. Callers read the fields directly;
/// strings belong to the tree and live until jsonDispose.
struct Json {
    Json* next;        ///< next sibling in the parent's array or object; null at the end
    Json* child;       ///< first element of an array or first member of an object
    int32_t type;      ///< one of JsonFalse .. JsonObject
    int32_t size;      ///< number of elements or members of an array or object; 0 otherwise
    char* valueString; ///< text of a string node (UTF-8, NUL-terminated); null for other kinds
    int32_t valueInt;  ///< a number truncated toward zero and clamped to 32 bits; 1 for true; else 0
    float valueFloat;  ///< a number's value rounded to float (integers above 2^24 lose precision)
    char* name;        ///< the member's key inside an object, else null
    /// A number's value as a double, so that large ids, scores and dates stay exact; 1 for true.
    double valueDouble;
    /// A number's exact value when its text is an integer (clamped to 64 bits), else its value truncated
    /// toward zero; 1 for true.
    int64_t valueInt64;
};

/// Allocation hooks. The debug hook, when set, is used in place of the malloc function.
using JsonMallocFn = void* (*)(size_t size);
using JsonFreeFn = void (*)(void* pointer);
using JsonDebugMallocFn = void* (*)(size_t size, const char* file, int line);

/// Installs process-wide allocation hooks; a null malloc or free function restores the standard one, a
/// null debug hook removes it. Not to be called while a tree made with the previous hooks is alive.
void jsonSetHooks(JsonMallocFn mallocFn, JsonFreeFn freeFn, JsonDebugMallocFn debugMallocFn = nullptr);

/// Parses a NUL-terminated UTF-8 text. The root node is owned by the caller (free it with jsonDispose);
/// null for no text, a failed allocation, a syntax error or nesting deeper than kJsonMaxDepth. Text after
/// the root value is ignored. Any thread.
Json* jsonParse(const char* text);

/// Frees the node, its following siblings and all their descendants with their strings. Null is fine.
void jsonDispose(Json* node);

/// The first member whose name equals the key, ignoring ASCII letter case; null when there is none or
/// the object is null. A null key matches only a member without a name.
Json* jsonGetItem(Json* object, const char* key);

/// The member's string; the default when the member is absent or is not a string. The result belongs to
/// the tree (or is the default).
const char* jsonGetString(Json* object, const char* key, const char* defaultValue);

/// The member's value int (32 bits, see Json::valueInt), or the default when the member is absent.
int jsonGetInt(Json* object, const char* key, int defaultValue);

/// The member's exact integer (see Json::valueInt64), or the default when the member is absent.
int64_t jsonGetInt64(Json* object, const char* key, int64_t defaultValue);

/// The member's value as a double, or the default when the member is absent.
double jsonGetDouble(Json* object, const char* key, double defaultValue);

/// The element at the 0-based index; an index of 0 or less gives the first, an index past the end null.
Json* jsonGetItemAt(Json* array, int index);

/// The hooks' front ends. jsonMalloc uses the debug hook with (size, file, line) when one is set;
/// jsonCalloc multiplies count by size (null when that overflows) and zero-fills; jsonFree frees.
void* jsonMalloc(size_t size, const char* file, int line);
void* jsonCalloc(size_t count, size_t size, const char* file, int line);
void jsonFree(void* pointer);

} // namespace tessel
