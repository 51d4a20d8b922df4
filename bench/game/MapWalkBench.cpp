// The main menu's frame while the party walks between two map areas (16 and 17): the menu's bars and
// side columns over the world map (81 points, roads, markers, clouds, arrows) and the battle map (the
// landscape scrolling into its render texture), at zoom 0.8 and 0.6, on a 640 x 960 headless surface
// with the real bundle. The floor, in the same process: the same sprites with the same frames as plain
// sprites under one node, the marker moved by the same offsets, and the same landscape pieces scrolled
// and wrapped by hand inside a plain render texture. The two are drawn in alternating blocks of frames
// and each block's ratio is kept (the machine is shared). The menu's text labels have no copy in the
// floor (it copies sprites only).
//
// Counters (medians over the blocks): map_cpu_ms / floor_cpu_ms, the main thread's CPU time of one frame
// (update, visit, the renderer's work; glFinish not counted); map_frame_ms / floor_frame_ms, the same with
// glFinish; cpu_ratio; map_worst_frame_ms, the slowest whole frame of the map side, map changes included.
//   taskset -c 7 build/release/bench/game/game_map_walk_bench
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "2d/Camera.h"
#include "2d/RenderTexture.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "app/SceneListeners.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "base/ZipUtils.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "ground/GameKeys.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/StandInMenu.h"
#include "platform/FileUtils.h"
#include "platform/GLSurfaceHost.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/ios/TSEAGLView.h"
#include "platform/linux/LinuxFileUtils.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "scenes/GameMap.h"
#include "scenes/WordMap.h"
#include "widgets/RTTNode.h"
#include "widgets/TouchesScaleNode.h"

namespace {

using namespace tessel;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kBlocks = 9;
constexpr int kSettleFrames = 5;
constexpr int kTimedFrames = 30;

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
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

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
        char folder[] = "/tmp/map-walk-bench-XXXXXX";
        if (!mkdtemp(folder)) {
            return nullptr;
        }
        FileUtils::getInstance()->setWritablePath(std::string(folder) + "/");
        for (int part = 0; part < 4; ++part) {
            ZipUtils::setArchiveKeyPart(part, game_keys::kArchiveKeyParts[part]);
        }
        if (!ParamMgr::getInstance()->loadAll()) {
            return nullptr;
        }
        for (const char* sheet : {"ui/comui.plist", "ui/mainui.plist", "ui/fightUi.plist",
                                  "ui/newstoreui.plist", "ui/comitems.plist"}) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        UserData::getInstance()->current().maxPos = 80;
        UserData::getInstance()->current().playerPos = 16;
        Scene* made = Scene::create();
        made->retain();
        made->getDefaultCamera()->setBackgroundBrush(nullptr);
        director->runWithScene(made);
        director->mainLoop();
        return made;
    }();
    return scene;
}

// Every drawn sprite under the node, with its world transform.
void collectSprites(Node* node, std::vector<Sprite*>* out) {
    if (!node->isVisible()) {
        return;
    }
    if (auto* sprite = dynamic_cast<Sprite*>(node);
        sprite && sprite->getSpriteFrame() && !dynamic_cast<RenderTexture*>(node->getParent())) {
        out->push_back(sprite);
    }
    for (Node* child : node->getChildren()) {
        collectSprites(child, out);
    }
}

bool isUnder(Node* node, const Node* ancestor) {
    for (Node* at = node; at; at = at->getParent()) {
        if (at == ancestor) {
            return true;
        }
    }
    return false;
}

struct Floor {
    Node* root = nullptr;
    Sprite* marker = nullptr;
    RenderTexture* texture = nullptr;
    std::vector<std::pair<Sprite*, float>> pieces; // with the layer's speed factor
    std::vector<float> wraps;                      // per piece: the jump, or -1 for "to x 640"
};

Floor makeFloor(Scene* scene, Node* menu, WordMap* world, GameMap* battle) {
    Floor floor;
    floor.root = Node::create();
    std::vector<Sprite*> sprites;
    collectSprites(menu, &sprites);
    for (Sprite* source : sprites) {
        Sprite* copy = Sprite::createWithSpriteFrame(source->getSpriteFrame());
        const Vec2 at = source->getParent()->convertToWorldSpace(source->getPosition());
        copy->setPositionVec(at);
        copy->setAnchorPoint(source->getAnchorPoint());
        const bool onMap = isUnder(source, world->getPanNode());
        copy->setScale((onMap ? world->getPanNode()->getScale() : 1.0f) * source->getScaleX());
        floor.root->addChild(copy);
        if (source == world->getPartyMarker()) {
            floor.marker = copy;
        }
    }
    floor.texture = RenderTexture::create(640, 580);
    floor.texture->setAutoDraw(true);
    floor.texture->setClearFlags(GL_COLOR_BUFFER_BIT);
    floor.texture->setPositionXY(320, 330);
    const auto& layers = battle->getMapLayers();
    for (size_t i = 0; i < layers.size(); ++i) {
        for (Node* child : layers.at(i)->getChildren()) {
            auto* piece = dynamic_cast<Sprite*>(child);
            if (!piece || !piece->getSpriteFrame()) {
                continue;
            }
            Sprite* copy = Sprite::createWithSpriteFrame(piece->getSpriteFrame());
            copy->setAnchorPoint(piece->getAnchorPoint());
            copy->setPositionVec(piece->getPosition() + layers.at(i)->getPosition());
            floor.texture->addChild(copy);
            floor.pieces.emplace_back(copy, battle->getLayerSpeeds()[i]);
            floor.wraps.push_back(i >= 1 && i <= 3 ? battle->getWrapDistances()[i - 1] : -1.0f);
        }
    }
    floor.root->addChild(floor.texture);
    floor.root->setVisible(false);
    scene->addChild(floor.root);
    return floor;
}

