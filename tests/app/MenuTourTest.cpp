// The main menu toured on the real program, as CI plays it: headless, on a fixed step, with a seed,
// audited, with the test ad client, over a prepared save (world-map positions 5 and 19 won, story
// progress 5, the tutorials done) and our ranking service on 127.0.0.1 with its clock pinned at server
// days 60, 91 and 112, one run each, so that the dated buttons show (the magpie event, the online reward,
// the national day). Each run takes the new day's sign-in gift, then touches every side button, the top
// bar's three store buttons and every tab in turn: each opens its screen (its class checked), which its
// own close control closes. Checked afterwards: the exit status, the message boxes the run showed, and
// the audit's count of resources asked for and not found.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "base/TextJoin.h"
#include "data/UserData.h"
#include "net/RankServiceProcess.h"
#include "storage/KeyValueStore.h"
#include "storage/QxLocalStorage.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// The text of a key of the strings table's source ("key = text" lines).
std::string stringOf(const std::string& key) {
    std::ifstream in(TESSEL_STRINGS_SOURCE);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key + " = ", 0) == 0) {
            return line.substr(key.size() + 3);
        }
    }
    return tessel::joinText("<no string ", key, ">");
}

// The texts of the message boxes a run showed, in order (the game logs each one).
std::vector<std::string> messageBoxes(const std::string& output) {
    std::vector<std::string> texts;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("message box: ");
        if (at != std::string::npos) {
            texts.push_back(line.substr(at + 13));
        }
    }
    return texts;
}

// One stop of the tour: the point that opens a screen, what must then show (a class, or for a layout
// with no class of its own "node NAME"), the lines played while it is open, and its close control.
struct Stop {
    std::string what;
    int x, y;
    std::string shows;
    int closeX, closeY;
    std::vector<std::string> inside = {};
};

struct Day {
    int serverDay;
    const char* date;
    // The day box of the sign-in gift: the first day of the first week, or the national day's second.
    int giftX;
    // The right column's buttons below the first gift, from the top (hidden ones leave no gap).
    std::vector<Stop> dated;
    // The message boxes the run shows, by strings-table key.
    std::vector<std::string> messageKeys;
};

void PrintTo(const Day& day, std::ostream* out) {
    *out << "server day " << day.serverDay;
}

// The side columns: x 50 on the left, 580 on the right, 100 points apart from the top.
std::vector<Stop> fixedStops() {
    return {
        {"pause", 600, 920, "PauseLayer", 320, 400},
        {"daily tasks", 50, 840, "DayActivityLayer", 560, 880},
        // The first visit asks for a nickname: the offered one is confirmed.
        {"endless mode",
         50,
         740,
         "EndlessMainLayer",
         580,
         910,
         {"expect-layer EditNickLayer", "tap 320 315", "expect-no-layer EditNickLayer"}},
        {"dungeons", 50, 640, "DungeonLayer", 560, 880},
        // The first visit explains the furnace first: its OK closes the explanation.
        {"furnace", 50, 540, "BGLLayer", 600, 910, {"tap 320 260"}},
        {"achievements", 50, 440, "AchieveLayer", 560, 860},
        {"story", 50, 340, "StoryInfoLayer", 585, 900},
        {"box shop", 580, 820, "StoreLayer2", 590, 900},
        {"treasure boxes", 580, 720, "BoxLayer", 590, 820},
        {"gift packs", 580, 620, "GiftLayer", 590, 900},
        {"first-gift pack", 580, 520, "PurchaseLayer", 570, 670},
    };
}

std::vector<Stop> topBarStops() {
    return {
        {"the gold's plus button", 215, 918, "StoreLayer2", 590, 900},
        {"the crystals' plus button", 405, 918, "StoreLayer2", 590, 900},
        {"the stamina's plus button", 540, 918, "StoreLayer2", 590, 900},
    };
}

