// The story commands on the level screen's story panel: lines, groups, choices and rewards, run by
// touches as the player plays them, and scripts with defects.
#include <gtest/gtest.h>

#include "2d/Menu.h"
#include "2d/MenuItemSprite.h"
#include "2d/Scene.h"
#include "base/ResourceMisses.h"
#include "base/TextJoin.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "level/CommandMgr.h"
#include "level/GameLayer.h"
#include "level/RewardCommonds.h"
#include "level/SelectCommonds.h"
#include "level/StoryFixture.h"
#include "level/StoryMgr.h"
#include "rewards/PopRewardLayer.h"
#include "rewards/RewardItem.h"
#include "ui/LayoutParameter.h"
#include "ui/Text.h"

using namespace tessel;
using Gravity = ui::LinearLayoutParameter::LinearGravity;

namespace {

// Both arguments are pasted in as raw JSON and have to be whole values, normally objects. Part 0
// plays story_start and part 2 plays story_end; the boss part stays empty.
std::string script(const std::string& start, const std::string& end = "{}") {
    return R"({"posid":0,"story_start":)" + start + R"(,"story_boss":{},"story_end":)" + end + "}";
}

// The text is not escaped, so a quote or backslash in it would break the script. A next of -1 ends
// the part after this line, and the default target of -1 gives a line without a speaker.
std::string line(int id, int next, const std::string& text, int target = -1) {
    return R"({"action":"say","id":)" + std::to_string(id) + R"(,"next":)" + std::to_string(next) +
           R"(,"config":")" + text + R"(","target":)" + std::to_string(target) + "}";
}

// NONE is also the answer for a null widget or one without a linear layout parameter, so callers
// check the widget first.
Gravity gravityOf(ui::Widget* widget) {
    auto* parameter =
        dynamic_cast<ui::LinearLayoutParameter*>(widget ? widget->getLayoutParameter() : nullptr);
    return parameter ? parameter->getGravity() : Gravity::NONE;
}

// The text is looked for as the first child of the item's normal image. Anything else gives a
// marker string, so a changed structure fails the comparison instead of crashing.
std::string itemText(Node* item) {
    auto* sprite = dynamic_cast<MenuItemSprite*>(item);
    Node* plate = sprite ? sprite->getNormalImage() : nullptr;
    if (!plate || plate->getChildrenCount() == 0) {
        return "<no text>";
    }
    auto* text = dynamic_cast<ui::Text*>(plate->getChildren().at(0));
    return text ? text->getString() : "<no text>";
}

} // namespace

TEST_F(StoryTest, AChoiceShowsNumberedAnswersAndTheChosenOneRunsItsCommand) {
    // Answers and targets pair up by position: Fight leads to 5 and Run to 7. Id 7 belongs to the
    // member command_2, so the jump has to go by id and not by the number in the member's name.
    writeStory(0,
               script(R"({"command_0":{"action":"select","id":0,"config":["Fight","Run"],"selectnext":[5,7]},
        "command_1":)" +
                      line(5, -1, "five") + R"(,"command_2":)" + line(7, -1, "seven") + "}"));
    level->showStory(0);
    ASSERT_NE(level->getBottomLayer(), nullptr);
    EXPECT_FALSE(level->getBottomLayer()->isVisible()) << "the story hides the bars at once";
    EXPECT_EQ(mainScreen->pauseShown, std::vector<bool>{false});
    EXPECT_EQ(level->getSelectMenu(), nullptr) << "the first command waits 0.1 s";
    stepSeconds(0.2f);
    Menu* choices = level->getSelectMenu();
    ASSERT_NE(choices, nullptr);
    EXPECT_EQ(choices->getPosition(), (Vec2{320.0f, 400.0f}));
    ASSERT_EQ(choices->getChildrenCount(), 2u);
    EXPECT_EQ(itemText(choices->getChildren().at(0)), "1.Fight");
    EXPECT_EQ(itemText(choices->getChildren().at(1)), "2.Run");
    // The item's tag carries the id of the command its answer leads to.
    EXPECT_EQ(choices->getChildren().at(1)->getTag(), 7);
    ASSERT_FALSE(skipShown.empty());
    EXPECT_FALSE(skipShown.back()) << "the skip button hides while a choice waits";

    tapPanel(); // the choice waits: a touch beside it does nothing
    EXPECT_NE(level->getSelectMenu(), nullptr);
    // The menu goes away once an answer is taken, so choices must not be used after this tap.
    tapNode(choices->getChildren().at(1));
    stepSeconds(0.1f);
    EXPECT_EQ(level->getSelectMenu(), nullptr);
    EXPECT_EQ(panelTexts(), (std::vector<std::string>{"", "seven"}));
    EXPECT_TRUE(skipShown.back());
    EXPECT_TRUE(ends.empty());
    tapPanel();
    // The first tap ends the part, since command 7 has a next of -1; this one checks that a
    // further touch does not report the end again.
    tapPanel();
    EXPECT_EQ(ends, std::vector<int>{0}) << "the part ends once";
}

