/*
 * Drives NBScriptCompiler from script text to node tree and compares what comes out. Text goes
 * into a file through ScriptFiles, the compiler turns that file into a list of top-level nodes,
 * and the fixture's helpers narrow a node to its kind or flatten a list into strings. The compiler
 * is one shared instance that keeps the tree of a path it has compiled. Once a tree is kept, a
 * changed file is read again only after its path is dropped, and a test that writes into a tree
 * has to undo it.
 */
#include "nimbus/script/NBScriptCompiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptTestSupport.h"
#include "base/Ref.h"
#include "base/TextJoin.h"
#include "nimbus/script/NBScriptConfig.h"
#include "support/LogCapture.h"
#include "support/TesselTest.h"

namespace tessel::test {
namespace {

// Both casts answer null for a null node or a node of another kind, so a test needs just one
// ASSERT_NE before it reads members of the derived type.
class NBScriptCompilerTest : public TesselTest {
protected:
    static const NBObjectAbstractNode* object(const NBAbstractNode* node) {
        return node != nullptr && node->type == NBAbstractNodeType::OBJECT
                   ? static_cast<const NBObjectAbstractNode*>(node)
                   : nullptr;
    }
    static const NBPropertyAbstractNode* property(const NBAbstractNode* node) {
        return node != nullptr && node->type == NBAbstractNodeType::PROPERTY
                   ? static_cast<const NBPropertyAbstractNode*>(node)
                   : nullptr;
    }
    // Goes one level deep: an atom gives its word, an object its class word and a property its
    // name, so a list of two texts can describe a value list whose second entry is a whole
    // subtree.
    static std::vector<std::string> texts(const NBAbstractNodeList& nodes) {
        std::vector<std::string> out;
        for (const auto& node : nodes) {
            out.push_back(node->getValue());
        }
        return out;
    }

