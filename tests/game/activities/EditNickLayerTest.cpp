// The nickname editor on the real bundle: the titles and the default name, the field's cut at ten
// characters, refused names that keep the dialog open and change nothing, the lift over the keyboard,
// a head tap restoring the saved name, and a confirmed name saved and sent to our own ranking service
// on 127.0.0.1.
#include "activities/EditNickLayer.h"

#include <gtest/gtest.h>

#include "activities/ActivityScreenTest.h"
#include "base/TextJoin.h"
#include "net/NetDataMgr.h"
#include "net/NetSettings.h"
#include "net/RankRecords.h"
#include "net/RankServiceProcess.h"
#include "ui/TextField.h"

using namespace tessel;

namespace {

// Opens the real dialog on the test scene, drives it by taps on named layout nodes, and judges it
// by its field, by whether it is still a child of the scene, and by the save read again through
// reopenSave. An accepted name takes the dialog off the scene, so a test opens another one before
// it looks further; a refused name leaves the same dialog usable. The network settings are shared
// by the whole process, so the teardown puts the defaults back before the base class cleans up,
// and stops the service last. That stop also runs after tests that never started the service.
class EditNickLayerTest : public ActivityScreenTest {
protected:
    void TearDown() override {
        NetSettings::set(NetSettings{});
        ActivityScreenTest::TearDown();
        _service.stop();
    }
    EditNickLayer* openDialog() { return open(EditNickLayer::create()); }
    void confirm(EditNickLayer* dialog) { tapNode(dialog->layout(), "main_bg/bt_sure"); }

