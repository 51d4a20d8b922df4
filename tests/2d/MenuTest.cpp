// Menus driven through the view's touch path, as the host delivers touches: which item is selected and
// activated, which touches the menu leaves to the listeners behind it, removal and exit while a touch is
// tracked, and where alignment puts the items. Sprite items are checked by the images they show.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/MenuItemFont.h"
#include "2d/MenuItemSprite.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "NodeTestSupport.h"
#include "SpriteTestSupport.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/TextJoin.h"
#include "support/LogCapture.h"
#include "support/SurfaceView.h"

namespace tessel::test {
namespace {

// An item of 16 x 16 points that writes what happens to it into a shared journal.
class JournalItem : public MenuItem {
public:
    // Returns the item autoreleased, so a caller keeps it alive by adding it to a menu. The
    // callback copies the journal pointer and the name and reads nothing from the item. A test
    // that calls setCallback replaces it, and no "callback" line is written from then on.
    static JournalItem* create(const std::string& name, std::vector<std::string>* journal) {
        auto* item = new JournalItem();
        item->initWithCallback(
            [journal, name](Ref*) { journal->push_back(tessel::joinText("callback ", name)); });
        item->setName(name);
        item->setContentSize(Size(16, 16));
        item->_journal = journal;
        item->autorelease();
        return item;
    }
    // The line is written before the base call, so the journal follows the order in which the menu
    // calls its items.
    void selected() override {
        _journal->push_back(tessel::joinText("selected ", getName()));
        MenuItem::selected();
    }
    void unselected() override {
        _journal->push_back(tessel::joinText("unselected ", getName()));
        MenuItem::unselected();
    }
    // Written after the call, as a subclass doing its own work after activation reads its members then.
    void activate() override {
        // The callback runs inside this call, so the journal reads "callback a" and then "activate
        // a". The next line reads the item's members, so the item has to outlive a callback that
        // removes it from the menu or frees the menu.
        MenuItem::activate();
        _journal->push_back(tessel::joinText("activate ", getName()));
    }

private:
    // Not owned: it points at the fixture's journal, which has to outlive the item.
    std::vector<std::string>* _journal = nullptr;
};

using Journal = std::vector<std::string>;
using Menus = NodeTest;
using MenuSpriteItems = NodeTest;

class MenuTouches : public SpriteSceneTest {
protected:
    void SetUp() override {
        SpriteSceneTest::SetUp();
        // The director gets a plain pointer to a fixture member, so TearDown has to take it back
        // before the fixture is destroyed.
        Director::getInstance()->setOpenGLView(&view);
        // A listener after every node-bound one: it sees what the menu leaves unclaimed.
        behind = EventListenerTouchOneByOne::create();
        // Returning true claims the touch, so the moves and the end of an unclaimed touch also go
        // to this listener. The counter therefore counts touches begun, not events.
        behind->onTouchBegan = [this](Touch*, Event*) {
            ++behindBegan;
            return true;
        };
        dispatcher()->addEventListenerWithFixedPriority(behind, 1);
    }
    void TearDown() override {
        // The listener's lambda captures the fixture and the director outlives it, so the listener
        // and the view pointer both have to be gone before the fixture ends.
        dispatcher()->removeEventListener(behind);
        view.resetTouches();
        // The menus leave the scene while the view is still set and before the base class takes
        // its own setup down.
        scene()->removeAllChildren();
        Director::getInstance()->setOpenGLView(nullptr);
        SpriteSceneTest::TearDown();
    }
    static EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

