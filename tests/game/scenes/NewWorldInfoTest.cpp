// The new-world dialog on the real bundle, headless: the introduction of the first opening (kept in
// the save), the grey stones not owned, a stone touch moving the frame and the texts, and the gate that
// answers nine stones with the message and ten with its page.
#include "scenes/NewWorldInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "ground/PlatformBridge.h"
#include "scenes/NewWorldStoneDrop.h"
#include "scenes/ScreenTestSupport.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "widgets/LayoutChild.h"

using namespace tessel;

namespace {

// Opens the dialog in an otherwise empty scene and drives it by taps at the world position of its
// widgets, then checks node visibility, label strings and pixels. A test prepares the save first,
// through own and seenIntroduction, and creates the dialog with open afterwards. Texts meant for a
// message box go to a presenter that collects them in _messages, so that a refusal can be compared
// as data.
class NewWorldInfoTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        for (const char* sheet : {"ui/comui.plist", "ui/mainui.plist", "ui/newworldui.plist"}) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        setMessageBoxPresenter([this](const std::string& text) { _messages.push_back(text); });
        _scene = Scene::create();
        show(_scene);
    }
    void TearDown() override {
        // The presenter captures this fixture, so it is cleared before the fixture goes; a later
        // message would otherwise be written into a dead _messages.
        setMessageBoxPresenter(nullptr);
        ScreenTest::TearDown();
    }
    NewWorldInfo* open() {
        NewWorldInfo* info = NewWorldInfo::create();
        // ASSERT cannot be used in a function that returns a value, so callers check the result
        // for null themselves.
        EXPECT_NE(info, nullptr);
        if (info) {
            _scene->addChild(info);
            step();
        }
        return info;
    }
    // Sets the flags of stones 0 to stones - 1 and clears none: own(10) after own(9) only adds
    // stone 9.
    static void own(int stones) {
        for (int stone = 0; stone < stones; ++stone) {
            UserData::getInstance()->current().newMapOpen[stone] = 1;
        }
    }
    static void seenIntroduction() { UserData::getInstance()->current().firstOpenNewMap = 1; }
    void tapNode(Node* node) {
        ASSERT_NE(node, nullptr);
        const Vec2 at = worldPosition(node);
        tap(at.x, at.y);
        step();
    }

    Scene* _scene = nullptr;
    std::vector<std::string> _messages;
};

TEST_F(NewWorldInfoTest, TheFirstOpeningShowsTheIntroductionOnceAndTheSaveKeepsIt) {
    NewWorldInfo* info = open();
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->root(), nullptr);
    // While the introduction is up, the dialog's own root stays hidden; the button of the
    // introduction swaps the two.
    Node* intro = info->getChildByName(NewWorldInfo::kIntroName);
    ASSERT_NE(intro, nullptr);
    EXPECT_FALSE(info->root()->isVisible());
    UserData::destroyInstance(); // read back from the save file
    EXPECT_EQ(UserData::getInstance()->current().firstOpenNewMap, 1);

    tapNode(findLayoutNode(intro, "btn_ok"));
    EXPECT_EQ(info->getChildByName(NewWorldInfo::kIntroName), nullptr);
    EXPECT_TRUE(info->root()->isVisible());

    // The second dialog opens on the same save, where the flag is now 1, so it starts on its root
    // at once.
    info->removeFromParentAndCleanup(true);
    info = open();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getChildByName(NewWorldInfo::kIntroName), nullptr);
    EXPECT_TRUE(info->root()->isVisible());
}

TEST_F(NewWorldInfoTest, AStoneTouchShowsItsTextsAndMovesTheFrameAndStonesNotOwnedAreGrey) {
    seenIntroduction();
    // Stones 0, 1 and 2 are owned, so of the buttons looked at below btn_1 is an owned stone,
    // while btn_6 and btn_7 are not.
    own(3);
    NewWorldInfo* info = open();
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->selectFrame(), nullptr);
    // A new dialog starts with stone 0 selected: the frame has its first position and the title is
    // that of tip 0.
    EXPECT_EQ(info->selectFrame()->getPosition(), Vec2(-220, 38));
    ASSERT_NE(info->tipTitle(), nullptr);
    EXPECT_EQ(info->tipTitle()->getString(), ResMgr::getInstance()->text("newmap_tip_0_0"));

    // An owned stone keeps its colour, one not owned is grey: their centres differ from each other.
    auto* owned = findLayoutChild<ui::Button>(info->root(), "node_0/btn_1");
    auto* grey = findLayoutChild<ui::Button>(info->root(), "node_0/btn_6");
    auto* alsoGrey = findLayoutChild<ui::Button>(info->root(), "node_0/btn_7");
    ASSERT_TRUE(owned && grey && alsoGrey);
    const Vec2 a = worldPosition(owned), b = worldPosition(grey), c = worldPosition(alsoGrey);
    EXPECT_NE(pixelAt(a.x, a.y), pixelAt(b.x, b.y));
    // Both grey stones are sampled 8 points above the centre, which is two pixels at four points a
    // pixel.
    EXPECT_EQ(pixelAt(b.x, b.y + 8), pixelAt(c.x, c.y + 8));

    tapNode(grey);
    EXPECT_EQ(info->selectFrame()->getPosition(), grey->getPosition());
    EXPECT_EQ(info->tipTitle()->getString(), ResMgr::getInstance()->text("newmap_tip_6_0"));
    EXPECT_EQ(info->tipText()->getString(), ResMgr::getInstance()->text("newmap_tip_6_1"));
    // Two empty strings would also pass the comparison above, so the text must hold something.
    EXPECT_FALSE(info->tipText()->getString().empty());
}

TEST_F(NewWorldInfoTest, TheGateAnswersNineStonesWithTheMessageAndTenWithItsPage) {
    seenIntroduction();
    for (int stones : {9, 10}) {
        SCOPED_TRACE(stones);
        // The message of the nine-stone pass would otherwise fail the check for no messages in the
        // ten-stone pass.
        _messages.clear();
        own(stones);
        NewWorldInfo* info = open();
        ASSERT_NE(info, nullptr);
        // Both pages have a button named btn_ok, so the buttons are looked up from their page and
        // not from the root.
        Node* stonePage = findLayoutNode(info->root(), "node_0");
        Node* gatePage = findLayoutNode(info->root(), "node_1");
        ASSERT_TRUE(stonePage && gatePage);
        EXPECT_FALSE(gatePage->isVisible());
        tapNode(findLayoutNode(stonePage, "btn_ok"));
        if (stones == 9) {
            EXPECT_EQ(_messages,
                      std::vector<std::string>{ResMgr::getInstance()->text("no_enough_color_stone")});
            EXPECT_FALSE(gatePage->isVisible());
        } else {
            EXPECT_TRUE(_messages.empty());
            EXPECT_TRUE(gatePage->isVisible());
            EXPECT_FALSE(stonePage->isVisible());
            tapNode(findLayoutNode(gatePage, "btn_ok"));
            EXPECT_FALSE(gatePage->isVisible());
            EXPECT_TRUE(stonePage->isVisible());
        }
        // This button sits on the stone page, which is showing in both passes by now: nine stones
        // never left it, and ten came back by the gate page's button. The dialog must be gone
        // before the next pass opens another.
        tapNode(findLayoutNode(stonePage, "btn_exit"));
        EXPECT_EQ(firstChildOf<NewWorldInfo>(_scene), nullptr);
    }
}

} // namespace
