// A frame of the fight field's own work: its state machine, the first wave's three monsters of a bundle
// stage standing with their badges and bars, eight coins and twelve flying icons always in flight (each
// replaced as it arrives), stepped by the scheduler at 60 frames a second. The floor is the same figures
// and sprites under a plain node, the armatures animated by the same scheduler and the sprites moved
// towards the same points by one hand-written loop. Drawing is the same for both and left out.
//
// BM_FightFrame_Paired runs both in one process over kRounds rounds, in turn, and reports the median
// microseconds per frame of each and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
#include "data/ParamMgr.h"
#include "data/ParamRecords.h"
#include "fight/DropItem.h"
#include "fight/FightLayer.h"
#include "fight/FlyIcon.h"
#include "fight/Monster.h"
#include "figures/GameArmtr.h"
#include "ground/GameKeys.h"
#include "level/GameLayer.h"
#include "platform/FileUtils.h"
#include "platform/linux/LinuxFileUtils.h"

namespace {

using Clock = std::chrono::steady_clock;
using tessel::Vec2;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesPerBlock = 120;
constexpr int kRounds = 9;
constexpr int kCoins = 8;
constexpr int kIcons = 12;
constexpr int kStage = 5; // a stage of the bundle whose first wave has three monsters

void endFrame() {
    tessel::PoolManager::getInstance()->getCurrentPool()->clear();
}

void tick() {
    tessel::Director::getInstance()->getScheduler()->update(kFrame);
    endFrame();
}

bool setUp() {
    static const bool ready = [] {
        if (tessel::bench::headlessScene() == nullptr) {
            return false;
        }
        tessel::LinuxFileUtils::setResourceRoot(TESSEL_BUNDLE_DIR);
        tessel::FileUtils::destroyInstance();
        const std::string writable = std::string(GAME_BENCH_DIR) + "/fight-frame/";
        std::filesystem::create_directories(writable);
        tessel::FileUtils::getInstance()->setWritablePath(writable);
        for (int i = 0; i < 4; ++i) {
            tessel::ZipUtils::setArchiveKeyPart(i, game_keys::kArchiveKeyParts[i]);
        }
        tessel::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/fightUi.plist");
        return ParamMgr::getInstance()->loadAll();
    }();
    return ready;
}

// The fight field with its first group standing on it and its flying pieces kept in the air.
class FightSide {
public:
    FightSide() {
        _level = GameLayer::create();
        _level->setStageId(kStage);
        tessel::bench::headlessScene()->addChild(_level);
        _field = _level->getFightLayer();
        _field->startFight();
        for (int i = 0; i < 600 && _field->getPhase() != FightLayer::kPhaseFighting; ++i) {
            tick();
        }
    }
    ~FightSide() {
        _field->endFight();
        _level->removeFromParent();
        endFrame();
    }
    bool ready() const {
        return _field->getPhase() == FightLayer::kPhaseFighting && !_field->getMonsters().empty();
    }
    /// The armatures of the wave's monsters, on the field and waiting.
    std::vector<std::string> figureNames() const {
        std::vector<std::string> names;
        for (const Monster* monster : _field->getMonsters()) {
            names.push_back(monster->getRecord()->aniName);
        }
        for (const Monster* monster : _field->getWaiting()) {
            names.push_back(monster->getRecord()->aniName);
        }
        return names;
    }
    void frame() {
        const float x = _field->getMonsters().at(0)->getPositionX();
        int coins = 0;
        int icons = 0;
        for (tessel::Node* child : _field->getChildren()) {
            coins += dynamic_cast<DropItem*>(child) ? 1 : 0;
            icons += dynamic_cast<FlyIcon*>(child) ? 1 : 0;
        }
        for (; coins < kCoins; ++coins) {
            DropItem* coin = DropItem::create(coins % 3);
            _field->addChild(coin);
            coin->setPositionXY(x, 700.0f);
        }
        for (; icons < kIcons; ++icons) {
            FlyIcon* icon = FlyIcon::create(icons % 4, icons % 3);
            _field->addChild(icon);
            icon->setPositionXY(320.0f - _field->getPositionX(), 200.0f);
        }
        tick();
    }

private:
    GameLayer* _level = nullptr;
    FightLayer* _field = nullptr;
};

// The same figures and sprites moved by hand.
class FloorSide {
public:
    explicit FloorSide(const std::vector<std::string>& names) {
        _root = tessel::Node::create();
        tessel::bench::headlessScene()->addChild(_root);
        for (size_t i = 0; i < names.size(); ++i) {
            GameArmtr* figure = GameArmtr::createMonster(names[i]);
            figure->setPositionVec(FightLayer::getMonsterPosition(static_cast<int>(i), 3, 0));
            figure->playAnimation("stand");
            _root->addChild(figure);
        }
        for (int i = 0; i < kCoins + kIcons; ++i) {
            tessel::Sprite* sprite = tessel::Sprite::createWithSpriteFrameName(
                i < kCoins ? "drop_gold.png" : "anniutubiao/dao.png");
            _root->addChild(sprite);
            _pieces.push_back({sprite, i < kCoins, 0.0f});
            restart(_pieces.back());
        }
    }
    ~FloorSide() {
        _root->removeFromParent();
        endFrame();
    }
    void frame() {
        for (Piece& piece : _pieces) {
            const Vec2 target = FightLayer::getRolePos(0, 0) + Vec2{0.0f, 40.0f};
            const Vec2 p = piece.sprite->getPosition();
            const Vec2 d = target - p;
            const float distance = std::sqrt(d.x * d.x + d.y * d.y);
            if (piece.coin) {
                const float stepLength = DropItem::kSpeed * kFrame;
                if (distance < stepLength) {
                    restart(piece);
                } else {
                    piece.sprite->setPositionVec(p + d * (stepLength / distance));
                }
            } else if (piece.timeLeft <= 0.0f) {
                restart(piece);
            } else {
                piece.sprite->setPositionVec(p + d * std::fmin(1.0f, kFrame / piece.timeLeft));
                piece.timeLeft -= kFrame;
            }
        }
        tick();
    }

private:
    struct Piece {
        tessel::Sprite* sprite;
        bool coin;
        float timeLeft;
    };
    static void restart(Piece& piece) {
        piece.sprite->setPositionVec(piece.coin ? Vec2{910.0f, 700.0f} : Vec2{320.0f, 200.0f});
        piece.timeLeft = FlyIcon::kFlightSeconds;
    }
    tessel::Node* _root = nullptr;
    std::vector<Piece> _pieces;
};

template <class Side> double usPerFrame(Side& side) {
    for (int i = 0; i < 10; ++i) {
        side.frame(); // settles after the other side's frames
    }
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kFramesPerBlock; ++i) {
        side.frame();
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kFramesPerBlock;
}

void BM_FightFrame_Paired(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no headless GL context or the bundle's tables did not load");
        return;
    }
    std::srand(7);
    std::vector<double> fightUs, floorUs;
    for (auto _ : state) {
        FightSide fight;
        if (!fight.ready()) {
            state.SkipWithError("the fight field did not bring its first group on");
            return;
        }
        FloorSide floor(fight.figureNames());
        for (int round = 0; round < kRounds; ++round) {
            if (round % 2 == 0) {
                fightUs.push_back(usPerFrame(fight));
                floorUs.push_back(usPerFrame(floor));
            } else {
                floorUs.push_back(usPerFrame(floor));
                fightUs.push_back(usPerFrame(fight));
            }
        }
    }
    const double f = tessel::bench::median(fightUs), h = tessel::bench::median(floorUs);
    state.counters["fight_us"] = f;
    state.counters["floor_us"] = h;
    state.counters["fight_vs_floor"] = h > 0 ? f / h : 0.0;
    std::printf("fight frame, median us per frame over %d rounds: fight field %.1f, hand-moved floor %.1f; "
                "fight/floor %.2fx\n",
                kRounds, f, h, h > 0 ? f / h : 0.0);
}
BENCHMARK(BM_FightFrame_Paired)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