void writeStop(std::ostream& out, const Stop& stop) {
    const bool node = stop.shows.rfind("node ", 0) == 0;
    const std::string name = node ? stop.shows.substr(5) : stop.shows;
    const std::string shows =
        node ? tessel::joinText("expect-node ", name) : tessel::joinText("expect-layer ", name);
    const std::string gone =
        node ? tessel::joinText("expect-no-node ", name) : tessel::joinText("expect-no-layer ", name);
    out << "\n# " << stop.what << "\n"
        << "tap " << stop.x << " " << stop.y << "\n"
        << shows << "\n"
        << "wait 0.4\n";
    for (const std::string& line : stop.inside) {
        out << line << "\n";
    }
    out << "tap " << stop.closeX << " " << stop.closeY << "\n" << gone << "\n";
}

// The tab bar along the bottom: item 0 opens the menu on the characters, items 1 to 5 at x 110 to 530.
void writeTabs(std::ostream& out) {
    struct Tab {
        const char* what;
        int x, y;
        const char* shows;
        const char* gone;
    };
    const Tab tabs[] = {
        {"open the menu: the characters", 320, 41, "PlayersLayer", "WordMap"},
        {"weapons", 215, 46, "EquipLayer", nullptr},
        {"skills", 320, 46, "SkillLayer", "EquipLayer"},
        {"bag", 425, 46, "BagLayer", "SkillLayer"},
        {"characters", 110, 46, "PlayersLayer", "BagLayer"},
        {"back to the map", 530, 46, "WordMap", "PlayersLayer"},
    };
    for (const Tab& tab : tabs) {
        // Past the slide of 0.4 s and the tab-switch lock of 0.5 s.
        out << "\n# tab: " << tab.what << "\n"
            << "tap " << tab.x << " " << tab.y << "\n"
            << "expect-layer " << tab.shows << "\n"
            << "wait 0.6\n";
        if (tab.gone) {
            out << "expect-no-layer " << tab.gone << "\n";
        }
    }
}

std::string scriptOf(const Day& day) {
    std::ostringstream out;
    out << "# The main menu's tour on server day " << day.serverDay << ".\n"
        << "expect-scene StartScene\n"
        << "wait 0.5\n"
        << "tap 320 300\n"
        << "expect-scene MainLayer\n"
        << "\n# The new day's sign-in gift, then the pop-up of what it gave.\n"
        << "expect-layer DailyRewardLayer\n"
        << "wait 0.6\n"
        << "tap " << day.giftX << " 590\n"
        << "expect-no-layer DailyRewardLayer\n"
        << "expect-layer PopRewardLayer\n"
        << "wait 0.5\n"
        << "tap 320 480\n"
        << "expect-no-layer PopRewardLayer\n";
    for (const Stop& stop : fixedStops()) {
        writeStop(out, stop);
    }
    for (const Stop& stop : day.dated) {
        writeStop(out, stop);
    }
    for (const Stop& stop : topBarStops()) {
        writeStop(out, stop);
    }
    writeTabs(out);
    out << "\nquit\n";
    return out.str();
}

class MenuTourTest : public ::testing::TestWithParam<Day> {
protected:
    void SetUp() override {
        _folder = ::testing::TempDir() + "menu-tour-" + std::to_string(::getpid()) + "/";
        fs::remove_all(_folder);
        fs::create_directories(_folder);
    }
    void TearDown() override { fs::remove_all(_folder); }

    // A fresh launch's save, then through the game's own store: positions 5 and 19 won (the furthest
    // position past them), story progress 5, the box and weapon tutorials and the board tutorial done.
    bool prepareSave(const std::string& folder) {
        test::GameProcess fresh;
        if (!fresh.start({"--headless", "--frames", "2", "--save-dir", folder}) || fresh.wait() != 0) {
            ADD_FAILURE() << fresh.output();
            return false;
        }
        UserData data(KeyValueStore::local(), folder + "/test.db");
        if (!data.loadAll()) {
            return false;
        }
        SaveRecord& save = data.current();
        save.isPassBoss[5] = 1;
        save.isPassBoss[19] = 1;
        save.maxPos = 20;
        save.storyIdx = 5;
        save.boxGuided = 1;
        save.weaponGuided = 1;
        save.guide = 1;
        const bool saved = data.saveAll(true);
        qxLocalStorageFree();
        return saved;
    }

