/*
 * Prepares the surroundings each widget test runs in and gives the tests helpers to step time,
 * listen for a click and make resources. The suite set-up creates the long-lived readers once,
 * then empties the caches they filled. The per-test set-up points the process-wide file, settings
 * and sound objects at a temporary folder and a loopback device, and the tear-down resets them.
 * Because that state is shared by the whole process, the order of the steps matters in both.
 */
#include "WidgetSceneTest.h"

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "2d/Scene.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "audio/RSAudioManager.h"
#include "audio/RSSoundEngine.h"
#include "audio/SimpleAudioEngine.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "editor-support/LytLoader.h"
#include "editor-support/mosaic/NodeReader.h"
#include "ground/GameSingleton.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"
#include "platform/linux/LinuxFileUtils.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/TextureCache.h"
#include "widgets/GameButtonReader.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/GameSettings.h"
#include "widgets/GameSpriteReader.h"
#include "widgets/SoundsMgr.h"

namespace tessel::test {

namespace {

constexpr int kRate = 44100;

// A tenth of a second of a loud sine as an MP3.
bool writeClick(const std::string& path) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    // 44100 / 10 gives 4410 samples, with a peak of 0.5 that stays well above the 0.1 heardClick()
    // asks for.
    std::vector<float> samples(kRate / 10);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = float(0.5 * std::sin(2.0 * M_PI * 440.0 * double(i) / kRate));
    }
    // libsndfile counts frames here; with one channel a frame is one sample, so a full write
    // returns 4410. The result is kept until the file has been closed.
    const bool written =
        sf_writef_float(file, samples.data(), sf_count_t(samples.size())) == sf_count_t(samples.size());
    sf_close(file);
    return written;
}

} // namespace

void WidgetSceneTest::SetUpTestSuite() {
    SpriteSceneTest::SetUpTestSuite();
    getLayoutLoader();
    mosaic::NodeReader::getInstance();
    mosaic::SpriteReader::getInstance();
    mosaic::ButtonReader::getInstance();
    GameSpriteReader::getInstance();
    GameButtonReader::getInstance();
    // The JSON path's readers too, made by a first reading.
    getLayoutLoader()->loadNodeWithContent(
        R"({"nodeTree": {"classname": "Widget", "options": {"classname": "GameButton"}}})");
    // Autoreleased objects from the reading go now, before the caches are emptied, and not later
    // inside a test that counts live objects.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // What the reading put in the caches goes, as each test's own does.
    Director::getInstance()->getTextureCache()->removeAllTextures();
    GLProgramStateCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
}

void WidgetSceneTest::SetUp() {
    SpriteSceneTest::SetUp();
    // A fatal assertion in the base set-up returns only from the base method, so the failure has
    // to be checked here.
    if (HasFatalFailure()) {
        return;
    }
    GameSingletons::resetAll();
    const std::string root = folder.path().string() + "/";
    std::filesystem::create_directories(root + "sounds");
    std::filesystem::create_directories(root + "fonts");
    std::filesystem::create_directories(root + "writable");
    // The root is set before the old FileUtils is dropped, so the instance created next comes up
    // with this test's folder in place.
    LinuxFileUtils::setResourceRoot(root);
    FileUtils::destroyInstance();
    FileUtils::getInstance()->setWritablePath(root + "writable/");
    UserDefault::destroyInstance();
    Resonar::RSSoundEngine::setLoopbackOutput(true);
    // On failure ASSERT returns from SetUp at once, so the settings are not loaded and the view is
    // not installed.
    ASSERT_TRUE(writeClick(root + "sounds/anniu.mp3"));
    GameSettings::load();
    Director::getInstance()->setOpenGLView(&view);
}

void WidgetSceneTest::TearDown() {
    view.resetTouches();
    // Through the surface's view again, which gives the director back its window size.
    Director::getInstance()->setOpenGLView(&view);
    Director::getInstance()->setOpenGLView(nullptr);
    scene()->removeAllChildren();
    SoundsMgr::destroyInstance();
    // The engine ends while the loopback output is still selected; the switch is turned off only
    // afterwards.
    Resonar::SimpleAudioEngine::end();
    Resonar::RSSoundEngine::setLoopbackOutput(false);
    GameSingletons::resetAll();
    UserDefault::destroyInstance();
    SpriteSceneTest::TearDown();
    FileUtils::destroyInstance();
    LinuxFileUtils::setResourceRoot("");
}

void WidgetSceneTest::frame(float seconds) {
    Director::getInstance()->getScheduler()->update(seconds);
}

void WidgetSceneTest::frames(float seconds) {
    // The small tolerance absorbs float rounding: frames(0.1f) runs six frames of 1/60, where a
    // sum just short of 0.1 would otherwise add a seventh. Zero seconds runs none.
    for (float passed = 0.0f; passed < seconds - 1e-6f; passed += kFrameSeconds) {
        frame();
    }
}

bool WidgetSceneTest::heardClick() {
    Resonar::RSSoundEngine* engine = Resonar::RSAudioManager::sharedManager()->getSoundEngine();
    // Two interleaved channels of 2048 frames make 4096 floats, zeroed so that an untouched buffer
    // counts as silence.
    std::vector<float> samples(2048 * 2, 0.0f);
    EXPECT_TRUE(engine->renderLoopbackFrames(samples.data(), 2048));
    float loudest = 0.0f;
    for (float sample : samples) {
        loudest = std::max(loudest, std::fabs(sample));
    }
    // Stops what is left of the click, so that the next call does not hear it again.
    stopAllEffectFiles();
    return loudest > 0.1f;
}

void WidgetSceneTest::addFrame(const std::string& name, int width, int height, uint32_t rgba) {
    Texture2D* texture = loadSheetTexture(SheetImage(width, height, rgba), name);
    // This returns from addFrame() only; the calling test goes on without the frame in the cache.
    ASSERT_NE(texture, nullptr);
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, float(width), float(height)),
                                                        false, Vec2::ZERO, Size(float(width), float(height)));
    SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
}

void WidgetSceneTest::writeCharMap(const std::string& file, int itemWidth, int itemHeight, int count) {
    // The characters lie in one row: five of 8 x 10 give a solid 40 x 10 image.
    EXPECT_TRUE(writePng(folder.file(file), SheetImage(itemWidth * count, itemHeight, kWhite)));
}

void WidgetSceneTest::writeImage(const std::string& file, int width, int height, uint32_t rgba) {
    std::filesystem::create_directories(std::filesystem::path(folder.file(file)).parent_path());
    EXPECT_TRUE(writePng(folder.file(file), SheetImage(width, height, rgba)));
}

void WidgetSceneTest::writeFile(const std::string& file, const void* bytes, size_t size) {
    std::filesystem::create_directories(std::filesystem::path(folder.file(file)).parent_path());
    std::ofstream out(folder.file(file), std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), std::streamsize(size));
    EXPECT_TRUE(out.good()) << file;
}

} // namespace tessel::test
