// The first path of a fresh save, played by the repository's script as CI plays it: headless, on a
// fixed step, with a seed, audited, in a fresh save folder. Checked afterwards: the exit status, the
// pixels at the path's points, the save read back through the game's own store, and a second run that
// must give byte-identical screenshots and the same save.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FirstPathClock.h"
#include "GameColours.h"
#include "GameProcess.h"
#include "LocalServers.h"
#include "base/TextJoin.h"
#include "data/SaveKeys.h"
#include "data/UserData.h"
#include "platform/Image.h"
#include "storage/KeyValueStore.h"
#include "storage/QxLocalStorage.h"

namespace tessel {
namespace {

namespace fs = std::filesystem;

// Every value of a save, by key, as the game's store reads it back.
std::map<std::string, std::string> saveValues(const std::string& database) {
    UserData data(KeyValueStore::local(), database);
    EXPECT_TRUE(data.loadAll()) << database;
    std::map<std::string, std::string> values;
    for (const SaveKey& key : saveKeys()) {
        for (int i = 0; i < key.valueCount(); ++i) {
            values[key.keyText(i)] = encodeSaveValue(key, i, data.current());
        }
    }
    qxLocalStorageFree();
    return values;
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A screenshot, read as the test sees it: x from the left, y from the top, in pixels of the 640 x 960
// surface (one pixel a design point).
class Shot {
public:
    explicit Shot(const std::string& path) : _image(new Image()) {
        _loaded = _image->initWithImageFile(path);
        _image->autorelease();
    }
    bool loaded() const { return _loaded && _image->getWidth() == 640 && _image->getHeight() == 960; }
    // The share of pixels in the box [x0, x1) x [y0, y1) that the test holds.
    template <typename Test> double share(int x0, int y0, int x1, int y1, Test test) const {
        int hits = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = _image->getData() + (size_t(y) * 640 + size_t(x)) * 4;
                hits += test(p[0], p[1], p[2]) ? 1 : 0;
            }
        }
        return double(hits) / double((x1 - x0) * (y1 - y0));
    }

private:
    Image* _image;
    bool _loaded = false;
};

using test::goldYellow;
using test::groundBrown;
using test::lessonBrown;
using test::markerRed;
using test::near;

// The tan of a story line.
bool storyTan(int r, int g, int b) {
    return r > 185 && r < 215 && g > 145 && g < 175 && b > 70 && b < 100;
}
// A tutorial slate: its grey face and its two dark bars.
bool slate(int r, int g, int b) {
    const auto near = [&](int cr, int cg, int cb) {
        return std::abs(r - cr) < 14 && std::abs(g - cg) < 14 && std::abs(b - cb) < 14;
    };
    return near(120, 110, 100) || near(60, 55, 50);
}
class FirstPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        _folder = ::testing::TempDir() + "first-path-" + std::to_string(::getpid()) + "/";
        fs::remove_all(_folder);
        fs::create_directories(_folder);
        // The online clock the game reads.
        _environment = test::serveFirstPathClock(_clock);
        ASSERT_FALSE(_environment.empty());
    }
    void TearDown() override { fs::remove_all(_folder); }

    // Plays the script in a folder of its own; its exit status, with the output in outOutput.
    int playIn(const std::string& name, std::string* outOutput) {
        const std::string run = _folder + name + "/";
        fs::create_directories(run);
        test::GameProcess game;
        game.setWorkingDirectory(run);
        std::vector<std::string> arguments{"--headless", "--save-dir", run + "save",
                                           "--seed",     "1",          "--fixed-step",
                                           "--audit",    "--play",     TESSEL_FIRST_PATH_SCRIPT};
        const std::vector<std::string> record =
            test::frameTimesArguments(tessel::joinText("first-path-", name));
        arguments.insert(arguments.end(), record.begin(), record.end());
        if (!game.start(arguments, {}, _environment)) {
            return -1;
        }
        const int status = game.wait();
        *outOutput = game.output();
        return status;
    }

    std::string _folder;
    test::LocalHttpServer _clock;
    std::vector<std::string> _environment;
};

