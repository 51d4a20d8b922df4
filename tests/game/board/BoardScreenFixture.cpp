/*
 * Builds one headless view, director and scene for the whole process and gives each test a fresh
 * set of game singletons, caches and files around them. The statics outlive the tests, while SetUp
 * and TearDown both run a frame, drop everything and end the frame, so the object counts compare
 * like with like. Time exists only in s_nowMicroseconds: step moves it and runs the director's
 * loop, so animations advance by frames and not by the machine's speed. A test makes its board
 * with makeBoard first, because layOut and boardTypes use crush without a check.
 */
#include "board/BoardScreenFixture.h"

#include <filesystem>

#include "2d/AnimationCache.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/ZipUtils.h"
#include "board/BoardText.h"
#include "board/CrushLayer.h"
#include "board/EleIcon.h"
#include "board/OwnerTurnState.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/PlistCache.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "editor-support/armature/DataReaderHelper.h"
#include "figures/GameArmtr.h"
#include "ground/GameKeys.h"
#include "ground/GameSingleton.h"
#include "ground/ScreenLayout.h"
#include "level/GameLayer.h"
#include "level/MonsterWaitState.h"
#include "platform/FileUtils.h"
#include "platform/GLSurfaceHost.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/ios/TSEAGLView.h"
#include "platform/linux/LinuxFileUtils.h"
#include "renderer/TextureCache.h"
#include "support/ArmatureFiles.h"
#include "widgets/SoundsMgr.h"

using namespace tessel;

namespace {

// One sixtieth of a second rounded up to whole microseconds, so sixty frames make 1,000,020 and a
// run of frames never falls short of its nominal time.
constexpr int64_t kFrameMicroseconds = 16667;

} // namespace

// The board stays in its owner-turn state while the round runs from here, which is why turnState
// asks the round and not the board during this part.
void LoneBoardOwner::onTurnEnded(CrushLayer& board) {
    round.takeTurn(&board, MonsterWaitState::instance());
}

// The round moves one frame for each frame the board gives its owner, so it stands still while the
// player has the turn.
void LoneBoardOwner::onOwnerTurnFrame(CrushLayer& /*board*/) {
    round.frame();
}

// Compares the four bytes one at a time, alpha included, as signed ints so that a smaller actual
// value does not wrap. With a tolerance of 8, 235 against 243 passes and 235 against 244 fails.
bool colourNear(uint32_t actual, uint32_t expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((actual >> shift) & 0xFF);
        const int e = int((expected >> shift) & 0xFF);
        if (a - e > tolerance || e - a > tolerance) {
            return false;
        }
    }
    return true;
}

// The old FileUtils is destroyed so that the new one starts without the previous test's paths.
// Writes go to the test's own folder, reads to the bundle.
void BoardScreenTest::pointFilesAt(const tessel::test::TempFolder& folder) {
    std::filesystem::create_directories(folder.path() / "writable");
    LinuxFileUtils::setResourceRoot(TESSEL_BUNDLE_DIR);
    FileUtils::destroyInstance();
    FileUtils* files = FileUtils::getInstance();
    files->setWritablePath(folder.file("writable/"));
    files->setSearchPaths({TESSEL_BUNDLE_DIR});
}

// GoogleTest calls this once for each fixture class built on this one, and the check on s_scene
// lets only the first successful call do the work. When the surface or the view cannot be made,
// s_scene stays null and the first assertion of SetUp reports it for each test.
void BoardScreenTest::SetUpTestSuite() {
    if (s_scene) {
        return;
    }
    // These two are made here because dropEverything does not destroy them: it only removes the
    // files the manager has loaded.
    mosaic::ArmatureDataManager::getInstance();
    mosaic::DataReaderHelper::getInstance();
    for (int i = 0; i < 4; ++i) {
        ZipUtils::setArchiveKeyPart(i, game_keys::kArchiveKeyParts[i]);
    }
    // This folder serves the warm-up alone. The dropEverything at the end destroys the FileUtils
    // that points at it, and SetUp then points at the test's own folder.
    const tessel::test::TempFolder warmUp{"board-warm-up"};
    pointFilesAt(warmUp);
    std::unique_ptr<TSEAGLView> surface =
        TSEAGLView::viewWithFrame(createGLSurfaceHost("egl-headless"), Rect(0, 0, kWidth, kHeight),
                                  TSEAGLView::kEAGLColorFormatRGBA8, 0x88F0);
    if (!surface) {
        return;
    }
    s_view = GLViewImpl::createWithEAGLView(std::move(surface));
    if (!s_view) {
        return;
    }
    Director* director = Director::getInstance();
    director->setOpenGLView(s_view);
    s_view->setDesignResolutionSize(float(kWidth), float(kHeight), ResolutionPolicy::FIXED_WIDTH);
    // The director reads its time from the static counter, so a frame lasts the same on a slow
    // machine as on a fast one.
    director->setTimeSource([](int64_t* outMicroseconds) {
        *outMicroseconds = s_nowMicroseconds;
        return true;
    });
    s_scene = Scene::create();
    director->runWithScene(s_scene);
    // A whole board once, touched, upgraded and crushed: what lives for the process is made here.
    ParamMgr::getInstance()->loadStateRes();
    // Both tables are loaded before the warm-up board, which lays a state on one icon and turns
    // two others into the special types 13 and 10.
    ParamMgr::getInstance()->loadSpecialEleRes();
    if (CrushLayer* board = CrushLayer::create()) {
        s_scene->addChild(board);
        EleIcon* icon = board->getEleIcon(0, 0);
        icon->select();
        icon->doAddLv(false, 2, 0.0f);
        icon->playCrushAnim(0);
        board->getEleIcon(6, 0)->changeType(13, 0);
        board->getEleIcon(3, 3)->setState(1);
        board->getEleIcon(4, 4)->changeType(10, 0);
        board->getEleIcon(5, 5)->playCleanAnim(0.0f, 0);
        // One second of frames, so that the effects started on the different icons above get to
        // play and draw.
        for (int frame = 0; frame < 60; ++frame) {
            s_nowMicroseconds += kFrameMicroseconds;
            director->mainLoop();
        }
        s_scene->removeAllChildren();
    }
    // The level screen once, its bottom bar's layout and number labels read and drawn.
    if (GameLayer* level = GameLayer::create()) {
        s_scene->addChild(level);
        level->setHp(10.0f, 50.0f);
        for (int frame = 0; frame < 20; ++frame) {
            s_nowMicroseconds += kFrameMicroseconds;
            director->mainLoop();
        }
        s_scene->removeAllChildren();
    }
    s_nowMicroseconds += kFrameMicroseconds;
    director->mainLoop();
    dropEverything();
    endFrame();
}