    // The menu's origin is the window's centre (32, 32): "a" spans x 8..24, "b" x 40..56, both y 24..40.
    Menu* twoItemMenu(Node* parent = nullptr) {
        a = JournalItem::create("a", &journal);
        b = JournalItem::create("b", &journal);
        // Positions are relative to the menu's origin and name the item's centre: 32 - 16 = 16,
        // and 8 points to either side give a's 8..24.
        a->setPositionXY(-16, 0);
        b->setPositionXY(16, 0);
        // The null pointer ends the argument list. Later items come later in the child list, which
        // decides the hit where items overlap.
        Menu* menu = Menu::createWithItems(a, b, nullptr);
        (parent != nullptr ? parent : scene())->addChild(menu);
        // The tree holds the only references from here on, so that removals free what they remove.
        endFrame();
        return menu;
    }
    // A second finger, beside the one SurfaceView sends (GL coordinates, y up).
    void secondFinger(void (GLView::*handler)(int, const intptr_t[], const float[], const float[]), float x,
                      float y) {
        // The id tells this finger apart from the one SurfaceView sends; with the same id the two
        // would count as one touch.
        const intptr_t id = 4;
        // The handlers take y downwards from the top of the 64-point window, so a GL y of 40 is
        // sent as 24. The height 32 maps to itself.
        const float ys = 64.0f - y;
        (view.*handler)(1, &id, &x, &ys);
    }