struct Times {
    double cpu, whole;
};

Times drawFrame(Scene* scene, const std::function<void()>& update) {
    Renderer* renderer = Director::getInstance()->getRenderer();
    const double wall = wallMs();
    const double start = threadCpuMs();
    update();
    glClear(GL_COLOR_BUFFER_BIT);
    scene->render(renderer);
    renderer->render();
    const double cpu = threadCpuMs() - start;
    glFinish();
    const double whole = wallMs() - wall;
    PoolManager::getInstance()->getCurrentPool()->clear();
    return {cpu, whole};
}

void BM_MapWalkAgainstFloor(benchmark::State& state) {
    Scene* scene = setUp();
    if (!scene) {
        state.SkipWithError("no headless GL context or bundle");
        return;
    }
    // The battle's floors reach the maps as in the game; the menu makes both maps under it.
    SceneListeners sceneListeners;
    sceneListeners.listen();
    menuStandIns().real = {"createWordMap", "createGameMap",  "mapIdOfPosition",         "setWordMapTouch",
                           "setMapsPaused", "isFightRunning", "selectFurthestBossStage", "resetTeam"};
    MainLayer* menu = StandInMenu::create();
    WordMap* world = WordMap::getInstance();
    GameMap* battle = GameMap::getInstance();
    if (!menu || !world || !battle) {
        state.SkipWithError("the main menu or its maps could not be made");
        return;
    }
    scene->addChild(menu);
    world->getPanNode()->setScale(float(state.range(0)) / 10.0f);
    Floor floor = makeFloor(scene, menu, world, battle);
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // Back and forth between 16 and 17 (two map areas of the bundle's stage table), walking for ever.
    int target = 17;
    auto mapUpdate = [&] {
        if (world->getWalk().isIdle()) {
            world->startWalk(world->getWalk().getCurrent(), world->pointAt(target));
            battle->setScrollWhileWalking(true);
            target = target == 17 ? 16 : 17;
        }
        scheduler->update(kDt);
    };
    float markerDirection = 1.0f;
    float markerTravel = 0.0f;
    auto floorUpdate = [&] {
        floor.marker->setPositionX(floor.marker->getPositionX() + markerDirection * 100.0f * kDt * 0.8f);
        markerTravel += 100.0f * kDt;
        if (markerTravel > 300.0f) {
            markerTravel = 0.0f;
            markerDirection = -markerDirection;
        }
        for (size_t i = 0; i < floor.pieces.size(); ++i) {
            Sprite* piece = floor.pieces[i].first;
            float x = piece->getPositionX() - 200.0f * kDt * floor.pieces[i].second;
            if (x < -piece->getContentSize().width) {
                x = floor.wraps[i] < 0 ? 640.0f : x + floor.wraps[i];
            }
            piece->setPositionX(x);
        }
    };
    std::vector<double> mapCpu, floorCpu, mapWhole, floorWhole, ratio;
    double worst = 0.0;
    auto block = [&](bool mapSide) {
        menu->setVisible(mapSide);
        floor.root->setVisible(!mapSide);
        const std::function<void()> update = mapSide ? std::function<void()>(mapUpdate) : floorUpdate;
        for (int i = 0; i < kSettleFrames; ++i) {
            drawFrame(scene, update);
        }
        std::vector<double> cpu, whole;
        for (int i = 0; i < kTimedFrames; ++i) {
            const Times t = drawFrame(scene, update);
            cpu.push_back(t.cpu);
            whole.push_back(t.whole);
            if (mapSide) {
                worst = std::max(worst, t.whole);
            }
        }
        return Times{median(cpu), median(whole)};
    };
    for (auto _ : state) {
        for (int b = 0; b < kBlocks; ++b) {
            const bool mapFirst = b % 2 == 0;
            const Times first = block(mapFirst);
            const Times second = block(!mapFirst);
            const Times m = mapFirst ? first : second;
            const Times f = mapFirst ? second : first;
            mapCpu.push_back(m.cpu);
            floorCpu.push_back(f.cpu);
            mapWhole.push_back(m.whole);
            floorWhole.push_back(f.whole);
            ratio.push_back(m.cpu / f.cpu);
        }
    }
    state.counters["map_cpu_ms"] = median(mapCpu);
    state.counters["floor_cpu_ms"] = median(floorCpu);
    state.counters["map_frame_ms"] = median(mapWhole);
    state.counters["floor_frame_ms"] = median(floorWhole);
    state.counters["cpu_ratio"] = median(ratio);
    state.counters["map_worst_frame_ms"] = worst;
    menuStandIns() = MenuStandIns{};
    menu->removeFromParent();
    floor.root->removeFromParent();
    PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_MapWalkAgainstFloor)
    ->ArgName("zoom_x10")
    ->Arg(8)
    ->Arg(6)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
