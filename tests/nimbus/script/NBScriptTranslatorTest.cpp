/*
 * Checks how script nodes become typed values and which translator takes a node. The first tests
 * call the static readers and validators of NBScriptTranslator on single atoms or on a compiled
 * property; a reader reports success by its return value and leaves its target alone when it
 * refuses. The later ones ask NBTranslateManager, a single shared instance, for the translator of
 * an object, a choice made from its class word and for some classes from its parent's. The last
 * one runs processNode and follows the result into the material cache.
 */
#include "nimbus/script/NBScriptTranslator.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "ScriptTestSupport.h"
#include "math/Quaternion.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "nimbus/script/NBMaterial.h"
#include "nimbus/script/NBMaterialCache.h"
#include "nimbus/script/NBScriptCompiler.h"
#include "nimbus/script/NBTranslateManager.h"
#include "support/TesselTest.h"

namespace tessel::test {
namespace {

using T = NBScriptTranslator;
using Kind = NBScriptValueKind;

// Builds an atom without the lexer, so a text the lexer would split or drop, such as '7 8' or an
// empty one, can reach the readers.
std::unique_ptr<NBAtomAbstractNode> atom(const std::string& text) {
    auto node = std::make_unique<NBAtomAbstractNode>();
    node->value = text;
    return node;
}

TEST(NBScriptTranslator, ReadsNumbersAsTheScanFormatsDoWithinTheirTypes) {
    struct Case {
        const char* text;
        bool isFloat;
        float floatValue;
        bool isInt;
        int intValue;
        bool isUInt;
        unsigned int uintValue;
    };
    // Reading stops at the first byte that does not fit, so as an integer '1e3' is 1 and '0x10' is
    // 0, while as floats they are 1000 and 16. A number outside the type is refused, not clamped:
    // 2147483648 fails as int and passes as unsigned, and 1e39 is too large for a float, though
    // 1e-50 reads as 0. Not-a-number and infinity are refused, and so is a minus sign for
    // unsigned, which would otherwise wrap round.
    const Case cases[] = {
        {"1.5", true, 1.5f, true, 1, true, 1u},
        {"1.5abc", true, 1.5f, true, 1, true, 1u},
        {"7 8", true, 7.0f, true, 7, true, 7u},
        {"  \t-2", true, -2.0f, true, -2, false, 0u},
        {"+3", true, 3.0f, true, 3, true, 3u},
        {"-1", true, -1.0f, true, -1, false, 0u},
        {"4294967295", true, 4294967296.0f, false, 0, true, 4294967295u},
        {"4294967296", true, 4294967296.0f, false, 0, false, 0u},
        {"2147483648", true, 2147483648.0f, false, 0, true, 2147483648u},
        {"-2147483648", true, -2147483648.0f, true, -2147483647 - 1, false, 0u},
        {".5", true, 0.5f, false, 0, false, 0u},
        {"1e3", true, 1000.0f, true, 1, true, 1u},
        {"1e-50", true, 0.0f, true, 1, true, 1u},
        {"3e38", true, 3e38f, true, 3, true, 3u},
        {"1e39", false, 0.0f, true, 1, true, 1u},
        {"0x10", true, 16.0f, true, 0, true, 0u},
        {"nan", false, 0.0f, false, 0, false, 0u},
        {"-inf", false, 0.0f, false, 0, false, 0u},
        {"infinity", false, 0.0f, false, 0, false, 0u},
        {"abc", false, 0.0f, false, 0, false, 0u},
        {"-", false, 0.0f, false, 0, false, 0u},
        {"+-1", false, 0.0f, false, 0, false, 0u},
        {"", false, 0.0f, false, 0, false, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto node = atom(c.text);
        float f = -7.0f;
        EXPECT_EQ(T::getFloat(node.get(), &f), c.isFloat);
        EXPECT_FLOAT_EQ(f, c.isFloat ? c.floatValue : -7.0f) << "a refused text leaves the value";
        int i = -7;
        EXPECT_EQ(T::getInt(node.get(), &i), c.isInt);
        EXPECT_EQ(i, c.isInt ? c.intValue : -7);
        unsigned int u = 7;
        EXPECT_EQ(T::getUInt(node.get(), &u), c.isUInt);
        EXPECT_EQ(u, c.isUInt ? c.uintValue : 7u);
    }
}

TEST(NBScriptTranslator, ReadsADecimalPointUnderACommaLocale) {
    // The name is copied because a later setlocale may overwrite the string this call returns.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
        // A locale that is not installed gives null and leaves the current one in place, so
        // nothing needs restoring before the skip.
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = name;
            break;
        }
    }
    if (!comma) {
        GTEST_SKIP() << "no locale with a decimal comma is installed here";
    }
    float value = 0;
    const bool read = T::getFloat(atom("2.5").get(), &value);
    // The locale belongs to the whole process, so it goes back before the checks report and before
    // other tests run.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_TRUE(read) << comma;
    // A reader that followed the locale could stop at the point and give 2 while still reporting
    // success, so the value is checked too.
    EXPECT_FLOAT_EQ(value, 2.5f);
}

TEST(NBScriptTranslator, ReadsBooleansStringsAndVectorsOnlyFromAtoms) {
    for (const char* text : {"false", "0", "1", "yes", "TRUE", "true"}) {
        SCOPED_TRACE(text);
        // Starting from true shows that false is really written. None of these atoms is refused:
        // the exact word 'true' gives true, while '1', 'yes' and 'TRUE' read as false.
        bool value = true;
        EXPECT_TRUE(T::getBoolean(atom(text).get(), &value));
        EXPECT_EQ(value, std::string(text) == "true");
    }
    NBPropertyAbstractNode property;
    property.name = "p";
    bool flag = true;
    std::string text = "kept";
    float real = 3.0f;
    EXPECT_FALSE(T::getBoolean(&property, &flag));
    EXPECT_FALSE(T::getString(&property, &text));
    EXPECT_FALSE(T::getFloat(&property, &real));
    EXPECT_FALSE(T::getFloat(nullptr, &real));
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(T::getString(atom("smoke puff.png").get(), &text));
    EXPECT_EQ(text, "smoke puff.png");

    ScriptFiles files;
    const NBPropertyAbstractNode* four = compileProperty(&files, "p 1 2 3 4 x");
    ASSERT_NE(four, nullptr);
    const auto begin = four->values.begin();
    const auto end = four->values.end();
    Vec2 v2;
    Vec3 v3;
    Vec4 v4;
    Quaternion q;
    ASSERT_TRUE(T::getVector2(begin, end, &v2));
    EXPECT_EQ(v2, Vec2(1, 2));
    ASSERT_TRUE(T::getVector3(begin, end, &v3));
    EXPECT_EQ(v3, Vec3(1, 2, 3));
    ASSERT_TRUE(T::getVector4(begin, end, &v4));
    EXPECT_EQ(v4, Vec4(1, 2, 3, 4));
    // The script order is w, x, y, z.
    ASSERT_TRUE(T::getQuaternion(begin, end, &q));
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(q.x, 2.0f);
    EXPECT_EQ(q.y, 3.0f);
    EXPECT_EQ(q.z, 4.0f);
    // All or nothing: a word among the components, or too few of them, leaves the vector as it was.
    Vec4 kept(9, 9, 9, 9);
    // From the second value on, the four components are 2, 3, 4 and x, so only the last one is
    // bad. The next call offers three values for four components.
    EXPECT_FALSE(T::getVector4(begin + 1, end, &kept));
    EXPECT_FALSE(T::getVector4(begin, begin + 3, &kept));
    EXPECT_EQ(kept, Vec4(9, 9, 9, 9));
}

TEST(NBScriptTranslator, ValidatesTheCountAndKindOfAPropertysValues) {
    struct Case {
        const char* text;
        Kind kind;
        bool passes;
    };
    // Kinds differ in strictness. A vector needs its exact count and numbers throughout, while a
    // colour needs three or four values that may be words, so 'colour a b c' passes. BOOL takes
    // 'TRUE' although it reads as false. The kind 42, outside the enumeration, passes unchecked.
    // In 'a : b' the one value is a property, which satisfies the count for STRING but is no atom
    // for BOOL.
    const Case cases[] = {
        {"position 1 2", Kind::VECTOR3, false},
        {"position 1 2 3", Kind::VECTOR3, true},
        {"position 1 2 3 4", Kind::VECTOR3, false},
        {"position 1 b 3", Kind::VECTOR3, false},
        {"colour 1 0 0", Kind::COLOUR, true},
        {"colour 1 0 0 1", Kind::COLOUR, true},
        {"colour 1 0 0 1 1", Kind::COLOUR, false},
        {"colour 1 0", Kind::COLOUR, false},
        {"colour a b c", Kind::COLOUR, true},
        {"enabled TRUE", Kind::BOOL, true},
        {"enabled true false", Kind::BOOL, false},
        {"rate 1.5", Kind::REAL, true},
        {"rate fast", Kind::REAL, false},
        {"rate 1 2", Kind::REAL, false},
        {"rate nan", Kind::REAL, false},
        {"quota 5", Kind::UINT, true},
        {"quota -1", Kind::UINT, false},
        {"count -1", Kind::INT, true},
        {"count x", Kind::INT, false},
        {"name a", Kind::STRING, true},
        {"name a b", Kind::STRING, false},
        {"size 1 2", Kind::VECTOR2, true},
        {"size 1", Kind::VECTOR2, false},
        {"v 1 2 3 4", Kind::VECTOR4, true},
        {"v 1 2 3", Kind::VECTOR4, false},
        {"q 1 0 0 0", Kind::QUATERNION, true},
        {"q 1 0 0", Kind::QUATERNION, false},
        {"any 1 2 3", static_cast<Kind>(42), true},
        {"a : b", Kind::BOOL, false}, // the value is the property ':'
        {"a : b", Kind::STRING, true},
    };
    ScriptFiles files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const NBPropertyAbstractNode* property = compileProperty(&files, c.text);
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(T::passValidateProperty(nullptr, property, property->name, c.kind), c.passes);
    }

