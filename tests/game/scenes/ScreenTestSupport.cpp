/*
 * Gives the screen tests one GL view, a clock that they advance by hand, touches, pixel reads and
 * fresh game managers. The view and the clock are static and carry on from test to test, while
 * SetUp and TearDown renew the managers, the file access and the random seed around each one. Time
 * moves only in step, which advances the clock before the director's main loop reads it. Tests
 * give positions in design points, which are divided by four to get pixels.
 */
#include "scenes/ScreenTestSupport.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/TextJoin.h"
#include "base/ZipUtils.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/PlistCache.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "ground/GameKeys.h"
#include "ground/GameSingleton.h"
#include "platform/FileUtils.h"
#include "platform/GLSurfaceHost.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/ios/TSEAGLView.h"
#include "platform/linux/LinuxFileUtils.h"
#include "scenes/GameFlow.h"
#include "storage/QxLocalStorage.h"
#include "support/ArmatureFiles.h"
#include "support/BundleMirror.h"
#include "ui/ImageView.h"
#include "ui/Scale9Sprite.h"
#include "widgets/SoundsMgr.h"

using namespace tessel;

GLViewImpl* ScreenTest::s_view = nullptr;

namespace {

int64_t s_nowMicroseconds = 0;
// Whole microseconds: 1000000 / 60 is 16666, so sixty frames make 999960, 40 short of a second.
constexpr int64_t kFrameMicroseconds = 1000000 / 60;
// The free function send cannot reach the protected constant of this name in the class, so the two
// must stay equal: 640 / 160 = 4.
constexpr float kPointsPerPixel = 4.0f;

} // namespace

std::string ScreenTest::bundle() {
    return std::string(TESSEL_BUNDLE_DIR) + "/";
}

void ScreenTest::SetUpTestSuite() {
    // gtest calls this for each suite; the suites after the first reuse the view.
    if (s_view) {
        return;
    }
    // 160 x 240 pixels at four points a pixel cover the 640 x 960 points of the design.
    std::unique_ptr<TSEAGLView> surface =
        TSEAGLView::viewWithFrame(createGLSurfaceHost("egl-headless"), Rect(0, 0, kPixelsWide, 240),
                                  TSEAGLView::kEAGLColorFormatRGBA8, 0x88F0);
    ASSERT_TRUE(surface);
    s_view = GLViewImpl::createWithEAGLView(std::move(surface));
    ASSERT_NE(s_view, nullptr);
    Director* director = Director::getInstance();
    director->setOpenGLView(s_view);
    // The bundle's texture archives are enciphered with the build's key, which the launch sets.
    for (int part = 0; part < 4; ++part) {
        ZipUtils::setArchiveKeyPart(part, game_keys::kArchiveKeyParts[part]);
    }
    // The director reads the stepped clock instead of the real one, so the time of a frame does
    // not depend on the speed of the machine.
    director->setTimeSource([](int64_t* out) {
        *out = s_nowMicroseconds;
        return true;
    });
}

void ScreenTest::SetUp() {
    // Tests still run after a failed suite set-up, so a missing view has to stop them here.
    ASSERT_NE(s_view, nullptr);
    _writable = _scratch.file("writable/");
    std::filesystem::create_directories(_writable);
    LinuxFileUtils::setResourceRoot(bundle());
    // The instance is dropped after the root is set, so the new one starts on this root and keeps
    // nothing from the previous test. Its writable path follows before UserData is used, so the
    // save lands in the test's own folder.
    FileUtils::destroyInstance();
    FileUtils::getInstance()->setWritablePath(_writable);
    UserData::destroyInstance();
    ParamMgr::destroyInstance();
    ResMgr::destroyInstance();
    GameSingletons::resetAll();
    PlistCache::getInstance()->clear();
    GameFlow::set(nullptr);
    fixRandomSeed(kSeed);
    setVisibleTop(960);
}

void ScreenTest::TearDown() {
    // The test's scene goes (its destructor frees what it loaded) before the managers do.
    show(Scene::create());
    step(2);
    // The armature data read by a test outlives its nodes: dropped, so that the next test in the same
    // process reads the files again (or finds them missing from its bundle).
    mosaic::ArmatureDataManager* armatures = mosaic::ArmatureDataManager::getInstance();
    for (const std::string& path : tessel::test::armatureFilesUnder(bundle())) {
        armatures->removeArmatureFileInfo(path);
    }
    GameFlow::set(nullptr);
    GameSingletons::resetAll();
    ParamMgr::destroyInstance();
    ResMgr::destroyInstance();
    UserData::destroyInstance();
    SoundsMgr::destroyInstance();
    qxLocalStorageFree();
    PlistCache::getInstance()->clear();
    releaseRandomSeed();
    // File access goes last, after the managers that may still need it.
    FileUtils::destroyInstance();
    LinuxFileUtils::setResourceRoot("");
}

