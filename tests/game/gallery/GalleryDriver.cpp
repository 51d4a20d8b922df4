#include "gallery/GalleryDriver.h"

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "2d/Scene.h"
#include "PlayRunner.h"
#include "app/AppDelegate.h"
#include "app/MessageBoxLayer.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "base/TextJoin.h"
#include "base/Value.h"
#include "gallery/GalleryShots.h"
#include "mainmenu/MainLayer.h"
#include "net/NetSettings.h"
#include "net/RankServiceProcess.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/UserDefault.h"
#include "renderer/TextureCache.h"
#include "scenes/WordMap.h"

using namespace tessel;
using namespace tessel::layoutcheck;

namespace {

// The captures: the design view at one pixel a point, as a 640 x 960 screen shows it.
constexpr float kViewWidth = 640.0f;
constexpr float kViewHeight = 960.0f;
// A shot slower than this is named in the output.
constexpr double kSlowShotSeconds = 3.0;
// The fixed step the shell plays scripts at, and ScreenTest steps.
constexpr double kFramesPerSecond = 60.0;

// The language the strings table is written in: the one every label must keep to.
TextLanguage languageOfStringsTable() {
    std::vector<std::string> texts;
    for (const auto& [key, value] : FileUtils::getInstance()->getValueMapFromFile("fonts/strings.xml")) {
        texts.push_back(value.asString());
    }
    if (texts.empty()) {
        ADD_FAILURE() << "gallery: the strings table fonts/strings.xml has no texts";
    }
    return TextLanguage::ofTexts(texts);
}

// The nodes a screen may be opened into: the running scene, the main menu and the world map.
std::vector<Node*> hosts() {
    std::vector<Node*> out;
    if (Scene* scene = Director::getInstance()->getRunningScene()) {
        out.push_back(scene);
    }
    if (MainLayer* menu = MainLayer::getInstance()) {
        out.push_back(menu);
    }
    if (WordMap* map = WordMap::getInstance()) {
        out.push_back(map);
    }
    return out;
}

} // namespace

GalleryDriver::GalleryDriver() = default;
GalleryDriver::~GalleryDriver() = default;

std::string GalleryDriver::outputFolder() {
    const char* folder = std::getenv("TESSEL_GALLERY_DIR");
    std::string out = folder != nullptr && *folder != '\0' ? folder : TESSEL_GALLERY_DIR;
    if (out.back() != '/') {
        out += '/';
    }
    return out;
}

void GalleryDriver::SetUp() {
    // Every game starts from an empty writable folder: the last one's save and settings go.
    std::filesystem::remove_all(_scratch.file("writable/"));
    // The game's local time is the service's: the pinned dates read the same on every machine.
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    LaunchedGameTest::SetUp();
    UserDefault::destroyInstance();
    _capture = std::make_unique<SceneCapture>(Size(kViewWidth, kViewHeight), 1.0f);
    _check = std::make_unique<LayoutCheck>(Rect(0, 0, kViewWidth, kViewHeight), languageOfStringsTable());
    _pathStep = 0;
    std::string error;
    if (_firstPath.steps.empty() && !PlayScript::load(TESSEL_FIRST_PATH, &_firstPath, &error)) {
        ADD_FAILURE() << "gallery: " << error;
    }
}

void GalleryDriver::TearDown() {
    endGame();
    _capture.reset();
    LaunchedGameTest::TearDown();
    UserDefault::destroyInstance();
}

bool GalleryDriver::launch() {
    _service = std::make_unique<net_test::RankServiceProcess>();
    const std::string database = _scratch.file(joinText("ranks-", _games++, ".db"));
    if (!_service->start(database, _save->date)) {
        fail("launch", "(ranking service)", "the ranking service did not start");
    }
    NetSettings settings;
    settings.clockUrl = joinText("http://127.0.0.1:", _service->rankPort(), "/clock");
    settings.rankServiceUrl = _service->rankUrl();
    settings.giftServiceUrl = _service->giftUrl();
    NetSettings::set(settings);
    // Every answer from another thread (a reply, a clock reading, a decoded texture) arrives on the
    // frame it would on the fastest machine: the pictures do not depend on the machine's load.
    Director::getInstance()->getScheduler()->setWaitsForExpectedFunctions(true);
    Director::getInstance()->getTextureCache()->setAnswersWaitForLoads(true);
    _app = std::make_unique<AppDelegate>();
    // The stand-in ad client reports a video ready, so that the free-crystal button shows.
    _app->useTestAdClient();
    if (!_app->applicationDidFinishLaunching()) {
        return false;
    }
    step();
    _save->prepare();
    return true;
}