    NBPropertyAbstractNode empty;
    // Walks the kinds by their raw numbers; with no value at all, none of 0 to 10 passes.
    for (uint32_t kind = 0; kind <= 10; ++kind) {
        EXPECT_FALSE(T::passValidateProperty(nullptr, &empty, "e", static_cast<Kind>(kind))) << kind;
    }
    EXPECT_FALSE(T::passValidatePropertyHasValues(nullptr, &empty, "e"));
    EXPECT_TRUE(T::passValidatePropertyMaxValues(nullptr, &empty, "e", 0));

    const NBPropertyAbstractNode* one = compileProperty(&files, "p 1");
    const NBPropertyAbstractNode* three = compileProperty(&files, "p 1 2 3");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(three, nullptr);
    EXPECT_TRUE(T::passValidatePropertyHasValues(nullptr, one, "p"));
    // Both ends of a range are included: three values pass a maximum of 3 and a range of 2 to 3,
    // but neither a maximum of 2 nor a range of 1 to 2.
    EXPECT_TRUE(T::passValidatePropertyMaxValues(nullptr, three, "p", 3));
    EXPECT_FALSE(T::passValidatePropertyMaxValues(nullptr, three, "p", 2));
    EXPECT_FALSE(T::passValidatePropertyCountRange(nullptr, one, "p", 2, 3));
    EXPECT_TRUE(T::passValidatePropertyCountRange(nullptr, three, "p", 2, 3));
    EXPECT_FALSE(T::passValidatePropertyCountRange(nullptr, three, "p", 1, 2));
}

