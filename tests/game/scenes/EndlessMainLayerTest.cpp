// The endless mode's screen on the real bundle, headless: the day's price and what a start takes (read
// back from the save file), "connecting..." until our own ranking service on 127.0.0.1 answers and the
// table's places then, the offline label without a service, and the first visit's nickname dialog.
#include "scenes/EndlessMainLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "data/UserData.h"
#include "extensions/TableViewCell.h"
#include "ground/PlatformBridge.h"
#include "net/NetDataMgr.h"
#include "net/NetSettings.h"
#include "net/RankServiceProcess.h"
#include "scenes/ScreenTestSupport.h"
#include "ui/ImageView.h"
#include "ui/TextAtlas.h"
#include "widgets/LayoutChild.h"

using namespace tessel;

namespace {

// Drives the endless mode's screen with scripted taps and frames, while the start of a run, the
// nickname dialog and the message box are replaced by hooks that only record their calls. A test
// prepares the save and, where it needs places, the network settings before it makes the layer,
// then looks at the layer's nodes by their layout paths. The hooks are static and capture the
// fixture, so TearDown takes them back before the fixture dies. The cleaning of nicknames is a
// static function and is tested without any screen.
class EndlessMainLayerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Sprite frames are found by name in one shared cache, so both sheets go in before a layer
        // is made.
        for (const char* sheet : {"ui/comui.plist", "ui/rankui.plist"}) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        setMessageBoxPresenter([this](const std::string& text) { _messages.push_back(text); });
        EndlessMainLayer::setStartEndlessRun([this] {
            ++_runs;
            return true;
        });
        // The flag tells the two uses apart: false on the first visit, true when the player opens
        // the dialog from the own record.
        EndlessMainLayer::setNickDialogMaker([this](bool closable) {
            _nickDialogs.push_back(closable);
            return Node::create();
        });
        // Marks the first visit as over, so that open() brings up no nickname dialog; the test of
        // the first visit sets it back to 0.
        UserData::getInstance()->current().endlessGuided = 1;
        _scene = Scene::create();
        show(_scene);
    }
    void TearDown() override {
        EndlessMainLayer::setStartEndlessRun(nullptr);
        EndlessMainLayer::setNickDialogMaker(nullptr);
        setMessageBoxPresenter(nullptr);
        // Drops the service address a test may have set, so the next test starts without a service
        // again.
        NetSettings::set(NetSettings{});
        ScreenTest::TearDown();
        _service.stop();
    }
    // Reports a failure without stopping, because a function that returns a value cannot use the
    // ASSERT macros; callers have to check for null themselves.
    EndlessMainLayer* open() {
        EndlessMainLayer* endless = EndlessMainLayer::create();
        EXPECT_NE(endless, nullptr);
        if (endless) {
            _scene->addChild(endless);
            step(30); // the slide in
        }
        return endless;
    }
    // A failed ASSERT here leaves only this helper, not the calling test. The extra frame lets the
    // tap take effect before the caller looks.
    void tapButton(EndlessMainLayer* endless, const char* path) {
        Node* button = findLayoutNode(endless->layout(), path);
        ASSERT_NE(button, nullptr) << path;
        const Vec2 at = worldPosition(button);
        tap(at.x, at.y);
        step();
    }

    Scene* _scene = nullptr;
    net_test::RankServiceProcess _service;
    std::vector<std::string> _messages;
    std::vector<bool> _nickDialogs;
    int _runs = 0;
};