    ScriptFiles _files;
};

TEST_F(NBScriptCompilerTest, CompilesAFileOnceAndHandsOutTheKeptTreeAfterwards) {
    const std::string path = _files.write("system s\n{\n}\n");
    NBScriptCompiler* compiler = NBScriptCompiler::Instance();
    EXPECT_EQ(compiler, NBScriptCompiler::Instance());
    bool compiledNow = false;
    NBAbstractNodeList* first = compiler->compile(path, &compiledNow);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(compiledNow);
    // A change on disk is not seen: the tree of the first compile stays.
    ScriptFiles::writeAt(path, "other 1\n");
    EXPECT_EQ(compiler->compile(path, &compiledNow), first);
    EXPECT_FALSE(compiledNow);
    // The hook for tests and fuzzing forgets it.
    compiler->dropCachedFile(path);
    // The file still holds 'other 1' from the earlier write. That makes a property named 'other',
    // so the one text below shows that the new contents were read.
    NBAbstractNodeList* again = compiler->compile(path, &compiledNow);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(compiledNow);
    EXPECT_EQ(texts(*again), std::vector<std::string>{"other"});
}

TEST_F(NBScriptCompilerTest, YieldsNothingForAFileWithoutStatementsAndReadsItAgainLater) {
    struct Case {
        const char* name;
        const char* text; // null: no file at all
        const char* logged;
    };
    const Case cases[] = {
        {"missing", nullptr, "not found"},
        {"empty", "", "is empty or cannot be read"},
        {"only comments", "// nothing\n/* still\nnothing */\n", "holds no statement"},
        {"only stray tokens", "\"q\" $v : {\n\n", "holds no statement"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = _files.folder().file(std::string(c.name) + ".nimbus");
        // A null text leaves the path without a file, which is what the 'missing' case needs; an
        // empty string still creates one.
        if (c.text != nullptr) {
            ScriptFiles::writeAt(path, c.text);
        }
        LogCapture log;
        bool compiledNow = false;
        // A null list still comes with compiledNow set: the flag says that the cache did not
        // answer, not that the compile succeeded.
        EXPECT_EQ(NBScriptCompiler::Instance()->compile(path, &compiledNow), nullptr);
        EXPECT_TRUE(compiledNow);
        EXPECT_TRUE(log.sawLineContaining(tessel::joinText("'", path, "' ", c.logged)));
        // The same path now gets a good statement and no dropCachedFile. Had the failure been
        // kept, this second compile would hand out null again and leave the flag false.
        ScriptFiles::writeAt(path, "system s {\n}\n");
        EXPECT_NE(NBScriptCompiler::Instance()->compile(path, &compiledNow), nullptr);
        EXPECT_TRUE(compiledNow);
    }
}

TEST_F(NBScriptCompilerTest, RefusesAFileAboveTheSizeCap) {
    std::string text = "system s {\n}\n";
    // Thirteen bytes of valid script are padded with blanks to one byte over the cap, 1048577 in
    // all, so size alone can be the reason for the refusal.
    text.resize(kNBScriptMaxFileBytes + 1, ' ');
    LogCapture log;
    bool compiledNow = false;
    EXPECT_EQ(_files.compile(text, &compiledNow), nullptr);
    EXPECT_TRUE(log.sawLineContaining("above the 1048576 a script may have"));
}

TEST_F(NBScriptCompilerTest, MakesObjectsOfBracedStatementsWithTheirNameAndValues) {
    struct Case {
        const char* name;
        const char* text;
        const char* cls;
        const char* objectName;
        std::vector<std::string> values;
    };
    // The first word of a statement is its class and a plain word after it is the name; what
    // follows becomes values. 'emitter Box Main 1 2 {' gives class emitter, name Box and values
    // Main, 1, 2. A quoted word or a variable in second place leaves the name empty and becomes
    // the first value; the quotes go, the $ stays. The word after a colon, 'base' here, does not
    // appear among the values.
    const Case cases[] = {
        {"words after the name", "emitter Box Main 1 2 {\n}", "emitter", "Box", {"Main", "1", "2"}},
        {"a quoted first word is a value", "emitter \"Box\" {\n}", "emitter", "", {"Box"}},
        {"a colon becomes the atom ':'", "affector Gravity : base {\n}", "affector", "Gravity", {":"}},
        {"a variable keeps its $", "technique $t x {\n}", "technique", "", {"$t", "x"}},
        {"no name", "system\n{\n}", "system", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NBAbstractNodeList* nodes = _files.compile(c.text);
        ASSERT_NE(nodes, nullptr);
        ASSERT_EQ(nodes->size(), 1u);
        const NBObjectAbstractNode* found = object(nodes->front().get());
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->cls, c.cls);
        EXPECT_EQ(found->getValue(), c.cls);
        EXPECT_EQ(found->name, c.objectName);
        EXPECT_EQ(texts(found->values), c.values);
        EXPECT_FALSE(found->abstract);
        EXPECT_TRUE(found->children.empty());
        for (const auto& value : found->values) {
            EXPECT_EQ(value->type, NBAbstractNodeType::ATOM);
            EXPECT_EQ(value->parent, found);
        }
    }
}

TEST_F(NBScriptCompilerTest, PutsPropertiesAndAtomsWhereTheirStatementsStand) {
    const std::string path =
        _files.write("system s\n{\n    scale 1 2 3\n    foo\n    technique t {\n    }\n}\n"
                     "set $v 3\nimport a from b\n");
    bool compiledNow = false;
    NBAbstractNodeList* nodes = NBScriptCompiler::Instance()->compile(path, &compiledNow);
    ASSERT_NE(nodes, nullptr);
    ASSERT_EQ(nodes->size(), 3u);
    const NBObjectAbstractNode* system = object((*nodes)[0].get());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->parent, nullptr);
    EXPECT_EQ(system->line, 1u);
    ASSERT_EQ(system->children.size(), 3u);

    const NBPropertyAbstractNode* scale = property(system->children[0].get());
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->name, "scale");
    EXPECT_EQ(scale->parent, system);
    EXPECT_EQ(scale->line, 3u);
    EXPECT_EQ(texts(scale->values), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(scale->values[0]->parent, scale);
    EXPECT_EQ(scale->values[0]->type, NBAbstractNodeType::ATOM);

    // A word alone on its line has no values to hold, so it stays an atom instead of becoming an
    // empty property.
    EXPECT_EQ(system->children[1]->type, NBAbstractNodeType::ATOM);
    EXPECT_EQ(system->children[1]->getValue(), "foo");
    const NBObjectAbstractNode* technique = object(system->children[2].get());
    ASSERT_NE(technique, nullptr);
    EXPECT_EQ(technique->parent, system);
    EXPECT_EQ(technique->name, "t");

    const NBPropertyAbstractNode* set = property((*nodes)[1].get());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->name, "set");
    EXPECT_EQ(texts(set->values), (std::vector<std::string>{"$v", "3"}));
    // 'from' only separates the two operands and is not kept: 'import a from b' leaves a and b.
    const NBPropertyAbstractNode* import = property((*nodes)[2].get());
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(texts(import->values), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(system->file.str(), path);
    EXPECT_EQ(scale->values[2]->file.str(), path);
    EXPECT_EQ(import->file.str(), path);
}

TEST_F(NBScriptCompilerTest, KeepsAnUnclosedBlockAsAPropertyNamedByItsBrace) {
    NBAbstractNodeList* nodes = _files.compile("technique t {\n  visual_particle_quota 5\n");
    ASSERT_NE(nodes, nullptr);
    // Without a closing brace no object is made. The tree is a chain of properties instead:
    // technique holds t and '{', '{' holds visual_particle_quota, and that holds 5.
    const NBPropertyAbstractNode* technique = property(nodes->front().get());
    ASSERT_NE(technique, nullptr);
    EXPECT_EQ(texts(technique->values), (std::vector<std::string>{"t", "{"}));
    const NBPropertyAbstractNode* brace = property(technique->values[1].get());
    ASSERT_NE(brace, nullptr);
    EXPECT_EQ(brace->parent, technique);
    const NBPropertyAbstractNode* quota = property(brace->values.front().get());
    ASSERT_NE(quota, nullptr);
    EXPECT_EQ(texts(quota->values), std::vector<std::string>{"5"});
}

TEST_F(NBScriptCompilerTest, ClonesDeeplyKeepingOnlyAnObjectsContext) {
    NBAbstractNodeList* nodes = _files.compile("system s x {\n  scale 1 2\n  technique t {\n  }\n}\n");
    ASSERT_NE(nodes, nullptr);
    auto* system = const_cast<NBObjectAbstractNode*>(object(nodes->front().get()));
    ASSERT_NE(system, nullptr);
    class Marker : public Ref {};
    Marker made;
    Ref* marker = &made;
    system->context = marker;
    // A child gets the same context so that its loss in the copy can be seen; with null here the
    // check below would prove nothing.
    system->children[0]->context = marker;
    system->abstract = true;

    const std::unique_ptr<NBAbstractNode> copy = system->clone();
    const NBObjectAbstractNode* cloned = object(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->context, marker);
    EXPECT_EQ(cloned->parent, system->parent);
    // Addresses are compared, since equal text would also pass if each node stored a path of its
    // own.
    EXPECT_EQ(&cloned->file.str(), &system->file.str()) << "one copy of the path";
    EXPECT_EQ(cloned->line, system->line);
    EXPECT_EQ(cloned->name, "s");
    EXPECT_TRUE(cloned->abstract);
    EXPECT_EQ(texts(cloned->values), std::vector<std::string>{"x"});
    EXPECT_EQ(cloned->values[0]->parent, cloned);
    ASSERT_EQ(cloned->children.size(), 2u);
    const NBPropertyAbstractNode* scale = property(cloned->children[0].get());
    ASSERT_NE(scale, nullptr);
    EXPECT_NE(scale, system->children[0].get());
    EXPECT_EQ(scale->parent, cloned);
    EXPECT_EQ(scale->context, nullptr);
    EXPECT_EQ(texts(scale->values), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(scale->values[1]->parent, scale);
    EXPECT_EQ(scale->values[1]->context, nullptr);
    EXPECT_EQ(cloned->children[1]->parent, cloned);
    // The tree stays in the compiler's cache after the test, while the marker dies with this
    // scope, so the pointers to it have to go.
    system->context = nullptr;
    system->children[0]->context = nullptr;
}

TEST_F(NBScriptCompilerTest, LoadsHostileNestingWithoutRunningOutOfStack) {
    // Repeating a unit 100000 times writes braces that nothing closes. Recursion once per level
    // would need as many stack frames, in building the tree as well as in copying and destroying
    // it.
    for (const std::string& unit :
         {std::string("{"), std::string("a{"), std::string("a {\n"), std::string("{\n")}) {
        SCOPED_TRACE(unit);
        std::string text;
        for (int i = 0; i < 100000; ++i) {
            text += unit;
        }
        const std::string path = _files.write(text);
        bool compiledNow = false;
        NBAbstractNodeList* nodes = NBScriptCompiler::Instance()->compile(path, &compiledNow);
        if (unit[0] == 'a') {
            ASSERT_NE(nodes, nullptr);
            const std::unique_ptr<NBAbstractNode> copy = nodes->front()->clone();
            EXPECT_EQ(copy->getValue(), "a");
        } else {
            EXPECT_EQ(nodes, nullptr) << "braces alone start no statement";
        }
        NBScriptCompiler::Instance()->dropCachedFile(path);
    }
}

TEST_F(NBScriptCompilerTest, CompilesTheCampFireScript) {
    bool compiledNow = false;
    NBAbstractNodeList* nodes = NBScriptCompiler::Instance()->compile(
        TESSEL_NIMBUS_FIXTURES "/fx/scripts/campfire.nimbus", &compiledNow);
    ASSERT_NE(nodes, nullptr);
    ASSERT_EQ(nodes->size(), 1u);
    const NBObjectAbstractNode* system = object(nodes->front().get());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->name, "CampFire");
    EXPECT_EQ(texts(system->children),
              (std::vector<std::string>{"keep_local", "scale", "technique", "technique"}));
    const NBObjectAbstractNode* flames = object(system->children[2].get());
    ASSERT_NE(flames, nullptr);
    EXPECT_EQ(
        texts(flames->children),
        (std::vector<std::string>{"visual_particle_quota", "material", "default_particle_width",
                                  "default_particle_height", "renderer", "emitter", "affector", "affector"}));
    const NBObjectAbstractNode* ring = object(flames->children[5].get());
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->name, "Circle");
    EXPECT_EQ(texts(ring->values), std::vector<std::string>{"Ring"});
    // A computed value is a nested object as well: time_to_live is its class word, dyn_random its
    // name, and min and max are its children.
    const NBObjectAbstractNode* life = object(ring->children[1].get());
    ASSERT_NE(life, nullptr);
    EXPECT_EQ(life->cls, "time_to_live");
    EXPECT_EQ(life->name, "dyn_random");
    EXPECT_EQ(texts(life->children), (std::vector<std::string>{"min", "max"}));
    // The last affector has a colon in its head, which stays as the one value ':' of the object.
    const NBObjectAbstractNode* fade = object(flames->children[7].get());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(texts(fade->values), std::vector<std::string>{":"});
    const NBObjectAbstractNode* sparks = object(system->children[3].get());
    ASSERT_NE(sparks, nullptr);
    const NBPropertyAbstractNode* material = property(sparks->children[0].get());
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(texts(material->values), std::vector<std::string>{"SparkMat"});
}

} // namespace
} // namespace tessel::test