// The order matters: the leftovers are dropped before GlTest::SetUp, and the tables are loaded
// after it, since dropEverything has destroyed the ParamMgr that held them. The seed is fixed
// last, so nothing in the set-up uses up draws from it.
void BoardScreenTest::SetUp() {
    ASSERT_NE(s_scene, nullptr) << "no headless surface for the board";
    ASSERT_FALSE(_folder.path().empty());
    // Counted from the state every test ends in.
    scene = s_scene;
    step();
    dropEverything();
    endFrame();
    pointFilesAt(_folder);
    GlTest::SetUp();
    ASSERT_TRUE(ParamMgr::getInstance()->loadStateRes());
    ASSERT_TRUE(ParamMgr::getInstance()->loadSpecialEleRes());
    s_view->getEAGLView()->makeCurrent();
    fixRandomSeed(kSeed);
}

// The destroyed instances are made again by the next getInstance, while the armature manager and
// the plist cache live on and are emptied instead. FileUtils goes near the end, after the caches
// that are filled from files.
void BoardScreenTest::dropEverything() {
    GameSingletons::resetAll();
    ParamMgr::destroyInstance();
    UserData::destroyInstance();
    ResMgr::destroyInstance(); // the speech bubbles read their texts from it
    // Sheets and sounds outlive a test's nodes: drop them, so the next test starts from the files. The
    // armature files go first: removing them asks the sprite-frame cache for their frames.
    mosaic::ArmatureDataManager* manager = mosaic::ArmatureDataManager::getInstance();
    for (const std::string& path : tessel::test::armatureFilesUnder(TESSEL_BUNDLE_DIR)) {
        manager->removeArmatureFileInfo(path);
    }
    SpriteFrameCache::destroyInstance();
    AnimationCache::destroyInstance(); // the state pictures' loops ask it first
    SoundsMgr::destroyInstance();
    PlistCache::getInstance()->clear();
    if (TextureCache* cache = Director::getInstance()->getTextureCache()) {
        cache->removeAllTextures();
    }
    FileUtils::destroyInstance();
    LinuxFileUtils::setResourceRoot("");
}

void BoardScreenTest::TearDown() {
    releaseRandomSeed();
    // The layout is shared by the whole process and a test may have set a taller one, so the
    // 960-point layout is put back.
    ScreenLayout::setCurrent(ScreenLayout::forVisibleTop(float(kHeight)));
    scene->removeAllChildren();
    // The board was a child of the scene and may be gone now, so the pointer must not be used
    // again.
    crush = nullptr;
    // The same steps as before the count in SetUp, so both counts see the same caches.
    step();
    dropEverything();
    endFrame();
    GlTest::TearDown();
}

void BoardScreenTest::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        // The clock moves before the loop runs, so each pass sees exactly one frame's time gone
        // by.
        s_nowMicroseconds += kFrameMicroseconds;
        Director::getInstance()->mainLoop();
    }
}

// Rounds to the nearest frame: 0.6 s gives 36 frames and 4.1 s gives 246.
void BoardScreenTest::stepSeconds(float seconds) {
    step(int(seconds * 60.0f + 0.5f));
}

