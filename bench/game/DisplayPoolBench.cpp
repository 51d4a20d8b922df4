// A crush effect through the sprite pool (take, then giveBack), beside building one with
// GameArmtr::createCrushEffect each time, the cost the pool exists to save, and beside the floor: popping
// and pushing a plain vector of retained nodes, with the same hand-over of a reference to the caller's
// autorelease and back, placed and shown by hand. The bundle's own crush effect
// on the headless GL context. Every case ends each batch of kBatch operations by clearing the autorelease
// pool, as the end of a frame does, so that built nodes are freed inside the timing.
//
// BM_CrushEffect_Paired runs the three in one process over kRounds rounds, in turn, and reports the
// median ns per operation of each and the two ratios (pool_vs_floor, create_vs_pool); the three
// single cases are there for a quick look at one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "HeadlessScene.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/ZipUtils.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "figures/DisplayPool.h"
#include "figures/GameArmtr.h"
#include "ground/GameKeys.h"
#include "platform/FileUtils.h"
#include "platform/linux/LinuxFileUtils.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBatch = 256;
constexpr int kBatches = 8;
constexpr int kRounds = 15;
constexpr int kFloorStock = 4;

void endFrame() {
    tessel::PoolManager::getInstance()->getCurrentPool()->clear();
}

// The bundle as the resource folder and the crush effect's file loaded, once; false when the headless
// context or the bundle's crush effect is missing.
bool setUp() {
    static const bool ready = [] {
        if (tessel::bench::headlessScene() == nullptr) {
            return false;
        }
        tessel::LinuxFileUtils::setResourceRoot(TESSEL_BUNDLE_DIR);
        tessel::FileUtils::destroyInstance();
        for (int i = 0; i < 4; ++i) {
            tessel::ZipUtils::setArchiveKeyPart(i, game_keys::kArchiveKeyParts[i]);
        }
        GameArmtr* figure = GameArmtr::createCrushEffect();
        const bool made = figure != nullptr && figure->getArmature() != nullptr;
        endFrame();
        return made;
    }();
    return ready;
}

void poolBatch(DisplayPool* pool) {
    for (int i = 0; i < kBatch; ++i) {
        tessel::Node* node = pool->take(GameArmtr::kKindCrushEffect);
        benchmark::DoNotOptimize(node);
        pool->giveBack(node);
    }
    endFrame();
}

void createBatch() {
    for (int i = 0; i < kBatch; ++i) {
        benchmark::DoNotOptimize(GameArmtr::createCrushEffect());
    }
    endFrame();
}

// The same hand-over written at its simplest: the last node of a vector that holds a reference to each,
// its reference handed to the caller's autorelease, placed and shown; then retained and pushed back.
void floorBatch(std::vector<tessel::Node*>& stock) {
    for (int i = 0; i < kBatch; ++i) {
        tessel::Node* node = stock.back();
        stock.pop_back();
        node->autorelease();
        node->setPositionXY(0.0f, 0.0f);
        node->setVisible(true);
        benchmark::DoNotOptimize(node);
        node->retain();
        stock.push_back(node);
    }
    endFrame();
}

struct FloorStock {
    std::vector<tessel::Node*> nodes;
    FloorStock() {
        for (int i = 0; i < kFloorStock; ++i) {
            tessel::Node* node = GameArmtr::createCrushEffect();
            node->retain();
            nodes.push_back(node);
        }
        endFrame();
    }
    ~FloorStock() {
        for (tessel::Node* node : nodes) {
            node->release();
        }
    }
};

template <class Batch> double nsPerOperation(Batch batch) {
    const Clock::time_point start = Clock::now();
    for (int b = 0; b < kBatches; ++b) {
        batch();
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / (kBatch * kBatches);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void BM_CrushEffect_Paired(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no headless GL context or no crush effect in the bundle");
        return;
    }
    DisplayPool* pool = DisplayPool::getInstance();
    pool->prefill(GameArmtr::kKindCrushEffect, kFloorStock);
    FloorStock floor;
    std::vector<double> poolNs, createNs, floorNs;
    for (auto _ : state) {
        // One untimed batch of each first, then the rounds, each case leading in turn.
        poolBatch(pool);
        createBatch();
        floorBatch(floor.nodes);
        for (int round = 0; round < kRounds; ++round) {
            for (int k = 0; k < 3; ++k) {
                switch ((round + k) % 3) {
                case 0:
                    poolNs.push_back(nsPerOperation([&] { poolBatch(pool); }));
                    break;
                case 1:
                    createNs.push_back(nsPerOperation(createBatch));
                    break;
                default:
                    floorNs.push_back(nsPerOperation([&] { floorBatch(floor.nodes); }));
                    break;
                }
            }
        }
    }
    const double p = median(poolNs), c = median(createNs), f = median(floorNs);
    state.counters["pool_ns"] = p;
    state.counters["create_ns"] = c;
    state.counters["floor_ns"] = f;
    state.counters["pool_vs_floor"] = f > 0 ? p / f : 0.0;
    state.counters["create_vs_pool"] = p > 0 ? c / p : 0.0;
    std::printf("crush effect, median ns per operation over %d rounds: take/giveBack %.1f, "
                "createCrushEffect %.1f, vector floor %.1f; pool/floor %.2fx, create/pool %.1fx\n",
                kRounds, p, c, f, f > 0 ? p / f : 0.0, p > 0 ? c / p : 0.0);
    DisplayPool::destroyInstance();
}
BENCHMARK(BM_CrushEffect_Paired)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DisplayPool_TakeGiveBack(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no headless GL context or no crush effect in the bundle");
        return;
    }
    DisplayPool* pool = DisplayPool::getInstance();
    pool->prefill(GameArmtr::kKindCrushEffect, kFloorStock);
    for (auto _ : state) {
        poolBatch(pool);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    DisplayPool::destroyInstance();
}
BENCHMARK(BM_DisplayPool_TakeGiveBack);

void BM_GameArmtr_CreateCrushEffect(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no headless GL context or no crush effect in the bundle");
        return;
    }
    for (auto _ : state) {
        createBatch();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_GameArmtr_CreateCrushEffect);

void BM_PoolFloor_VectorPopPush(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no headless GL context or no crush effect in the bundle");
        return;
    }
    FloorStock floor;
    for (auto _ : state) {
        floorBatch(floor.nodes);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PoolFloor_VectorPopPush);

} // namespace
