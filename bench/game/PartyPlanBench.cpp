// The party's planning of a turn's attacks: sixteen crushed matches handed to the characters, each
// character choosing its skill, working out its numbers and its target (beginAttack), then dropping the
// job (resetForFight). The floor is the same choice and the same formulas written by hand over plain
// records: the skill row looked up by id, the level list and the sums, the first living monster.
//
// A second floor adds the bookkeeping the characters keep beside the formulas: the job queued and
// dropped, and the target retained while the attack runs and released after, so the ratio tells the
// formulas' share from the bookkeeping's.
//
// BM_PartyPlan_Paired runs the three in one process over kRounds rounds, in turn, and reports the
// median nanoseconds per match of each and the ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "HeadlessScene.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/ZipUtils.h"
#include "board/MatchRecord.h"
#include "data/ParamMgr.h"
#include "data/ParamRecords.h"
#include "fight/FightLayer.h"
#include "fight/Monster.h"
#include "fight/Player.h"
#include "fight/Role.h"
#include "ground/GameKeys.h"
#include "level/GameLayer.h"
#include "platform/FileUtils.h"
#include "platform/linux/LinuxFileUtils.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each variant plans 2000 * 16 = 32000 matches per round, so the clock reads vanish in the time
// per match.
constexpr int kMatches = 16;
constexpr int kBlocks = 2000;
constexpr int kRounds = 9;

// A fixed mix, so all three variants see the same input on every run. The level counts add up to
// the length, and each element gets four matches. Match 5 has kind 2, length 5, element 1 and
// counts {4, 1, 0}; match 9 has kind 3, length 2 and counts {1, 1, 0}.
std::array<MatchRecord, kMatches> makeMatches() {
    std::array<MatchRecord, kMatches> matches{};
    for (int i = 0; i < kMatches; ++i) {
        MatchRecord& m = matches[size_t(i)];
        m.kind = i % 5 == 4 ? 3 : i % 3;
        m.length = m.kind == 3 ? 2 : 3 + i % 3;
        m.element = i % 4;
        m.levelCounts[0] = m.length - i % 2;
        m.levelCounts[1] = i % 2;
        m.levelCounts[2] = 0;
    }
    return matches;
}

// Runs once and keeps its result, failure included. The key parts are set before loadAll(), and
// the file utilities are recreated after the resource root changes, so that the writable path goes
// to the new instance.
bool setUp() {
    static const bool ready = [] {
        if (tessel::bench::headlessScene() == nullptr) {
            return false;
        }
        tessel::LinuxFileUtils::setResourceRoot(TESSEL_BUNDLE_DIR);
        tessel::FileUtils::destroyInstance();
        const std::string writable = std::string(GAME_BENCH_DIR) + "/party-plan/";
        std::filesystem::create_directories(writable);
        tessel::FileUtils::getInstance()->setWritablePath(writable);
        for (int i = 0; i < 4; ++i) {
            tessel::ZipUtils::setArchiveKeyPart(i, game_keys::kArchiveKeyParts[i]);
        }
        return ParamMgr::getInstance()->loadAll();
    }();
    return ready;
}

// The hand-written floor: the same numbers for a role's basic attack or its mark-1 skill.
struct FloorRole {
    int roleId;
    // Skill ids by position. floorPlan() reads positions 0 and 1 only, so the third entry is just
    // filled with -1.
    std::array<int, 3> skills;
    float attack;
};

// Returns the amount and hands the target back through outTarget, which is null when no monster in
// the list is alive.
float floorPlan(const FloorRole& role, const MatchRecord& m, const std::vector<Monster*>& monsters,
                Monster** outTarget) {
    // Kind 3 takes the skill at position 1. Other kinds take position 0 if at least one block is
    // above level 0, and otherwise -1, the basic attack. Counts {3, 0, 0} with kind 0 therefore
    // yield plain role.attack.
    int position = m.kind == 3 ? 1 : (m.levelCounts[1] + m.levelCounts[2] > 0 ? 0 : -1);
    // The test on position keeps -1 from being cast to a huge index. A skill id that is not found
    // also falls back to the basic attack.
    const SkillParam* skill =
        position >= 0 ? ParamMgr::getInstance()->findSkill(role.skills[size_t(position)]) : nullptr;
    float amount = role.attack;
    if (skill) {
        // Takes the three highest levels, best first. Counts {4, 1, 0} give {1, 0, 0}; a match of
        // two blocks leaves the last entry at 0, which then counts like a level 0 block.
        std::array<int, 3> levels{};
        size_t next = 0;
        for (int level = 2; level >= 0; --level) {
            for (int c = m.levelCounts[level]; c > 0 && next < 3; --c) {
                levels[next++] = level;
            }
        }
        float s = 0.0f;
        for (int level : levels) {
            s += level == 2 ? skill->enhanceVal[1] : level == 1 ? skill->normalVal[1] : 1.0f;
        }
        // Level 0 blocks add 1 each, so subtracting 2 leaves three of them at exactly the plain
        // attack. With a normalVal[1] of 1.5, levels {1, 0, 0} sum to 3.5 and give 1.5 times the
        // attack.
        amount = (s - 2.0f) * role.attack;
    }
    *outTarget = nullptr;
    for (Monster* monster : monsters) {
        if (!monster->isDead()) {
            *outTarget = monster;
            break;
        }
    }
    return amount;
}

