// The first path of a fresh save played again and again and killed (SIGKILL) at a random moment of
// each round, run by hand through scripts/kill-first-path (a round plays most of the path: too long for
// CI, whose kill tests kill a child at injected points instead). A round is killed either in the first
// launch's first 0.3 s, while the save is first made, or anywhere from the board handed back to the
// world map: the fight's end, its coins, the result screen and its hand-out. After each kill the save
// is read back through the game's own store and the game launched again on it: the launch must open a
// good save (or make a new one), never say that the save could not be read, and the fight's outcome
// must be all there or not at all, and all there once the result screen has shown (as must the bag's
// arrangement, which the main menu saves on its own after the fight).
//   TESSEL_KILL_ROUNDS  rounds to play (default 20); TESSEL_KILL_SEED  the moments' seed (default: time)
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "FirstPathClock.h"
#include "GameProcess.h"
#include "LocalServers.h"
#include "base/TextJoin.h"
#include "data/SaveKeys.h"
#include "data/UserData.h"
#include "storage/KeyValueStore.h"
#include "storage/QxLocalStorage.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Values = std::map<std::string, std::string>;

constexpr const char* kBoardShot = "09-board-handed-back.png";
constexpr const char* kResultShot = "10-result.png";
constexpr const char* kUnreadable = "save: the save data could not be read";

// A save as the next launch finds it.
struct ReadBack {
    bool exists = false;
    bool loaded = false;
    Values values;
};

ReadBack readBack(const std::string& database) {
    ReadBack read;
    read.exists = fs::exists(database);
    if (!read.exists) {
        return read;
    }
    UserData data(KeyValueStore::local(), database);
    read.loaded = data.loadAll();
    for (const SaveKey& key : saveKeys()) {
        for (int i = 0; i < key.valueCount(); ++i) {
            read.values[key.keyText(i)] = encodeSaveValue(key, i, data.current());
        }
    }
    qxLocalStorageFree();
    return read;
}

int envNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

// The bag's arrangement: the main menu moves the sign-in gift's items into the quick-use slots after the
// fight, in a save of its own.
bool isBagKey(const std::string& key) {
    return key.rfind("equipconfig_", 0) == 0 || key.rfind("itemposconfig_", 0) == 0;
}

// How a save holds a group of keys that change together: as before the fight's end, as after it, or
// part of each (a loss).
enum class Held { Before, After, Part };