TEST_F(StoryTest, ARewardPaysItsGoldOncePerStoryPartAndCommand) {
    // count is written to the script as rewardnum, paid is the gold gained on the first run, and
    // key is the stored count under the paid key afterwards. A reward of 0 leaves no mark, hence
    // key 0.
    struct Row {
        const char* name;
        int count;
        int paid;
        int key;
    };
    const Row rows[] = {{"fifty", 50, 50, 1}, {"nothing", 0, 0, 0}};
    // The key is made of the position, the part and the command's id: 0, 2 and 1 for the ending's
    // reward below.
    const std::string key = RewardCommonds::paidKey(0, 2, 1);
    ASSERT_EQ(key, "key_story_gold_0_2_1");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeStory(0, script("{}", R"({"command_0":)" + line(0, 1, "look") +
                                       R"(,"command_1":{"action":"reward","id":1,"next":-1,"config":"coins",
                                       "rewarditem":[-100],"rewardnum":[)" +
                                       std::to_string(row.count) + "]}}"));
        // The row before leaves the key at 1, which would stop this row's payment. The story
        // manager is dropped as well, so that the rewritten script is read.
        UserData::getInstance()->setIntItem(key, 0);
        StoryMgr::destroyInstance();
        // The first run of "fifty" gains 50 and sets the key; the second finds the key and gains
        // 0.
        for (int run = 0; run < 2; ++run) {
            StoryMgr::getInstance()->reloadParts();
            const int32_t before = UserData::getInstance()->getGold();
            level->showStory(2);
            stepSeconds(0.2f);
            // This tap moves from "look" to the reward. The gold is compared before the next tap,
            // so it has to be paid when the reward is shown, not when it is dismissed.
            tapPanel();
            EXPECT_EQ(panelTexts(), (std::vector<std::string>{"", "coins"}));
            EXPECT_EQ(UserData::getInstance()->getGold() - before, run == 0 ? row.paid : 0) << "run " << run;
            tapPanel();
            stepSeconds(0.2f);
            // The ending's coins wait for the fight's outcome, whose settlement commits them with it.
            EXPECT_TRUE(UserData::getInstance()->holdsSaves());
            EXPECT_TRUE(UserData::getInstance()->commitHeldSaves());
            // Reading the save again from storage proves that the key was committed and not just
            // held in memory.
            reopenSave();
            EXPECT_EQ(UserData::getInstance()->getItemCount(key, true), row.key);
        }
    }
}

TEST_F(StoryTest, AGroupShowsAllItsLinesAtOnceAndTakesOneTouch) {
    // The grouped lines all have a next of 0, yet the touch leads to command 1: the group's own
    // next decides. The wait between them puts up no text.
    writeStory(0, script(R"({"command_0":{"action":"commands","id":0,"next":1,"config":[)" +
                         line(0, 0, "a", -1) + "," + line(0, 0, "b", 0) + R"(,{"action":"wait"},)" +
                         line(0, 0, "c", 1) + R"(]},"command_1":)" + line(1, -1, "after") + "}"));
    level->showStory(0);
    stepSeconds(0.2f);
    // Three lines with two texts each, the speaker's name and what is said.
    EXPECT_EQ(panelTexts().size(), 6u);
    tapPanel();
    EXPECT_EQ(panelTexts(), (std::vector<std::string>{"", "after"}));
    tapPanel();
    EXPECT_EQ(ends, std::vector<int>{0});
}