void BM_PartyPlan_Paired(benchmark::State& state) {
    if (!setUp()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    tessel::Scene* scene = tessel::bench::headlessScene();
    GameLayer* level = GameLayer::create();
    scene->addChild(level);
    FightLayer* field = level->getFightLayer();
    Player* party = Player::getInstance();
    std::vector<Monster*> plainMonsters;
    for (int i = 0; i < 2; ++i) {
        if (Monster* monster = Monster::create(0, i)) {
            // The same monsters go into the field, for the characters to choose from, and into the
            // plain list for the floors. The plain list holds bare pointers and relies on the
            // field to keep the monsters alive until the scene is emptied at the end.
            field->addChild(monster);
            field->getMonsters().pushBack(monster);
            plainMonsters.push_back(monster);
        }
    }
    std::array<FloorRole, 4> floorRoles{};
    for (int slot = 0; slot < 4; ++slot) {
        const Role* role = party ? party->getRole(slot) : nullptr;
        floorRoles[size_t(slot)] = {slot,
                                    {party->getSkillId(slot, 0), party->getSkillId(slot, 1), -1},
                                    role && role->getAttr() ? float(role->getAttr()->attack) : 0.0f};
    }
    const auto matches = makeMatches();
    std::array<std::deque<MatchRecord>, 4> floorQueues;
    std::vector<double> planNs, floorNs, keptNs;
    // Gathers every amount, so that the compiler cannot drop the calculations as unused.
    float sink = 0.0f;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            auto start = Clock::now();
            for (int block = 0; block < kBlocks; ++block) {
                for (const MatchRecord& m : matches) {
                    Role* role = party->getRole(m.element);
                    // The order matters: the job has to be queued before beginAttack() can plan
                    // it, and the amount is read before resetForFight() drops the job. The reset
                    // leaves the role ready for its next match, as each role is used four times
                    // per block.
                    role->addAttackJob(m);
                    role->beginAttack();
                    sink += role->getAmount();
                    role->resetForFight();
                }
            }
            planNs.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                             (kBlocks * kMatches));
            start = Clock::now();
            for (int block = 0; block < kBlocks; ++block) {
                for (const MatchRecord& m : matches) {
                    Monster* target = nullptr;
                    sink += floorPlan(floorRoles[size_t(m.element)], m, plainMonsters, &target);
                    // The target is not used otherwise, so without this the search for a living
                    // monster could be optimised away.
                    benchmark::DoNotOptimize(target);
                }
            }
            floorNs.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                              (kBlocks * kMatches));
            start = Clock::now();
            for (int block = 0; block < kBlocks; ++block) {
                for (const MatchRecord& m : matches) {
                    std::deque<MatchRecord>& queue = floorQueues[size_t(m.element)];
                    // The queue is empty at this point, because each pass ends by clearing it, so
                    // front() is the match just pushed.
                    queue.push_back(m);
                    Monster* target = nullptr;
                    sink += floorPlan(floorRoles[size_t(m.element)], queue.front(), plainMonsters, &target);
                    if (target) {
                        // The pair leaves the reference count unchanged; only the cost of the two
                        // calls is wanted.
                        target->retain();
                        target->release();
                    }
                    queue.clear();
                }
            }
            keptNs.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                             (kBlocks * kMatches));
            // Outside the three timed stretches, so freeing what a round left in the pool is
            // charged to no variant.
            tessel::PoolManager::getInstance()->getCurrentPool()->clear();
        }
    }
    benchmark::DoNotOptimize(sink);
    const double plan = tessel::bench::median(planNs);
    const double floor = tessel::bench::median(floorNs);
    const double kept = tessel::bench::median(keptNs);
    state.counters["plan_ns_per_match"] = plan;
    state.counters["floor_ns_per_match"] = floor;
    state.counters["kept_floor_ns_per_match"] = kept;
    state.counters["ratio"] = floor > 0.0 ? plan / floor : 0.0;
    state.counters["ratio_kept"] = kept > 0.0 ? plan / kept : 0.0;
    std::printf("party plan: %.1f ns per match, floor %.1f ns (ratio %.2f), floor with queue and retained "
                "target %.1f ns (ratio %.2f)\n",
                plan, floor, floor > 0.0 ? plan / floor : 0.0, kept, kept > 0.0 ? plan / kept : 0.0);
    // Emptied only after the last use of the monsters. The pool is cleared afterwards to let go of
    // references it may still hold.
    scene->removeAllChildren();
    tessel::PoolManager::getInstance()->getCurrentPool()->clear();
}

// The rounds inside the body do the repeating, so the library's own time is the total of all
// variants and the counters carry the results.
BENCHMARK(BM_PartyPlan_Paired)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