void ScreenTest::useBundleWithout(const std::vector<std::string>& leftOut) {
    const std::string root = _scratch.file("bundle/");
    EXPECT_TRUE(tessel::test::mirrorFolder(bundle(), root, leftOut));
    LinuxFileUtils::setResourceRoot(root);
    FileUtils::destroyInstance();
    // The new instance does not know the test's folder, so the path must be set again or saves
    // would go elsewhere.
    FileUtils::getInstance()->setWritablePath(_writable);
}

void ScreenTest::useBundleReplacing(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::string> replaced;
    for (const auto& file : files) {
        replaced.push_back(file.first);
    }
    // The named files are left out of the mirror first, so the writes below create new files
    // instead of opening ones the mirror put there.
    useBundleWithout(replaced);
    const std::string root = _scratch.file("bundle/");
    for (const auto& [path, bytes] : files) {
        std::filesystem::create_directories(std::filesystem::path(root + path).parent_path());
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the game reads it.
        std::ofstream(root + path, std::ios::binary) << bytes;
    }
}

::testing::AssertionResult ScreenTest::loggedAll(const std::vector<std::string>& texts) {
    const std::vector<std::string> lines = _log.takeLines();
    std::string missing;
    for (const std::string& text : texts) {
        // A text may match any part of a line. The search goes on after a miss, so one failure
        // names all the missing texts.
        if (std::none_of(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(text) != std::string::npos; })) {
            missing += tessel::joinText(" '", text, "'");
        }
    }
    if (missing.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "not logged:" << missing;
}

std::string ScreenTest::bundleFile(const std::string& path) {
    std::ifstream in(bundle() + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ScreenTest::setVisibleTop(float top) {
    // The width stays at 160 pixels, so the fixed-width policy keeps four points a pixel and only
    // the height changes: a top of 960 gives 240 pixels, 1136 gives 284.
    s_view->setFrameSize(kPixelsWide, top / kPointsPerPixel);
    s_view->setDesignResolutionSize(640, 960, ResolutionPolicy::FIXED_WIDTH);
}

void ScreenTest::show(Scene* scene) {
    ASSERT_NE(scene, nullptr);
    Director::getInstance()->replaceScene(scene);
    step();
}

void ScreenTest::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        // The clock moves first, so the main loop sees a full frame of elapsed time.
        s_nowMicroseconds += kFrameMicroseconds;
        Director::getInstance()->mainLoop();
    }
}

bool ScreenTest::stepUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        // Checked before stepping, so a condition that already holds costs no frame; the check
        // after the loop covers the last frame.
        if (condition()) {
            return true;
        }
        step();
        // A real pause: the stepped clock gives other threads no time to work.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

namespace {

void send(void (GLView::*handler)(int, const intptr_t[], const float[], const float[]), float x, float y) {
    GLView* view = Director::getInstance()->getOpenGLView();
    const intptr_t id = 1;
    const float px = x / kPointsPerPixel;
    // The host counts y downwards from the top, design points count upwards. The point (40, 100)
    // becomes x 10 and y 240 - 25 = 215. The constant id lets the end of a touch be matched to its
    // beginning.
    const float py = view->getFrameSize().height - y / kPointsPerPixel;
    (view->*handler)(1, &id, &px, &py);
}

} // namespace

void ScreenTest::touchDown(float x, float y) {
    send(&GLView::handleTouchesBegin, x, y);
}

void ScreenTest::touchUp(float x, float y) {
    send(&GLView::handleTouchesEnd, x, y);
}

void ScreenTest::tap(float x, float y) {
    // No frame runs between down and up, so the caller steps afterwards to see the effect.
    touchDown(x, y);
    touchUp(x, y);
}

uint32_t ScreenTest::pixelAt(float x, float y) {
    s_view->getEAGLView()->makeCurrent();
    uint8_t rgba[4] = {};
    // GL counts rows from the bottom like the design points, so y is not flipped here: (40, 100)
    // reads pixel (10, 25).
    glReadPixels(int(x / kPointsPerPixel), int(y / kPointsPerPixel), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return uint32_t(rgba[0]) << 24 | uint32_t(rgba[1]) << 16 | uint32_t(rgba[2]) << 8 | rgba[3];
}

Vec2 ScreenTest::worldPosition(Node* node) {
    Node* parent = node->getParent();
    // A node's position is in its parent's space; without a parent it is taken as it stands.
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

bool ScreenTest::shows(Node* node, const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!node || !frame) {
        return false;
    }
    // An image view is not a sprite itself: its picture is in the sprite inside its renderer, so
    // it is asked before the plain sprite cast.
    if (auto* image = dynamic_cast<ui::ImageView*>(node)) {
        return image->getImageRenderer()->getSprite()->isFrameDisplayed(frame);
    }
    auto* sprite = dynamic_cast<Sprite*>(node);
    return sprite && sprite->isFrameDisplayed(frame);
}

Scene* ScreenTest::runningScene() {
    return Director::getInstance()->getRunningScene();
}