TEST_F(StoryTest, ALineIsHeadedByItsSpeaker) {
    ASSERT_TRUE(ParamMgr::getInstance()->loadMonsters());
    const MonsterParam* seventh = ParamMgr::getInstance()->getMonster(7);
    ASSERT_NE(seventh, nullptr);
    // An empty name would make the speaker's row look the same as the one for an unknown monster,
    // so the data is checked first.
    ASSERT_FALSE(seventh->name.empty());
    ASSERT_FALSE(ResMgr::getInstance()->text("player_0").empty());
    struct Row {
        int target;
        std::string name;
        std::string line;
        float height;
        Gravity nameGravity;
    };
    const Row rows[] = {
        {-1, "", "told", 340.0f, Gravity::RIGHT},
        {7, seventh->name, "      told", 100.0f, Gravity::RIGHT},
        {0, ResMgr::getInstance()->text("player_0"), "      told", 100.0f, Gravity::NONE},
        {90000, "", "      told", 100.0f, Gravity::RIGHT}, // no such monster: no name
    };
    // Chains one command per row, with the row's index as its id: four rows get the nexts 1, 2, 3
    // and -1, so each tap below moves on by one row.
    std::string commands = "{";
    for (size_t i = 0; i < std::size(rows); ++i) {
        const int next = i + 1 < std::size(rows) ? int(i) + 1 : -1;
        commands += tessel::joinText((i ? "," : ""), std::string("\"command_"), i,
                                     "\":", line(int(i), next, "told", rows[i].target));
    }
    writeStory(0, script(commands + "}"));
    level->showStory(0);
    stepSeconds(0.2f);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target);
        // Fetched anew for each row, because the tap at the end of the loop replaces the panel's
        // widgets.
        ui::Text* name = panelText(0);
        ui::Text* said = panelText(1);
        ASSERT_NE(name, nullptr);
        ASSERT_NE(said, nullptr);
        EXPECT_EQ(name->getString(), row.name);
        EXPECT_EQ(gravityOf(name), row.nameGravity);
        EXPECT_EQ(said->getString(), row.line);
        EXPECT_EQ(said->getTextAreaSize().height, row.height);
        EXPECT_EQ(gravityOf(said), Gravity::LEFT);
        // Has to be read soon after the line appears. The 1.1 s that follow let the fade finish,
        // so the tap comes when the line is fully shown.
        EXPECT_LT(said->getOpacity(), 64) << "a line fades in";
        stepSeconds(1.1f);
        EXPECT_EQ(said->getOpacity(), 255);
        tapPanel();
    }
    EXPECT_EQ(ends, std::vector<int>{0});
}

TEST_F(StoryTest, ANextNamingNoCommandEndsThePart) {
    writeStory(0, script(R"({"command_0":)" + line(0, 9, "lost") + "}"));
    level->showStory(0);
    stepSeconds(0.2f);
    // Drops what loading and showing have logged, so the message looked for below comes from the
    // tap.
    log.takeLines();
    tapPanel();
    EXPECT_TRUE(log.sawLineContaining("part 0 has no command 9"));
    tapPanel();
    EXPECT_EQ(ends, std::vector<int>{0});
    // A part that stayed busy would still count as being played after its end was reported.
    EXPECT_FALSE(StoryMgr::getInstance()->getPart(0)->isBusy());
}

TEST_F(StoryTest, AMalformedScriptLoadsWhatIsValidAndLogsTheRest) {
    // commands is how many commands survive loading, and logged is a piece of the message expected
    // for the defect. A defect may cost one command, the whole part, or nothing but a message.
    struct Row {
        const char* name;
        std::string file; // empty: none written
        size_t commands;
        const char* logged;
    };
    const std::string say = line(0, -1, "fine");
    // In the first row two valid lines surround a gap, and one command is expected, not two. The
    // short reward and the short choice are kept, so they count as 1.
    const Row rows[] = {
        {"a member missing", script(R"({"command_0":)" + say + R"(,"command_2":)" + say + "}"), 1,
         "story_start.command_1 skipped: missing"},
        {"an id of the wrong type",
         script(R"({"command_0":{"action":"say","id":"zero","next":-1,"config":"x","target":0}})"), 0,
         "story_start.command_0 skipped"},
        {"an unknown action", script(R"({"command_0":{"action":"dance","id":0,"next":-1}})"), 0,
         "an unknown action"},
        {"rewarditem shorter",
         script(
             R"({"command_0":{"action":"reward","id":0,"next":-1,"config":"x","rewarditem":[],"rewardnum":[5]}})"),
         1, "shorter than \"rewardnum\""},
        {"selectnext shorter",
         script(R"({"command_0":{"action":"select","id":0,"config":["a","b"],"selectnext":[3]}})"), 1,
         "2 answers but 1 \"selectnext\""},
        {"a part that is no object", R"({"posid":0,"story_start":[],"story_boss":{},"story_end":{}})", 0,
         "has no object \"story_start\""},
        {"not JSON", "{\"posid\":0,", 0, "does not parse"},
        {"no file", "", 0, "is missing or empty"},
    };
    int index = 40;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a number of its own, 41 to 48, so no row reads another's script. The last
        // row writes nothing and relies on the bundle having no story 48.
        ++index;
        if (!row.file.empty()) {
            writeStory(index, row.file);
        }
        log.takeLines();
        // Loads part 0 directly, without the story manager or the level screen, so only the
        // parsing is tested.
        CommandMgr part;
        part.loadStory(index, 0);
        EXPECT_EQ(part.getCommands().size(), row.commands);
        EXPECT_TRUE(log.sawLineContaining(row.logged));
    }
    CommandMgr shortChoice;
    writeStory(60, script(R"({"command_0":{"action":"select","id":0,"config":["a","b"],"selectnext":[3]}})"));
    shortChoice.loadStory(60, 0);
    ASSERT_EQ(shortChoice.getCommands().size(), 1u);
    auto* choice = dynamic_cast<SelectCommonds*>(shortChoice.getCommands().at(0));
    ASSERT_NE(choice, nullptr);
    // An answer without a target is dropped: two answers and one selectnext leave one choice,
    // which leads to 3.
    EXPECT_EQ(choice->getChoices().size(), 1u);
    EXPECT_EQ(choice->getChoices()[0].next, 3);
}