// The start is free at a count of 0 or below and costs 20 crystals at 2. With count 2 and 19
// crystals it is refused with one message, and both numbers stay. A count of -4 is treated as 0,
// so it ends at 1 and not at -3.
TEST_F(EndlessMainLayerTest, TheDaysPriceIsTakenOnlyWhenThereAreCrystalsEnough) {
    struct Case {
        int count, crystals;
        bool starts;
        int crystalsAfter, countAfter;
    };
    for (const Case& c : {Case{0, 0, true, 0, 1}, Case{2, 20, true, 0, 3}, Case{2, 19, false, 19, 2},
                          Case{-4, 0, true, 0, 1}}) {
        // Packs the row into one number for the failure message: count 2 with 19 crystals reads
        // 219.
        SCOPED_TRACE(c.count * 100 + c.crystals);
        _messages.clear();
        _runs = 0;
        UserData* save = UserData::getInstance();
        save->current().endlessCount = c.count;
        // Adds the difference, which may be negative: the third row leaves 19 crystals behind, so
        // the last row adds -19 to reach 0.
        save->addCrystal(c.crystals - save->getCrystal());
        // Puts the prepared numbers on disk, so that the read back finds them even after a refused
        // start, which takes nothing.
        save->saveAll(true);
        EndlessMainLayer* endless = open();
        ASSERT_NE(endless, nullptr);
        Node* free = findLayoutNode(endless->layout(), "main_bg/cost_0");
        Node* paid = findLayoutNode(endless->layout(), "main_bg/cost_1");
        ASSERT_TRUE(free && paid);
        EXPECT_EQ(free->isVisible(), c.count <= 0);
        EXPECT_EQ(paid->isVisible(), c.count > 0);
        tapButton(endless, "main_bg/bt_goin");
        EXPECT_EQ(_runs, c.starts ? 1 : 0);
        EXPECT_EQ(_messages.size(), c.starts ? 0u : 1u);
        EXPECT_EQ(EndlessMainLayer::getInstance() == nullptr, c.starts);
        // A started run has already taken the layer down, but a refused one leaves it open, and
        // the next row needs a scene without it.
        if (!c.starts) {
            endless->removeFromParentAndCleanup(true);
        }
        UserData::destroyInstance(); // read back from the save file
        EXPECT_EQ(UserData::getInstance()->getCrystal(), c.crystalsAfter);
        EXPECT_EQ(UserData::getInstance()->current().endlessCount, c.countAfter);
    }
}

// Makes the layer directly and not through open(), whose 30 frames could already bring the reply;
// the connecting label is checked before any frame has run.
TEST_F(EndlessMainLayerTest, TheTableWaitsForTheServicesReplyAndShowsThePlaces) {
    ASSERT_TRUE(_service.start(_scratch.file("ranks.db"), "2016-10-01 09:30:00"));
    NetSettings settings;
    settings.rankServiceUrl = _service.rankUrl();
    NetSettings::set(settings);
    // The literal is split because a hex escape swallows all hex digits after it, and a, b and c
    // are such digits. Without its two control bytes the name is cut at 12 characters: "Ann" and
    // the nine letters up to i.
    UserData::getInstance()->current().nick = "Ann\x01\x1f"
                                              "abcdefghijklmnop";
    UserData::getInstance()->current().headId = 9;
    EndlessMainLayer* endless = EndlessMainLayer::create();
    ASSERT_NE(endless, nullptr);
    _scene->addChild(endless);
    ASSERT_NE(endless->connectingLabel(), nullptr);
    ASSERT_NE(endless->table(), nullptr);
    EXPECT_TRUE(endless->connectingLabel()->isVisible());
    EXPECT_EQ(endless->connectingLabel()->getString(), EndlessMainLayer::kConnecting);
    EXPECT_FALSE(endless->table()->isVisible());

    // The reply comes from another process, so the wait is counted in frames with a limit; the
    // frame after it lets the layer swap the label for the table.
    ASSERT_TRUE(stepUntil([] { return NetDataMgr::getInstance()->isRankLoaded(); }, 600));
    step();
    EXPECT_FALSE(endless->connectingLabel()->isVisible());
    EXPECT_TRUE(endless->table()->isVisible());
    struct Case {
        int index;
        const char* medal; // null: the number shows
    };
    // Indexes count from 0 and places from 1: 0 to 2 show a medal, index 3 shows "4" and index 29
    // shows "30".
    for (const Case& c : {Case{0, "rank_first.png"}, Case{1, "rank_second.png"}, Case{2, "rank_third.png"},
                          Case{3, nullptr}, Case{29, nullptr}}) {
        SCOPED_TRACE(c.index);
        // A cell scrolled out of view is asked of the data source, as the table would on a scroll.
        extension::TableViewCell* filled = endless->table()->cellAtIndex(c.index);
        if (!filled) {
            filled = endless->table()->getDataSource()->tableCellAtIndex(endless->table(), c.index);
        }
        ASSERT_NE(filled, nullptr);
        Node* item = findLayoutNode(filled->getChildByTag(RankTableDataSrc::kContentTag), "item");
        ASSERT_NE(item, nullptr);
        auto* medal = findLayoutChild<ui::ImageView>(item, "rank_0");
        auto* place = findLayoutChild<ui::TextAtlas>(item, "rank_1");
        ASSERT_TRUE(medal && place);
        EXPECT_EQ(medal->isVisible(), c.medal != nullptr);
        EXPECT_EQ(place->isVisible(), c.medal == nullptr);
        if (!c.medal) {
            EXPECT_EQ(place->getString(), std::to_string(c.index + 1));
        }
    }
    EXPECT_EQ(EndlessMainLayer::shownNick(UserData::getInstance()->current().nick), "Annabcdefghi");
    // A head id of 9 falls back to frame 0, while 5 keeps its own frame.
    EXPECT_EQ(EndlessMainLayer::headFrame(9), "rank_head_0.png");
    EXPECT_EQ(EndlessMainLayer::headFrame(5), "rank_head_5.png");
}