class NBTranslateManagerTest : public TesselTest {};

TEST_F(NBTranslateManagerTest, ChoosesTheTranslatorOfObjectsOnly) {
    ScriptFiles files;
    // 'material 1' has no braces and so is a property, though its name is the class word of a
    // translator; asking the manager about it shows that the node's kind counts as well as its
    // word.
    NBAbstractNodeList* nodes =
        files.compile("material M {\n}\nfoo F {\n}\nmaterial 1\nemitter E {\n  material Inner {\n  }\n}\n");
    ASSERT_NE(nodes, nullptr);
    ASSERT_EQ(nodes->size(), 4u);
    NBTranslateManager* manager = NBTranslateManager::Instance();
    EXPECT_EQ(manager, NBTranslateManager::Instance());
    NBScriptTranslator* material = manager->getTranslator((*nodes)[0].get());
    ASSERT_NE(material, nullptr);
    EXPECT_FALSE(material->isParticleSystemTranslator());
    EXPECT_EQ(manager->getTranslator((*nodes)[1].get()), nullptr) << "a class word no translator knows";
    EXPECT_EQ(manager->getTranslator((*nodes)[2].get()), nullptr) << "a property named 'material'";
    const auto* emitter = static_cast<const NBObjectAbstractNode*>((*nodes)[3].get());
    EXPECT_EQ(manager->getTranslator(emitter->children[0].get()), material)
        << "'material' has no parent test";
    EXPECT_EQ(manager->getTranslator(nullptr), nullptr);
}