void GalleryDriver::endGame() {
    _app.reset();
    if (_service) {
        _service->stop();
        _service.reset();
    }
    NetSettings::set(NetSettings{});
}

void GalleryDriver::step(int frames) {
    stepUntil([] { return false; }, frames);
}

bool GalleryDriver::stepUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) {
            return true;
        }
        // Not drawn: drawing is most of a frame's time, and only the look (shoot) needs a drawn frame.
        // The scene may change on the way (the start scene's to the loading's).
        // Held over the frame: a scene switched away from is freed in it.
        Scene* scene = runningScene();
        if (scene != nullptr) {
            scene->retain();
            scene->setVisible(false);
        }
        ScreenTest::step();
        ++_frames;
        if (scene != nullptr) {
            scene->setVisible(true);
            scene->release();
        }
    }
    return condition();
}

void GalleryDriver::drag(float x1, float y1, float x2, float y2, float seconds) {
    touchDown(x1, y1);
    step();
    const int frames = std::max(1, int(seconds * 60.0f));
    GLView* view = Director::getInstance()->getOpenGLView();
    for (int i = 1; i <= frames; ++i) {
        const float t = float(i) / float(frames);
        const intptr_t id = 1;
        const float px = (x1 + (x2 - x1) * t) / kPointsPerPixel;
        const float py = view->getFrameSize().height - (y1 + (y2 - y1) * t) / kPointsPerPixel;
        view->handleTouchesMove(1, &id, &px, &py);
        step();
    }
    touchUp(x2, y2);
    step();
}

void GalleryDriver::snapshot() {
    _before.clear();
    for (Node* host : hosts()) {
        _before.insert(host);
        for (Node* child : host->getChildren()) {
            _before.insert(child);
        }
    }
}

Node* GalleryDriver::opened() const {
    Node* newest = nullptr;
    for (Node* host : hosts()) {
        for (Node* child : host->getChildren()) {
            if (_before.count(child) == 0 && child->isVisible() &&
                (newest == nullptr || child->getLocalZOrder() >= newest->getLocalZOrder())) {
                newest = child;
            }
        }
    }
    return newest;
}

void GalleryDriver::removeOpened() {
    std::vector<Node*> added;
    for (Node* host : hosts()) {
        for (Node* child : host->getChildren()) {
            if (_before.count(child) == 0) {
                added.push_back(child);
            }
        }
    }
    for (Node* node : added) {
        // A message box taken away unclosed comes back over the next scene: it is closed as its button
        // closes it.
        if (auto* box = dynamic_cast<MessageBoxLayer*>(node)) {
            box->close();
        } else {
            node->removeFromParentAndCleanup(true);
        }
    }
    step(2);
}

