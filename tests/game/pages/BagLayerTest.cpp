// The bag page on the real bundle: the slot under a point with its open upper and right edges, every
// row of the drop rules through real touches, the four move kinds with their parents and glides, the
// item listener, sorting twice, the delete dialog and a cancelled drag.
#include "pages/BagLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "data/BagMgr.h"
#include "data/ParamMgr.h"
#include "data/UserData.h"
#include "editor-support/timeline/ActionTimeline.h"
#include "pages/PageSelecter.h"
#include "pages/PageTouches.h"
#include "scenes/ScreenTestSupport.h"
#include "scenes/TestLevel.h"
#include "ui/Text.h"
#include "widgets/LayoutChild.h"

using namespace tessel;

namespace {

// One weapon and three shop items. The drop rules tell the two sorts apart, and the sorting test
// relies on the ids rising in this order, with the weapon's the lowest.
constexpr int kWeapon = 500;
constexpr int kPotion = 1000;
constexpr int kScroll = 1001;
constexpr int kElixir = 1002;

// Centre of a bag slot, worked out here instead of asked from the page, so that a wrong layout
// shows. Seven columns stand 90 points apart and the second row lies 90 lower; the integer
// divisions must happen before the casts. Slot 9 is column 2 of row 1, at (232, 540).
Vec2 bagSlot(int slot) {
    return Vec2(static_cast<float>(slot % 7) * 90.0f + 52.0f, 630.0f - static_cast<float>(slot / 7) * 90.0f);
}

} // namespace

// Gives each test an empty bag, a level screen that counts the rebuilds of its quick-use buttons,
// and helpers to open the page and drag across it. Tests fill BagMgr first and then call open(),
// or open the page and change the bag under it to see it follow.
class BagLayerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(ParamMgr::getInstance()->loadAll());
        // A level screen whose quick-use buttons the bag rebuilds.
        _level = TestLevel::create();
        // The fixture holds its own reference to the level for the length of the test and gives it
        // back in TearDown.
        _level->retain();
        _level->onItemButtons = [this] { ++_quickUseRebuilds; };
        for (const char* sheet :
             {"ui/mainui.plist", "ui/comui.plist", "ui/comitems.plist", "ui/skillicon.plist"}) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        // The arguments of setItem run slot, item, page. The loop goes on past the bag slots into
        // the equipped ones, so neither kind carries anything over into a test.
        BagMgr* bag = BagMgr::getInstance();
        for (int page = 0; page < BagMgr::kPages; ++page) {
            for (int slot = 0; slot < BagMgr::kFirstEquipSlot + BagMgr::kEquipSlots; ++slot) {
                bag->setItem(slot, BagMgr::kEmpty, page);
            }
        }
    }
    void TearDown() override {
        _level->release();
        ScreenTest::TearDown();
    }
    BagLayer* open() {
        Scene* scene = Scene::create();
        BagLayer* page = BagLayer::create();
        EXPECT_NE(page, nullptr);
        // An ASSERT cannot be used in a function that returns a value, so a failed create is
        // recorded here and the null is handed on. Callers assert on it before they touch the
        // page.
        if (page) {
            scene->addChild(page);
        }
        show(scene);
        return page;
    }
    // Equipped slots continue the numbering of the bag slots: k = 0 is slot 14 and k = 3 is slot
    // 17. Their place is asked from the page, as it is not part of the grid that bagSlot computes.
    Vec2 equipSlot(BagLayer* page, int k) { return page->slotPosition(BagLayer::kFirstEquip + k); }
    // Passes through the halfway point before the target, so the page sees real movement between
    // the press and the release.
    void drag(Vec2 from, Vec2 to) {
        touchDown(from.x, from.y);
        page_touches::move((from.x + to.x) / 2, (from.y + to.y) / 2);
        page_touches::move(to.x, to.y);
        touchUp(to.x, to.y);
    }
    // The save as a fresh start of the game reads it.
    static int savedItem(int slot, int page) {
        // Writes the save, then drops both singletons so that the answer must come from storage. A
        // BagMgr pointer taken before this call is dead afterwards; fetch the instance again.
        UserData::getInstance()->saveAll(true);
        UserData::destroyInstance();
        BagMgr::destroyInstance();
        return BagMgr::getInstance()->getItem(slot, page);
    }
    int _quickUseRebuilds = 0;
    TestLevel* _level = nullptr;
};

