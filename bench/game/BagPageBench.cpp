// A drag across the bag page with 70 item sprites (five clipped pages of fourteen, the page's timeline
// running as it does during a drag), on the real bundle in a 640 x 960 headless GL view, beside the
// floor: 70 plain sprites of the same frames under one node, one of them moved by the same offsets.
// A frame is the finger's move (through the view's touch slot for the page; a plain move for the floor),
// the scheduler's step (actions and the timeline) and the scene's visit and the renderer's work; the
// glFinish after it is not counted. The two sides run in one process in alternating blocks of frames
// and each block's ratio is kept, since a shared machine drifts more between runs than the two differ.
//
// Counters (medians over the blocks): bag_cpu_ms and floor_cpu_ms, the main thread's CPU time of one
// frame; cpu_ratio, the bag page over the floor; bag_batches and floor_batches, the draw batches of a
// frame (the software GL driver's cost is mostly per batch).
//   taskset -c 7 build/test/bench/game/game_bag_page_bench
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "base/ZipUtils.h"
#include "data/BagMgr.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "editor-support/timeline/ActionTimeline.h"
#include "ground/GameKeys.h"
#include "pages/BagLayer.h"
#include "platform/FileUtils.h"
#include "platform/GLSurfaceHost.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/ios/TSEAGLView.h"
#include "platform/linux/LinuxFileUtils.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "ui/Layout.h"

