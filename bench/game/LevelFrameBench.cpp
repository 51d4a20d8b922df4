// A whole frame of the level screen in a fight at 640 x 960, where the game draws it: inside the main
// menu's battle map, made by the application's wiring, whose dark backdrop fills the screen under the
// landscape's render texture and the level screen, entered as a fight enters (the map raised, the level
// screen slid up, the menu's own bars hidden). On it the board's 56 icons, the party, the first wave of a
// bundle stage (its three monsters stood together on the screen with their badges; a bar shows once its
// monster is hurt) and the HUD (bars, item row, title), updated by the scheduler at 1/60 s and drawn,
// each frame ending with glFinish.
//
// The floor, in the same process: one plain sprite per sprite quad the menu drew in its first timed
// frame (its texture, its rectangle and its world transform; the nine slices of a nine-slice sprite, the
// render texture's picture as it stands), flat under one node, drawn the same way and never updated.
// Labels and atlas numbers are not copied (a few quads).
//
// The two are drawn in alternating blocks of frames (the machine is shared). Counters, over 600 frames a
// side: level_cpu_ms / floor_cpu_ms, the main thread's CPU of one frame (update, visit, the renderer's
// work; glFinish not counted), median and 95th percentile; level_frame_ms, the same with glFinish; the CPU
// ratio of the medians; the quads copied; level_draws / floor_draws, the draw calls of a frame.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "2d/Camera.h"
#include "2d/RenderTexture.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "app/SceneListeners.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "base/ZipUtils.h"
#include "board/CrushLayer.h"
#include "data/ParamMgr.h"
#include "data/PlistCache.h"
#include "data/UserData.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/Bone.h"
#include "fight/FightLayer.h"
#include "fight/Monster.h"
#include "fight/Player.h"
#include "ground/GameKeys.h"
#include "level/GameLayer.h"
#include "mainmenu/MainLayer.h"
#include "platform/FileUtils.h"
#include "platform/GLSurfaceHost.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/ios/TSEAGLView.h"
#include "platform/linux/LinuxFileUtils.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "scenes/GameMap.h"
#include "ui/Scale9Sprite.h"

namespace {

using namespace tessel;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kBlocks = 20;
constexpr int kSettleFrames = 5;
constexpr int kTimedFrames = 30; // 20 blocks: 600 timed frames a side
constexpr int kStage = 5;        // a stage of the bundle whose first wave has three monsters

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}
double wallMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}
double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[std::min(values.size() - 1, size_t(double(values.size()) * share))];
}

// The running scene on a 640 x 960 headless surface with a GL view, as the game has; null when either
// fails or the bundle's tables do not load.
Scene* setUp() {
    static Scene* scene = []() -> Scene* {
        std::unique_ptr<TSEAGLView> surface =
            TSEAGLView::viewWithFrame(createGLSurfaceHost("egl-headless"), Rect(0, 0, 640, 960),
                                      TSEAGLView::kEAGLColorFormatRGBA8, 0x88F0);
        if (!surface) {
            return nullptr;
        }
        GLViewImpl* view = GLViewImpl::createWithEAGLView(std::move(surface));
        if (view == nullptr) {
            return nullptr;
        }
        Director* director = Director::getInstance();
        director->setOpenGLView(view);
        director->setProjection(Director::Projection::TwoD);
        GLProgramCache::getInstance();
        LinuxFileUtils::setResourceRoot(TESSEL_BUNDLE_DIR);
        FileUtils::destroyInstance();
        const std::string writable = std::string(GAME_BENCH_DIR) + "/level-frame/";
        std::filesystem::create_directories(writable);
        FileUtils::getInstance()->setWritablePath(writable);
        for (int i = 0; i < 4; ++i) {
            ZipUtils::setArchiveKeyPart(i, game_keys::kArchiveKeyParts[i]);
        }
        PlistCache::getInstance()->load("items/crush_effect/xingxing_02/xingxing_02.plist", "crush_1");
        for (const char* sheet : {"ui/comui.plist", "ui/mainui.plist", "ui/fightUi.plist",
                                  "ui/newstoreui.plist", "ui/comitems.plist"}) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        if (!ParamMgr::getInstance()->loadAll()) {
            return nullptr;
        }
        UserData::getInstance()->current().maxPos = kStage;
        UserData::getInstance()->current().playerPos = kStage;
        Scene* made = Scene::create();
        made->retain();
        made->getDefaultCamera()->setBackgroundBrush(nullptr);
        director->runWithScene(made);
        director->mainLoop();
        return made;
    }();
    return scene;
}

struct Times {
    double cpu, whole;
};

uint64_t s_draws[2];

Times drawFrame(Scene* scene, bool update) {
    Renderer* renderer = Director::getInstance()->getRenderer();
    const uint64_t drawsBefore = renderer->getDrawnBatches();
    const double wall = wallMs();
    const double start = threadCpuMs();
    if (update) {
        Director::getInstance()->getScheduler()->update(kDt);
    }
    glClear(GL_COLOR_BUFFER_BIT);
    scene->render(renderer);
    renderer->render();
    const double cpu = threadCpuMs() - start;
    s_draws[update ? 0 : 1] = renderer->getDrawnBatches() - drawsBefore;
    glFinish();
    const double whole = wallMs() - wall;
    PoolManager::getInstance()->getCurrentPool()->clear();
    return {cpu, whole};
}

void copySprite(Sprite* sprite, Node* into, int* copied) {
    if (!sprite->isVisible() || sprite->getTexture() == nullptr) {
        return;
    }
    Sprite* copy = Sprite::createWithTextureRect(sprite->getTexture(), sprite->getTextureRect(),
                                                 sprite->isTextureRectRotated());
    copy->setAnchorPoint(sprite->getAnchorPoint());
    copy->setNodeToParentTransform(sprite->getNodeToWorldTransform());
    into->addChild(copy);
    ++*copied;
}