TEST_F(BagLayerTest, FindsTheSlotUnderAPointWithTheUpperAndRightEdgesOutside) {
    BagLayer* page = open();
    ASSERT_NE(page, nullptr);
    const Vec2 equip0 = equipSlot(page, 0);
    struct Row {
        const char* name;
        Vec2 at;
        int slot;
    };
    // The grid covers x from 5 to 635 and y from 495 to 675 in cells of 90. Left and lower edges
    // belong to it, right and upper ones do not, so (634.9, 495) is still slot 13 while (635, 500)
    // is none. An equipped slot does answer at its upper right corner, 45 points from the centre
    // both ways.
    const Row rows[] = {
        {"lower left corner", {5, 495}, 7},
        {"left of the grid", {4.9f, 500}, -1},
        {"upper row", {52, 630}, 0},
        {"just under the upper edge", {634.9f, 674.9f}, 6},
        {"on the upper edge", {52, 675}, -1},
        {"on the right edge", {635, 500}, -1},
        {"lower right", {634.9f, 495}, 13},
        {"below the grid", {52, 494.9f}, -1},
        {"an equipped slot", equip0, 14},
        {"an equipped slot's corner", equip0 + Vec2(45, 45), 14},
        {"the fourth equipped slot", equipSlot(page, 3), 17},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(page->slotAt(row.at), row.slot);
    }
}