TEST_F(FirstPathTest, PlaysStageZeroThroughItsTutorialToTheSettlementAndBackWithNoMissAndSavesTheWin) {
    std::string output;
    ASSERT_EQ(playIn("first", &output), 0) << output;
    EXPECT_NE(output.find("audit: 0 missing resources\n"), std::string::npos) << output;

    const Shot start(_folder + "first/01-start.png");
    ASSERT_TRUE(start.loaded());
    // The title's framed logo near the top is drawn in gold-yellow; the plain middle of the screen has
    // none of it.
    EXPECT_GT(start.share(80, 75, 560, 225, goldYellow), 0.15);
    EXPECT_EQ(start.share(100, 400, 540, 650, goldYellow), 0.0);

    const Shot menu(_folder + "first/02-main-menu.png");
    ASSERT_TRUE(menu.loaded());
    // The top bar: the gold coin at its left end, the fresh save's gold in gold-yellow digits beside
    // it, and the dark bar under them.
    EXPECT_GT(menu.share(22, 22, 58, 58, goldYellow), 0.4);
    EXPECT_GT(menu.share(95, 28, 170, 52, goldYellow), 0.1);
    EXPECT_EQ(menu.share(175, 28, 220, 52, goldYellow), 0.0);
    // The world map under the menu: the party's red marker pin on position 0, and no red on the open
    // land right of it.
    EXPECT_GT(menu.share(190, 545, 210, 565, markerRed), 0.15);
    EXPECT_EQ(menu.share(380, 520, 440, 560, markerRed), 0.0);

    // Stage 0's dialog: its gold-yellow "FIGHT" title at the top of the panel.
    const Shot dialog(_folder + "first/03-stage-dialog.png");
    ASSERT_TRUE(dialog.loaded());
    EXPECT_GT(dialog.share(262, 238, 378, 272, goldYellow), 0.2);
    EXPECT_EQ(dialog.share(200, 370, 440, 380, goldYellow), 0.0);

    // The level screen slid up over the map: the fight field's brown ground where the world map's
    // water and land were; the party of four on its left (each in the colour of their clothes) and
    // the slime on its right; story 0's first line in tan on the panel below.
    const Shot level(_folder + "first/04-level.png");
    ASSERT_TRUE(level.loaded());
    EXPECT_GT(level.share(240, 260, 340, 300, groundBrown), 0.8);
    EXPECT_LT(menu.share(240, 260, 340, 300, groundBrown), 0.05) << "a rock's edge at most";
    const struct {
        const char* who;
        int x0, y0, x1, y1, r, g, b;
    } figures[] = {{"Ruk, yellow", 30, 150, 95, 270, 245, 215, 40},
                   {"Sil, green", 80, 130, 135, 240, 50, 200, 80},
                   {"Tor, blue", 110, 170, 180, 290, 30, 60, 205},
                   {"Hap, red", 175, 160, 235, 275, 235, 75, 35},
                   {"the slime, teal", 465, 185, 555, 265, 80, 200, 170}};
    for (const auto& figure : figures) {
        EXPECT_GT(
            level.share(figure.x0, figure.y0, figure.x1, figure.y1,
                        [&](int r, int g, int b) { return near(r, g, b, figure.r, figure.g, figure.b); }),
            0.05)
            << figure.who;
    }
    EXPECT_GT(level.share(20, 430, 600, 520, storyTan), 0.03);

    // After the opening's last line the board shows its 8 x 7 cells below the field, every one a
    // tutorial slate (a fresh save's stage 0 is the board tutorial), and the tutorial's first lesson
    // opens over the bottom rows: its brown panel with the red drop of its guide; the field still holds
    // the party and the slime.
    const Shot board(_folder + "first/05-board.png");
    ASSERT_TRUE(board.loaded());
    for (int row = 0; row < 4; ++row) { // the lesson's panel covers the rows below
        for (int col = 0; col < 8; ++col) {
            const int x = 53 + col * 765 / 10;
            const int y = 441 + row * 765 / 10;
            EXPECT_GT(board.share(x - 20, y - 20, x + 20, y + 20, slate), 0.8)
                << "cell " << row << ", " << col;
        }
    }
    const auto dropRed = [](int r, int g, int b) { return near(r, g, b, 235, 75, 35); };
    EXPECT_GT(board.share(250, 830, 620, 950, lessonBrown), 0.5) << "the lesson's panel at the bottom";
    EXPECT_GT(board.share(70, 780, 170, 880, dropRed), 0.5) << "the guide's red drop on it";
    EXPECT_EQ(board.share(250, 450, 620, 700, lessonBrown), 0.0) << "no panel over the board's upper rows";
    EXPECT_EQ(board.share(20, 430, 600, 520, storyTan), 0.0) << "the story panel is gone";
    for (const auto& figure : figures) {
        EXPECT_GT(
            board.share(figure.x0, figure.y0, figure.x1, figure.y1,
                        [&](int r, int g, int b) { return near(r, g, b, figure.r, figure.g, figure.b); }),
            0.05)
            << figure.who;
    }

    // The tutorial ran on the real bundle. Its sixth lesson lights the four kinds of icons it laid out
    // in row 4 and dims the rest: a slate inside the light shows at its full colour, as undimmed on
    // 05-board.png (the light once washed it paler), one outside it darker.
    const auto dimmed = [](int r, int g, int b) { return r + g + b < 200; };
    const Shot spotlight(_folder + "first/06-spotlight.png");
    ASSERT_TRUE(spotlight.loaded());
    const int y5 = 520; // row 5's centre, from the top
    EXPECT_GT(spotlight.share(262, y5 - 20, 302, y5 + 20, slate), 0.8) << "row 5, column 3, in the light";
    EXPECT_GT(board.share(262, y5 - 20, 302, y5 + 20, slate), 0.8) << "the same slate undimmed";
    EXPECT_GT(spotlight.share(34, y5 - 20, 74, y5 + 20, dimmed), 0.9) << "row 5, column 0, dimmed";
    EXPECT_LT(board.share(34, y5 - 20, 74, y5 + 20, dimmed), 0.5) << "the same slate undimmed";
    // The next lesson's forced cells, read by their centre pixels as their families: Ruk's yellow,
    // Sil's green, Tor's blue and Hap's red along row 4, one more red beside them and one above;
    // the cells around stay slates.
    const Shot cells(_folder + "first/07-lesson-cells.png");
    ASSERT_TRUE(cells.loaded());
    const struct {
        int row, col, r, g, b;
    } forced[] = {{4, 2, 245, 215, 40}, {4, 3, 50, 200, 80}, {4, 4, 30, 60, 205},
                  {4, 5, 235, 75, 35},  {4, 6, 235, 75, 35}, {5, 4, 235, 75, 35}};
    const auto centre = [](int row, int col) { return std::pair{54 + 76 * col, 960 - (60 + 76 * row)}; };
    for (const auto& cell : forced) {
        const auto [x, y] = centre(cell.row, cell.col);
        EXPECT_EQ(cells.share(x, y, x + 1, y + 1,
                              [&](int r, int g, int b) { return near(r, g, b, cell.r, cell.g, cell.b); }),
                  1.0)
            << "cell " << cell.row << ", " << cell.col;
    }
    for (const auto& [row, col] : {std::pair{4, 1}, std::pair{4, 7}, std::pair{5, 3}, std::pair{3, 4}}) {
        const auto [x, y] = centre(row, col);
        EXPECT_GT(cells.share(x - 20, y - 20, x + 20, y + 20, slate), 0.8) << "slate " << row << ", " << col;
    }
    // The slime's turn: it has walked up to the party, and its line is in a white bubble up and left
    // of it (the bubble goes with the slime); its top band shows over the heroes' heads, where there
    // is no white before.
    const Shot turn(_folder + "first/08-slime-turn.png");
    ASSERT_TRUE(turn.loaded());
    const auto bubbleWhite = [](int r, int g, int b) { return r > 245 && g > 245 && b > 245; };
    EXPECT_GT(turn.share(140, 128, 400, 150, bubbleWhite), 0.6) << "the slime's bubble";
    EXPECT_LT(cells.share(140, 128, 400, 150, bubbleWhite), 0.01);
    // The last lesson handed the board back: every cell an icon of one of the four families, no slate
    // left, and all four families on it.
    const Shot handed(_folder + "first/09-board-handed-back.png");
    ASSERT_TRUE(handed.loaded());
    const int families[4][3] = {{235, 75, 35}, {30, 60, 205}, {50, 200, 80}, {245, 215, 40}};
    int perFamily[4] = {};
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 8; ++col) {
            const auto [x, y] = centre(row, col);
            int found = -1;
            for (int f = 0; f < 4; ++f) {
                if (handed.share(x, y, x + 1, y + 1, [&](int r, int g, int b) {
                        return near(r, g, b, families[f][0], families[f][1], families[f][2]);
                    }) == 1.0) {
                    found = f;
                }
            }
            EXPECT_GE(found, 0) << "cell " << row << ", " << col << " is no family's icon";
            perFamily[std::max(found, 0)] += found >= 0 ? 1 : 0;
        }
    }
    for (int f = 0; f < 4; ++f) {
        EXPECT_GT(perFamily[f], 4) << "family " << f;
    }

    // The player's own two swaps felled the slime. The settlement: its "Rewards" title in cream on the
    // dark panel, and the experience row's gold digits; the rest of the panel's foot is plain.
    const Shot result(_folder + "first/10-result.png");
    ASSERT_TRUE(result.loaded());
    const auto cream = [](int r, int g, int b) { return near(r, g, b, 255, 235, 150); };
    const auto digitGold = [](int r, int g, int b) { return near(r, g, b, 250, 200, 50); };
    EXPECT_GT(result.share(250, 395, 390, 425, cream), 0.1) << "the settlement's title";
    EXPECT_GT(result.share(405, 475, 455, 505, digitGold), 0.05) << "the experience row's number";
    EXPECT_EQ(result.share(100, 860, 540, 940, cream), 0.0);
    // Closed, it leaves the world map with the party's marker on stage 0 again.
    const Shot back(_folder + "first/11-map.png");
    ASSERT_TRUE(back.loaded());
    EXPECT_GT(back.share(190, 545, 210, 565, markerRed), 0.15) << "the marker on stage 0";

    // The save against a launch of a fresh save: what the main menu's first showing records (the two
    // treasure-box countdowns it starts, the day of the login and of its settlement, the first day of play
    // and the online reward's countdown, the weapons' attack values it works out), the first day's
    // sign-in gift taken (its day marked, its two items put in the quick-use slots by the level screen,
    // the characters of the week's weapon parts drawn), and what the won stage records: stage 0 passed,
    // story 0 finished and the next stage opened, one win and the day's passes, the achievements' counts, the
    // experience of the four characters, who all crushed, and the gold (100 at the start, the ending's
    // pouch of 50, the slime's coins and the settlement's gold), and the board tutorial done for good.
    // Stage 0 charges no stamina.
    test::GameProcess reference;
    ASSERT_TRUE(reference.start({"--headless", "--frames", "2", "--save-dir", _folder + "reference"}, {},
                                _environment));
    ASSERT_EQ(reference.wait(), 0) << reference.output();
    const auto played = saveValues(_folder + "first/save/test.db");
    const auto fresh = saveValues(_folder + "reference/test.db");
    EXPECT_EQ(played.at("itemid_good_gold"), "220");
    EXPECT_EQ(played.at("key_is_passboss_0"), "1");
    EXPECT_EQ(played.at("key_story_idx"), "1") << "story 0 told to its end";
    EXPECT_GT(std::stoi(played.at("key_maxpos")), std::stoi(fresh.at("key_maxpos")))
        << "the next stage opened";
    EXPECT_EQ(played.at("key_win_times"), "1");
    // The settlement showed 12 experience from the fight and the stage's bonus of 40 (10-result.png):
    // the four characters share them by their crushes, each share rounded down.
    int handedOut = 0;
    for (int k = 0; k < 4; ++k) {
        const std::string key = tessel::joinText("playerexp_", k);
        const int gained = std::stoi(played.at(key)) - std::stoi(fresh.at(key));
        EXPECT_GT(gained, 0) << key;
        handedOut += gained;
    }
    EXPECT_LE(handedOut, 12 + 40);
    EXPECT_GE(handedOut, 12 + 40 - 3);
    EXPECT_EQ(fresh.at("key_guide"), "0") << "a fresh save asks for the tutorial";
    EXPECT_EQ(played.at("key_guide"), "1") << "the tutorial ran to its end";
    std::set<std::string> changed;
    for (const auto& [key, value] : played) {
        if (fresh.at(key) != value) {
            changed.insert(key);
        }
    }
    std::set<std::string> expected{"boxcountdown_1",
                                   "boxcountdown_3",
                                   "boxcountdownstart_1",
                                   "boxcountdownstart_3",
                                   "key_last_login",
                                   "key_last_settle",
                                   "key_daily_reward_0",
                                   "key_firstplay_dayinyear",
                                   "key_online_countdown_time",
                                   "equipconfig_2",
                                   "equipconfig_3",
                                   "key_week_wenponparts_0",
                                   "key_week_wenponparts_1",
                                   "key_week_wenponparts_2",
                                   "itemid_good_gold",
                                   "key_is_passboss_0",
                                   "key_win_times",
                                   "key_day_pass",
                                   "key_ach_count_0",
                                   "key_ach_count_3",
                                   "playerexp_0",
                                   "playerexp_1",
                                   "playerexp_2",
                                   "playerexp_3",
                                   "key_guide",
                                   "key_story_idx",
                                   "key_maxpos"};
    for (int weapon = 0; weapon < 50; ++weapon) {
        expected.insert(tessel::joinText("key_weapon_attack_", weapon));
    }
    std::vector<std::string> unexpected, unchanged;
    std::set_difference(changed.begin(), changed.end(), expected.begin(), expected.end(),
                        std::back_inserter(unexpected));
    std::set_difference(expected.begin(), expected.end(), changed.begin(), changed.end(),
                        std::back_inserter(unchanged));
    EXPECT_TRUE(unexpected.empty()) << "changed beyond a fresh launch: "
                                    << ::testing::PrintToString(unexpected);
    EXPECT_TRUE(unchanged.empty()) << "expected to change: " << ::testing::PrintToString(unchanged);
    EXPECT_EQ(played.at("key_last_login"), played.at("key_last_settle"));
    EXPECT_EQ(played.at("boxcountdown_1"), "43200"); // the free box's twelve hours
    EXPECT_EQ(played.at("boxcountdown_3"), "20");
    // Both started at the same second of the online clock.
    EXPECT_EQ(played.at("boxcountdownstart_1"), played.at("boxcountdownstart_3"));
}

TEST_F(FirstPathTest, TheSameScriptTwiceGivesTheSameScreenshotsAndTheSameSave) {
    std::string output;
    ASSERT_EQ(playIn("one", &output), 0) << output;
    ASSERT_EQ(playIn("two", &output), 0) << output;
    for (const char* shot : {"01-start.png", "02-main-menu.png", "03-stage-dialog.png", "04-level.png",
                             "05-board.png", "06-spotlight.png", "07-lesson-cells.png", "08-slime-turn.png",
                             "09-board-handed-back.png", "10-result.png", "11-map.png"}) {
        SCOPED_TRACE(shot);
        const std::string first = bytesOf(_folder + "one/" + shot);
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(first == bytesOf(_folder + "two/" + shot)) << "the screenshots differ";
    }
    EXPECT_EQ(saveValues(_folder + "one/save/test.db"), saveValues(_folder + "two/save/test.db"));
}

} // namespace
} // namespace tessel