// Only the hiding bytes go, not the text around them: the escape row loses its first byte and
// keeps "[31m". Invalid bytes are dropped too, while valid Chinese characters pass unchanged.
TEST(EndlessMainLayerNick, ANicknameFromTheServiceIsShownWithoutWhatHidesOrTurnsText) {
    struct Row {
        const char* name;
        std::string nick, shown;
    };
    // The nul row gives its length, as a plain literal would end at the nul. In the last row the
    // mark goes first and the cut follows, so the full 12 of the 14 letters remain; the opposite
    // order would leave fewer.
    const Row rows[] = {
        {"plain", "Rook", "Rook"},
        {"escape", "Ann\x1b[31mRed", "Ann[31mRed"},
        {"carriage return and line feed", "a\rb\nc", "abc"},
        {"bell", "ding\x07", "ding"},
        {"nul", std::string("x\0y", 3), "xy"},
        {"next line (C1)", "a\xc2\x85z", "az"},
        {"right-to-left override",
         "\xe2\x80\xae"
         "evil.exe",
         "evil.exe"},
        {"line separator", "one\xe2\x80\xa8two", "onetwo"},
        {"paragraph separator", "one\xe2\x80\xa9two", "onetwo"},
        {"isolates", "\xe2\x81\xa6iso\xe2\x81\xa9", "iso"},
        {"marks", "\xe2\x80\x8fm\xe2\x80\x8e\xd8\x9c", "m"},
        {"embeddings",
         "\xe2\x80\xaa"
         "e\xe2\x80\xac",
         "e"},
        {"invalid bytes", "ok\xff\xfe", "ok"},
        {"Chinese stays", "\xe4\xb8\xad\xe6\x96\x87", "\xe4\xb8\xad\xe6\x96\x87"},
        {"cut after cleaning",
         "\xe2\x80\xae"
         "abcdefghijklmn",
         "abcdefghijkl"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EndlessMainLayer::shownNick(row.nick), row.shown);
    }
}

// No service address is set here, so the label goes to the offline text. The dialog opens by
// itself during open() and cannot be closed; the close button at the end takes the whole layer
// down.
TEST_F(EndlessMainLayerTest, WithoutAServiceTheLabelSaysSoAndTheFirstVisitAsksForANickname) {
    UserData::getInstance()->current().endlessGuided = 0;
    EndlessMainLayer* endless = open();
    ASSERT_NE(endless, nullptr);
    EXPECT_EQ(_nickDialogs, std::vector<bool>{false});
    ASSERT_NE(endless->connectingLabel(), nullptr);
    EXPECT_TRUE(endless->connectingLabel()->isVisible());
    EXPECT_EQ(endless->connectingLabel()->getString(), EndlessMainLayer::kOffline);
    tapButton(endless, "main_bg/bt_self"); // the own record opens the dialog with its close
    EXPECT_EQ(_nickDialogs, (std::vector<bool>{false, true}));
    tapButton(endless, "main_bg/bt_close");
    EXPECT_EQ(EndlessMainLayer::getInstance(), nullptr);
}

} // namespace

namespace {

TEST_F(EndlessMainLayerTest, TheRulesPulseOpenOverTheScreenAndCloseOnTheirButton) {
    EndlessMainLayer* endless = open();
    ASSERT_NE(endless, nullptr);
    Node* rulesButton = findLayoutNode(endless->layout(), "main_bg/bt_gonggao");
    ASSERT_NE(rulesButton, nullptr);
    float largest = 1.0f;
    // Keeps the largest scale of 60 frames, because one frame could catch the pulse at its small
    // end.
    for (int frame = 0; frame < 60; ++frame) {
        step();
        largest = std::max(largest, rulesButton->getScale());
    }
    EXPECT_GT(largest, 1.1f);
    tapButton(endless, "main_bg/bt_gonggao");
    Node* rules = endless->getChildByName(EndlessMainLayer::kRulesName);
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->getLocalZOrder(), EndlessMainLayer::kDialogZOrder);
    // The rules are a node of their own with their layout as first child, so their button is not
    // found from the screen's layout.
    Node* know = findLayoutNode(rules->getChildren().at(0), "main_bg/bt_know");
    ASSERT_NE(know, nullptr);
    const Vec2 at = worldPosition(know);
    tap(at.x, at.y);
    step();
    EXPECT_EQ(endless->getChildByName(EndlessMainLayer::kRulesName), nullptr);
}

} // namespace