    SurfaceView view;
    EventListenerTouchOneByOne* behind = nullptr;
    int behindBegan = 0;
    Journal journal;
    // Plain pointers to the items of the latest twoItemMenu call. They hold no reference, so they
    // dangle once the tree drops the items.
    JournalItem* a = nullptr;
    JournalItem* b = nullptr;
};

TEST_F(MenuTouches, ATapSelectsUnselectsAndActivatesTheItemUnderTheFinger) {
    Menu* menu = twoItemMenu();
    // (16, 32) is the centre of a. The menu claims the touch here, and its state shows that it is
    // tracking.
    view.down(16, 32);
    EXPECT_EQ(menu->getState(), Menu::State::TRACKING_TOUCH);
    EXPECT_TRUE(a->isSelected());
    view.up(16, 32);
    // The item is unselected before it is activated, so a callback already finds it in its normal
    // look.
    EXPECT_EQ(journal, (Journal{"selected a", "unselected a", "callback a", "activate a"}));
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(behindBegan, 0) << "a claimed touch is swallowed";
}

TEST_F(MenuTouches, ATouchEndingOnAnotherItemActivatesThatOne) {
    twoItemMenu();
    view.down(16, 32);
    // (20, 30) is still inside a, whose span is 8..24 by 24..40. The journal holds no second
    // "selected a", so a move within the selected item changes nothing.
    view.move(20, 30);
    // Crossing to b unselects the old item before it selects the new one.
    view.move(48, 32);
    view.up(48, 32);
    EXPECT_EQ(journal, (Journal{"selected a", "unselected a", "selected b", "unselected b", "callback b",
                                "activate b"}));
}

TEST_F(MenuTouches, SlidingOffEveryItemActivatesNothingAndLeavesNoSelection) {
    Menu* menu = twoItemMenu();
    view.down(16, 32);
    // (32, 60) lies between the items in x and above both in y. The selection becomes null, yet
    // the touch stays claimed until it ends.
    view.move(32, 60);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    view.up(32, 60);
    // Lifting the finger adds no line, as there is no selected item left to unselect or activate.
    EXPECT_EQ(journal, (Journal{"selected a", "unselected a"}));
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
}

TEST_F(MenuTouches, ACancelledTouchUnselectsWithoutActivating) {
    Menu* menu = twoItemMenu();
    view.down(16, 32);
    // A cancel ends the tracking as a lifted finger does, but stops after the unselect.
    view.cancel(16, 32);
    EXPECT_EQ(journal, (Journal{"selected a", "unselected a"}));
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
}

TEST_F(MenuTouches, TouchesTheMenuCannotTakeReachTheListenerBehind) {
    struct Case {
        const char* name;
        float x; // 16 is on item a, 32 between the items
        // Changes one condition after the tree is built and before the touch. The holder is the
        // menu's parent, so a row can hide an ancestor without touching the menu.
        std::function<void(Menu*, Node* holder, MenuItem* a)> prepare;
    };
    // The first row changes nothing and misses by position: x 32 lies between a's right edge at 24
    // and b's left edge at 40. The others touch a's centre and differ in what is disabled or
    // hidden.
    const Case cases[] = {
        {"between the items", 32, [](Menu*, Node*, MenuItem*) {}},
        {"a disabled item", 16, [](Menu*, Node*, MenuItem* a) { a->setEnabled(false); }},
        {"an invisible item", 16, [](Menu*, Node*, MenuItem* a) { a->setVisible(false); }},
        {"a hidden ancestor", 16, [](Menu*, Node* holder, MenuItem*) { holder->setVisible(false); }},
        {"a disabled menu", 16, [](Menu* menu, Node*, MenuItem*) { menu->setEnabled(false); }},
        {"an invisible menu", 16, [](Menu* menu, Node*, MenuItem*) { menu->setVisible(false); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Every row gets a fresh tree, since prepare leaves its item, menu or holder changed.
        Node* holder = Node::create();
        scene()->addChild(holder);
        Menu* menu = twoItemMenu(holder);
        row.prepare(menu, holder, a);
        view.down(row.x, 32);
        view.up(row.x, 32);
        // One begin for one tap: the menu declined the touch and it went on to the next listener.
        EXPECT_EQ(behindBegan, 1);
        EXPECT_EQ(journal, Journal{});
        EXPECT_EQ(menu->getState(), Menu::State::WAITING);
        // The tree goes first and the journal is cleared last, so whatever a removal might write
        // cannot leak into the next row.
        scene()->removeAllChildren();
        behindBegan = 0;
        journal.clear();
    }
}

TEST_F(MenuTouches, ASecondFingerWhileOneIsTrackedIsNotClaimed) {
    Menu* menu = twoItemMenu();
    view.down(16, 32);
    // x 48 is on b, which would take a touch of its own. The menu follows one touch at a time, so
    // it declines this one and keeps a selected.
    secondFinger(&GLView::handleTouchesBegin, 48, 32);
    EXPECT_EQ(behindBegan, 1) << "the second finger goes on past the menu";
    EXPECT_EQ(menu->getSelectedItem(), a);
    // The second finger lifts first, over b. The journal still ends with a's activation and holds
    // no line for b.
    secondFinger(&GLView::handleTouchesEnd, 48, 32);
    view.up(16, 32);
    EXPECT_EQ(journal, (Journal{"selected a", "unselected a", "callback a", "activate a"}));
}

TEST_F(MenuTouches, TheItemLaterInTheChildListWinsWhereItemsOverlap) {
    Menu* menu = twoItemMenu();
    // The new centre is 32 - 10 = 22, and 8 points to either side give 14..30. The touch at x 20
    // is then inside both items, and at x 10 inside a alone.
    b->setPositionXY(-10, 0); // b now spans x 14..30, over a's right part
    view.down(20, 32);
    view.up(20, 32);
    // Looking at the last line is enough here, since "activate" is the last thing a tap writes.
    EXPECT_EQ(journal.back(), "activate b");
    journal.clear();
    view.down(10, 32);
    view.up(10, 32);
    EXPECT_EQ(journal.back(), "activate a") << "only a lies under x 10";
    EXPECT_EQ(menu->getChildrenCount(), 2u);
}

TEST_F(MenuTouches, ACallbackMayRemoveTheMenuFromTheScene) {
    // Taken before the menu is added, so that the later check does not depend on what the fixture
    // itself put into the scene.
    const size_t childrenBefore = scene()->getChildrenCount();
    Menu* menu = twoItemMenu();
    bool called = false;
    a->setCallback([&](Ref*) {
        called = true;
        // The menu loses its last reference while it is still handling the end of the touch. Both
        // the menu and the item have to stay alive until that call returns, as
        // JournalItem::activate writes its line after the callback.
        menu->removeFromParent(); // the scene held the only reference
    });
    view.down(16, 32);
    view.up(16, 32);
    EXPECT_TRUE(called);
    EXPECT_EQ(scene()->getChildrenCount(), childrenBefore);
    // The same tap again, now with no menu. The first tap was claimed and left the counter at 0,
    // so the expected 1 comes from this one.
    view.down(16, 32);
    view.up(16, 32);
    EXPECT_EQ(behindBegan, 1) << "the freed menu's listener is gone";
}

TEST_F(MenuTouches, ACallbackMayRemoveItsOwnItem) {
    Menu* menu = twoItemMenu();
    // The sender is the item being activated, so it leaves the menu in the middle of its own
    // activate call. The menu must not keep it as the selected item afterwards.
    a->setCallback([&](Ref* sender) { menu->removeChild(static_cast<Node*>(sender)); });
    view.down(16, 32);
    view.up(16, 32);
    EXPECT_EQ(menu->getChildrenCount(), 1u);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
}

TEST_F(MenuTouches, RemovingTheSelectedItemWhileTrackingActivatesNothing) {
    struct Case {
        const char* name;
        std::function<void(Menu*, MenuItem* a)> remove;
    };
    const Case cases[] = {
        {"removeChild", [](Menu* menu, MenuItem* a) { menu->removeChild(a); }},
        {"removeFromParent", [](Menu*, MenuItem* a) { a->removeFromParent(); }},
        {"removeAllChildren", [](Menu* menu, MenuItem*) { menu->removeAllChildren(); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Menu* menu = twoItemMenu();
        view.down(16, 32);
        // The selected item goes while the finger is down. All three ways have to clear the menu's
        // selection, or lifting the finger would reach an item that may be freed.
        row.remove(menu, a);
        EXPECT_EQ(menu->getSelectedItem(), nullptr);
        view.up(16, 32);
        // A removed item gets no "unselected" line. That differs from a menu leaving the stage,
        // where the items stay in the menu and the selected one is unselected.
        EXPECT_EQ(journal, (Journal{"selected a"}));
        EXPECT_EQ(menu->getState(), Menu::State::WAITING);
        scene()->removeAllChildren();
        journal.clear();
    }
}

TEST_F(MenuTouches, LeavingTheStageWhileTrackingDropsTheSelectionWithoutActivating) {
    Menu* menu = twoItemMenu();
    // The scene holds the only other reference, so without this one removeChild would free the
    // menu.
    menu->retain();
    view.down(16, 32);
    // Leaving the stage resets the tracking at once, before the finger lifts.
    scene()->removeChild(menu);
    EXPECT_EQ(journal, (Journal{"selected a", "unselected a"}));
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    // The end of the dropped touch arrives while the menu is off the stage, and the journal shows
    // no line for it.
    view.up(16, 32);
    scene()->addChild(menu);
    // The scene holds the menu again, so the test's own reference can go.
    menu->release();
    view.down(48, 32);
    view.up(48, 32);
    EXPECT_EQ(journal, (Journal{"selected a", "unselected a", "selected b", "unselected b", "callback b",
                                "activate b"}))
        << "back on the stage the menu takes touches again";
}

TEST_F(MenuTouches, ATouchDroppedByLeavingTheStageActivatesNothingWhenTheMenuReturnsUnderIt) {
    Menu* menu = twoItemMenu();
    menu->retain();
    view.down(16, 32);
    scene()->removeChild(menu, false);
    // The menu is back before the finger moves, so the view still has the same touch down.
    scene()->addChild(menu);
    menu->release();
    // The finger slides onto b and lifts there. Neither selects nor activates it, because the menu
    // gave up that touch when it left and takes part again with the next begin.
    view.move(48, 32);
    view.up(48, 32);
    EXPECT_EQ(journal, (Journal{"selected a", "unselected a"}));
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
}

TEST_F(MenuTouches, AnItemAtTheOriginIsHitAtTheWindowCentre) {
    MenuItem* item = JournalItem::create("c", &journal);
    Menu* menu = Menu::createWithItems(item, nullptr);
    scene()->addChild(menu);
    // The menu is as large as the window but ignores its anchor point for positioning. Its local
    // origin, not its middle, therefore lands on (32, 32), and an item at (0, 0) appears in the
    // centre.
    EXPECT_TRUE(sizeIs(menu->getContentSize(), 64, 64));
    EXPECT_EQ(menu->getPosition(), Vec2(32, 32));
    EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());
    // Just inside the item's lower left corner at 24; the next tap at 41 is just past its far edge
    // at 40 and goes to the listener behind.
    view.down(25, 25);
    view.up(25, 25);
    view.down(41, 41);
    view.up(41, 41);
    EXPECT_EQ(journal, (Journal{"selected c", "unselected c", "callback c", "activate c"}))
        << "the item spans 24..40 around the centre";
    EXPECT_EQ(behindBegan, 1);
}

TEST_F(Menus, AlignsItemsVerticallyByTheirScaledHeights) {
    // Scaled heights 50, 60 and 70 with padding 40: a column 260 high centred on the origin.
    const float heights[] = {25, 60, 35};
    // Applied to y alone: 25 x 2 = 50, 60 x 1 = 60 and 35 x 2 = 70. With two gaps of 40 that makes
    // 180 + 80 = 260.
    const float scales[] = {2, 1, 2};
    RefVector<MenuItem*> items;
    for (int i = 0; i < 3; ++i) {
        MenuItem* item = MenuItem::create();
        item->setContentSize(Size(10, heights[i]));
        item->setScaleY(scales[i]);
        // A position off the column, so that the expected x of 0 shows that alignment sets both
        // coordinates.
        item->setPositionXY(7, 7);
        items.pushBack(item);
    }
    Menu* menu = Menu::createWithArray(items);
    ASSERT_NE(menu, nullptr);
    menu->alignItemsVerticallyWithPadding(40);
    // The top is at 130. The centres are 130 - 25 = 105, then 130 - 50 - 40 - 30 = 10, then 10 -
    // 30 - 40 - 35 = -95. The first item is the topmost.
    const float expectedY[] = {105, 10, -95};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items.at(size_t(i))->getPosition(), Vec2(0, expectedY[i]));
        EXPECT_EQ(items.at(size_t(i))->getLocalZOrder(), i);
    }
    Menu* empty = Menu::create();
    // Without items there is nothing to place, and the call has to cope with the empty list.
    empty->alignItemsVerticallyWithPadding(40);
    EXPECT_EQ(empty->getChildrenCount(), 0u);
}

TEST_F(Menus, DescribesItselfAndItsItemsWithTheirTags) {
    // A list that ends at once still gives a menu, just one without items.
    Menu* menu = Menu::createWithItems(nullptr);
    MenuItem* item = MenuItem::create();
    menu->setTag(5);
    item->setTag(6);
    // The texts are compared letter by letter: "Tag" with a capital for the menu, "tag" without
    // one for the item.
    EXPECT_EQ(menu->getDescription(), "<Menu | Tag = 5>");
    EXPECT_EQ(item->getDescription(), "<MenuItem | tag = 6>");
}

TEST_F(Menus, AnItemActivatesOnlyWhileEnabledAndWithACallback) {
    int calls = 0;
    MenuItem* item = MenuItem::create([&](Ref*) { ++calls; });
    MenuItem* silent = MenuItem::create();
    EXPECT_TRUE(item->isEnabled());
    item->activate();
    // No callback is set, so this call does nothing. Of the three activations the first one alone
    // counts.
    silent->activate();
    item->setEnabled(false);
    item->activate();
    EXPECT_EQ(calls, 1);
}

TEST_F(Menus, TextItemDefaultsStartAt32MarkerFeltAndKeepWhatIsSet) {
    EXPECT_EQ(MenuItemFont::getFontSize(), 32);
    EXPECT_EQ(MenuItemFont::getFontName(), "Marker Felt");
    MenuItemFont::setFontSize(28);
    EXPECT_EQ(MenuItemFont::getFontSize(), 28);
    // The size is static and shared by every text item, so it is put back for the tests that run
    // later in the process.
    MenuItemFont::setFontSize(32);
}

// --- Sprite items ------------------------------------------------------------------------------------

// Three images of 12 x 8 points; which one shows is read from their visible flags.
struct Images {
    Node* normal = image();
    Node* selected = image();
    Node* disabled = image();

    static Node* image() {
        Node* node = Node::create();
        node->setContentSize(Size(12, 8));
        return node;
    }
    // An image counts as shown when it has a parent and its own flag is on, so an image withheld
    // from the item is left out. Two visible at once give "normal+selected", which matches no
    // expected text.
    std::string shown() const {
        std::string text;
        const std::pair<Node*, const char*> roles[] = {
            {normal, "normal"}, {selected, "selected"}, {disabled, "disabled"}};
        for (const auto& [node, name] : roles) {
            if (node->getParent() != nullptr && node->isVisible()) {
                text += text.empty() ? name : tessel::joinText("+", name);
            }
        }
        return text;
    }
};

TEST_F(MenuSpriteItems, ShowsTheImageOfItsState) {
    struct Case {
        const char* name;
        bool withSelected;
        bool withDisabled;
        std::function<void(MenuItemSprite*)> act;
        const char* shown;
    };
    // A missing selected or disabled image falls back to the normal one, so something shows in
    // every state.
    const Case cases[] = {
        {"new", true, true, [](MenuItemSprite*) {}, "normal"},
        {"selected", true, true, [](MenuItemSprite* item) { item->selected(); }, "selected"},
        {"selected without a selected image", false, true, [](MenuItemSprite* item) { item->selected(); },
         "normal"},
        {"unselected", true, true,
         [](MenuItemSprite* item) {
             item->selected();
             item->unselected();
         },
         "normal"},
        {"disabled", true, true, [](MenuItemSprite* item) { item->setEnabled(false); }, "disabled"},
        {"disabled without a disabled image", true, false,
         [](MenuItemSprite* item) { item->setEnabled(false); }, "normal"},
        {"enabled again", true, true,
         [](MenuItemSprite* item) {
             item->setEnabled(false);
             item->setEnabled(true);
         },
         "normal"},
        {"the same flag again changes nothing", true, true,
         [](MenuItemSprite* item) {
             item->selected();
             // The item is already enabled. Were this treated as a change, the image would be
             // chosen anew and the selected one would be lost.
             item->setEnabled(true);
         },
         "selected"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Images images;
        MenuItemSprite* item =
            MenuItemSprite::create(images.normal, row.withSelected ? images.selected : nullptr,
                                   row.withDisabled ? images.disabled : nullptr);
        ASSERT_NE(item, nullptr);
        row.act(item);
        EXPECT_EQ(images.shown(), row.shown);
    }
}

TEST_F(MenuSpriteItems, TakesTheNormalImagesSizeAndAnchorsTheImagesAtTheirCorner) {
    Images images;
    MenuItemSprite* item = MenuItemSprite::create(images.normal, images.selected, nullptr);
    EXPECT_TRUE(sizeIs(item->getContentSize(), 12, 8));
    EXPECT_EQ(item->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The images have their corner as anchor while the item keeps its centre, so each image starts
    // at the item's lower left corner.
    EXPECT_EQ(images.selected->getAnchorPoint(), Vec2::ZERO);
    Node* larger = Images::image();
    larger->setContentSize(Size(30, 20));
    // Replacing the normal image resizes the item as well, which changes the area a touch hits.
    // The two children left are the new image and the selected one.
    item->setNormalImage(larger);
    EXPECT_TRUE(sizeIs(item->getContentSize(), 30, 20));
    EXPECT_EQ(images.normal->getParent(), nullptr) << "the old normal image is removed";
    EXPECT_EQ(item->getChildrenCount(), 2u);
}

TEST_F(MenuSpriteItems, RefusesANullNormalImageAndAnImageThatHasAParent) {
    LogCapture log;
    Images images;
    EXPECT_EQ(MenuItemSprite::create(nullptr, images.selected, nullptr), nullptr);
    EXPECT_TRUE(log.sawLineContaining("menu item: a sprite item needs a normal image"));

    MenuItemSprite* item = MenuItemSprite::create(images.normal, images.selected, images.disabled);
    ASSERT_NE(item, nullptr);
    // The normal image is required, so null is refused with a log line and the old image stays.
    // The selected and disabled images accept null, which removes them.
    item->setNormalImage(nullptr);
    EXPECT_TRUE(log.sawLineContaining("a null normal image"));
    EXPECT_EQ(item->getNormalImage(), images.normal);

    // The image already has the item as its parent, so the test for the same image has to come
    // before the one for a parent.
    item->setSelectedImage(images.selected);
    item->setDisabledImage(images.disabled);
    EXPECT_TRUE(log.takeLines().empty()) << "an image given its own role again is no change";
    EXPECT_EQ(item->getChildrenCount(), 3u);

    // Both images already serve this item in another role. They are refused, and the old images
    // keep their roles and their places among the children.
    item->setSelectedImage(images.normal);
    item->setDisabledImage(images.selected);
    EXPECT_TRUE(log.sawLineContaining("already has a parent"));
    EXPECT_EQ(item->getSelectedImage(), images.selected);
    EXPECT_EQ(item->getDisabledImage(), images.disabled);
    EXPECT_EQ(item->getChildrenCount(), 3u);

    item->setSelectedImage(nullptr);
    EXPECT_EQ(item->getSelectedImage(), nullptr);
    EXPECT_EQ(images.selected->getParent(), nullptr);
}

TEST_F(MenuTouches, ASpriteItemDrawsItsSelectedImageWhileTheFingerIsOnIt) {
    // One plain colour per role, so a single pixel tells which image was drawn.
    Texture2D* red = loadSheetTexture(SheetImage(16, 16, kRed), "red.png");
    Texture2D* green = loadSheetTexture(SheetImage(16, 16, kGreen), "green.png");
    Texture2D* blue = loadSheetTexture(SheetImage(16, 16, kBlue), "blue.png");
    int activations = 0;
    MenuItemSprite* item =
        MenuItemSprite::create(Sprite::createWithTexture(red), Sprite::createWithTexture(green),
                               Sprite::createWithTexture(blue), [&](Ref*) { ++activations; });
    scene()->addChild(Menu::createWithItems(item, nullptr));
    renderScene();
    EXPECT_EQ(pixelAt(32, 32), kRed);
    // Pixel 20 lies left of the item's edge at 24, so nothing is drawn there.
    EXPECT_EQ(pixelAt(20, 32), kClear) << "the item spans 24..40";
    view.down(30, 30);
    renderScene();
    EXPECT_EQ(pixelAt(32, 32), kGreen);
    view.up(30, 30);
    renderScene();
    EXPECT_EQ(pixelAt(32, 32), kRed);
    EXPECT_EQ(activations, 1);
    item->setEnabled(false);
    renderScene();
    EXPECT_EQ(pixelAt(32, 32), kBlue);
    // This tap goes past the menu to the listener behind, so the count stays at the 1 from the
    // first tap.
    view.down(30, 30);
    view.up(30, 30);
    EXPECT_EQ(activations, 1) << "a disabled item is not hit";
}

} // namespace
} // namespace tessel::test
