// Loading a system from a script file: where its materials come from, how often a folder is read, and
// what a failed load leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/Ref.h"
#include "base/Scheduler.h"
#include "base/TextJoin.h"
#include "nimbus/core/NBDynamicAttribute.h"
#include "nimbus/core/NBEmitter.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/script/NBMaterial.h"
#include "nimbus/script/NBMaterialCache.h"
#include "platform/FileUtils.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace tessel::test {
namespace {

// Materials read during a test stay in the program's cache for the run, so the leak check here counts
// them: every other object must be gone at the end.
class NBParticleSystem3DLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The Director is brought up before the live objects are counted, so whatever it creates
        // belongs to the starting count and does not look like a leak in TearDown.
        Director::getInstance();
        FileUtils* files = FileUtils::getInstance();
        _savedSearchPaths = files->getSearchPaths();
        _root = (_folder.path() / "res").string();
        std::filesystem::create_directories(_root);
        // With the temporary folder as the single search path, the relative script names in the
        // tests resolve there and nowhere else. TearDown puts the saved paths back for the tests
        // that follow.
        files->setSearchPaths({_root});
        _liveAtStart = Ref::getLiveObjectCount();
    }
    void TearDown() override {
        // Autoreleased objects stay alive until their pool is drained, so the drain has to come
        // before the count. A test that caches materials states how many in _materialsKept.
        PoolManager::getInstance()->getCurrentPool()->clear();
        EXPECT_EQ(Ref::getLiveObjectCount(), _liveAtStart + _materialsKept) << "Ref objects leaked";
        FileUtils::getInstance()->setSearchPaths(_savedSearchPaths);
    }

    /// Writes a file under the resource folder; `name` is relative to it.
    void write(const std::string& name, const std::string& text) {
        const std::filesystem::path path = std::filesystem::path(_root) / name;
        std::filesystem::create_directories(path.parent_path());
        FILE* file = std::fopen(path.string().c_str(), "wb");
        // A failed ASSERT in a void helper returns from the helper alone; the test goes on without
        // the file and fails at a later check.
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    /// A material script with one additive material of that name.
    void writeMaterial(const std::string& name, const std::string& materialName) {
        // The cache outlives the test, so each test picks material names of its own. A name used
        // twice could be found because an earlier test had read it.
        write(name, tessel::joinText("material ", materialName,
                                     "\n{\n technique\n {\n  pass\n  {\n   scene_blend add\n  }\n }\n}\n"));
    }
    /// A system of one technique using the material.
    void writeScript(const std::string& name, const std::string& materialName) {
        write(name, tessel::joinText("system Loaded\n{\n technique Lit\n {\n  material ", materialName,
                                     "\n }\n}\n"));
    }
    static NBParticleSystem3D* techniqueOf(NBParticleSystem3D* system) {
        // Gives null both for a system without children and for a first child that is not a
        // technique, so callers check the result before using it.
        return system->getChildren().empty() ? nullptr
                                             : dynamic_cast<NBParticleSystem3D*>(system->getChildren().at(0));
    }

    TempFolder _folder{"tessel-nimbus-load"};
    std::string _root;
    long _liveAtStart = 0;
    long _materialsKept = 0;
    std::vector<std::string> _savedSearchPaths;
};

TEST_F(NBParticleSystem3DLoadTest, ReadsTheMaterialsOfTheFolderBesideTheScriptsFolder) {
    writeMaterial("A/B/materials/beside.material", "LoadBesideMat");
    // Neither the script's own folder nor the grandparent's are read.
    writeMaterial("A/B/C/materials/own.material", "LoadOwnFolderMat");
    // For a script in A/B/C the folder to read is A/B/materials, the sibling of the script's
    // folder. The other two lie one level too deep and one level too high.
    writeMaterial("A/materials/above.material", "LoadAboveMat");
    writeScript("A/B/C/script.nimbus", "LoadBesideMat");
    NBParticleSystem3D* system = NBParticleSystem3D::create();

    ASSERT_TRUE(system->initWithFilePath("A/B/C/script.nimbus"));
    // One material is expected to stay, so the count in TearDown would also notice if one of the
    // other two folders had been read.
    _materialsKept = 1;

    NBMaterialCache* cache = NBMaterialCache::getInstance();
    ASSERT_NE(cache->getMaterial("LoadBesideMat"), nullptr);
    EXPECT_EQ(cache->getMaterial("LoadOwnFolderMat"), nullptr);
    EXPECT_EQ(cache->getMaterial("LoadAboveMat"), nullptr);
    NBParticleSystem3D* technique = techniqueOf(system);
    ASSERT_NE(technique, nullptr);
    EXPECT_EQ(technique->getMaterialName(), "LoadBesideMat");
    // The blend function comes from the material's pass: its "scene_blend add" becomes GL_ONE for
    // both source and destination.
    EXPECT_EQ(technique->getBlendFunc().src, static_cast<GLenum>(GL_ONE));
    EXPECT_EQ(technique->getBlendFunc().dst, static_cast<GLenum>(GL_ONE));
}

