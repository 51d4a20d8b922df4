// A turn's cascade on the real board: checkCrush, doCrush, the 0.5 s of the crush, planRefill, doFall
// and the frames of the fall, then checkCrush again while it matches, on seeded boards with a run of
// three laid on the bottom row. The scheduler is stepped at 1/60 s; drawing is left out (the same for
// both sides).
//
// The floor, in the same binary: the same frames stepped, and the same work written by hand at its
// simplest: the types on an int[56], runs of three or more found by line scans, the matched cells'
// plain sprites removed, the columns dropped by hand with one MoveTo per moved sprite (0.14 s a cell)
// and new plain sprites made above the board and moved in, while the hand-made board matches.
//
// BM_Cascade_Paired runs both over kBoards boards each round, in turn, kRounds rounds, and reports the
// median CPU microseconds per crush round (a turn can cascade several times), the worst frame of the
// crushes, and the ratio; and a crush's time split into its frames, the refill's plan and the rest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "2d/ActionInterval.h"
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
#include "board/EleIcon.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/PlistCache.h"
#include "ground/GameKeys.h"
#include "platform/FileUtils.h"
#include "platform/linux/LinuxFileUtils.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kCrushFrames = 30; // the crush state's 0.5 s
constexpr int kBoards = 20;
constexpr int kRounds = 5;
constexpr int kRows = board::kRows;
constexpr int kColumns = board::kColumns;
constexpr int kCells = board::kCells;
constexpr float kPassSeconds = 0.14f;

void endFrame() {
    tessel::PoolManager::getInstance()->getCurrentPool()->clear();
}

