// The time from creating a box-opening pop-up to its first frame: the roll, the grant (the save written
// to a scratch folder), the mask, the two box armatures and the box label, then one director frame.
// Beside the floor: the same visible tree built by hand (a colour layer and two armatures playing the
// drop-in) and the same frame, with no roll, no grant and no save. The bundle's armature and sheets on
// the headless GL context; each case ends by removing its tree and clearing the autorelease pool.
//
// BM_BoxPopup_Paired runs both in one process over kRounds rounds, in turn, and reports the medians and
// the ratio popup_vs_floor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "2d/Layer.h"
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
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "ground/GameKeys.h"
#include "platform/FileUtils.h"
#include "platform/linux/LinuxFileUtils.h"
#include "rewards/PopRewardLayer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 15;
constexpr int kPerRound = 20;

std::string s_scratch;

void endFrame() {
    tessel::PoolManager::getInstance()->getCurrentPool()->clear();
}

bool setUp() {
    static const bool ready = [] {
        if (tessel::bench::headlessScene() == nullptr) {
            return false;
        }
        tessel::LinuxFileUtils::setResourceRoot(TESSEL_BUNDLE_DIR);
        tessel::FileUtils::destroyInstance();
        char scratch[] = "/tmp/box-popup-bench-XXXXXX";
        if (!mkdtemp(scratch)) {
            return false;
        }
        s_scratch = scratch;
        // Kept for every repetition (each one's grants are saved there), removed when the program ends.
        std::atexit([] { std::filesystem::remove_all(s_scratch); });
        tessel::FileUtils::getInstance()->setWritablePath(s_scratch + "/");
        for (int i = 0; i < 4; ++i) {
            tessel::ZipUtils::setArchiveKeyPart(i, game_keys::kArchiveKeyParts[i]);
        }
        for (const char* sheet : {"ui/comui.plist", "ui/comitems.plist", "ui/boxlayerui.plist",
                                  "ui/newstoreui.plist", "ui/wupui.plist"}) {
            tessel::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        ParamMgr::getInstance()->loadBoxConfig();
        fixRandomSeed(72);
        return mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(
            PopRewardLayer::kBoxArmatureFile);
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
    endFrame();
    return ms;
}

tessel::Node* popup() {
    return PopRewardLayer::createOpenBox(0, 2, 1);
}

tessel::Node* floorTree() {
    tessel::Layer* layer = tessel::Layer::create();
    layer->addChild(tessel::LayerColor::createWithColorSize(tessel::ColorRGBA{0, 0, 0, 188}, 640, 960));
    for (int i = 0; i < 2; ++i) {
        mosaic::Armature* box = mosaic::Armature::create(PopRewardLayer::kBoxArmature);
        box->setPositionXY(320, 288);
        box->getAnimation()->play("tiaochu_1");
        box->setVisible(i == 0);
        layer->addChild(box);
    }
    return layer;
}

void BM_BoxPopup_Paired(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no headless GL context or no box armature in the bundle");
        return;
    }
    std::vector<double> popupMs, floorMs;
    for (auto _ : state) {
        msToFirstFrame(popup);
        msToFirstFrame(floorTree);
        for (int round = 0; round < kRounds; ++round) {
            for (int k = 0; k < 2; ++k) {
                const bool popupFirst = (round + k) % 2 == 0;
                for (int i = 0; i < kPerRound; ++i) {
                    (popupFirst ? popupMs : floorMs)
                        .push_back(msToFirstFrame(popupFirst ? popup : floorTree));
                }
            }
        }
    }
    const double p = tessel::bench::median(popupMs), f = tessel::bench::median(floorMs);
    state.counters["popup_ms"] = p;
    state.counters["floor_ms"] = f;
    state.counters["popup_vs_floor"] = f > 0 ? p / f : 0.0;
    std::printf("box-opening pop-up to its first frame, median ms over %d rounds of %d: pop-up %.3f, "
                "hand-built floor %.3f; pop-up/floor %.2fx\n",
                kRounds, kPerRound, p, f, f > 0 ? p / f : 0.0);
    UserData::destroyInstance();
}
BENCHMARK(BM_BoxPopup_Paired)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