TEST_F(StoryTest, AGarbageHalfOrEmptyScriptIsCountedAsADamagedStoryAndAnAbsentOneAsMissing) {
    const std::string whole = script(tessel::joinText(R"({"command_0":)", line(0, -1, "fine"), "}"));
    const struct Row {
        const char* name;
        int index;
        // Here an empty string does write a file, one of zero bytes; in the table of the test
        // above it means that no file is written.
        std::string file; // "-": none written
    } rows[] = {
        {"garbage", 71, std::string("\x5a\x01\xff not a script", 20)},
        {"half", 72, whole.substr(0, whole.size() / 2)},
        {"empty", 73, ""},
        {"absent", 74, "-"},
    };
    // The record is shared by the whole process, so it is emptied here to drop earlier misses and
    // again at the end to keep these deliberate ones from later tests.
    tessel::ResourceMisses::clear();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.file != "-") {
            writeStory(row.index, row.file);
        }
        CommandMgr part;
        part.loadStory(row.index, 0);
        EXPECT_TRUE(part.getCommands().empty()) << "the level plays without its story";
    }
    // The order is that of loading. An unreadable script is listed under "story", while an absent
    // one appears only among the plain misses, under "file".
    EXPECT_EQ(tessel::ResourceMisses::damagedLines(),
              (std::vector<std::string>{"story: story/story71.json", "story: story/story72.json",
                                        "story: story/story73.json"}));
    EXPECT_EQ(tessel::ResourceMisses::lines(), std::vector<std::string>{"file: story/story74.json"});
    tessel::ResourceMisses::clear();
}

TEST_F(StoryTest, ALevelScreenDestroyedMidChoiceTakesItsStoryListenerAndThePartPlaysAgain) {
    writeStory(0, script(R"({"command_0":{"action":"select","id":0,"config":["Yes","No"],"selectnext":[1,1]},
        "command_1":)" + line(1, -1, "done") +
                         "}"));
    level->showStory(0);
    stepSeconds(0.2f);
    ASSERT_NE(level->getSelectMenu(), nullptr);
    ASSERT_TRUE(StoryMgr::getInstance()->getPart(0)->isWaitChoice());
    scene->removeChild(level);
    // The scene owned the screen, so this pointer is stale after the removal. The fixture's
    // storyEnd tests it for null before using it.
    level = nullptr;
    step();
    tapPanel(); // nothing left to take it
    EXPECT_TRUE(ends.empty());

    // The story manager outlives the screen and its part is still waiting for the choice;
    // reloading gives a fresh part that can be shown again.
    StoryMgr::getInstance()->reloadParts();
    level = GameLayer::create();
    ASSERT_NE(level, nullptr);
    scene->addChild(level);
    level->showStory(0);
    stepSeconds(0.2f);
    Menu* choices = level->getSelectMenu();
    ASSERT_NE(choices, nullptr) << "the old choice no longer holds the part";
    tapNode(choices->getChildren().at(0));
    stepSeconds(0.1f);
    EXPECT_EQ(panelTexts(), (std::vector<std::string>{"", "done"}));
}

TEST_F(StoryTest, AStoryRewardShowsOverTheMainMenuOrElseOverTheRunningScene) {
    // Looks at direct children only, so a pop-up under the menu does not count as one under the
    // scene, although the menu is itself in the scene.
    const auto popupUnder = [](Node* parent) {
        for (Node* child : parent->getChildren()) {
            if (dynamic_cast<PopRewardLayer*>(child)) {
                return true;
            }
        }
        return false;
    };
    level->showStoryReward({RewardItem{-100, 50, 0, 0}});
    EXPECT_TRUE(popupUnder(menu));
    menu->removeAllChildren();
    // Only the main screen object goes; its node stays in the scene, emptied above, so the second
    // pop-up cannot be confused with the first.
    mainScreen.reset(); // no main menu
    level->showStoryReward({RewardItem{-100, 50, 0, 0}});
    EXPECT_TRUE(popupUnder(scene)) << "not lost for want of a main menu";
}