TEST_F(BagLayerTest, DropsFollowTheRulesOfBagAndQuickUseSlots) {
    struct Row {
        const char* name;
        int from;
        int to; // -1: a point outside every slot
        bool moves;
    };
    // A drop onto a taken slot is a swap, so the rule is checked for both items. Dragging the
    // elixir from 14 onto the weapon in 0 is refused because the weapon would land in a quick-use
    // slot; onto the scroll in 2 it is allowed.
    const Row rows[] = {
        {"a weapon onto a quick-use slot", 0, 15, false},
        {"a shop item onto a free quick-use slot", 1, 15, true},
        {"a shop item onto another bag slot", 1, 5, true},
        {"a shop item outside", 1, -1, false},
        {"an equipped item onto a weapon's slot", 14, 0, false},
        {"an equipped item onto a free bag slot", 14, 6, true},
        {"an equipped item onto a shop item's slot", 14, 2, true},
        {"an equipped item onto another quick-use slot", 14, 16, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BagMgr* bag = BagMgr::getInstance();
        bag->setItem(0, kWeapon, 0);
        bag->setItem(1, kPotion, 0);
        bag->setItem(2, kScroll, 0);
        bag->setItem(14, kElixir, 0);
        // Clears the targets that earlier rows filled. Without this the row that needs slot 15
        // free, for one, would depend on what ran before it.
        for (int slot : {5, 6, 15, 16}) {
            bag->setItem(slot, BagMgr::kEmpty, 0);
        }
        BagLayer* page = open();
        ASSERT_NE(page, nullptr);
        const int dragged = bag->getItem(row.from, 0);
        // A target of -1 has no slot to read; the value matters only for rows that move.
        const int before = row.to >= 0 ? bag->getItem(row.to, 0) : BagMgr::kEmpty;
        const int rebuilds = _quickUseRebuilds;
        drag(page->slotPosition(row.from), row.to >= 0 ? page->slotPosition(row.to) : Vec2(320, 900));
        if (row.moves) {
            // The dragged item sits in the target and whatever the target held sits in the source,
            // which is kEmpty for a free target. Each completed move rebuilds the quick-use
            // buttons once, even one between two bag slots.
            EXPECT_EQ(bag->getItem(row.to, 0), dragged);
            EXPECT_EQ(bag->getItem(row.from, 0), before);
            EXPECT_EQ(_quickUseRebuilds, rebuilds + 1);
            EXPECT_EQ(page->getSelectedSlot(), row.to);
        } else {
            EXPECT_EQ(bag->getItem(row.from, 0), dragged);
            EXPECT_TRUE(page->isBusy()) << "the sprite glides home";
            EXPECT_EQ(_quickUseRebuilds, rebuilds);
            // The wait is bounded at 120 frames, so a glide that never ends fails the row instead
            // of hanging the run.
            ASSERT_TRUE(stepUntil([page] { return !page->isBusy(); }, 120));
            // Equipped cells are counted from 0 while their slots start at 14, hence the
            // subtraction.
            const BagLayer::BagCell& home =
                row.from >= 14 ? page->equippedCell(row.from - 14) : page->cell(0, row.from);
            ASSERT_NE(home.sprite, nullptr);
            EXPECT_EQ(home.sprite->getPosition(), page->slotPosition(row.from));
        }
    }
}

TEST_F(BagLayerTest, AReleaseOnItsOwnSlotSnapsBackAndStillRebuildsTheQuickUseButtons) {
    BagMgr::getInstance()->setItem(3, kPotion, 0);
    BagLayer* page = open();
    ASSERT_NE(page, nullptr);
    // Slot 3 is centred on (322, 630), so the release at (342, 650) is still inside it. The page
    // puts the sprite back at once, without the glide of a refused drop.
    drag(bagSlot(3), bagSlot(3) + Vec2(20, 20));
    EXPECT_FALSE(page->isBusy());
    EXPECT_EQ(page->cell(0, 3).sprite->getPosition(), bagSlot(3));
    EXPECT_EQ(_quickUseRebuilds, 1);
}

TEST_F(BagLayerTest, MovesReparentSpritesAndGlideTheDisplacedOneAtEightHundredPointsASecond) {
    BagMgr* bag = BagMgr::getInstance();
    bag->setItem(0, kPotion, 0);
    bag->setItem(1, kScroll, 0);
    bag->setItem(4, kElixir, 0);
    bag->setItem(14, kElixir, 0);
    BagLayer* page = open();
    ASSERT_NE(page, nullptr);
    // The same three sprites are followed through the moves below, which shows that cells hand
    // their sprites over and do not build new ones.
    Sprite* potion = page->cell(0, 0).sprite;
    Sprite* scroll = page->cell(0, 1).sprite;
    Sprite* equipped = page->equippedCell(0).sprite;
    ASSERT_TRUE(potion && scroll && equipped);

    // Kind 0, target taken: 90 points apart, a glide of 0.1125 s (about 7 frames).
    bag->moveItem(0, 1, 0);
    EXPECT_EQ(page->cell(0, 1).sprite, potion);
    EXPECT_EQ(page->cell(0, 0).sprite, scroll);
    EXPECT_EQ(potion->getPosition(), bagSlot(1));
    EXPECT_TRUE(page->isBusy());
    // Five frames are about 0.083 s, inside the glide; the three that follow make about 0.133 s,
    // past its end.
    step(5);
    EXPECT_TRUE(page->isBusy());
    EXPECT_NE(scroll->getPosition(), bagSlot(0));
    step(3);
    EXPECT_FALSE(page->isBusy());
    EXPECT_EQ(scroll->getPosition(), bagSlot(0));

    // Kind 1, target taken: the bag sprite goes under the root, the equipped one onto the page.
    bag->moveItem(1, 14, 0);
    // Equipped sprites hang under the root and bag sprites under their page's node, so turning the
    // pages carries only the bag sprites along. A move between the two areas must therefore change
    // the parent as well as the position.
    EXPECT_EQ(potion->getParent(), page->getRoot());
    EXPECT_EQ(equipped->getParent(), page->pageNode(0));
    EXPECT_EQ(page->equippedCell(0).itemId, kPotion);
    EXPECT_EQ(page->cell(0, 1).itemId, kElixir);
    ASSERT_TRUE(stepUntil([page] { return !page->isBusy(); }, 120));
    EXPECT_EQ(equipped->getPosition(), bagSlot(1));

    // Kind 3, target free, then kind 2, target free.
    bag->moveItem(14, 17, 0);
    EXPECT_EQ(page->equippedCell(3).sprite, potion);
    EXPECT_EQ(page->equippedCell(0).sprite, nullptr);
    EXPECT_EQ(potion->getPosition(), page->slotPosition(17));
    bag->moveItem(17, 9, 0);
    EXPECT_EQ(potion->getParent(), page->pageNode(0));
    EXPECT_EQ(page->cell(0, 9).sprite, potion);
    // A cell also records its own slot number, which has to follow the move along with the sprite
    // and the item.
    EXPECT_EQ(page->cell(0, 9).slot, 9);
    EXPECT_EQ(page->equippedCell(3).itemId, BagMgr::kEmpty);
    EXPECT_FALSE(page->isBusy()) << "no glide when the target was free";
    EXPECT_EQ(page->getSelectedSlot(), 9);
}

TEST_F(BagLayerTest, FollowsItemsPutIntoAndTakenOutOfTheBag) {
    BagLayer* page = open();
    ASSERT_NE(page, nullptr);
    BagMgr* bag = BagMgr::getInstance();
    // Here the item comes first, then slot and page, unlike setItem; the slot used is returned.
    // Page 2 is not the one showing, and its cells must follow the bag all the same.
    ASSERT_EQ(bag->putItemAt(kPotion, 5, 2), 5);
    const BagLayer::BagCell& cell = page->cell(2, 5);
    ASSERT_NE(cell.sprite, nullptr);
    EXPECT_EQ(cell.sprite->getParent(), page->pageNode(2));
    EXPECT_EQ(cell.itemId, kPotion);
    bag->removeItem(5, 2);
    EXPECT_EQ(page->cell(2, 5).sprite, nullptr);
    EXPECT_EQ(page->cell(2, 5).itemId, BagMgr::kEmpty);
}

TEST_F(BagLayerTest, SortingPacksByIdKeepsEveryItemTwiceOverAndSaves) {
    BagMgr* bag = BagMgr::getInstance();
    bag->setItem(3, kScroll, 1);
    bag->setItem(0, kPotion, 4);
    bag->setItem(13, kPotion, 0);
    bag->setItem(5, kWeapon, 2);
    bag->setItem(7, kPotion, 2);
    bag->setItem(15, kElixir, 0);
    BagLayer* page = open();
    ASSERT_NE(page, nullptr);
    // The bag items in ascending id order, equal ids side by side. The elixir is missing on
    // purpose: it sits in quick-use slot 15, which sorting leaves alone.
    const std::vector<int> expected = {kWeapon, kPotion, kPotion, kPotion, kScroll};
    // The second round sorts a bag that is already packed, where an item lost or doubled by the
    // rebuild would show.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        page->sortItems();
        // Five pages of 14 slots give 70 positions read as one run: position 16 is slot 2 of page
        // 1. Past the expected items each must read -1, in the bag and in the page's cell alike.
        for (int n = 0; n < 70; ++n) {
            const int want = n < static_cast<int>(expected.size()) ? expected[static_cast<size_t>(n)] : -1;
            ASSERT_EQ(bag->getItem(n % 14, n / 14), want) << "position " << n;
            ASSERT_EQ(page->cell(n / 14, n % 14).itemId, want) << "position " << n;
            if (want >= 0) {
                EXPECT_EQ(page->cell(n / 14, n % 14).sprite->getParent(), page->pageNode(n / 14));
            }
        }
    }
    EXPECT_EQ(page->equippedCell(1).itemId, kElixir);
    EXPECT_EQ(savedItem(3, 0), kPotion);
    // savedItem destroyed the manager that bag points to, so these reads fetch the instance again.
    EXPECT_EQ(BagMgr::getInstance()->getItem(0, 4), BagMgr::kEmpty);
    EXPECT_EQ(BagMgr::getInstance()->getItem(15, 0), kElixir);
}