// The choice is made when the board is created, so a test that wants the level screen as owner
// must create it before calling makeBoard.
BoardListener* BoardScreenTest::boardOwner() {
    if (GameLayer* level = GameLayer::getInstance()) {
        return level;
    }
    return &_loneOwner;
}

// On failure this records a test failure and returns null, with crush null as well, so callers
// assert on the result before they use the board.
CrushLayer* BoardScreenTest::makeBoard(bool hideOverlay) {
    crush = CrushLayer::create(boardOwner());
    if (!crush) {
        ADD_FAILURE() << "the board did not build";
        return nullptr;
    }
    scene->addChild(crush);
    if (hideOverlay) {
        crush->getOverlay()->setVisible(false);
    }
    step();
    return crush;
}

// An icon that already has the wanted type is not changed, and an unlocked cell does not lose a
// state it had. A locked colour, such as the 'a' in "0123a123", becomes that colour (0) with state
// 1 on it. The assertion leaves only this helper, not the test that called it.
void BoardScreenTest::layOut(const char* const (&lines)[board::kRows]) {
    int32_t types[board::kCells];
    int32_t locked[board::kCells];
    board_text::parse(lines, types, locked);
    for (int index = 0; index < board::kCells; ++index) {
        EleIcon* icon = crush->getEleIcon(index / board::kColumns, index % board::kColumns);
        ASSERT_NE(icon, nullptr);
        const int32_t type = types[index] >= 100 ? 8 : types[index];
        if (icon->getType() != type) {
            icon->changeType(type, 0);
        }
        if (locked[index]) {
            icon->setState(1);
        }
    }
}

// The types come in cell order from the bottom left: index 0 is (0, 0) and index 8 is (1, 0).
std::vector<int32_t> BoardScreenTest::boardTypes() const {
    std::vector<int32_t> types;
    for (int index = 0; index < board::kCells; ++index) {
        const EleIcon* icon = crush->getEleIcon(index / board::kColumns, index % board::kColumns);
        types.push_back(icon ? icon->getType() : board::kEmptyCell);
    }
    return types;
}

// Points count y from the bottom and the view counts it from the top: the centre of cell (0, 0) at
// y 62 is sent as 898.
void BoardScreenTest::down(Vec2 point, intptr_t id) {
    float x = point.x;
    float y = float(kHeight) - point.y;
    s_view->handleTouchesBegin(1, &id, &x, &y);
}

void BoardScreenTest::move(Vec2 point, intptr_t id) {
    float x = point.x;
    float y = float(kHeight) - point.y;
    s_view->handleTouchesMove(1, &id, &x, &y);
}

void BoardScreenTest::up(Vec2 point, intptr_t id) {
    float x = point.x;
    float y = float(kHeight) - point.y;
    s_view->handleTouchesEnd(1, &id, &x, &y);
}

// No frame runs between the two events, so a test can check the new state before any animation has
// moved.
void BoardScreenTest::tap(int row, int col) {
    down(centre(row, col));
    up(centre(row, col));
}

// Cells are 76 points wide from an origin of (16, 24), so (2, 3) gives 16 + 38 + 228 = 282 and 24
// + 38 + 152 = 214. The origin is that of the 960-point layout; on a taller one the board sits
// higher than this says.
Vec2 BoardScreenTest::centre(int row, int col) const {
    return Vec2(16.0f + 38.0f + 76.0f * float(col), 24.0f + 38.0f + 76.0f * float(row));
}

uint32_t BoardScreenTest::pixelAt(Vec2 point) {
    s_view->getEAGLView()->makeCurrent();
    return tessel::test::readPixels(int(point.x), int(point.y), 1, 1).at(0, 0);
}

// States are single instances, so their addresses identify them. The board's own state is returned
// except during the owner's turn, when the level's or the lone owner's round state replaces it.
// Another kind of owner has no round to ask, and then the board's OwnerTurnState comes back.
const void* BoardScreenTest::turnState() const {
    if (!crush) {
        return nullptr;
    }
    const void* board = crush->getStateMachine()->getCurrentState();
    if (board != OwnerTurnState::instance()) {
        return board;
    }
    BoardListener* owner = &crush->getListener();
    if (auto* level = dynamic_cast<GameLayer*>(owner)) {
        return level->getRoundDriver().getCurrentState();
    }
    return owner == &_loneOwner ? _loneOwner.round.getCurrentState() : board;
}

// Without the check on crush, a null state would count as a match when there is no board.
bool BoardScreenTest::inState(const void* state) const {
    return crush && turnState() == state;
}

// Takes the first child armature of the crush or special kind and passes over other children, such
// as effects.
std::string BoardScreenTest::movementOf(EleIcon* icon) {
    for (Node* child : icon->getChildren()) {
        if (auto* armature = dynamic_cast<GameArmtr*>(child); armature && armature->getArmature()) {
            if (armature->getKind() == GameArmtr::kKindCrushIcon ||
                armature->getKind() == GameArmtr::kKindSpecialIcon) {
                return armature->getArmature()->getAnimation()->getCurrentMovementID();
            }
        }
    }
    return {};
}
