/*
 * Reads typed values out of syntax nodes and passes nodes on to the translators that handle them.
 * The scalar getters take an atom's text through atomText, the vector getters gather floats
 * through readFloats, and a getter that returns false leaves its output untouched.
 * passValidateProperty runs the same getters as a trial and throws the values away. On the control
 * side, processNode asks the manager for an object's translator, while translateComponentChildren
 * offers each child to a given translator first and falls back to processNode or a report method.
 */
#include "nimbus/script/NBScriptTranslator.h"

#include <locale.h>
#include <stdlib.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "math/Quaternion.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "nimbus/script/NBTranslateManager.h"

namespace tessel {

namespace {

// Gives null for a null node as well as for a node of another kind, so the getters built on it
// need no null check. The pointer leads into the node and is good only as long as the node and its
// value are unchanged.
const std::string* atomText(const NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::ATOM) {
        return nullptr;
    }
    return &static_cast<const NBAtomAbstractNode*>(node)->value;
}

// Scripts write numbers with a decimal point whatever the program's locale: floats are read in a C
// locale of their own.
locale_t cLocale() {
    // Made once, on the first float read, and kept for the rest of the run. If newlocale fails,
    // the null stays too, and getFloat then refuses every text.
    static const locale_t s_locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return s_locale;
}

// The range from tab to carriage return takes in line feed, vertical tab and form feed, which
// together with the space are the whitespace of the C locale.
bool isCSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Where "%d" and "%u" start reading: past leading whitespace and a "+" that a digit follows (from_chars
// takes no "+").
const char* integerStart(const std::string& text) {
    const char* p = text.c_str();
    const char* const end = p + text.size();
    while (p < end && isCSpace(*p)) {
        ++p;
    }
    // A "+" with no digit after it stays in place, so from_chars fails on it: " +12" is read from
    // the "1", but "+-5" is no number.
    if (p + 1 < end && p[0] == '+' && p[1] >= '0' && p[1] <= '9') {
        ++p;
    }
    return p;
}

// Fills the array from consecutive nodes and fails at the first one that is missing or no number.
// Slots before it are already written by then, so callers pass a local array and copy it out only
// on success. Nodes beyond kCount are not looked at: two floats from '1 2 3' are 1 and 2.
template <size_t kCount>
bool readFloats(NBScriptTranslator::NodeIterator i, NBScriptTranslator::NodeIterator end,
                float (&outValues)[kCount]) {
    for (size_t n = 0; n < kCount; ++n, ++i) {
        if (i == end || !NBScriptTranslator::getFloat(i->get(), &outValues[n])) {
            return false;
        }
    }
    return true;
}

} // namespace

NBScriptTranslator::~NBScriptTranslator() = default;

void NBScriptTranslator::translate(NBScriptCompiler*, NBAbstractNode*) {}

// False means "not handled": translateComponentChildren then reports the property as unrecognised.
bool NBScriptTranslator::translateChildProperty(NBScriptCompiler*, NBAbstractNode*) {
    return false;
}

// False sends the child object on to processNode when translateComponentChildren is the caller.
bool NBScriptTranslator::translateChildObject(NBScriptCompiler*, NBAbstractNode*) {
    return false;
}

bool NBScriptTranslator::isParticleSystemTranslator() const {
    return false;
}

bool NBScriptTranslator::getFloat(const NBAbstractNode* node, float* outValue) {
    const std::string* text = atomText(node);
    const locale_t locale = cLocale();
    if (text == nullptr || locale == static_cast<locale_t>(nullptr)) {
        return false;
    }
    // strtod reads exactly what "%f" reads; values past double's range come back infinite.
    const char* begin = text->c_str();
    char* end = nullptr;
    const double value = ::strtod_l(begin, &end, locale);
    // An end that has not moved means no number was read. "inf" and "nan" do parse but are refused
    // here, and so is "1e39", finite as a double but past FLT_MAX; the test must come before the
    // cast, which is undefined for a value float cannot hold.
    if (end == begin || !std::isfinite(value) || std::fabs(value) > FLT_MAX) {
        return false;
    }
    *outValue = static_cast<float>(value);
    return true;
}

bool NBScriptTranslator::getInt(const NBAbstractNode* node, int* outValue) {
    const std::string* text = atomText(node);
    if (text == nullptr) {
        return false;
    }
    // Read in 64 bits so that the range test sees the real value: "3000000000" parses and is then
    // refused, while a text too long even for 64 bits fails through the error code. Reading stops
    // at the first byte that is no digit, so "12px" gives 12 and "3.7" gives 3.
    int64_t value = 0;
    const auto read = std::from_chars(integerStart(*text), text->c_str() + text->size(), value);
    if (read.ec != std::errc() || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    *outValue = static_cast<int>(value);
    return true;
}

bool NBScriptTranslator::getUInt(const NBAbstractNode* node, unsigned int* outValue) {
    const std::string* text = atomText(node);
    if (text == nullptr) {
        return false;
    }
    // Unsigned from_chars refuses a "-", so '-1' is no number rather than 4294967295.
    uint64_t value = 0;
    const auto read = std::from_chars(integerStart(*text), text->c_str() + text->size(), value);
    if (read.ec != std::errc() || value > std::numeric_limits<uint32_t>::max()) {
        return false;
    }
    *outValue = static_cast<unsigned int>(value);
    return true;
}

// Fails only when there is no atom to read. Any text other than exactly "true", "True" and "1"
// included, succeeds with false.
bool NBScriptTranslator::getBoolean(const NBAbstractNode* node, bool* outValue) {
    const std::string* text = atomText(node);
    if (text == nullptr) {
        return false;
    }
    *outValue = *text == "true";
    return true;
}

bool NBScriptTranslator::getString(const NBAbstractNode* node, std::string* outValue) {
    const std::string* text = atomText(node);
    if (text == nullptr) {
        return false;
    }
    *outValue = *text;
    return true;
}

// The name is the object's first value; an object without values, or whose first value is no atom,
// gives an empty string.
std::string NBScriptTranslator::componentName(const NBObjectAbstractNode& object) {
    std::string name;
    if (!object.values.empty() && !getString(object.values.front().get(), &name)) {
        name.clear();
    }
    return name;
}

// Needs at least two numbers and ignores further ones, so a caller that wants exactly two must
// check the count as well.
bool NBScriptTranslator::getVector2(NodeIterator begin, NodeIterator end, Vec2* outValue) {
    float v[2] = {};
    if (!readFloats(begin, end, v)) {
        return false;
    }
    outValue->set(v[0], v[1]);
    return true;
}

bool NBScriptTranslator::getVector3(NodeIterator begin, NodeIterator end, Vec3* outValue) {
    float v[3] = {};
    if (!readFloats(begin, end, v)) {
        return false;
    }
    outValue->set(v[0], v[1], v[2]);
    return true;
}

bool NBScriptTranslator::getVector4(NodeIterator begin, NodeIterator end, Vec4* outValue) {
    float v[4] = {};
    if (!readFloats(begin, end, v)) {
        return false;
    }
    outValue->set(v[0], v[1], v[2], v[3]);
    return true;
}

bool NBScriptTranslator::getQuaternion(NodeIterator begin, NodeIterator end, Quaternion* outValue) {
    float v[4] = {};
    if (!readFloats(begin, end, v)) {
        return false;
    }
    // The first number in the script is passed last: '1 0 0 0' calls set(0, 0, 0, 1).
    outValue->set(v[1], v[2], v[3], v[0]);
    return true;
}

// Tells whether the property's values suit `kind`, without handing out what was parsed; a caller
// reads them again with the getter. The property must not be null, and one with no values fails
// for every kind.
bool NBScriptTranslator::passValidateProperty(NBScriptCompiler*, const NBPropertyAbstractNode* property,
                                              std::string_view, NBScriptValueKind kind) {
    const NBAbstractNodeList& values = property->values;
    if (values.empty()) {
        return false;
    }
    const NBAbstractNode* first = values.front().get();
    float real = 0;
    int integer = 0;
    unsigned int natural = 0;
    Vec2 vec2;
    Vec3 vec3;
    Vec4 vec4;
    Quaternion quaternion;
    switch (kind) {
    case NBScriptValueKind::REAL:
        return values.size() == 1 && getFloat(first, &real);
    case NBScriptValueKind::BOOL:
        // Only the node type is tested, since getBoolean accepts any atom.
        return values.size() == 1 && first->type == NBAbstractNodeType::ATOM;
    case NBScriptValueKind::UINT:
        return values.size() == 1 && getUInt(first, &natural);
    case NBScriptValueKind::INT:
        return values.size() == 1 && getInt(first, &integer);
    case NBScriptValueKind::STRING:
        // One value of any node type passes, so getString can still fail on it afterwards.
        return values.size() == 1;
    case NBScriptValueKind::VECTOR2:
        // The size test sets the upper bound and the getter the lower one, which makes it exactly
        // two: '1' fails in getVector2, '1 2 3' fails on the count. The other vectors and the
        // quaternion work the same way.
        return values.size() <= 2 && getVector2(values.begin(), values.end(), &vec2);
    case NBScriptValueKind::VECTOR3:
        return values.size() <= 3 && getVector3(values.begin(), values.end(), &vec3);
    case NBScriptValueKind::VECTOR4:
        return values.size() <= 4 && getVector4(values.begin(), values.end(), &vec4);
    case NBScriptValueKind::COLOUR:
        // Only the count is checked here; whether the values are numbers shows when they are read.
        return values.size() == 3 || values.size() == 4;
    case NBScriptValueKind::QUATERNION:
        return values.size() <= 4 && getQuaternion(values.begin(), values.end(), &quaternion);
    }
    return true;
}

bool NBScriptTranslator::passValidatePropertyHasValues(NBScriptCompiler*,
                                                       const NBPropertyAbstractNode* property,
                                                       std::string_view) {
    return !property->values.empty();
}

bool NBScriptTranslator::passValidatePropertyMaxValues(NBScriptCompiler*,
                                                       const NBPropertyAbstractNode* property,
                                                       std::string_view, size_t maxValues) {
    return property->values.size() <= maxValues;
}

// Both bounds are inclusive: with 2 and 4, a property of two, three or four values passes.
bool NBScriptTranslator::passValidatePropertyCountRange(NBScriptCompiler*,
                                                        const NBPropertyAbstractNode* property,
                                                        std::string_view, size_t minValues,
                                                        size_t maxValues) {
    return property->values.size() >= minValues && property->values.size() <= maxValues;
}

// Walks the children in script order. `typeTranslator` is used without a null check, while
// `common` may be an empty function.
void NBScriptTranslator::translateComponentChildren(
    NBScriptCompiler* compiler, NBObjectAbstractNode* object, NBScriptTranslator* typeTranslator,
    const std::function<bool(const NBPropertyAbstractNode&)>& common) {
    for (const std::unique_ptr<NBAbstractNode>& child : object->children) {
        if (child->type == NBAbstractNodeType::OBJECT) {
            // The type's translator has first claim on a nested object; only when it declines is
            // the object's own translator looked up.
            if (!typeTranslator->translateChildObject(compiler, child.get())) {
                processNode(compiler, child.get());
            }
        } else if (child->type == NBAbstractNodeType::PROPERTY) {
            const auto& property = static_cast<const NBPropertyAbstractNode&>(*child);
            // `common` goes first, so a property it accepts never reaches the type's translator.
            // The report is made only when both have declined.
            if (!(common && common(property)) &&
                !typeTranslator->translateChildProperty(compiler, child.get())) {
                reportUnrecognisedProperty(compiler, child.get());
            }
        } else {
            reportUnexpectedNode(compiler, child.get());
        }
    }
}

// Null nodes, nodes that are no objects and abstract objects are passed over, and an object the
// manager has no translator for is left alone without a report. The type test must come before the
// cast that reads `abstract`.
void NBScriptTranslator::processNode(NBScriptCompiler* compiler, NBAbstractNode* node) {
    if (node == nullptr || node->type != NBAbstractNodeType::OBJECT ||
        static_cast<const NBObjectAbstractNode*>(node)->abstract) {
        return;
    }
    if (NBScriptTranslator* translator = NBTranslateManager::Instance()->getTranslator(node)) {
        translator->translate(compiler, node);
    }
}

void NBScriptTranslator::reportUnexpectedNode(NBScriptCompiler*, const NBAbstractNode*) {}

void NBScriptTranslator::reportUnrecognisedProperty(NBScriptCompiler*, const NBAbstractNode*) {}

} // namespace tessel
