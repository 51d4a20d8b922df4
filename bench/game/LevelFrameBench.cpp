// A whole frame of the level screen in a fight at 640 x 960: the board's 56 icons, the party, the first
// wave of a bundle stage (its three monsters stood together on the screen with their badges; a bar shows
// once its monster is hurt) and the HUD (bars, item row, title), updated by the scheduler at 1/60 s and
// drawn, each frame ending with glFinish.
//
// The floor, in the same process: one plain sprite per sprite quad the level screen drew in its first
// timed frame (its texture, its rectangle and its world transform), flat under one node, drawn the same
// way and never updated. Labels and atlas numbers are not copied (a few quads).
//
// The two are drawn in alternating blocks of frames (the machine is shared). Counters, over 600 frames a
// side: level_cpu_ms / floor_cpu_ms, the main thread's CPU of one frame (update, visit, the renderer's
// work; glFinish not counted), median and 95th percentile; level_frame_ms, the same with glFinish; the CPU
// ratio of the medians; the quads copied.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "HeadlessScene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "base/ZipUtils.h"
#include "board/CrushLayer.h"
#include "data/ParamMgr.h"
#include "data/PlistCache.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/Bone.h"
#include "fight/FightLayer.h"
#include "fight/Monster.h"
#include "fight/Player.h"
#include "ground/GameKeys.h"
#include "level/GameLayer.h"
#include "platform/FileUtils.h"
#include "platform/linux/LinuxFileUtils.h"
#include "renderer/Renderer.h"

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

bool setUp() {
    static const bool ready = [] {
        if (bench::headlessScene() == nullptr) {
            return false;
        }
        LinuxFileUtils::setResourceRoot(TESSEL_BUNDLE_DIR);
        FileUtils::destroyInstance();
        const std::string writable = std::string(GAME_BENCH_DIR) + "/level-frame/";
        std::filesystem::create_directories(writable);
        FileUtils::getInstance()->setWritablePath(writable);
        for (int i = 0; i < 4; ++i) {
            ZipUtils::setArchiveKeyPart(i, game_keys::kArchiveKeyParts[i]);
        }
        PlistCache::getInstance()->load("items/crush_effect/xingxing_02/xingxing_02.plist", "crush_1");
        for (const char* sheet : {"ui/fightUi.plist", "ui/comitems.plist", "ui/mainui.plist"}) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        return ParamMgr::getInstance()->loadAll();
    }();
    return ready;
}

struct Times {
    double cpu, whole;
};

Times drawFrame(Scene* scene, bool update) {
    Renderer* renderer = Director::getInstance()->getRenderer();
    const double wall = wallMs();
    const double start = threadCpuMs();
    if (update) {
        Director::getInstance()->getScheduler()->update(kDt);
    }
    glClear(GL_COLOR_BUFFER_BIT);
    scene->render(renderer);
    renderer->render();
    const double cpu = threadCpuMs() - start;
    glFinish();
    const double whole = wallMs() - wall;
    PoolManager::getInstance()->getCurrentPool()->clear();
    return {cpu, whole};
}

/// Plain copies of every visible sprite quad under the node (armature skins through their bones).
void copySprites(Node* node, Node* into, int* copied) {
    if (!node->isVisible()) {
        return;
    }
    if (auto* armature = dynamic_cast<mosaic::Armature*>(node)) {
        for (const auto& [name, bone] : armature->getBoneDic()) {
            if (Node* display = bone->getDisplayRenderNode()) {
                copySprites(display, into, copied);
            }
        }
    }
    if (auto* sprite = dynamic_cast<Sprite*>(node); sprite && sprite->getTexture()) {
        Sprite* copy = Sprite::createWithTextureRect(sprite->getTexture(), sprite->getTextureRect(),
                                                     sprite->isTextureRectRotated());
        copy->setAnchorPoint(sprite->getAnchorPoint());
        copy->setNodeToParentTransform(sprite->getNodeToWorldTransform());
        into->addChild(copy);
        ++*copied;
    }
    for (Node* child : node->getChildren()) {
        copySprites(child, into, copied);
    }
}

void BM_LevelFrameAgainstFloor(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no headless GL context or the bundle's tables did not load");
        return;
    }
    Scene* scene = bench::headlessScene();
    GameLayer* level = GameLayer::create();
    level->setStageId(kStage);
    scene->addChild(level);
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
    for (int i = 0; i < 30; ++i) {
        drawFrame(scene, true);
    }
    Node* floor = Node::create();
    int copied = 0;
    copySprites(level, floor, &copied);
    floor->setVisible(false);
    scene->addChild(floor);

    std::vector<double> levelCpu, floorCpu, levelWhole, floorWhole;
    auto block = [&](bool levelSide) {
        level->setVisible(levelSide);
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
    field->endFight();
    level->removeFromParent();
    floor->removeFromParent();
    PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_LevelFrameAgainstFloor)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
