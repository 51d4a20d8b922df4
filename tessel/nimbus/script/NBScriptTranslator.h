// The base of every script translator: the virtual interface the translate manager dispatches through,
// the readers of typed values out of atoms, the validators of a property's values, and the hand-over
// of child objects to the translator the manager chooses.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "nimbus/script/NBAbstractNode.h"

namespace tessel {

class NBScriptCompiler;
struct Quaternion;
struct Vec2;
struct Vec3;
struct Vec4;

/// What passValidateProperty checks a property's values against.
enum class NBScriptValueKind : uint32_t {
    REAL = 0,       // one value that reads as a float
    BOOL = 1,       // one atom (its text is not tested)
    UINT = 2,       // one value that reads as an unsigned integer
    INT = 3,        // one value that reads as an integer
    STRING = 4,     // one value
    VECTOR2 = 5,    // exactly 2 values that read as floats
    VECTOR3 = 6,    // exactly 3 of them
    VECTOR4 = 7,    // exactly 4 of them
    COLOUR = 8,     // 3 or 4 values
    QUATERNION = 9, // exactly 4 values that read as floats
};

class NBScriptTranslator {
public:
    using NodeIterator = NBAbstractNodeList::const_iterator;

    virtual ~NBScriptTranslator();

    /// Translates one object node into the engine object it describes; the base does nothing.
    virtual void translate(NBScriptCompiler* compiler, NBAbstractNode* node);
    /// Translates one property for a parent translator; false (the base) when not taken.
    virtual bool translateChildProperty(NBScriptCompiler* compiler, NBAbstractNode* node);
    /// Translates one child object for a parent translator; false (the base) when not taken.
    virtual bool translateChildObject(NBScriptCompiler* compiler, NBAbstractNode* node);
    /// True only in the translator of whole particle systems.
    virtual bool isParticleSystemTranslator() const;

    // Value readers: true and the value when `node` is an atom whose text reads as asked; false and
    // `outValue` untouched otherwise. Numbers are read whatever the C locale, as "%f", "%d" and "%u" read
    // them: leading whitespace skipped, trailing text ignored ('1.5abc' is 1.5). A float must be finite
    // and within float's range; an unsigned integer takes no "-" and stays within 32 bits; an integer
    // within 32 signed bits.
    static bool getFloat(const NBAbstractNode* node, float* outValue);
    static bool getInt(const NBAbstractNode* node, int* outValue);
    static bool getUInt(const NBAbstractNode* node, unsigned int* outValue);
    /// True for any atom; the value is true exactly when the text is "true".
    static bool getBoolean(const NBAbstractNode* node, bool* outValue);
    static bool getString(const NBAbstractNode* node, std::string* outValue);

    // Vector readers over a range of values: true only when all components were read as floats, in
    // order (further values are ignored); `outValue` is untouched when they fail.
    static bool getVector2(NodeIterator begin, NodeIterator end, Vec2* outValue);
    static bool getVector3(NodeIterator begin, NodeIterator end, Vec3* outValue);
    static bool getVector4(NodeIterator begin, NodeIterator end, Vec4* outValue);
    /// As getVector4, but w comes first, then x, y, z.
    static bool getQuaternion(NodeIterator begin, NodeIterator end, Quaternion* outValue);

    // Validators of a property's values. None prints anything: `keyword` only names, for the reader of a
    // call, the property being validated. A property without values fails every kind; a kind outside
    // the enumeration passes any other.
    static bool passValidateProperty(NBScriptCompiler* compiler, const NBPropertyAbstractNode* property,
                                     std::string_view keyword, NBScriptValueKind kind);
    /// At least one value.
    static bool passValidatePropertyHasValues(NBScriptCompiler* compiler,
                                              const NBPropertyAbstractNode* property,
                                              std::string_view keyword);
    /// At most `maxValues` values (none is allowed).
    static bool passValidatePropertyMaxValues(NBScriptCompiler* compiler,
                                              const NBPropertyAbstractNode* property,
                                              std::string_view keyword, size_t maxValues);
    /// Between `minValues` and `maxValues` values, both inclusive.
    static bool passValidatePropertyCountRange(NBScriptCompiler* compiler,
                                               const NBPropertyAbstractNode* property,
                                               std::string_view keyword, size_t minValues, size_t maxValues);

    /// Hands a child object (not marked abstract) to the translator the translate manager picks for it;
    /// anything else, or an object no translator takes, is skipped with all it holds.
    static void processNode(NBScriptCompiler* compiler, NBAbstractNode* node);
    /// The object of a component's section ("affector Gravity {"), when its type word is one the manager
    /// keeps a translator for (`typeTranslator` receives it); null for anything else.
    template <class Manager>
    static NBObjectAbstractNode* componentBlock(NBAbstractNode* node, Manager& manager,
                                                NBScriptTranslator*& typeTranslator) {
        if (node == nullptr || node->type != NBAbstractNodeType::OBJECT) {
            return nullptr;
        }
        auto* object = static_cast<NBObjectAbstractNode*>(node);
        typeTranslator = object->name.empty() ? nullptr : manager.getTranslator(object->name);
        return typeTranslator != nullptr ? object : nullptr;
    }
    /// The name a component's section gives after its type word, when it is a string; else empty.
    static std::string componentName(const NBObjectAbstractNode& object);
    /// Hands each child of a component's section on: an object to `typeTranslator`, else to the
    /// translator processNode picks; a property to `common` (when given), then to `typeTranslator`.
    static void
    translateComponentChildren(NBScriptCompiler* compiler, NBObjectAbstractNode* object,
                               NBScriptTranslator* typeTranslator,
                               const std::function<bool(const NBPropertyAbstractNode&)>& common = {});

    // Script translation reports nothing: a child that is neither object nor property, and a property
    // name a translator does not know, are skipped without a message.
    static void reportUnexpectedNode(NBScriptCompiler* compiler, const NBAbstractNode* node);
    static void reportUnrecognisedProperty(NBScriptCompiler* compiler, const NBAbstractNode* node);
};

} // namespace tessel
