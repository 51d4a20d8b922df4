// A large map of 2,000 sprites of 32 x 32 points (a 40 x 50 grid over 1600 x 1920 points, about 80 % of
// it off the 640 x 960 screen) inside a TouchesScaleNode, drawn into the director's GL view on a headless
// surface: QxSprites beside the floor, the same map of plain sprites culled by the engine's own test.
// "Dragged" moves the container by 4 points a frame (back and forth, so every sprite's transform changes
// each frame); "still" leaves it where it is. The two maps are drawn in one process in alternating
// blocks of frames and each block's ratio is kept: on a shared machine the host's speed drifts more from
// run to run than the two differ.
//
// Counters (medians over the blocks): qx_cpu_ms and floor_cpu_ms, the main thread's CPU time of one frame
// (the scene's visit with transforms, culling and queuing, and the renderer's sort, batching and GL
// submission; the glFinish after it is not counted); cpu_ratio, QxSprite over the floor.
//   taskset -c 7 build/release/bench/game/game_sprite_map_bench
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "platform/GLSurfaceHost.h"
#include "platform/Image.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/ios/TSEAGLView.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "widgets/QxSprite.h"
#include "widgets/TouchesScaleNode.h"

namespace {

using namespace tessel;

constexpr int kWidth = 640;
constexpr int kHeight = 960;
constexpr int kColumns = 40;
constexpr int kRows = 50;
constexpr float kMapWidth = 1600;
constexpr float kMapHeight = 1920;
constexpr float kStep = 4;
constexpr int kBlocks = 15;
constexpr int kSettleFrames = 5;
constexpr int kTimedFrames = 20;

struct World {
    Scene* scene = nullptr;
    SpriteFrame* frame = nullptr;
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
        auto* w = new World();
        w->scene = Scene::create();
        w->scene->getDefaultCamera()->setBackgroundBrush(nullptr);
        director->runWithScene(w->scene);
        director->mainLoop();

        std::vector<unsigned char> pixels(32 * 32 * 4, 200);
        auto* image = new Image();
        image->initWithRawData(pixels.data(), int64_t(pixels.size()), 32, 32, 8, true);
        Texture2D* texture = director->getTextureCache()->addImage(image, "bench-tile");
        image->release();
        w->frame =
            SpriteFrame::createWithTexture(texture, Rect(0, 0, 32, 32), false, Vec2::ZERO, Size(32, 32));
        w->frame->retain();
        PoolManager::getInstance()->getCurrentPool()->clear();
        return w;
    }();
    return made;
}

// The map of one sprite class, hidden until drawn.
qxui::TouchesScaleNode* makeMap(World* w, bool qxSprites) {
    qxui::TouchesScaleNode* map = qxui::TouchesScaleNode::create();
    map->setContentSize(Size(kMapWidth, kMapHeight));
    map->setAnchorPoint(Vec2(0.5f, 0.5f));
    map->setPositionXY(kMapWidth / 2, kMapHeight / 2);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            Sprite* sprite =
                qxSprites ? qxui::QxSprite::createForReader() : Sprite::createWithSpriteFrame(w->frame);
            if (qxSprites) {
                sprite->setSpriteFrame(w->frame);
            }
            sprite->setPositionXY((float(column) + 0.5f) * kMapWidth / kColumns,
                                  (float(row) + 0.5f) * kMapHeight / kRows);
            map->addChild(sprite);
        }
    }
    map->setVisible(false);
    w->scene->addChild(map);
    return map;
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// One frame of the map: the drag step (when dragged), the visit and the renderer's work, timed; then
// glFinish, untimed.
double frame(World* w, qxui::TouchesScaleNode* map, bool dragged, float* direction) {
    if (dragged) {
        const float x = map->getPositionX() + kStep * *direction;
        // Back and forth between the map's left edge on the screen's and its right edge on the screen's.
        if (x > kMapWidth / 2 || x < float(kWidth) - kMapWidth / 2) {
            *direction = -*direction;
        }
        map->setPositionXY(map->getPositionX() + kStep * *direction, map->getPositionY());
    }
    Renderer* renderer = Director::getInstance()->getRenderer();
    glClear(GL_COLOR_BUFFER_BIT);
    const double start = threadCpuMs();
    w->scene->render(renderer);
    renderer->render();
    const double cpu = threadCpuMs() - start;
    glFinish();
    PoolManager::getInstance()->getCurrentPool()->clear();
    return cpu;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void BM_SpriteMapAgainstFloor(benchmark::State& state) {
    World* w = world();
    if (w == nullptr) {
        state.SkipWithError("no headless GL context");
        return;
    }
    const bool dragged = state.range(0) != 0;
    qxui::TouchesScaleNode* maps[2] = {makeMap(w, true), makeMap(w, false)};
    float directions[2] = {-1, -1};
    std::vector<double> qxCpu, floorCpu, ratio;
    // Each block's median frame; the side drawn first alternates.
    auto block = [&](int side) {
        maps[side]->setVisible(true);
        for (int i = 0; i < kSettleFrames; ++i) {
            frame(w, maps[side], dragged, &directions[side]);
        }
        std::vector<double> cpu;
        for (int i = 0; i < kTimedFrames; ++i) {
            cpu.push_back(frame(w, maps[side], dragged, &directions[side]));
        }
        maps[side]->setVisible(false);
        return median(cpu);
    };
    for (auto _ : state) {
        for (int b = 0; b < kBlocks; ++b) {
            double medians[2];
            const int first = b % 2;
            medians[first] = block(first);
            medians[1 - first] = block(1 - first);
            qxCpu.push_back(medians[0]);
            floorCpu.push_back(medians[1]);
            ratio.push_back(medians[0] / medians[1]);
        }
    }
    state.counters["qx_cpu_ms"] = median(qxCpu);
    state.counters["floor_cpu_ms"] = median(floorCpu);
    state.counters["cpu_ratio"] = median(ratio);
    for (qxui::TouchesScaleNode* map : maps) {
        map->removeFromParent();
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_SpriteMapAgainstFloor)
    ->ArgName("dragged")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