namespace {

using namespace tessel;

constexpr int kWidth = 640;
constexpr int kHeight = 960;
constexpr int kBlocks = 15;
constexpr int kSettleFrames = 5;
constexpr int kTimedFrames = 40;
constexpr float kDt = 1.0f / 60.0f;
// The finger swings 3 points a frame over 120 points around the first slot, so it stays in the grid.
constexpr float kStep = 3.0f;
constexpr float kSwing = 120.0f;
constexpr float kStartX = 52.0f;
constexpr float kStartY = 630.0f;

struct World {
    Scene* scene = nullptr;
    GLViewImpl* view = nullptr;
};

World* world() {
    static World* made = []() -> World* {
        std::unique_ptr<TSEAGLView> surface =
            TSEAGLView::viewWithFrame(createGLSurfaceHost("egl-headless"), Rect(0, 0, kWidth, kHeight),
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
        char folder[] = "/tmp/bag-page-bench-XXXXXX";
        if (!mkdtemp(folder)) {
            return nullptr;
        }
        FileUtils::getInstance()->setWritablePath(std::string(folder) + "/");
        for (int i = 0; i < 4; ++i) {
            ZipUtils::setArchiveKeyPart(i, game_keys::kArchiveKeyParts[i]);
        }
        for (const char* sheet : {"ui/mainui.plist", "ui/comui.plist", "ui/comitems.plist"}) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        if (!ParamMgr::getInstance()->loadAll()) {
            return nullptr;
        }
        auto* w = new World();
        w->view = view;
        w->scene = Scene::create();
        w->scene->getDefaultCamera()->setBackgroundBrush(nullptr);
        director->runWithScene(w->scene);
        director->mainLoop();
        return w;
    }();
    return made;
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The icon of the item in slot n of the bag (the same ids for both sides).
int itemOf(int n) {
    return 1000 + n % 16;
}

void touch(GLViewImpl* view, void (GLView::*handler)(int, const intptr_t[], const float[], const float[]),
           float x, float y) {
    const intptr_t id = 1;
    const float viewY = float(kHeight) - y;
    (view->*handler)(1, &id, &x, &viewY);
}

struct Side {
    Node* root = nullptr;
    Sprite* dragged = nullptr; // the floor's moved sprite
    float offset = 0.0f;
    float direction = 1.0f;
};

// One frame: the finger's next offset, the scheduler's step, the visit and the renderer, timed.
uint64_t s_batches[2];

double frame(World* w, Side* side, bool bag) {
    side->offset += kStep * side->direction;
    if (side->offset > kSwing || side->offset < 0) {
        side->direction = -side->direction;
    }
    Renderer* renderer = Director::getInstance()->getRenderer();
    glClear(GL_COLOR_BUFFER_BIT);
    const uint64_t batchesBefore = renderer->getDrawnBatches();
    const double start = threadCpuMs();
    if (bag) {
        touch(w->view, &GLView::handleTouchesMove, kStartX + side->offset, kStartY - side->offset / 2);
    } else {
        side->dragged->setPositionXY(kStartX + side->offset, kStartY - side->offset / 2);
    }
    Director::getInstance()->getScheduler()->update(kDt);
    w->scene->render(renderer);
    renderer->render();
    const double cpu = threadCpuMs() - start;
    s_batches[bag ? 0 : 1] = renderer->getDrawnBatches() - batchesBefore;
    glFinish();
    PoolManager::getInstance()->getCurrentPool()->clear();
    return cpu;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void BM_BagPageDragAgainstFloor(benchmark::State& state) {
    World* w = world();
    if (w == nullptr) {
        state.SkipWithError("no headless GL context or bundle");
        return;
    }
    BagMgr* bagMgr = BagMgr::getInstance();
    for (int n = 0; n < BagMgr::kBagSlots; ++n) {
        bagMgr->setItem(n % BagMgr::kSlotsPerPage, itemOf(n), n / BagMgr::kSlotsPerPage);
    }
    BagLayer* page = BagLayer::create();
    if (page == nullptr) {
        state.SkipWithError("no bag page");
        return;
    }
    w->scene->addChild(page);
    Side bag{page};
    Node* plain = Node::create();
    w->scene->addChild(plain);
    Side floor{plain};
    ItemInfo info;
    for (int n = 0; n < BagMgr::kBagSlots; ++n) {
        ParamMgr::getInstance()->getItemInfo(itemOf(n), info);
        Sprite* sprite = Sprite::createWithSpriteFrameName(info.icon);
        const int slot = n % BagMgr::kSlotsPerPage;
        sprite->setPositionXY(float(n / BagMgr::kSlotsPerPage) * 640.0f + float(slot % 7) * 90.0f + 52.0f,
                              630.0f - float(slot / 7) * 90.0f);
        plain->addChild(sprite);
        if (n == 0) {
            floor.dragged = sprite;
        }
    }
    plain->setVisible(false);
    // The page's drag holds for the whole run: the finger went down on slot 0's item.
    Director::getInstance()->mainLoop();
    touch(w->view, &GLView::handleTouchesBegin, kStartX, kStartY);
    page->setVisible(false);
    // ui:0 leaves only the clipped grid (the labels, buttons, selector and selection frame hidden): what
    // the page's fixed furniture costs beside its seventy icons.
    if (state.range(0) == 0) {
        for (Node* child : page->getRoot()->getChildren()) {
            if (dynamic_cast<ui::Layout*>(child) == nullptr) {
                child->setVisible(false);
            }
        }
    }

    Side* sides[2] = {&bag, &floor};
    std::vector<double> bagCpu, floorCpu, ratio;
    auto block = [&](int s) {
        sides[s]->root->setVisible(true);
        for (int i = 0; i < kSettleFrames; ++i) {
            frame(w, sides[s], s == 0);
        }
        std::vector<double> cpu;
        for (int i = 0; i < kTimedFrames; ++i) {
            cpu.push_back(frame(w, sides[s], s == 0));
        }
        sides[s]->root->setVisible(false);
        return median(cpu);
    };
    for (auto _ : state) {
        for (int b = 0; b < kBlocks; ++b) {
            double medians[2];
            const int first = b % 2;
            medians[first] = block(first);
            medians[1 - first] = block(1 - first);
            bagCpu.push_back(medians[0]);
            floorCpu.push_back(medians[1]);
            ratio.push_back(medians[0] / medians[1]);
        }
    }
    state.counters["bag_cpu_ms"] = median(bagCpu);
    state.counters["floor_cpu_ms"] = median(floorCpu);
    state.counters["cpu_ratio"] = median(ratio);
    state.counters["bag_batches"] = double(s_batches[0]);
    state.counters["floor_batches"] = double(s_batches[1]);
    state.counters["timeline_running"] = page->getTimeline() && page->getTimeline()->isPlaying() ? 1 : 0;
    touch(w->view, &GLView::handleTouchesEnd, kStartX, kStartY);
    page->removeFromParent();
    plain->removeFromParent();
    PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_BagPageDragAgainstFloor)
    ->ArgName("ui")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
