// The dungeons on the real bundle: the server weekday from our own ranking service on 127.0.0.1 (and
// Monday before any reply), the free entries left and the cost of the next entry, entering through the
// go button onto a real battle map (paid and counted, read back from the save file), and the mission
// counter's fonts.
#include "scenes/DungeonLayer.h"

#include <gtest/gtest.h>

#include "activities/ActivityScreenTest.h"
#include "base/TextJoin.h"
#include "fight/Player.h"
#include "net/NetDataMgr.h"
#include "net/NetSettings.h"
#include "net/RankServiceProcess.h"
#include "scenes/GameMap.h"
#include "ui/TextAtlas.h"
#include "ui/Widget.h"

using namespace tessel;

namespace {

// Checks which dungeons open on which weekday, what an entry costs, and how the go button turns a
// battle map on the scene into a dungeon fight. A test may first serve a date, then sets the entry
// count and crystals, puts a map on the scene, opens the screen and taps. The results are read
// from the map and from the reopened save. The last tests cover the mission node, which shows a
// goal's icon and its counter.
class DungeonLayerTest : public ActivityScreenTest {
protected:
    void SetUp() override { ActivityScreenTest::SetUp(); }
    void TearDown() override {
        // The settings are static and would point later tests at a service that has stopped, so
        // they go back to their defaults. The service itself is stopped last, after the screens
        // are gone.
        NetSettings::set(NetSettings{});
        ActivityScreenTest::TearDown();
        _service.stop();
    }
    /// The server's date through a ranking reply of our own service, pinned at the date.
    void serveDate(const char* date) {
        // A test may call this once for each date, so the service of the previous date is stopped
        // first; each date also has its own database file.
        _service.stop();
        ASSERT_TRUE(_service.start(_scratch.file(tessel::joinText("ranks-", date, ".db")),
                                   std::string(date) + " 10:00:00"));
        NetSettings settings;
        settings.rankServiceUrl = _service.rankUrl();
        NetSettings::set(settings);
        bool answered = false;
        // The flag is set only after the reply is parsed, so the weekday is ready when the wait
        // below ends. The callback holds a reference to the local flag, which is why this function
        // waits for the answer, for at most 600 steps.
        NetDataMgr::getInstance()->requestUpdateRole(
            [&answered](network::HttpClient* client, network::HttpResponse* response) {
                NetDataMgr::getInstance()->parseRankReply(client, response);
                answered = true;
            });
        ASSERT_TRUE(stepUntil([&answered] { return answered; }, 600));
    }
    static void setEntries(int dungeon, int entries, int crystals) {
        UserData* data = UserData::getInstance();
        data->current().dungeonTimes[dungeon] = entries;
        // addCrystal() takes a difference and not a balance: to go from 2 crystals to 9 it is
        // given 7. The amount is negative when the balance has to go down.
        data->addCrystal(crystals - data->getCrystal());
        data->saveAll(true);
    }
    static ui::Widget* goButton(DungeonLayer* screen, int dungeon) {
        return findLayoutChild<ui::Widget>(screen->layout(), tessel::joinText("node_", dungeon, "/btn_go"));
    }
    static Node* group(DungeonLayer* screen, int dungeon) {
        return findLayoutNode(screen->layout(), tessel::joinText("node_", dungeon));
    }
    // The map has to be on the scene before the go button is tapped, because the screen enters the
    // dungeon through it. It is added directly, without the frames that open() steps for a sliding
    // screen.
    GameMap* openBattleMap() {
        GameMap* map = GameMap::create(0);
        EXPECT_NE(map, nullptr);
        if (map) {
            _scene->addChild(map);
        }
        return map;
    }