    net_test::RankServiceProcess _service;
};

TEST_F(EditNickLayerTest, AFirstNameStartsAsTheDefaultAndIsSavedWithTheHead) {
    EditNickLayer* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // The two titles exclude each other: title_1 belongs to a first naming, title_0 to a later
    // change, so they swap once a name has been saved.
    EXPECT_FALSE(findLayoutNode(dialog->layout(), "title_0")->isVisible());
    EXPECT_TRUE(findLayoutNode(dialog->layout(), "title_1")->isVisible());
    EXPECT_FALSE(findLayoutNode(dialog->layout(), "main_bg/bt_dice")->isVisible());
    ASSERT_NE(dialog->nameField(), nullptr);
    EXPECT_EQ(dialog->nameField()->getString(), "Hero");
    tapNode(dialog->layout(), "main_bg/bt_head_4");
    confirm(dialog);
    EXPECT_EQ(firstChildOf<EditNickLayer>(_scene), nullptr);
    UserData* save = reopenSave();
    EXPECT_EQ(save->current().nick, "Hero");
    EXPECT_EQ(save->current().headId, 4);

    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(findLayoutNode(dialog->layout(), "title_0")->isVisible());
    EXPECT_FALSE(findLayoutNode(dialog->layout(), "title_1")->isVisible());
    EXPECT_EQ(dialog->selectedHead(), 4);
}

TEST_F(EditNickLayerTest, TheFieldKeepsTenCharacters) {
    EditNickLayer* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // Set from code, not typed, so the cut has to happen in setString itself: 15 letters go in and
    // the first ten stay.
    dialog->nameField()->setString("abcdefghijklmno");
    EXPECT_EQ(dialog->nameField()->getString(), "abcdefghij");
    dialog->nameField()->setString(
        "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    // The limit counts characters, not bytes: ten characters of two bytes make 20. A cut at ten
    // bytes would have left five.
    EXPECT_EQ(dialog->nameField()->getString().size(), 20u) << "ten two-byte characters";
}

TEST_F(EditNickLayerTest, ARefusedNameKeepsTheDialogOpenAndChangesNothing) {
    UserData::getInstance()->current().nick = "Mira";
    UserData::getInstance()->current().headId = 1;
    // Known values go into the save first, so that the check after reopening can tell an untouched
    // save from one that took head 5.
    UserData::getInstance()->saveAll(true);
    EditNickLayer* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    tapNode(dialog->layout(), "main_bg/bt_head_5");
    for (const char* name : {"Admin42", "   ", ""}) {
        SCOPED_TRACE(name);
        // Cleared in each round, so the comparison below proves exactly one message for each
        // refusal.
        _messages.clear();
        dialog->nameField()->setString(name);
        confirm(dialog);
        EXPECT_EQ(_messages, std::vector<std::string>{"That name cannot be used."});
        EXPECT_EQ(firstChildOf<EditNickLayer>(_scene), dialog);
    }
    UserData* save = reopenSave();
    EXPECT_EQ(save->current().nick, "Mira");
    EXPECT_EQ(save->current().headId, 1);
}

TEST(NickCheck, BlankNamesControlCharactersAndListedWordsAreRefused) {
    struct Case {
        const char* name;
        bool forbidden;
    };
    // A space inside a name is fine, but a name of spaces alone is blank. The tab and 0x7F are
    // control characters, and the bytes FF FE are not valid UTF-8.
    for (const Case& c : {Case{"Hero", false}, Case{"\xE4\xB8\xAD\xE6\x96\x87", false},
                          Case{"Ann Lee", false}, Case{"", true}, Case{"  ", true}, Case{"a\tb", true},
                          Case{"a\x7f", true}, Case{"\xff\xfe", true}}) {
        EXPECT_EQ(isNickForbidden(c.name), c.forbidden) << c.name;
    }
}

TEST_F(EditNickLayerTest, TheListedWordsComeFromTheBundle) {
    // A listed word counts in upper or lower case and also in the middle of a name. "Moderate"
    // shares seven letters with "MODERATOR" and still passes, so a common beginning is not enough.
    EXPECT_TRUE(isNickForbidden("xXGameMasterXx"));
    EXPECT_TRUE(isNickForbidden("MODERATOR"));
    EXPECT_FALSE(isNickForbidden("Moderate"));
}

TEST_F(EditNickLayerTest, TheDialogRisesWhileTheKeyboardIsAttached) {
    EditNickLayer* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // Read before the field is tapped, since both later checks measure from this resting height.
    const float rest = dialog->layout()->getPositionY();
    tapNode(dialog->layout(), "main_bg/your_name");
    // The dialog moves over several frames; 20 are run so that it has arrived, and the half unit
    // of tolerance takes up rounding.
    step(20);
    EXPECT_NEAR(dialog->layout()->getPositionY(), rest + EditNickLayer::kKeyboardLift, 0.5f);
    tap(320.0f, 900.0f); // outside the field
    step(20);
    EXPECT_NEAR(dialog->layout()->getPositionY(), rest, 0.5f);
}

TEST_F(EditNickLayerTest, AHeadTapPutsTheSavedNameBackAndMarksOnlyThatHead) {
    // Changed in memory without saveAll: the name the head tap restores is the one in the current
    // save record.
    UserData::getInstance()->current().nick = "Mira";
    EditNickLayer* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->nameField()->setString("typed");
    tapNode(dialog->layout(), "main_bg/bt_head_3");
    EXPECT_EQ(dialog->nameField()->getString(), "Mira");
    for (int i = 0; i < EditNickLayer::kHeads; ++i) {
        EXPECT_EQ(findLayoutNode(dialog->layout(), tessel::joinText("main_bg/bt_head_", i, "/selecting"))
                      ->isVisible(),
                  i == 3);
    }
    // Closing keeps the save as it was.
    tapNode(dialog->layout(), "bt_close");
    EXPECT_EQ(firstChildOf<EditNickLayer>(_scene), nullptr);
    // Head 3 was marked but not confirmed, so the reopened save still holds head 0.
    EXPECT_EQ(reopenSave()->current().headId, 0);
}

TEST_F(EditNickLayerTest, AConfirmedNameReachesTheRankingService) {
    ASSERT_TRUE(_service.start(_scratch.file("ranks.db"), "2016-10-01 09:30:00"));
    NetSettings settings;
    settings.rankServiceUrl = _service.rankUrl();
    // Has to come before the confirming tap, which is what sends the name to the address in these
    // settings.
    NetSettings::set(settings);
    EditNickLayer* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->nameField()->setString("Corvin");
    confirm(dialog);
    // The answer arrives some frames after the tap. The wait is bounded, so a service that does
    // not answer fails the test instead of hanging it.
    ASSERT_TRUE(stepUntil([] { return NetDataMgr::getInstance()->isRankLoaded(); }, 600));
    EXPECT_EQ(NetDataMgr::getInstance()->getRankReply().nick, "Corvin");
}

} // namespace