Held heldAs(const Values& save, const Values& before, const Values& after,
            const std::vector<std::string>& keys, std::string* part) {
    std::vector<std::string> asBefore, asAfter;
    for (const std::string& key : keys) {
        if (save.at(key) == before.at(key)) {
            asBefore.push_back(key);
        }
        if (save.at(key) == after.at(key)) {
            asAfter.push_back(key);
        }
    }
    if (asAfter.size() == keys.size()) {
        return Held::After;
    }
    if (asBefore.size() == keys.size()) {
        return Held::Before;
    }
    *part = tessel::joinText(::testing::PrintToString(asAfter), " as after it, ",
                             ::testing::PrintToString(asBefore), " as before");
    return Held::Part;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class FirstPathKills : public ::testing::Test {
protected:
    void SetUp() override {
        _folder = ::testing::TempDir() + "first-path-kills-" + std::to_string(::getpid()) + "/";
        fs::remove_all(_folder);
        fs::create_directories(_folder);
        // The online clock the game reads.
        _environment = test::serveFirstPathClock(_clock);
        ASSERT_FALSE(_environment.empty());
        std::ifstream in(TESSEL_FIRST_PATH_SCRIPT);
        _path.assign(std::istreambuf_iterator<char>(in), {});
    }
    void TearDown() override { fs::remove_all(_folder); }

    std::string run(const std::string& name) const { return _folder + name + "/"; }

    // Starts the script in a folder of its own, as CI plays the first path.
    bool start(test::GameProcess& game, const std::string& name, const std::string& script) const {
        fs::create_directories(run(name));
        game.setWorkingDirectory(run(name));
        return game.start(
            {"--headless", "--save-dir", run(name) + "save", "--seed", "1", "--fixed-step", "--play", script},
            {}, _environment);
    }

    // The path up to the board handed back to the player, then quit: the state before the fight's end.
    std::string pathToTheBoard() const {
        const std::string shot = tessel::joinText("screenshot ", kBoardShot, "\n");
        const size_t at = _path.find(shot);
        EXPECT_NE(at, std::string::npos) << "the first path has no " << kBoardShot;
        const std::string path = _folder + "to-the-board.play";
        std::ofstream(path) << _path.substr(0, at + shot.size()) << "quit\n";
        return path;
    }

    // A launch on the save that only runs a few frames: whether it said the save could not be read.
    bool launchFindsItUnreadable(const std::string& saveFolder, std::string* output) const {
        const int status = test::runGame({"--headless", "--frames", "10", "--save-dir", saveFolder}, output,
                                         {}, _environment);
        return status != 0 || output->find(kUnreadable) != std::string::npos;
    }

    std::string _folder;
    std::string _path;
    test::LocalHttpServer _clock;
    std::vector<std::string> _environment;
};

TEST_F(FirstPathKills, KilledAnywhereTheNextLaunchOpensAGoodSaveAndTheFightsOutcomeIsWholeOrAbsent) {
    const int rounds = envNumber("TESSEL_KILL_ROUNDS", 20);
    const unsigned seed = unsigned(envNumber("TESSEL_KILL_SEED", int(std::time(nullptr))));
    std::printf("first path kills: %d rounds, seed %u\n", rounds, seed);

    // The references: the whole path (its save holds the fight's whole outcome, and its timing places
    // the kills), and the path up to the board (the state before the fight's end).
    double boardAt = 0;
    double endAt = 0;
    {
        test::GameProcess game;
        ASSERT_TRUE(start(game, "whole", TESSEL_FIRST_PATH_SCRIPT));
        const Clock::time_point started = Clock::now();
        while (!fs::exists(run("whole") + kBoardShot) && game.readFor(20)) {
        }
        boardAt = secondsSince(started);
        ASSERT_EQ(game.wait(), 0) << game.output();
        endAt = secondsSince(started);
    }
    {
        test::GameProcess game;
        ASSERT_TRUE(start(game, "before", pathToTheBoard()));
        ASSERT_EQ(game.wait(), 0) << game.output();
    }
    const ReadBack whole = readBack(run("whole") + "save/test.db");
    const ReadBack before = readBack(run("before") + "save/test.db");
    ASSERT_TRUE(whole.loaded && before.loaded);
    std::vector<std::string> outcome, bag;
    for (const auto& [key, value] : whole.values) {
        if (before.values.at(key) != value) {
            (isBagKey(key) ? bag : outcome).push_back(key);
        }
    }
    ASSERT_FALSE(outcome.empty());
    std::printf(
        "the board %.1f s into a round, the map %.1f s; the fight's outcome: %s; the bag's arrangement: "
        "%s\n",
        boardAt, endAt, ::testing::PrintToString(outcome).c_str(), ::testing::PrintToString(bag).c_str());

    std::mt19937 random(seed);
    // The figures: rounds lost; first-launch kills that found no save yet or a good one; later kills that
    // found the state before the fight's end, or its whole outcome (and how many of those came after the
    // result screen showed), and those whose moment came after the run had ended.
    int losses = 0;
    int firstLaunch = 0, noSave = 0, goodSave = 0;
    int late = 0, beforeCount = 0, wholeCount = 0, wholeShown = 0, ended = 0;
    for (int round = 1; round <= rounds; ++round) {
        const std::string name = tessel::joinText("round-", round);
        // One round in four kills the first launch in its first 0.3 s, when the save is first made.
        const bool early = round % 4 == 1;
        const double share = std::uniform_real_distribution<double>(0.0, 1.0)(random);
        double delay = early ? 0.3 * share : 0.0;
        test::GameProcess game;
        ASSERT_TRUE(start(game, name, TESSEL_FIRST_PATH_SCRIPT));
        bool running = true;
        Clock::time_point from = Clock::now();
        if (!early) {
            while (!fs::exists(run(name) + kBoardShot) && (running = game.readFor(20))) {
            }
            // The rest of the path takes as much longer than the reference's as the way to the board did
            // (the machine's load changes while the rounds run): the moment falls anywhere in it.
            delay = share * (endAt - boardAt) * secondsSince(from) / boardAt;
            from = Clock::now();
        }
        while (running && secondsSince(from) < delay) {
            running = game.readFor(10);
        }
        const bool sawResult = fs::exists(run(name) + kResultShot);
        game.sendSignal(SIGKILL);
        game.wait();
        ended += running || early ? 0 : 1;
        (early ? firstLaunch : late) += 1;

        const ReadBack save = readBack(run(name) + "save/test.db");
        std::string launch;
        const bool unreadable = launchFindsItUnreadable(run(name) + "save", &launch);
        std::string verdict;
        bool lost = unreadable || (save.exists && !save.loaded);
        if (lost) {
            verdict = tessel::joinText("the next launch cannot read the save\n", launch);
        } else if (!save.exists) {
            verdict = "no save yet (the next launch makes a new one)";
            ++noSave;
        } else if (early) {
            verdict = "a good save";
            ++goodSave;
        } else {
            std::string part;
            const Held held = heldAs(save.values, before.values, whole.values, outcome, &part);
            const Held bagHeld =
                bag.empty() ? Held::Before : heldAs(save.values, before.values, whole.values, bag, &part);
            if (held == Held::Part || bagHeld == Held::Part) {
                lost = true;
                verdict = tessel::joinText(
                    held == Held::Part ? "part of the outcome: " : "part of the bag's move: ", part);
            } else if (held == Held::After) {
                verdict =
                    bagHeld == Held::After ? "the whole outcome, the bag arranged" : "the whole outcome";
                ++wholeCount;
                wholeShown += sawResult ? 1 : 0;
            } else if (sawResult) {
                lost = true;
                verdict = "the state before the fight's end, though the result screen had shown";
            } else {
                verdict = "the state before the fight's end";
                ++beforeCount;
            }
        }
        losses += lost ? 1 : 0;
        std::printf("round %d: killed %.2f s %s%s: %s%s\n", round, delay,
                    early ? "into the first launch" : "after the board", sawResult ? " (result shown)" : "",
                    verdict.c_str(), lost ? "  LOSS" : "");
        std::fflush(stdout);
        EXPECT_FALSE(lost) << name << ": " << verdict;
        fs::remove_all(run(name));
    }
    std::printf(
        "first path kills: %d rounds, %d losses; in the first launch %d (%d no save yet, %d a good "
        "save); from the board to the map %d (%d the state before the fight's end, %d the whole outcome, "
        "%d of them after the result showed; %d after the run had ended)\n",
        rounds, losses, firstLaunch, noSave, goodSave, late, beforeCount, wholeCount, wholeShown, ended);
    EXPECT_EQ(losses, 0);
}

} // namespace
} // namespace tessel
