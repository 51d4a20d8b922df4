// Drawing Nimbus effects on the shared headless context: scripts and PNG textures in a test's own
// resource folder (the fixture materials read before the leak count starts), a scene seen by a
// perspective camera, frames stepped at 1/60 s on the director's scheduler, and pixels read back.
#pragma once

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "3d/Sprite3DCache.h"
#include "3d/Sprite3DMaterial.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/RandomHelper.h"
#include "base/Scheduler.h"
#include "base/TextJoin.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "platform/FileUtils.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"
#include "support/GlProgramsTest.h"
#include "support/GlTestContext.h"
#include "support/PngFile.h"
#include "support/TempFolder.h"

namespace tessel::test {

constexpr uint32_t kBlack = 0x000000FFu;
constexpr float kFrameSeconds = 1.0f / 60.0f;

class NimbusRenderTest : public GlProgramsTest {
protected:
    static void SetUpTestSuite() {
        GlProgramsTest::SetUpTestSuite();
        // The renderer's GL side, without which it draws nothing, for the process.
        if (GlTestContext::get() != nullptr) {
            Director::getInstance()->getRenderer()->initGLView();
        }
    }
    void SetUp() override {
        Director::getInstance();
        FileUtils* files = FileUtils::getInstance();
        _savedSearchPaths = files->getSearchPaths();
        files->setSearchPaths({_folder.path().string(), TESSEL_NIMBUS_FIXTURES});
        static const bool s_materialsRead = readFixtureMaterials();
        (void)s_materialsRead;
        std::srand(7);
        RandomHelper::getEngine().seed(7);
        GlProgramsTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Camera::setDefaultViewport(0, 0, GlTestContext::kWidthInPixels, GlTestContext::kHeightInPixels);
    }
    void TearDown() override {
        for (Scene* scene : _scenes) {
            scene->onExit();
            scene->cleanup();
            scene->release();
        }
        _scenes.clear();
        // Models and their built-in materials are cached for the run; each test leaves none behind.
        Sprite3DCache::getInstance()->removeAllSprite3DData();
        Sprite3DMaterial::releaseBuiltInMaterial();
        endFrame();
        // The textures the tests wrote, and those models fall back on, are cached for the run too.
        Director::getInstance()->getTextureCache()->removeAllTextures();
        GlProgramsTest::TearDown();
        FileUtils::getInstance()->setSearchPaths(_savedSearchPaths);
    }

    /// Copies the fixture script "fx/scripts/<name>" into the test's folder, so that the textures it
    /// uses come from the test's "fx/textures"; returns the name initWithFilePath resolves.
    std::string copyFixture(const std::string& name) {
        const std::string relative = tessel::joinText("fx/scripts/", name);
        const std::filesystem::path target = _folder.path() / relative;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(std::filesystem::path(TESSEL_NIMBUS_FIXTURES) / relative, target,
                                   std::filesystem::copy_options::overwrite_existing);
        return relative;
    }
    /// Writes `text` as "fx/scripts/<name>" in the test's folder and returns that name.
    std::string writeScript(const std::string& name, const std::string& text) {
        const std::string relative = tessel::joinText("fx/scripts/", name);
        const std::filesystem::path path = _folder.path() / relative;
        std::filesystem::create_directories(path.parent_path());
        if (FILE* file = std::fopen(path.string().c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
        return relative;
    }
    /// Writes "fx/textures/<name>", width x height texels given as 0xRRGGBBAA, top row first.
    void writeTexture(const std::string& name, int width, int height, const std::vector<uint32_t>& texels) {
        const std::filesystem::path path = _folder.path() / "fx/textures" / name;
        std::filesystem::create_directories(path.parent_path());
        std::vector<uint8_t> bytes;
        for (uint32_t texel : texels) {
            bytes.push_back(static_cast<uint8_t>(texel >> 24));
            bytes.push_back(static_cast<uint8_t>(texel >> 16));
            bytes.push_back(static_cast<uint8_t>(texel >> 8));
            bytes.push_back(static_cast<uint8_t>(texel));
        }
        ASSERT_TRUE(writePngFile(path.string(), width, height, bytes, PngChannels::Rgba));
    }
    /// A 4 x 4 texture of one colour.
    void writeSolidTexture(const std::string& name, uint32_t rgba) {
        writeTexture(name, 4, 4, std::vector<uint32_t>(16, rgba));
    }

    /// A scene holding the system (loaded from `name`, null when that fails) and a perspective camera
    /// 100 in front of the origin looking at it; entered, the system started.
    NBParticleSystem3D* showInScene(const std::string& name) {
        NBParticleSystem3D* system = NBParticleSystem3D::create();
        if (!system->initWithFilePath(name)) {
            return nullptr;
        }
        showInScene(system);
        return system;
    }
    void showInScene(NBParticleSystem3D* system) {
        Scene* scene = Scene::create();
        scene->retain();
        _scenes.push_back(scene);
        scene->getDefaultCamera()->setVisible(false);
        Camera* camera = Camera::createPerspective(60.0f, 1.0f, 1.0f, 1000.0f);
        camera->setPosition3D(Vec3(0, 0, 100));
        camera->lookAt(Vec3(0, 0, 0));
        camera->setBackgroundBrush(nullptr);
        scene->addChild(camera);
        scene->addChild(system);
        scene->onEnter();
        system->startParticleSystem();
    }
    /// Steps the director's scheduler `frames` times by 1/60 s.
    static void stepFrames(int frames) {
        Scheduler* scheduler = Director::getInstance()->getScheduler();
        for (int i = 0; i < frames; ++i) {
            scheduler->update(kFrameSeconds);
        }
    }
    /// Renders the last scene shown onto a black surface and reads the whole surface back.
    RgbaPixels drawScene() {
        glClearColor(0, 0, 0, 1);
        glClearDepthf(1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (!_scenes.empty()) {
            _scenes.back()->render(Director::getInstance()->getRenderer());
        }
        return readPixels(0, 0, GlTestContext::kWidthInPixels, GlTestContext::kHeightInPixels);
    }
    /// The surface pixel where the world point on the plane z = 0 shows, for the camera of showInScene.
    static void screenOf(float worldX, float worldY, int* outX, int* outY) {
        // Half the view at distance 100 with a 60 degree field: 100 tan(30 degrees).
        const float halfView = 57.735027f;
        const float half = GlTestContext::kWidthInPixels / 2.0f;
        *outX = static_cast<int>(half + worldX / halfView * half);
        *outY = static_cast<int>(half + worldY / halfView * half);
    }
    /// Pixels of `pixels` that are not black.
    static int litPixels(const RgbaPixels& pixels) {
        int lit = 0;
        for (int y = 0; y < pixels.height; ++y) {
            for (int x = 0; x < pixels.width; ++x) {
                lit += pixels.at(x, y) != kBlack ? 1 : 0;
            }
        }
        return lit;
    }

    const TempFolder& folder() const { return _folder; }

private:
    static bool readFixtureMaterials() {
        NBParticleSystem3D* warmUp = NBParticleSystem3D::create();
        warmUp->initWithFilePath("fx/scripts/campfire.nimbus");
        PoolManager::getInstance()->getCurrentPool()->clear();
        return true;
    }

    TempFolder _folder{"tessel-nimbus-render"};
    std::vector<std::string> _savedSearchPaths;
    std::vector<Scene*> _scenes;
};

} // namespace tessel::test