bool GalleryDriver::playStep(const std::string& screen, const PlayStep& step) {
    using Kind = PlayStep::Kind;
    const int expectFrames = int(PlayRunner::kExpectSeconds * kFramesPerSecond);
    switch (step.kind) {
    case Kind::Wait:
        this->step(std::max(1, int(step.seconds * kFramesPerSecond + 0.5)));
        return true;
    case Kind::Frames:
        this->step(int(step.frames));
        return true;
    case Kind::Tap:
        touchDown(step.x1, step.y1);
        this->step();
        touchUp(step.x1, step.y1);
        this->step();
        return true;
    case Kind::Drag:
        drag(step.x1, step.y1, step.x2, step.y2, float(step.seconds));
        return true;
    case Kind::ExpectNode:
    case Kind::ExpectNoNode:
    case Kind::ExpectScene:
    case Kind::ExpectLayer:
    case Kind::ExpectNoLayer: {
        const bool wanted = step.kind != Kind::ExpectNoNode && step.kind != Kind::ExpectNoLayer;
        const bool byPath = step.kind == Kind::ExpectNode || step.kind == Kind::ExpectNoNode;
        const auto shows = [&] {
            if (byPath) {
                Node* node = PlayRunner::findPath(runningScene(), step.text);
                return node != nullptr && PlayRunner::showsOnScreen(node);
            }
            return PlayRunner::findShowingOfClass(runningScene(), step.text) != nullptr;
        };
        if (!stepUntil([&] { return shows() == wanted; }, expectFrames)) {
            fail(screen, step.text,
                 joinText("first-path.play:", step.line, ": it did not ", wanted ? "show" : "go"));
            return false;
        }
        return true;
    }
    case Kind::Key:
    case Kind::Screenshot:
    case Kind::Quit:
        return true;
    }
    return true;
}

bool GalleryDriver::playFirstPath(const std::string& screen,
                                  const std::function<bool(const PlayStep&)>& last) {
    while (_pathStep < _firstPath.steps.size()) {
        const PlayStep& step = _firstPath.steps[_pathStep++];
        if (!playStep(screen, step)) {
            return false;
        }
        if (last(step)) {
            return true;
        }
    }
    fail(screen, "first-path.play", "the script ended before the step the shot plays to");
    return false;
}

void GalleryDriver::skipFirstPath(const std::function<bool(const PlayStep&)>& last) {
    while (_pathStep < _firstPath.steps.size()) {
        if (last(_firstPath.steps[_pathStep++])) {
            return;
        }
    }
}

void GalleryDriver::fail(const std::string& screen, const std::string& what, const std::string& detail) {
    _findings.push_back(LayoutCheck::notOpened(screen, _save ? _save->name : "", what, detail));
}

void GalleryDriver::shoot(const std::string& screen, Node* root, Node* fullView) {
    // One frame drawn before the look: what only a visit does (a layout's arrangement, a label's
    // layout) is done for it.
    ScreenTest::step();
    ++_frames;
    const Report report = _check->run({screen, _save->name, root, fullView}, _capture.get());
    _findings.insert(_findings.end(), report.findings.begin(), report.findings.end());
    if (report.picture.empty()) {
        return;
    }
    const std::string name = joinText(screen, ".", _save->name);
    report.picture.writePng(joinText(outputFolder(), name, ".png"));
    _sheet.add(name, report.picture);
}

void GalleryDriver::runShot(const GalleryShot& shot) {
    const auto began = std::chrono::steady_clock::now();
    const long framesBefore = _frames;
    runShotTimed(shot);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (seconds > kSlowShotSeconds) {
        std::printf("gallery: %s.%s took %.1f s, %ld frames\n", shot.screen.c_str(), _save->name, seconds,
                    _frames - framesBefore);
    }
}

void GalleryDriver::runShotTimed(const GalleryShot& shot) {
    snapshot();
    const size_t findingsBefore = _findings.size();
    Node* root = shot.open ? shot.open(*this) : nullptr;
    if (root == nullptr) {
        if (_findings.size() == findingsBefore) {
            fail(shot.screen, "(screen)", "did not open");
        }
        removeOpened();
        return;
    }
    // Held while it is checked and closed: a close control may take it away and free it.
    root->retain();
    Node* fullView = nullptr;
    if (shot.fullView) {
        fullView = shot.fullView(*this, root);
        if (fullView == nullptr) {
            fail(shot.screen, "(full view)", "the screen laid over the view is missing");
        }
    }
    shoot(shot.screen, root, fullView);
    if (shot.close) {
        shot.close(*this, root);
    } else {
        removeOpened();
    }
    root->release();
    step(3);
}

void GalleryDriver::playSave(const GallerySave& save) {
    _save = &save;
    std::filesystem::create_directories(outputFolder());
    for (const GalleryShot& shot : galleryShots(save)) {
        runShot(shot);
    }
}