/// Plain copies of every visible sprite quad under the node (armature skins through their bones, the
/// slices of nine-slice sprites, a render texture's picture but not what it is drawn from).
void copySprites(Node* node, Node* into, int* copied) {
    if (!node->isVisible()) {
        return;
    }
    if (auto* texture = dynamic_cast<RenderTexture*>(node)) {
        copySprite(texture->getSprite(), into, copied);
        return;
    }
    if (auto* nineSlice = dynamic_cast<ui::Scale9Sprite*>(node)) {
        for (Sprite* slice : nineSlice->getSlices()) {
            copySprite(slice, into, copied);
        }
    }
    if (auto* armature = dynamic_cast<mosaic::Armature*>(node)) {
        for (const auto& [name, bone] : armature->getBoneDic()) {
            if (Node* display = bone->getDisplayRenderNode()) {
                copySprites(display, into, copied);
            }
        }
    }
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        copySprite(sprite, into, copied);
    }
    for (Node* child : node->getChildren()) {
        copySprites(child, into, copied);
    }
}

void BM_LevelFrameAgainstFloor(benchmark::State& state) {
    Scene* scene = setUp();
    if (scene == nullptr) {
        state.SkipWithError("no headless GL context or the bundle's tables did not load");
        return;
    }
    // The fight reaches the battle map as in the game; the menu makes its maps, the battle map its
    // level screen.
    SceneListeners sceneListeners;
    sceneListeners.listen();
    MainLayer* menu = MainLayer::create();
    GameMap* battle = GameMap::getInstance();
    GameLayer* level = GameLayer::getInstance();
    if (menu == nullptr || battle == nullptr || level == nullptr || level->getFightLayer() == nullptr) {
        state.SkipWithError("the main menu, its battle map or the level screen could not be made");
        return;
    }
    scene->addChild(menu);
    for (int i = 0; i < 10; ++i) {
        drawFrame(scene, true);
    }
    // As a fight enters: the map rises, the level screen slides up, the backdrop fades in, the menu's bars
    // go. The fight itself is started here, on the stage's first wave.
    battle->enterFight();
    level->setStageId(kStage);
    FightLayer* field = level->getFightLayer();
    field->startFight();
    for (int i = 0; i < 600 && field->getPhase() != FightLayer::kPhaseFighting; ++i) {
        drawFrame(scene, true);
    }
    // The bundle's groups hold at most two monsters: the wave's first group stands alone and the other
    // two wait off the screen. All three of the wave are stood in the field's slots of a group of three,
    // so that the frame draws three monsters with their bars and badges.
    std::vector<Monster*> wave(field->getMonsters().begin(), field->getMonsters().end());
    wave.insert(wave.end(), field->getWaiting().begin(), field->getWaiting().end());
    for (size_t j = 0; j < wave.size(); ++j) {
        wave[j]->setPositionVec(FightLayer::getMonsterPosition(int(j), int(wave.size()), 0));
    }
    CrushLayer* board = CrushLayer::create(level);
    level->addChildWithZ(board, 1);
    board->getOverlay()->setVisible(false);
    level->setCurFightIndex(1, 3, 0.1f);
    level->getTitleNode()->setVisible(true);
    // Past the map's rise and the backdrop's fade.
    for (int i = 0; i < 90; ++i) {
        drawFrame(scene, true);
    }
    Node* floor = Node::create();
    int copied = 0;
    copySprites(menu, floor, &copied);
    floor->setVisible(false);
    scene->addChild(floor);

    std::vector<double> levelCpu, floorCpu, levelWhole, floorWhole;
    auto block = [&](bool levelSide) {
        menu->setVisible(levelSide);
        floor->setVisible(!levelSide);
        for (int i = 0; i < kSettleFrames; ++i) {
            drawFrame(scene, levelSide);
        }
        for (int i = 0; i < kTimedFrames; ++i) {
            const Times t = drawFrame(scene, levelSide);
            (levelSide ? levelCpu : floorCpu).push_back(t.cpu);
            (levelSide ? levelWhole : floorWhole).push_back(t.whole);
        }
    };
    for (auto _ : state) {
        for (int b = 0; b < kBlocks; ++b) {
            block(b % 2 == 0);
            block(b % 2 != 0);
        }
    }
    const double levelMedian = percentile(levelCpu, 0.5);
    const double floorMedian = percentile(floorCpu, 0.5);
    state.counters["level_cpu_ms"] = levelMedian;
    state.counters["level_cpu_p95_ms"] = percentile(levelCpu, 0.95);
    state.counters["level_frame_ms"] = percentile(levelWhole, 0.5);
    state.counters["level_frame_p95_ms"] = percentile(levelWhole, 0.95);
    state.counters["floor_cpu_ms"] = floorMedian;
    state.counters["floor_cpu_p95_ms"] = percentile(floorCpu, 0.95);
    state.counters["floor_frame_ms"] = percentile(floorWhole, 0.5);
    state.counters["cpu_ratio"] = floorMedian > 0.0 ? levelMedian / floorMedian : 0.0;
    state.counters["quads_copied"] = copied;
    state.counters["monsters"] = double(wave.size());
    state.counters["level_draws"] = double(s_draws[0]);
    state.counters["floor_draws"] = double(s_draws[1]);
    field->endFight();
    menu->removeFromParent();
    floor->removeFromParent();
    PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_LevelFrameAgainstFloor)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