TEST_F(BagLayerTest, DeletesTheSelectedItemAfterTheDialogsConfirmation) {
    BagMgr::getInstance()->setItem(8, kScroll, 0);
    BagLayer* page = open();
    ASSERT_NE(page, nullptr);
    auto* remove = findLayoutChild<Node>(page->getRoot(), "Button_3");
    ASSERT_NE(remove, nullptr);
    // The delete button stays hidden until an item is selected.
    EXPECT_FALSE(remove->isVisible());
    tap(bagSlot(8).x, bagSlot(8).y);
    ASSERT_TRUE(remove->isVisible());
    const Vec2 button = worldPosition(remove);
    tap(button.x, button.y);
    LayerColor* dialog = page->getDeleteDialog();
    ASSERT_NE(dialog, nullptr);
    // The dim layer takes every touch: the bag below does not react.
    tap(bagSlot(0).x, bagSlot(0).y);
    EXPECT_EQ(page->getSelectedSlot(), 8);
    Node* ok = findLayoutNode(dialog->getChildren().at(0), "btn_ok");
    ASSERT_NE(ok, nullptr);
    const Vec2 at = worldPosition(ok);
    // Counted only now, since a release on an item's own slot rebuilds the buttons too and the
    // earlier taps must not enter the sum.
    const int rebuilds = _quickUseRebuilds;
    tap(at.x, at.y);
    EXPECT_EQ(page->getDeleteDialog(), nullptr);
    EXPECT_EQ(page->cell(0, 8).sprite, nullptr);
    EXPECT_EQ(_quickUseRebuilds, rebuilds + 1);
    EXPECT_EQ(savedItem(8, 0), BagMgr::kEmpty);
}