    std::string _folder;
};

const Stop kFreeCrystals = {"free crystals", 580, 0, "node bt_get", 520, 630};

Stop at(Stop stop, int y) {
    stop.y = y;
    return stop;
}

TEST_P(MenuTourTest, EveryButtonAndTabOpensItsScreenWhichItsCloseControlCloses) {
    const Day& day = GetParam();
    ASSERT_TRUE(prepareSave(_folder + "prepared"));
    const std::string run = _folder + "day-" + std::to_string(day.serverDay) + "/";
    fs::create_directories(run);
    fs::copy(_folder + "prepared", run + "save", fs::copy_options::recursive);
    const std::string script = run + "tour.play";
    std::ofstream(script) << scriptOf(day);

    net_test::RankServiceProcess service;
    ASSERT_TRUE(service.start(run + "ranks.db", day.date));
    // Every reply of the service carries its date: it is the game's clock as well.
    const std::string clock = tessel::joinText("http://127.0.0.1:", service.rankPort(), "/clock");
    test::GameProcess game;
    game.setWorkingDirectory(run);
    const auto began = std::chrono::steady_clock::now();
    std::vector<std::string> arguments{"--headless",   "--save-dir", run + "save",       "--seed", "1",
                                       "--fixed-step", "--audit",    "--test-ad-client", "--play", script};
    const std::vector<std::string> record =
        test::frameTimesArguments(tessel::joinText("menu-tour-day", day.serverDay));
    arguments.insert(arguments.end(), record.begin(), record.end());
    ASSERT_TRUE(game.start(arguments, {},
                           {tessel::joinText("TESSEL_RANK_SERVICE=", service.rankUrl()),
                            tessel::joinText("TESSEL_CLOCK_URL=", clock), "TZ=UTC"}));
    const int status = game.wait();
    std::printf("menu tour, server day %d: %.1f s\n", day.serverDay,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    const std::string& output = game.output();
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("audit: 0 missing resources\n"), std::string::npos) << output;
    std::vector<std::string> misses;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("audit: missing ", 0) == 0) {
            misses.push_back(line.substr(15));
        }
    }
    EXPECT_TRUE(misses.empty()) << ::testing::PrintToString(misses);
    std::vector<std::string> expected;
    for (const std::string& key : day.messageKeys) {
        expected.push_back(stringOf(key));
    }
    EXPECT_EQ(messageBoxes(output), expected) << output;
    EXPECT_TRUE(service.stop());

    // Read back through the game's store: the day was taken, and the endless mode was entered once.
    UserData data(KeyValueStore::local(), run + "save/test.db");
    ASSERT_TRUE(data.loadAll());
    EXPECT_EQ(data.current().lastLogin, day.serverDay);
    EXPECT_EQ(data.current().endlessGuided, 1);
    EXPECT_FALSE(data.current().nick.empty());
    qxLocalStorageFree();
}

INSTANTIATE_TEST_SUITE_P(
    ServerDays, MenuTourTest,
    ::testing::Values(
        // The magpie event runs (its button over the free crystals).
        Day{60,
            "2016-08-11 10:00:00",
            110,
            {{"magpie event", 580, 420, "MagPieLayer", 320, 230}, at(kFreeCrystals, 320)},
            {}},
        // The online reward's first stage needs minutes online: nothing to claim yet.
        Day{91,
            "2016-09-11 10:00:00",
            110,
            {at(kFreeCrystals, 420), {"online reward", 580, 320, "MessageBoxLayer", 320, 435}},
            {"online_reward_end"}},
        // The national day's second day: its sign-in form and its event button.
        Day{112,
            "2016-10-02 10:00:00",
            250,
            {at(kFreeCrystals, 420), {"national-day event", 580, 320, "GuoqingLayer", 440, 175}},
            {}}),
    [](const ::testing::TestParamInfo<Day>& info) { return tessel::joinText("day", info.param.serverDay); });

} // namespace
} // namespace tessel
