/*
 * Checks how material scripts turn into NBMaterial objects and how NBMaterialCache keeps them.
 * Most tests write script text to a file, load it through a cache, look the material up by name
 * and compare its fields with an Expected that starts from the defaults. A file is translated only
 * once, even across caches, so a test that wants materials needs a file nothing has loaded before.
 * Within one cache the first material of a name stays, which makes load order matter. The
 * reference from create() lasts until endFrame(), and the counts checked here depend on that.
 */
#include "nimbus/script/NBMaterialCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "ScriptTestSupport.h"
#include "base/TextJoin.h"
#include "math/Vec4.h"
#include "nimbus/script/NBMaterial.h"
#include "support/TesselTest.h"

namespace tessel::test {
namespace {

// What a material holds; a row changes only what its script sets.
struct Expected {
    // This is {1, 0}, the same pair that scene_blend replace sets, so testing replace takes a
    // different blend set beforehand.
    BlendFunc blend{GL_ONE, GL_ZERO};
    Vec4 ambient{1, 1, 1, 1};
    Vec4 diffuse{1, 1, 1, 1};
    Vec4 specular{0, 0, 0, 0};
    Vec4 emissive{0, 0, 0, 0};
    float shininess = 0;
    bool lighting = true;
    bool depthTest = true;
    bool depthWrite = true;
    std::string texture;
    GLenum wrap = GL_CLAMP_TO_EDGE;
};

// A null material ends only this helper, because ASSERT_NE returns from the function it stands in;
// the calling test runs on.
void expectMaterial(const NBMaterial* material, const Expected& expected) {
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->blendFunc.src, expected.blend.src);
    EXPECT_EQ(material->blendFunc.dst, expected.blend.dst);
    EXPECT_EQ(material->ambientColor, expected.ambient);
    EXPECT_EQ(material->diffuseColor, expected.diffuse);
    EXPECT_EQ(material->specularColor, expected.specular);
    EXPECT_EQ(material->emissiveColor, expected.emissive);
    EXPECT_FLOAT_EQ(material->shininess, expected.shininess);
    EXPECT_EQ(material->lightingEnabled, expected.lighting);
    EXPECT_EQ(material->depthTest, expected.depthTest);
    EXPECT_EQ(material->depthWrite, expected.depthWrite);
    EXPECT_EQ(material->textureFile, expected.texture);
    EXPECT_EQ(material->wrapMode, expected.wrap);
}

// Takes a plain function pointer, so only lambdas without captures fit. The change runs on a fresh
// Expected, so each field it leaves alone is still compared with its default and a side effect on
// another property shows up.
void expectMaterial(const NBMaterial* material, void (*change)(Expected& expected)) {
    Expected expected;
    change(expected);
    expectMaterial(material, expected);
}

class NBMaterialCacheTest : public TesselTest {
protected:
    // GoogleTest builds a new fixture object for each test, so no two tests share a ScriptFiles
    // object.
    ScriptFiles _files;
};

TEST_F(NBMaterialCacheTest, StartsAMaterialWithTheDefaults) {
    NBMaterial* material = NBMaterial::create();
    ASSERT_NE(material, nullptr);
    // The literal pins the number itself; the comparison below goes through GL_CLAMP_TO_EDGE, so
    // together they tie that constant to 33071.
    EXPECT_EQ(material->wrapMode, 33071u);
    EXPECT_TRUE(material->fileName.empty());
    EXPECT_TRUE(material->name.empty());
    expectMaterial(material, Expected{});
}

TEST_F(NBMaterialCacheTest, AppliesEachPropertyOfAPassAndATextureUnit) {
    struct Case {
        const char* name;
        const char* pass;
        void (*change)(Expected& expected); // what the pass changes from the defaults
    };
    // An empty change means the material must end at its defaults, either because the line is
    // refused or because a later line restores them.
    const Case cases[] = {
        {"alpha blend", "scene_blend alpha_blend",
         [](Expected& e) {
             e.blend = {770, 771};
         }},
        {"add", "scene_blend add",
         [](Expected& e) {
             e.blend = {1, 1};
         }},
        {"colour blend", "scene_blend colour_blend",
         [](Expected& e) {
             e.blend = {768, 769};
         }},
        {"modulate", "scene_blend modulate",
         [](Expected& e) {
             e.blend = {774, 0};
         }},
        {"replace after add", "scene_blend add\nscene_blend replace",
         [](Expected& e) {
             // add leaves {1, 1} and replace must then bring the destination back to 0. Without
             // the add, an ignored replace would pass, since {1, 0} is also the default.
             e.blend = {1, 0};
         }},
        {"a source word keeps the destination", "scene_blend add\nscene_blend dest_colour",
         [](Expected& e) {
             // add leaves {1, 1}; a single dest_colour then changes the source to 774 and must not
             // touch the destination.
             e.blend = {774, 1};
         }},
        {"source and destination", "scene_blend src_colour one",
         [](Expected& e) {
             e.blend = {768, 1};
         }},
        {"an unknown first word keeps the source", "scene_blend alpha_blend\nscene_blend one zero",
         [](Expected& e) {
             // As a first word, one is not known, so the 770 from alpha_blend stays. The second
             // word is still read and turns 771 into 0.
             e.blend = {770, 0};
         }},
        {"a second word sets the destination", "scene_blend add dest_colour",
         [](Expected& e) {
             // add sets {1, 1} first, then the second word replaces only the destination.
             e.blend = {1, 774};
         }},
        {"only exactly two words read the second", "scene_blend add zero zero",
         [](Expected& e) {
             // With three words the second is not read, so add alone counts. Reading it would give
             // {1, 0}.
             e.blend = {1, 1};
         }},
        {"no words", "scene_blend", [](Expected&) {}},
        {"ambient needs four values", "ambient 1 0 0", [](Expected&) {}},
        {"ambient", "ambient 1 0 0 0.5",
         [](Expected& e) {
             e.ambient = {1, 0, 0, 0.5f};
         }},
        {"diffuse and emissive", "diffuse 0 1 0 1\nemissive 0.1 0.2 0.3 0.4",
         [](Expected& e) {
             e.diffuse = {0, 1, 0, 1};
             e.emissive = {0.1f, 0.2f, 0.3f, 0.4f};
         }},
        {"a colour with a word is refused", "emissive 1 x 1 1", [](Expected&) {}},
        {"specular and shininess", "specular 1 1 1 1 32",
         [](Expected& e) {
             e.specular = {1, 1, 1, 1};
             // The fifth value of specular is the shininess; the first four are the colour.
             e.shininess = 32;
         }},
        {"specular fills the rest with 0", "specular 0.5",
         [](Expected& e) {
             // Unlike ambient, which needs all four values, specular accepts fewer. The missing
             // ones become 0, the fourth component included.
             e.specular = {0.5f, 0, 0, 0};
         }},
        {"specular: a word is 0, a sixth value ignored", "specular 1 x 1 1 8 9",
         [](Expected& e) {
             // The x becomes 0 and the line still applies, whereas the same word makes emissive
             // refuse its whole line. The fifth value, 8, is the shininess and the 9 is dropped.
             e.specular = {1, 0, 1, 1};
             e.shininess = 8;
         }},
        {"specular is always replaced", "specular 1 1 1 1 4\nspecular 0.25",
         [](Expected& e) {
             // Nothing survives from the first line: its missing components go to 0 and the
             // shininess falls from 4 back to 0, which Expected already holds.
             e.specular = {0.25f, 0, 0, 0};
         }},
        {"lighting off", "lighting off", [](Expected& e) { e.lighting = false; }},
        {"lighting is case-sensitive", "lighting off\nlighting On", [](Expected& e) { e.lighting = false; }},
        {"lighting takes one word", "lighting off on", [](Expected&) {}},
        {"depth flags", "depth_check off\ndepth_write off",
         [](Expected& e) {
             e.depthTest = false;
             e.depthWrite = false;
         }},
        {"depth flags on again", "depth_check off\ndepth_check on", [](Expected&) {}},
        {"unknown names are ignored", "Lighting off\nfog on", [](Expected&) {}},
        {"a texture and a wrap mode", "texture_unit {\ntexture fire.png\ntex_address_mode repeat\n}",
         [](Expected& e) {
             e.texture = "fire.png";
             e.wrap = GL_REPEAT;
         }},
        {"mirror", "texture_unit {\ntex_address_mode mirror\n}", [](Expected& e) { e.wrap = 33648; }},
        {"clamp after repeat", "texture_unit {\ntex_address_mode repeat\ntex_address_mode clamp\n}",
         [](Expected&) {}},
        {"a wrap word is case-sensitive", "texture_unit {\ntex_address_mode Repeat\n}", [](Expected&) {}},
        {"a later texture unit overrides",
         "texture_unit {\ntexture a.png\n}\ntexture_unit {\ntexture b.png\n}",
         [](Expected& e) { e.texture = "b.png"; }},
        {"texture properties only inside a unit", "texture a.png\ntex_address_mode repeat", [](Expected&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row names its material M and a cache keeps the first one of a name, so a shared
        // cache would go on returning the first row's material.
        NBMaterialCache cache;
        const std::string path = _files.write(tessel::joinText("material M\n{\n technique\n {\n  pass\n  {\n",
                                                               std::string(c.pass), "\n  }\n }\n}\n"),
                                              ".material");
        // The load succeeds for refused or unknown properties too; a bad line costs only its own
        // effect, not the file.
        EXPECT_TRUE(cache.loadMaterialFile(path));
        NBMaterial* material = cache.getMaterial("M");
        expectMaterial(material, c.change);
        EXPECT_EQ(material->fileName, path);
        // Lets go of the references still pending from this row before the next one starts.
        endFrame();
    }
}

TEST_F(NBMaterialCacheTest, MakesAMaterialOfEveryTopLevelObjectWhateverItsClassWord) {
    NBMaterialCache cache;
    // The first line is a property outside any object and makes no material. The class word foo is
    // accepted like material, and the nameless object is stored under the empty name.
    EXPECT_TRUE(cache.loadMaterialFile(
        _files.write("lighting off\nfoo Bare {\n}\nmaterial {\n}\nmaterial Odd { pass { lighting off } }\n",
                     ".material")));
    expectMaterial(cache.getMaterial("Bare"), Expected{});
    {
        SCOPED_TRACE("a material without a name");
        expectMaterial(cache.getMaterial(""), Expected{});
    }
    {
        SCOPED_TRACE("a pass outside a technique is ignored");
        expectMaterial(cache.getMaterial("Odd"), Expected{});
    }
    EXPECT_EQ(cache.getMaterial("lighting"), nullptr);
}

TEST_F(NBMaterialCacheTest, KeepsTheFirstMaterialOfANameAndTranslatesAFileOnce) {
    NBMaterialCache cache;
    const std::string first =
        _files.write("material FireMat { technique { pass { scene_blend add } } }\n", ".material");
    const std::string second = _files.write(
        "material FireMat { technique { pass { scene_blend modulate } } }\nmaterial Other {\n}\n",
        ".material");
    EXPECT_TRUE(cache.loadMaterialFile(first));
    // A name that is already taken does not fail the load, and the rest of the file is still used:
    // Other is added below.
    EXPECT_TRUE(cache.loadMaterialFile(second));
    NBMaterial* fire = cache.getMaterial("FireMat");
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->fileName, first);
    // {1, 1} comes from add in the first file; modulate in the second would have given {774, 0}.
    EXPECT_EQ(fire->blendFunc, BlendFunc({1, 1}));
    EXPECT_NE(cache.getMaterial("Other"), nullptr);
    // Has to come before the count, which would otherwise include the reference that lasts until
    // the end of the frame.
    endFrame();
    EXPECT_EQ(fire->getReferenceCount(), 1u) << "held by the cache alone";

    // Compiled already: another cache gets nothing from the same file.
    NBMaterialCache later;
    // Loading a file that is already compiled counts as success, so true does not promise that
    // this cache received any material.
    EXPECT_TRUE(later.loadMaterialFile(first));
    EXPECT_EQ(later.getMaterial("FireMat"), nullptr);

    EXPECT_FALSE(cache.loadMaterialFile(_files.folder().file("missing.material")));
    // A file that can be read but holds nothing except a comment fails just like a missing one.
    EXPECT_FALSE(cache.loadMaterialFile(_files.write("// only a comment\n", ".material")));
}

TEST_F(NBMaterialCacheTest, AddsAMaterialUnlessItsNameIsTaken) {
    NBMaterialCache cache;
    NBMaterial* a = NBMaterial::create();
    NBMaterial* b = NBMaterial::create();
    a->name = "Same";
    b->name = "Same";
    cache.addMaterial(a);
    cache.addMaterial(b);
    cache.addMaterial(nullptr);
    EXPECT_EQ(cache.getMaterial("Same"), a);
    // One reference from create(), pending until the frame ends, and one from the cache. The
    // refused b has only the first, so the cache did not retain it.
    EXPECT_EQ(a->getReferenceCount(), 2u);
    EXPECT_EQ(b->getReferenceCount(), 1u);
    EXPECT_EQ(cache.getMaterial("same"), nullptr);
}

TEST_F(NBMaterialCacheTest, LoadsTheMaterialFilesOfAFolderTreeInNameOrder) {
    // A copy of the fixtures, so that this test compiles them itself, and room for links of its own.
    const std::filesystem::path folder = _files.folder().path() / "materials";
    // Passing an error_code makes the filesystem calls report failure through it instead of
    // throwing.
    std::error_code error;
    std::filesystem::copy(TESSEL_NIMBUS_FIXTURES "/fx/materials", folder,
                          std::filesystem::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    const std::filesystem::path outside = _files.folder().path() / "outside.material";
    // Lies beside the walked folder, not in it, so LinkedMat can be reached only by following
    // linked.material or up.
    ScriptFiles::writeAt(outside.string(), "material LinkedMat {\n}\n");
    std::filesystem::create_symlink(outside, folder / "linked.material", error);
    // The target is relative to the link's own folder, so loop points back at nested, and a walk
    // that followed it would keep descending into itself.
    std::filesystem::create_directory_symlink(".", folder / "nested" / "loop", error);
    std::filesystem::create_directory_symlink(_files.folder().path(), folder / "up", error);

    NBMaterialCache cache;
    // False although the materials below are loaded, so a false result does not mean that the
    // cache is empty.
    EXPECT_FALSE(cache.loadMaterialFolder(folder.string()));
    EXPECT_NE(cache.getMaterial("UpperMat"), nullptr) << "'fx.MATERIAL' is a material file";
    EXPECT_EQ(cache.getMaterial("BackupMat"), nullptr) << "'fx.material.bak' is not";
    EXPECT_NE(cache.getMaterial("NestedMat"), nullptr) << "folders are walked at any depth";
    EXPECT_EQ(cache.getMaterial("LinkedMat"), nullptr) << "links are not followed";
    ASSERT_NE(cache.getMaterial("FireMat"), nullptr);
    EXPECT_EQ(cache.getMaterial("FireMat")->fileName, (folder / "effects.material").string())
        << "the file visited first keeps the name";

    // Sets every field of Expected except depthTest, which has to keep its default.
    expectMaterial(cache.getMaterial("FireMat"), [](Expected& e) {
        e.blend = {1, 1};
        e.ambient = {0.5f, 0.25f, 0.125f, 1};
        e.diffuse = {1, 0.5f, 0, 1};
        e.specular = {1, 1, 1, 1};
        e.emissive = {0.1f, 0.2f, 0.3f, 0.4f};
        e.shininess = 32;
        e.lighting = false;
        e.depthWrite = false;
        e.texture = "fire.png";
        e.wrap = GL_REPEAT;
    });
    expectMaterial(cache.getMaterial("SmokeMat"), [](Expected& e) {
        // The same pair as alpha_blend in the table above. The texture name contains a space and
        // must arrive whole.
        e.blend = {770, 771};
        e.texture = "smoke puff.png";
        e.wrap = 33648;
    });
    expectMaterial(cache.getMaterial("TintMat"), [](Expected& e) { e.blend = {768, 769}; });
    expectMaterial(cache.getMaterial("DarkMat"), [](Expected& e) { e.blend = {774, 0}; });
    expectMaterial(cache.getMaterial("SolidMat"), [](Expected& e) {
        e.depthTest = false;
        e.texture = "first.png";
    });
    expectMaterial(cache.getMaterial("GlowMat"), [](Expected& e) { e.blend = {768, 1}; });
    expectMaterial(cache.getMaterial("ShadeMat"), [](Expected& e) { e.blend = {774, 0}; });
    expectMaterial(cache.getMaterial("EdgeMat"), [](Expected& e) { e.blend = {1, 774}; });
    expectMaterial(cache.getMaterial("NestedMat"), [](Expected& e) { e.depthWrite = false; });

    NBMaterialCache none;
    EXPECT_FALSE(none.loadMaterialFolder((folder / "no such folder").string()));
    EXPECT_EQ(none.getMaterial("FireMat"), nullptr);
}

TEST_F(NBMaterialCacheTest, TakesAnyBytesAsAMaterialFile) {
    // The first text passes its length, 9, because the constructor would otherwise stop at the
    // leading zero byte. The second opens 200000 braces without closing one, which tests very deep
    // nesting.
    const std::string cases[] = {
        std::string("\0\x01\xff{}}{\"\\", 9),
        std::string(200000, '{'),
        "material M {\n technique {\n pass {\n ambient nan inf 1e999 -1e999\n specular nan 1e400 x\n"
        " scene_blend\n texture_unit {\n texture\n tex_address_mode\n }\n }\n }\n}\n",
        "material \"unterminated {\n technique {",
        "}}}} material : : : {\n} } } pass {\n lighting off\n}\n",
    };
    for (const std::string& text : cases) {
        NBMaterialCache cache;
        // The result is not checked, since these inputs may load or fail; what matters is that the
        // call returns.
        cache.loadMaterialFile(_files.write(text, ".material"));
        // Not all of these texts define M. Where it exists, the nan, infinite and out-of-range
        // numbers must have left the defaults: ambient stays at ones and specular at zeros.
        if (NBMaterial* material = cache.getMaterial("M")) {
            expectMaterial(material, Expected{});
        }
        endFrame();
    }
}

} // namespace
} // namespace tessel::test