TEST_F(NBTranslateManagerTest, ChoosesTheSystemTechniqueAndEmitterTranslatorsByTheirParents) {
    ScriptFiles files;
    // Technique and emitter each appear where their parent suits them and again where it does not:
    // a technique belongs in a system, an emitter in a technique.
    NBAbstractNodeList* nodes = files.compile(
        "system S {\n technique T {\n  emitter Point P {\n   technique Inner {\n   }\n  }\n }\n}\n"
        "technique Top {\n emitter Point Q {\n }\n}\nemitter Point Alone {\n}\n");
    ASSERT_NE(nodes, nullptr);
    ASSERT_EQ(nodes->size(), 3u);
    NBTranslateManager* manager = NBTranslateManager::Instance();
    // Takes the first child without a check, so the node has to be an object with at least one
    // child.
    const auto childOf = [](NBAbstractNode* node) {
        return static_cast<NBObjectAbstractNode*>(node)->children.front().get();
    };
    NBAbstractNode* system = (*nodes)[0].get();
    NBAbstractNode* technique = childOf(system);
    NBAbstractNode* emitter = childOf(technique);
    NBScriptTranslator* systemTranslator = manager->getTranslator(system);
    ASSERT_NE(systemTranslator, nullptr);
    EXPECT_TRUE(systemTranslator->isParticleSystemTranslator());
    NBScriptTranslator* techniqueTranslator = manager->getTranslator(technique);
    ASSERT_NE(techniqueTranslator, nullptr);
    EXPECT_FALSE(techniqueTranslator->isParticleSystemTranslator());
    NBScriptTranslator* emitterTranslator = manager->getTranslator(emitter);
    ASSERT_NE(emitterTranslator, nullptr);
    EXPECT_NE(emitterTranslator, techniqueTranslator);
    EXPECT_EQ(manager->getTranslator(childOf(emitter)), nullptr) << "a technique inside an emitter";
    EXPECT_EQ(manager->getTranslator((*nodes)[1].get()), nullptr) << "a technique at the top";
    EXPECT_EQ(manager->getTranslator(childOf((*nodes)[1].get())), emitterTranslator)
        << "the parent test reads only the parent's class word";
    EXPECT_EQ(manager->getTranslator((*nodes)[2].get()), nullptr) << "an emitter at the top";
}

// Without the leak fixture: a material object met through processNode registers in the program's own
// cache, which keeps it for the rest of the run.
TEST(NBTranslateManager, HandsANonAbstractChildObjectToItsTranslator) {
    ScriptFiles files;
    NBAbstractNodeList* nodes = files.compile("material ProcessNodeMat {\n}\nmaterial SkippedMat {\n}\n");
    ASSERT_NE(nodes, nullptr);
    NBAbstractNode* kept = (*nodes)[0].get();
    auto* skipped = static_cast<NBObjectAbstractNode*>((*nodes)[1].get());
    // The two nodes differ only in name and in this flag, so the flag is what makes processNode
    // pass the second one over.
    skipped->abstract = true;
    NBScriptTranslator::processNode(NBScriptCompiler::Instance(), kept);
    NBScriptTranslator::processNode(NBScriptCompiler::Instance(), skipped);
    NBMaterial* material = NBMaterialCache::getInstance()->getMaterial("ProcessNodeMat");
    ASSERT_NE(material, nullptr);
    // Translating leaves the made material as the node's context, the same object the cache hands
    // out under its name.
    EXPECT_EQ(kept->context, material);
    EXPECT_EQ(skipped->context, nullptr);
    EXPECT_EQ(NBMaterialCache::getInstance()->getMaterial("SkippedMat"), nullptr);
}

} // namespace
} // namespace tessel::test