TEST_F(NBParticleSystem3DLoadTest, ReadsOneMaterialFolderOnceForTwoSystems) {
    writeMaterial("fx/materials/first.material", "LoadOnceFirstMat");
    writeScript("fx/scripts/one.nimbus", "LoadOnceFirstMat");
    // fx/scripts and fx/others are siblings, so both scripts lead to the same fx/materials folder.
    writeScript("fx/others/two.nimbus", "LoadOnceLaterMat");
    NBParticleSystem3D* first = NBParticleSystem3D::create();
    ASSERT_TRUE(first->initWithFilePath("fx/scripts/one.nimbus"));
    // A material added after the folder was read is not seen by the second system of that folder.
    writeMaterial("fx/materials/later.material", "LoadOnceLaterMat");
    NBParticleSystem3D* second = NBParticleSystem3D::create();

    // A material that cannot be found does not fail the load; the technique still keeps the name
    // the script gave it, as the last check shows.
    ASSERT_TRUE(second->initWithFilePath("fx/others/two.nimbus"));
    _materialsKept = 1;

    NBMaterialCache* cache = NBMaterialCache::getInstance();
    EXPECT_NE(cache->getMaterial("LoadOnceFirstMat"), nullptr);
    EXPECT_EQ(cache->getMaterial("LoadOnceLaterMat"), nullptr);
    ASSERT_NE(techniqueOf(second), nullptr);
    EXPECT_EQ(techniqueOf(second)->getMaterialName(), "LoadOnceLaterMat");
}

TEST_F(NBParticleSystem3DLoadTest, DoesNotReadAMaterialFolderOutsideTheResourceFolders) {
    // The script lies at the top of the resource folder, so its material folder would be the one
    // above the resources.
    const std::string outside = (_folder.path() / "materials").string();
    // The file is written by hand because write() places everything below _root, and this folder
    // has to be beside it.
    std::filesystem::create_directories(outside);
    FILE* file = std::fopen((outside + "/outside.material").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("material LoadOutsideMat\n{\n technique\n {\n  pass\n  {\n   scene_blend add\n  }\n }\n}\n",
               file);
    std::fclose(file);
    writeScript("top.nimbus", "LoadOutsideMat");
    // The capture has to exist before the load, since the line it looks for is logged during
    // initWithFilePath.
    LogCapture logs;
    NBParticleSystem3D* system = NBParticleSystem3D::create();

    // Refusing the folder is no load error: the system and its technique are built, just without
    // the material.
    EXPECT_TRUE(system->initWithFilePath("top.nimbus"));

    EXPECT_TRUE(logs.sawLineContaining("lies outside the resource folders"));
    EXPECT_EQ(NBMaterialCache::getInstance()->getMaterial("LoadOutsideMat"), nullptr);
    ASSERT_NE(techniqueOf(system), nullptr);
    EXPECT_EQ(techniqueOf(system)->getMaterialName(), "LoadOutsideMat");
}

TEST_F(NBParticleSystem3DLoadTest, LoadsOneScriptIntoASecondSystemAfterTheFirstIsGone) {
    write("fx/scripts/twice.nimbus",
          "system Twice\n{\n technique T\n {\n  emitter Box B\n  {\n"
          "   box_width 2\n   velocity dyn_random\n   {\n    min 1\n    max 2\n   }\n"
          "  }\n }\n}\n");
    // A scheduler of the test's own lets it decide when time passes. It comes from new without
    // autorelease, so the release at the end gives back that one reference.
    Scheduler* scheduler = new Scheduler();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The script's tree is kept from the first load; the objects it pointed at are gone.
        NBParticleSystem3D* system = NBParticleSystem3D::create();
        ASSERT_TRUE(system->initWithFilePath("fx/scripts/twice.nimbus"));
        NBParticleSystem3D* technique = techniqueOf(system);
        ASSERT_NE(technique, nullptr);
        ASSERT_EQ(technique->getEmitters().size(), 1u);
        EXPECT_EQ(technique->getEmitters()[0]->getDynVelocity()->getType(), NBDynamicAttribute::Type::Random);
        system->setScheduler(scheduler);
        // The technique gets the scheduler as well, and both get it before onEnter, so that the
        // updates below drive the system and its technique alike.
        technique->setScheduler(scheduler);
        system->onEnter();
        system->startParticleSystem();
        for (int frame = 0; frame < 3; ++frame) {
            scheduler->update(0.1f);
        }
        EXPECT_GT(technique->getAliveParticleCount(), 0u);
        system->onExit();
        system->cleanup();
        // Nothing here retains the system, so draining the pool destroys it with its techniques.
        // The second round therefore loads the script while no object of the first is left.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    scheduler->release();
}

TEST_F(NBParticleSystem3DLoadTest, AFailedLoadLeavesAnEmptySystemThatStillStarts) {
    // This file can be opened and read but has nothing to build from, so it fails at a later point
    // than the missing file and logs a different line.
    write("fx/scripts/comments.nimbus", "// nothing but a comment\n");
    struct Row {
        const char* name;
        const char* path;
        const char* logged;
    };
    const Row rows[] = {
        {"missing file", "fx/scripts/missing.nimbus", "'fx/scripts/missing.nimbus' not found"},
        {"no statement", "fx/scripts/comments.nimbus", "holds no statement"},
    };
    Scheduler* scheduler = new Scheduler();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogCapture logs;
        NBParticleSystem3D* system = NBParticleSystem3D::create();
        system->setScheduler(scheduler);

        EXPECT_FALSE(system->initWithFilePath(row.path));

        EXPECT_TRUE(logs.sawLineContaining(row.logged));
        EXPECT_TRUE(system->getChildren().empty());
        EXPECT_EQ(system->getName(), "");
        // The failed system goes through the same enter, start and update steps as a loaded one.
        // With no child and no particle the updates have nothing to advance, and the alive count
        // stays 0.
        system->onEnter();
        system->startParticleSystem();
        for (int frame = 0; frame < 3; ++frame) {
            scheduler->update(0.1f);
        }
        EXPECT_EQ(system->getAliveParticleCount(), 0u);
        system->onExit();
        system->cleanup();
    }
    // The drain destroys both systems while the scheduler they were given still exists; the
    // scheduler goes last.
    PoolManager::getInstance()->getCurrentPool()->clear();
    scheduler->release();
}

} // namespace
} // namespace tessel::test