    // TearDown stops it in every test, also in those that never started it.
    net_test::RankServiceProcess _service;
};

TEST_F(DungeonLayerTest, TheServerWeekdayOpensTheDungeons) {
    struct Case {
        const char* date; // null: no reply yet
        int weekday;
        bool open[3];
    };
    // Weekdays run from 1 for Monday to 7 for Sunday. The case without a reply must stay first,
    // because the manager keeps the date of the last reply it has parsed.
    for (const Case& c :
         {Case{nullptr, 1, {true, false, false}}, Case{"2016-10-02", 7, {true, true, true}},
          Case{"2016-10-03", 1, {true, false, false}}, Case{"2016-10-04", 2, {false, true, false}}}) {
        SCOPED_TRACE(c.date ? c.date : "no reply");
        if (c.date) {
            serveDate(c.date);
        }
        ASSERT_EQ(NetDataMgr::getInstance()->getServerWeekday(), c.weekday);
        DungeonLayer* screen = open(DungeonLayer::create());
        ASSERT_NE(screen, nullptr);
        for (int i = 0; i < 3; ++i) {
            // No entry has been used, so an open dungeon shows all five free entries and a closed
            // one shows zero.
            EXPECT_EQ(goButton(screen, i)->isEnabled(), c.open[i]) << i;
            EXPECT_TRUE(shows(findLayoutNode(group(screen, i), "time"),
                              c.open[i] ? "dungeon_text_time5.png" : "dungeon_text_time0.png"))
                << i;
        }
        screen->removeFromParentAndCleanup(true);
    }
}

TEST_F(DungeonLayerTest, EntriesAfterTheFifthCostCrystalsAndTheNinthIsRefused) {
    // All three dungeons are open on a Sunday, so only the entry count and the crystals decide
    // whether dungeon 1 can be entered.
    serveDate("2016-10-02"); // a Sunday
    struct Case {
        int entries, crystals;
        const char* costShown; // null: no cost label
        bool enters;
        int crystalsAfter;
    };
    // With 4 entries used the fifth is still free. With 5 used the next costs 10, so 12 crystals
    // leave 2 and 9 are too few. With 7 used it costs 30, and with 8 used no price is shown and no
    // entry is possible.
    for (const Case& c :
         {Case{4, 0, nullptr, true, 0}, Case{5, 12, "10", true, 2}, Case{5, 9, "10", false, 9},
          Case{7, 30, "30", true, 0}, Case{8, 100, nullptr, false, 100}}) {
        // Puts both inputs into one number for the failure message: 5 entries and 12 crystals read
        // as 5012.
        SCOPED_TRACE(c.entries * 1000 + c.crystals);
        setEntries(1, c.entries, c.crystals);
        GameMap* map = openBattleMap();
        ASSERT_NE(map, nullptr);
        DungeonLayer* screen = open(DungeonLayer::create());
        ASSERT_NE(screen, nullptr);
        Node* dungeon = group(screen, 1);
        auto* cost = dynamic_cast<ui::TextAtlas*>(dungeon->getChildByName(DungeonLayer::kCostLabelName));
        EXPECT_EQ(cost != nullptr, c.costShown != nullptr);
        if (cost && c.costShown) {
            EXPECT_EQ(cost->getString(), c.costShown);
            EXPECT_TRUE(shows(findLayoutNode(dungeon, "des"), "dungeon_text_tz2.png"));
        }
        // The button depends on the count and not on the crystals: with 5 entries and 9 crystals
        // it is enabled, and the tap is what gets refused.
        EXPECT_EQ(goButton(screen, 1)->isEnabled(), c.entries < 8);
        tapNode(screen->layout(), "node_1/btn_go");
        EXPECT_EQ(firstChildOf<DungeonLayer>(_scene) == nullptr, c.enters);
        // Mode 3 is the dungeon fight; a refused entry must leave the map in its starting mode 0.
        EXPECT_EQ(map->getFightMode(), c.enters ? 3 : 0);
        if (c.enters) {
            EXPECT_EQ(map->getDungeonId(), 1);
        } else {
            screen->removeFromParentAndCleanup(true);
        }
        map->removeFromParentAndCleanup(true);
        step(2);
        UserData* save = reopenSave();
        EXPECT_EQ(save->getCrystal(), c.crystalsAfter);
        // The count goes up only together with a successful entry, so a refusal costs neither
        // crystals nor one of the day's entries.
        EXPECT_EQ(save->current().dungeonTimes[1], c.enters ? c.entries + 1 : c.entries);
    }
}

TEST_F(DungeonLayerTest, ADamagedNegativeCountReadsAsNoEntryYet) {
    // No date is served here, so it counts as Monday and dungeon 0 is open.
    setEntries(0, -3, 0);
    GameMap* map = openBattleMap();
    ASSERT_NE(map, nullptr);
    DungeonLayer* screen = open(DungeonLayer::create());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(shows(findLayoutNode(group(screen, 0), "time"), "dungeon_text_time5.png"));
    tapNode(screen->layout(), "node_0/btn_go");
    EXPECT_EQ(map->getDungeonId(), 0);
    EXPECT_EQ(map->getFightMode(), 3);
    // The entry is counted from zero and saved as 1; adding one to the damaged value would have
    // given -2.
    EXPECT_EQ(reopenSave()->current().dungeonTimes[0], 1);
}

TEST_F(DungeonLayerTest, WithoutABattleMapNothingIsPaidOrCounted) {
    // The next entry would cost crystals and 50 are enough to pay for it, so the missing map is
    // the only thing that stops it.
    setEntries(0, 6, 50);
    DungeonLayer* screen = open(DungeonLayer::create());
    ASSERT_NE(screen, nullptr);
    tapNode(screen->layout(), "node_0/btn_go");
    EXPECT_NE(firstChildOf<DungeonLayer>(_scene), nullptr);
    UserData* save = reopenSave();
    EXPECT_EQ(save->getCrystal(), 50);
    EXPECT_EQ(save->current().dungeonTimes[0], 6);
}

TEST_F(DungeonLayerTest, AColourMissionShowsThePortraitOfWhoPlaysThatColour) {
    Player* party = Player::create();
    ASSERT_NE(party, nullptr);
    _scene->addChild(party);
    for (int colour = 0; colour < 4; ++colour) {
        SCOPED_TRACE(colour);
        // The node is given only the colour, so it has to find the party by itself; the party is
        // therefore put on the scene first.
        DungeonMissionNode* mission = DungeonMissionNode::create(colour);
        ASSERT_NE(mission, nullptr);
        const int role = party->getRoleIdByEle(colour);
        // A negative role would mean that nobody in the party plays the colour, and no portrait
        // name could be built from it.
        ASSERT_GE(role, 0);
        EXPECT_TRUE(shows(findLayoutNode(mission->getChildren().at(0), "icon_mission"),
                          tessel::joinText("dungeon_icon_player_", role, ".png")));
    }
    party->removeFromParentAndCleanup(true);
    // Without a party the layout's own icon stays.
    DungeonMissionNode* lone = DungeonMissionNode::create(1);
    ASSERT_NE(lone, nullptr);
    EXPECT_NE(lone->counter(), nullptr);
}

TEST_F(DungeonLayerTest, TheMissionCounterSwitchesItsFontAtTheGoal) {
    DungeonMissionNode* mission = DungeonMissionNode::create(4);
    ASSERT_NE(mission, nullptr);
    _scene->addChild(mission);
    EXPECT_TRUE(
        shows(findLayoutNode(mission->getChildren().at(0), "icon_mission"), "dungeon_icon_effect_4.png"));
    // Kept only to compare addresses; the label may be freed once it is replaced, so it is not
    // read through this pointer afterwards.
    ui::TextAtlas* first = mission->counter();
    ASSERT_NE(first, nullptr);
    mission->setProgress(1, 3);
    EXPECT_EQ(mission->counter(), first) << "the open side keeps its label";
    EXPECT_EQ(mission->counter()->getString(), "1/3");
    mission->setProgress(3, 3);
    ui::TextAtlas* reached = mission->counter();
    // Reaching the goal puts a new label with other digits in place of the old one, and the parent
    // check below makes sure that the new label is attached.
    EXPECT_NE(reached, first);
    EXPECT_TRUE(mission->goalReached());
    EXPECT_STREQ(mission->counterDigits(), DungeonMissionNode::kReachedDigits);
    EXPECT_EQ(reached->getString(), "3/3");
    EXPECT_NE(reached->getParent(), nullptr);
    // Going beyond the goal stays on the reached side, so the label is kept and only its text
    // changes.
    mission->setProgress(4, 3);
    EXPECT_EQ(mission->counter(), reached);
    EXPECT_EQ(reached->getString(), "4/3");
    // Progress can also fall: 2 of 3 is below the goal again, so the counter goes back to the open
    // digits.
    mission->setProgress(2, 3);
    EXPECT_FALSE(mission->goalReached());
    EXPECT_STREQ(mission->counterDigits(), DungeonMissionNode::kOpenDigits);
    EXPECT_EQ(mission->counter()->getString(), "2/3");
    step(30); // the pulse ends at its own size
    EXPECT_FLOAT_EQ(mission->counter()->getScale(), 1.0f);
}

} // namespace
