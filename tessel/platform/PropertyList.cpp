/*
 * Converts between libplist node trees and Value trees in both directions. Reading goes from parse
 * into toValue, which recurses through the map and vector helpers and carries the nesting depth
 * along; a container that is too deep makes each caller up the chain return false. Writing mirrors
 * this: toNode, toDict and toArray build a node tree, and writeXml turns it into text and frees
 * it. Each direction releases its libplist tree before returning, so no node outlives a call.
 */
#include "platform/PropertyList.h"

#include <plist/plist.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/Log.h"

namespace tessel {

namespace {

// Converts one node; false when the tree nests too deeply. Kinds without a Value (data, date, uid) leave
// *outValue NONE, and callers drop such entries.
bool toValue(plist_t node, int depth, Value* outValue);

// Steps through the dictionary with a libplist iterator and converts each item at the depth it was
// given. A dictionary without an iterator counts as empty, not as a failure.
bool toValueMap(plist_t dict, int depth, ValueMap* outMap) {
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(dict, &iter);
    if (!iter) {
        return true;
    }
    bool ok = true;
    char* key = nullptr;
    plist_t item = nullptr;
    plist_dict_next_item(dict, iter, &key, &item);
    while (item && ok) {
        Value value;
        ok = toValue(item, depth, &value);
        if (ok && !value.isNull() && key) {
            (*outMap)[key] = std::move(value);
        }
        // The key is a copy owned by this loop, while the item still belongs to the dictionary and
        // must not be freed here.
        std::free(key);
        key = nullptr;
        item = nullptr;
        plist_dict_next_item(dict, iter, &key, &item);
    }
    // When a nested item fails, the loop has already fetched the next key before it sees ok is
    // false; this releases that key.
    std::free(key);
    std::free(iter);
    return ok;
}

bool toValueVector(plist_t array, int depth, ValueVector* outVector) {
    const uint32_t count = plist_array_get_size(array);
    // An upper bound only: dropped entries close the gap, so an array of 1, a date and 3 becomes
    // two values with 3 at index 1.
    outVector->reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Value value;
        if (!toValue(plist_array_get_item(array, i), depth, &value)) {
            return false;
        }
        if (!value.isNull()) {
            outVector->push_back(std::move(value));
        }
    }
    return true;
}

bool toValue(plist_t node, int depth, Value* outValue) {
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        // Read by pointer and length: libplist's copying getter aborts on a string holding a NUL byte,
        // which a damaged file can carry. The text ends at the first NUL, as a C string would.
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        *outValue = Value(text ? std::string(text, strnlen(text, size_t(length))) : std::string());
        return true;
    }
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        *outValue = Value(flag != 0);
        return true;
    }
    case PLIST_UINT: {
        // Negative integers come back as their two's complement; wider ones are cut to 32 bits.
        uint64_t number = 0;
        // For example, -1 arrives as 64 one bits, keeps 32 of them and becomes int -1, while
        // 4294967297 becomes 1.
        plist_get_uint_val(node, &number);
        *outValue = Value(static_cast<int>(static_cast<uint32_t>(number)));
        return true;
    }
    case PLIST_REAL: {
        double number = 0;
        plist_get_real_val(node, &number);
        *outValue = Value(number);
        return true;
    }
    case PLIST_DICT: {
        // The root has depth 0, so containers at depths 0 to 511 pass and the 513th nested level
        // fails. This bounds the recursion; scalars are not checked because they go no deeper.
        if (depth >= PropertyList::kMaxDepth) {
            return false;
        }
        ValueMap map;
        if (!toValueMap(node, depth + 1, &map)) {
            return false;
        }
        *outValue = Value(std::move(map));
        return true;
    }
    case PLIST_ARRAY: {
        if (depth >= PropertyList::kMaxDepth) {
            return false;
        }
        ValueVector vector;
        if (!toValueVector(node, depth + 1, &vector)) {
            return false;
        }
        *outValue = Value(std::move(vector));
        return true;
    }
    default:
        outValue->clear();
        return true;
    }
}

// Returns a new node that the caller must attach or free, or null for a value kind that has no
// node.
plist_t toNode(const Value& value);

plist_t toDict(const ValueMap& map) {
    plist_t dict = plist_new_dict();
    for (const auto& [key, value] : map) {
        if (plist_t item = toNode(value)) {
            // The dictionary takes ownership of the item, so freeing the root later frees the
            // whole tree. Arrays do the same.
            plist_dict_set_item(dict, key.c_str(), item);
        }
    }
    return dict;
}

plist_t toArray(const ValueVector& vector) {
    plist_t array = plist_new_array();
    for (const Value& value : vector) {
        if (plist_t item = toNode(value)) {
            plist_array_append_item(array, item);
        }
    }
    return array;
}

plist_t toNode(const Value& value) {
    switch (value.getType()) {
    case Value::Type::FLOAT:
        return plist_new_real(value.asFloat());
    case Value::Type::DOUBLE:
        return plist_new_real(value.asDouble());
    case Value::Type::BOOLEAN:
        return plist_new_bool(value.asBool() ? 1 : 0);
    case Value::Type::INTEGER:
        // The writer prints the 64 bits as a signed number, so negative integers survive.
        return plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(value.asInt())));
    case Value::Type::STRING:
        // The text is passed as a C string and ends at its first NUL, the same cut that toValue
        // makes on reading.
        return plist_new_string(value.asString().c_str());
    case Value::Type::MAP:
        return toDict(value.asValueMap());
    case Value::Type::VECTOR:
        return toArray(value.asValueVector());
    default:
        return nullptr;
    }
}

// Takes ownership of root and frees it on success and failure alike. On failure *outXml keeps its
// previous content.
bool writeXml(plist_t root, std::string* outXml) {
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    plist_free(root);
    if (!xml) {
        log("plist: the XML writer produced nothing");
        return false;
    }
    // Copied by length before the buffer goes back to libplist, which allocated it.
    outXml->assign(xml, length);
    plist_to_xml_free(xml);
    return true;
}

} // namespace

bool PropertyList::parse(const char* bytes, int64_t size, const std::string& source, Value* outRoot) {
    outRoot->clear();
    if (!bytes || size <= 0) {
        log("plist: '%s' is empty", source.c_str());
        return false;
    }
    // libplist takes a 32-bit length. Without this check a size of 4294967306 would be cut to 10
    // by the cast below, and only the first 10 bytes would be parsed.
    if (size > static_cast<int64_t>(std::numeric_limits<uint32_t>::max())) {
        log("plist: '%s' is %lld bytes, too large for a property list", source.c_str(),
            static_cast<long long>(size));
        return false;
    }
    plist_t root = nullptr;
    plist_from_memory(bytes, static_cast<uint32_t>(size), &root);
    if (!root) {
        log("plist: '%s' is not a readable XML or binary property list", source.c_str());
        return false;
    }
    const bool ok = toValue(root, 0, outRoot);
    // The Value tree holds its own copies of strings and numbers, so the nodes can go before the
    // result is examined.
    plist_free(root);
    if (!ok) {
        outRoot->clear();
        log("plist: '%s' nests containers deeper than %d levels", source.c_str(), kMaxDepth);
    }
    return ok;
}

bool PropertyList::toXml(const ValueMap& map, std::string* outXml) {
    return writeXml(toDict(map), outXml);
}

bool PropertyList::toXml(const ValueVector& vector, std::string* outXml) {
    return writeXml(toArray(vector), outXml);
}

} // namespace tessel