TEST_F(BagLayerTest, ACancelledDragReturnsTheSpriteAndStopsTheArrowsAndTimeline) {
    BagMgr::getInstance()->setItem(2, kPotion, 0);
    BagLayer* page = open();
    ASSERT_NE(page, nullptr);
    Node* arrow = findLayoutNode(page->getRoot(), "arrow_0");
    ASSERT_NE(arrow, nullptr);
    touchDown(bagSlot(2).x, bagSlot(2).y);
    EXPECT_TRUE(arrow->isVisible()) << "a shop item shows where it may go";
    ASSERT_NE(page->getTimeline(), nullptr);
    EXPECT_TRUE(page->getTimeline()->isPlaying());
    // Takes the sprite away from its slot, so that the cancel has something to bring back.
    page_touches::move(300, 300);
    page_touches::cancel(300, 300);
    EXPECT_FALSE(arrow->isVisible());
    EXPECT_FALSE(page->getTimeline()->isPlaying());
    ASSERT_TRUE(stepUntil([page] { return !page->isBusy(); }, 120));
    EXPECT_EQ(page->cell(0, 2).sprite->getPosition(), bagSlot(2));
    EXPECT_EQ(BagMgr::getInstance()->getItem(2, 0), kPotion);
}

TEST_F(BagLayerTest, TurningPagesSlidesAllFivePagesAndAddressesTheNewPageAtOnce) {
    BagMgr::getInstance()->setItem(0, kScroll, 1);
    BagLayer* page = open();
    ASSERT_NE(page, nullptr);
    page->getSelector()->nextPage();
    // The new page answers at once, before its slide ends: a tap on its first slot names the scroll.
    tap(bagSlot(0).x, bagSlot(0).y);
    ItemInfo scroll;
    ASSERT_TRUE(ParamMgr::getInstance()->getItemInfo(kScroll, scroll));
    auto* title = findLayoutChild<ui::Text>(page->getRoot(), "text_title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), scroll.name);
    step(31);
    // With page 1 in view it stands at x = 0, page 0 at -640 and page 4 at 1920.
    for (int p = 0; p < BagLayer::kPages; ++p) {
        EXPECT_NEAR(page->pageNode(p)->getPositionX(), static_cast<float>(p - 1) * 640.0f, 0.1f);
    }
    tap(bagSlot(0).x, bagSlot(0).y);
    EXPECT_EQ(page->getSelectedSlot(), 0);
    EXPECT_EQ(page->cell(1, 0).itemId, kScroll);
}

TEST_F(BagLayerTest, AnUnknownItemIsLoggedAndLeftOutOfTheGrid) {
    BagMgr::getInstance()->setItem(4, 1499, 0);
    BagLayer* page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->cell(0, 4).sprite, nullptr);
    EXPECT_TRUE(_log.sawLineContaining("item 1499 is unknown"));
    // A slot without a sprite starts no drag, so the release elsewhere leaves nothing to glide
    // home and the bag is not touched.
    touchDown(bagSlot(4).x, bagSlot(4).y);
    touchUp(300, 300);
    EXPECT_FALSE(page->isBusy());
    EXPECT_EQ(BagMgr::getInstance()->getItem(4, 0), 1499) << "the save keeps what it holds";
}