/// One scheduler frame; its CPU microseconds.
double tick() {
    const Clock::time_point start = Clock::now();
    tessel::Director::getInstance()->getScheduler()->update(kFrame);
    endFrame();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

bool setUp() {
    static const bool ready = [] {
        if (tessel::bench::headlessScene() == nullptr) {
            return false;
        }
        tessel::LinuxFileUtils::setResourceRoot(TESSEL_BUNDLE_DIR);
        tessel::FileUtils::destroyInstance();
        const std::string writable = std::string(GAME_BENCH_DIR) + "/cascade/";
        std::filesystem::create_directories(writable);
        tessel::FileUtils::getInstance()->setWritablePath(writable);
        for (int i = 0; i < 4; ++i) {
            tessel::ZipUtils::setArchiveKeyPart(i, game_keys::kArchiveKeyParts[i]);
        }
        PlistCache::getInstance()->load("items/crush_effect/xingxing_02/xingxing_02.plist", "crush_1");
        tessel::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("bg/crush_ele_bg.plist");
        return ParamMgr::getInstance()->loadStateRes() && ParamMgr::getInstance()->loadSpecialEleRes();
    }();
    return ready;
}

struct Timing {
    double us = 0.0;       ///< CPU of the turns
    double worstUs = 0.0;  ///< the worst crush frame
    int crushRounds = 0;   ///< crushes over all turns
    double idleUs = 0.0;   ///< a frame of the board standing still, summed over the boards
    double framesUs = 0.0; ///< of us: the frames stepped during the crushes and the falls
    double refillUs = 0.0; ///< of us: planning the refill (the generator's candidates)
};

/// The real board's turns.
Timing realTurns(int round) {
    Timing timing;
    for (int b = 0; b < kBoards; ++b) {
        fixRandomSeed(uint32_t(1000 * round + b));
        CrushLayer* crush = CrushLayer::create();
        tessel::bench::headlessScene()->addChild(crush);
        for (int col = 0; col < 3; ++col) {
            crush->getEleIcon(0, col)->changeType(1, 0);
        }
        for (int i = 0; i < 5; ++i) {
            tick(); // the creation effects settle
        }
        // What the board costs a frame before any turn: its 56 animated icons and its state.
        double idle = 0.0;
        for (int i = 0; i < 30; ++i) {
            idle += tick();
        }
        timing.idleUs += idle / 30.0;
        const Clock::time_point start = Clock::now();
        while (crush->checkCrush()) {
            ++timing.crushRounds;
            crush->doCrush();
            for (int f = 0; f < kCrushFrames; ++f) {
                const double frame = tick();
                timing.framesUs += frame;
                timing.worstUs = std::max(timing.worstUs, frame);
            }
            const Clock::time_point plan = Clock::now();
            crush->planRefill();
            timing.refillUs += std::chrono::duration<double, std::micro>(Clock::now() - plan).count();
            crush->doFall();
            for (int f = 0; f < 600 && !crush->isFallDone(); ++f) {
                timing.framesUs += tick();
            }
        }
        timing.us += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        crush->removeFromParent();
        endFrame();
        releaseRandomSeed();
    }
    return timing;
}

/// The hand-made board: types and plain sprites, row 0 at the bottom.
class HandBoard {
public:
    explicit HandBoard(uint32_t seed) {
        fixRandomSeed(seed);
        _root = tessel::Node::create();
        tessel::bench::headlessScene()->addChild(_root);
        for (int cell = 0; cell < kCells; ++cell) {
            // No run of three to begin with: a colour that differs from the two before it in both lines.
            int type = randomInt(0, 3);
            while ((cell % kColumns >= 2 && _types[size_t(cell - 1)] == type &&
                    _types[size_t(cell - 2)] == type) ||
                   (cell >= 2 * kColumns && _types[size_t(cell - kColumns)] == type &&
                    _types[size_t(cell - 2 * kColumns)] == type)) {
                type = (type + 1) % 4;
            }
            _types[size_t(cell)] = type;
            _sprites[size_t(cell)] = make(cell / kColumns, cell % kColumns);
        }
        for (int col = 0; col < 3; ++col) {
            _types[size_t(col)] = 1;
        }
        releaseRandomSeed();
    }
    ~HandBoard() {
        _root->removeFromParent();
        endFrame();
    }

    /// Marks the cells of runs of three or more; whether any.
    bool findRuns() {
        _matched.fill(false);
        bool any = false;
        for (int row = 0; row < kRows; ++row) {
            for (int col = 0; col < kColumns;) {
                int end = col + 1;
                while (end < kColumns &&
                       _types[size_t(row * kColumns + end)] == _types[size_t(row * kColumns + col)]) {
                    ++end;
                }
                if (end - col >= 3) {
                    any = true;
                    for (int c = col; c < end; ++c) {
                        _matched[size_t(row * kColumns + c)] = true;
                    }
                }
                col = end;
            }
        }
        for (int col = 0; col < kColumns; ++col) {
            for (int row = 0; row < kRows;) {
                int end = row + 1;
                while (end < kRows &&
                       _types[size_t(end * kColumns + col)] == _types[size_t(row * kColumns + col)]) {
                    ++end;
                }
                if (end - row >= 3) {
                    any = true;
                    for (int r = row; r < end; ++r) {
                        _matched[size_t(r * kColumns + col)] = true;
                    }
                }
                row = end;
            }
        }
        return any;
    }
    void crush() {
        for (int cell = 0; cell < kCells; ++cell) {
            if (_matched[size_t(cell)]) {
                _sprites[size_t(cell)]->removeFromParent();
                _sprites[size_t(cell)] = nullptr;
                _types[size_t(cell)] = -1;
            }
        }
    }
    /// Drops each column and fills it from above; the frames the fall takes.
    int fall() {
        int deepest = 0;
        for (int col = 0; col < kColumns; ++col) {
            int to = 0;
            for (int row = 0; row < kRows; ++row) {
                const size_t from = size_t(row * kColumns + col);
                if (_types[from] < 0) {
                    continue;
                }
                if (row != to) {
                    const size_t into = size_t(to * kColumns + col);
                    _types[into] = _types[from];
                    _sprites[into] = _sprites[from];
                    _types[from] = -1;
                    _sprites[from] = nullptr;
                    moveTo(_sprites[into], to, col, row - to);
                    deepest = std::max(deepest, row - to);
                }
                ++to;
            }
            for (int row = to, above = 0; row < kRows; ++row, ++above) {
                const size_t into = size_t(row * kColumns + col);
                _types[into] = randomInt(0, 3);
                _sprites[into] = make(kRows + above, col);
                moveTo(_sprites[into], row, col, kRows + above - row);
                deepest = std::max(deepest, kRows + above - row);
            }
        }
        return int(float(deepest + 1) * kPassSeconds / kFrame + 0.5f);
    }

private:
    tessel::Sprite* make(int row, int col) {
        tessel::Sprite* sprite = tessel::Sprite::createWithSpriteFrameName("crush_ele_bg_0.png");
        sprite->setPositionXY(16.0f + 76.0f * float(col) + 38.0f, 24.0f + 76.0f * float(row) + 38.0f);
        _root->addChild(sprite);
        return sprite;
    }
    static void moveTo(tessel::Sprite* sprite, int row, int col, int cells) {
        sprite->runAction(
            tessel::MoveTo::create(kPassSeconds * float(cells),
                                   {16.0f + 76.0f * float(col) + 38.0f, 24.0f + 76.0f * float(row) + 38.0f}));
    }

    tessel::Node* _root = nullptr;
    std::array<int, kCells> _types{};
    std::array<tessel::Sprite*, kCells> _sprites{};
    std::array<bool, kCells> _matched{};
};

Timing floorTurns(int round) {
    Timing timing;
    for (int b = 0; b < kBoards; ++b) {
        HandBoard hand(uint32_t(1000 * round + b));
        fixRandomSeed(uint32_t(7 + b));
        for (int i = 0; i < 5; ++i) {
            tick();
        }
        const Clock::time_point start = Clock::now();
        while (hand.findRuns()) {
            ++timing.crushRounds;
            hand.crush();
            for (int f = 0; f < kCrushFrames; ++f) {
                const double frame = tick();
                timing.framesUs += frame;
                timing.worstUs = std::max(timing.worstUs, frame);
            }
            const int frames = hand.fall();
            for (int f = 0; f < frames; ++f) {
                timing.framesUs += tick();
            }
        }
        timing.us += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        releaseRandomSeed();
    }
    return timing;
}

void BM_Cascade_Paired(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no headless GL context or the bundle's tables did not load");
        return;
    }
    std::vector<double> realPerRound, floorPerRound, realWorst, floorWorst, realTurn, floorTurn, idle;
    std::vector<double> realFrames, floorFrames, realRefill, realRest, floorRest;
    int realRounds = 0;
    int floorRounds = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            // Alternate which side leads, so neither always runs on a warmer cache.
            Timing real, hand;
            if (round % 2 == 0) {
                real = realTurns(round);
                hand = floorTurns(round);
            } else {
                hand = floorTurns(round);
                real = realTurns(round);
            }
            const double realCrushes = std::max(1, real.crushRounds);
            const double floorCrushes = std::max(1, hand.crushRounds);
            realPerRound.push_back(real.us / realCrushes);
            floorPerRound.push_back(hand.us / floorCrushes);
            realFrames.push_back(real.framesUs / realCrushes);
            floorFrames.push_back(hand.framesUs / floorCrushes);
            realRefill.push_back(real.refillUs / realCrushes);
            realRest.push_back((real.us - real.framesUs - real.refillUs) / realCrushes);
            floorRest.push_back((hand.us - hand.framesUs) / floorCrushes);
            realTurn.push_back(real.us / kBoards);
            floorTurn.push_back(hand.us / kBoards);
            realWorst.push_back(real.worstUs);
            idle.push_back(real.idleUs / kBoards);
            floorWorst.push_back(hand.worstUs);
            realRounds += real.crushRounds;
            floorRounds += hand.crushRounds;
        }
    }
    const double real = tessel::bench::median(realPerRound);
    const double hand = tessel::bench::median(floorPerRound);
    state.counters["board_us_per_crush"] = real;
    state.counters["floor_us_per_crush"] = hand;
    state.counters["ratio"] = hand > 0.0 ? real / hand : 0.0;
    state.counters["board_us_per_turn"] = tessel::bench::median(realTurn);
    state.counters["floor_us_per_turn"] = tessel::bench::median(floorTurn);
    state.counters["board_worst_frame_us"] = tessel::bench::median(realWorst);
    state.counters["floor_worst_frame_us"] = tessel::bench::median(floorWorst);
    state.counters["board_idle_frame_us"] = tessel::bench::median(idle);
    // Where a crush's time goes: the frames (the icons' armatures, the crush effects, the moves), the
    // refill's plan, and the rest (match check, crush, fall set-up).
    state.counters["board_frames_us_per_crush"] = tessel::bench::median(realFrames);
    state.counters["floor_frames_us_per_crush"] = tessel::bench::median(floorFrames);
    state.counters["board_refill_us_per_crush"] = tessel::bench::median(realRefill);
    state.counters["board_rest_us_per_crush"] = tessel::bench::median(realRest);
    state.counters["floor_rest_us_per_crush"] = tessel::bench::median(floorRest);
    state.counters["board_crushes"] = realRounds;
    state.counters["floor_crushes"] = floorRounds;
}
BENCHMARK(BM_Cascade_Paired)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
