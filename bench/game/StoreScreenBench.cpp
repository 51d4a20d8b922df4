// The time from creating the store screen to its first frame: its layout, the tabs, the nine hot-goods
// cells with their info buttons and sold-out marks, a deal of the hot goods (saved to a scratch folder),
// the box and pack pages and the refresh countdown, then one director frame. Beside the floor: the same
// layout through the layout loader alone and the same frame (the gift-code panel hidden, as the store
// keeps it). The bundle's layouts and sheets on the headless GL context; each case ends by removing its
// tree and clearing the autorelease pool.
//
// BM_StoreScreen_Paired runs the three cases in one process over kRounds rounds, in turn: the store with
// a deal kept from an earlier opening, the store dealing anew (and saving the deal), and the floor. It
// reports the medians and the ratios kept_vs_floor and dealt_vs_floor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "HeadlessScene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/ZipUtils.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "ground/GameKeys.h"
#include "platform/FileUtils.h"
#include "platform/linux/LinuxFileUtils.h"
#include "store/StoreLayer2.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 15;
constexpr int kPerRound = 10;

std::string s_scratch;

bool setUp() {
    static const bool ready = [] {
        if (tessel::bench::headlessScene() == nullptr) {
            return false;
        }
        tessel::LinuxFileUtils::setResourceRoot(TESSEL_BUNDLE_DIR);
        tessel::FileUtils::destroyInstance();
        char scratch[] = "/tmp/store-screen-bench-XXXXXX";
        if (!mkdtemp(scratch)) {
            return false;
        }
        s_scratch = scratch;
        tessel::FileUtils::getInstance()->setWritablePath(s_scratch + "/");
        for (int i = 0; i < 4; ++i) {
            tessel::ZipUtils::setArchiveKeyPart(i, game_keys::kArchiveKeyParts[i]);
        }
        for (const char* sheet : {"ui/comui.plist", "ui/comitems.plist", "ui/newstoreui.plist",
                                  "ui/wupui.plist", "ui/mainui.plist", "ui/boxlayerui.plist"}) {
            tessel::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        fixRandomSeed(76);
        return ParamMgr::getInstance()->loadAll();
    }();
    return ready;
}

template <class Build> double msToFirstFrame(Build build) {
    tessel::Scene* scene = tessel::bench::headlessScene();
    const Clock::time_point start = Clock::now();
    tessel::Node* tree = build();
    scene->addChild(tree);
    tessel::Director::getInstance()->mainLoop();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    tree->removeFromParent();
    tessel::PoolManager::getInstance()->getCurrentPool()->clear();
    return ms;
}

tessel::Node* storeKept() {
    return StoreLayer2::create();
}

tessel::Node* storeDealt() {
    // Never dealt: the opening deals the nine cells anew and saves them.
    UserData::getInstance()->current().storePage[0] = -1;
    return StoreLayer2::create();
}

tessel::Node* floorTree() {
    // The same frame as the store's: without the gift-code panel, which the store never shows and
    // whose text field alone costs the loader's frame more than the whole store's.
    tessel::Node* tree = createLayoutNode(StoreLayer2::kLayout);
    if (tessel::Node* codePanel = tree ? findLayoutNode(tree, "Node_1") : nullptr) {
        codePanel->setVisible(false);
    }
    return tree;
}

void BM_StoreScreen_Paired(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no headless GL context or no tables in the bundle");
        return;
    }
    using Build = tessel::Node* (*)();
    const Build builds[3] = {storeKept, storeDealt, floorTree};
    std::vector<double> ms[3];
    for (auto _ : state) {
        for (Build build : builds) {
            msToFirstFrame(build);
        }
        for (int round = 0; round < kRounds; ++round) {
            for (int k = 0; k < 3; ++k) {
                const int which = (round + k) % 3;
                for (int i = 0; i < kPerRound; ++i) {
                    ms[which].push_back(msToFirstFrame(builds[which]));
                }
            }
        }
    }
    const double kept = tessel::bench::median(ms[0]), dealt = tessel::bench::median(ms[1]);
    const double f = tessel::bench::median(ms[2]);
    state.counters["kept_ms"] = kept;
    state.counters["dealt_ms"] = dealt;
    state.counters["floor_ms"] = f;
    state.counters["kept_vs_floor"] = f > 0 ? kept / f : 0.0;
    state.counters["dealt_vs_floor"] = f > 0 ? dealt / f : 0.0;
    std::printf("store screen to its first frame, median ms over %d rounds of %d: deal kept %.3f, dealt and "
                "saved %.3f, layout-loader floor %.3f; kept/floor %.2fx, dealt/floor %.2fx\n",
                kRounds, kPerRound, kept, dealt, f, f > 0 ? kept / f : 0.0, f > 0 ? dealt / f : 0.0);
    UserData::destroyInstance();
    std::filesystem::remove_all(s_scratch);
}
BENCHMARK(BM_StoreScreen_Paired)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
