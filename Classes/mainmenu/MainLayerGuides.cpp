// The flows of the main menu that start without a touch: the tutorial's "guide_end", the tutorials
// offered on return to the menu, and the showcase of newly obtained weapons and skills.
#include <string>

#include "2d/ActionInterval.h"
#include "2d/Layer.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/BagMgr.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/SkillEquipMgr.h"
#include "data/UserData.h"
#include "editor-support/armature/Armature.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/MainMenuArmature.h"
#include "ui/RichElement.h"
#include "ui/RichText.h"
#include "ui/Text.h"
#include "widgets/GameButton.h"
#include "widgets/QxMenuItemSprite.h"
#include "widgets/ScreenAnchors.h"

using namespace tessel;

namespace {

// Offers at most one tutorial step per check: the box lesson, then the weapon lesson, then a ring
// on the endless button, each gated by fields of the current save record. The weapon branch of
// checkGuides also registers the guide_end listener, through which onGuideEnd later moves the tip
// to other tabs. The showcase works apart from this: it takes new items from the bag one at a
// time, shows the first that has a record on a dark layer, and each touch swaps in the next until
// none is left.
constexpr int kGuideLayerZ = 999;

} // namespace

// Acts only while the overlay of kind 1 is up, the one checkGuides makes with createGuide(1); a
// guide_end during any other lesson is ignored.
void MainLayer::onGuideEnd(EventCustom*) {
    if (!guideOverlay() || guideKind() != 1) {
        return;
    }
    const int step = guideStep();
    // Steps 7, 9 and 11 lead to tabs 3, 4 and 5. Any other step gives -1, and the test on tab
    // below keeps that from being used as an index.
    const int tab = step == 11 ? 5 : step == 9 ? 4 : step == 7 ? 3 : -1;
    if (tab > 0 && _tabItems[tab]) {
        showGuideTip(1, _tabItems[tab]->convertToWorldSpace(Vec2(48.0f, 38.0f)));
    }
}

// Returns true only when a new overlay was added. The ring on the endless button and the skipped
// weapon lesson both return false.
bool MainLayer::checkGuides() {
    UserData* data = UserData::getInstance();
    SaveRecord& save = data->current();
    if (save.maxPos < 1) {
        return false;
    }
    // The flag is only read here, so the box lesson blocks the later ones, and is offered again,
    // until boxGuided becomes 1 elsewhere.
    if (save.boxGuided != 1) {
        // Its second lesson points at the box of the first slot: until one is there the lesson waits.
        if (guideOverlay() || save.boxLayerType[0] == -1) {
            return false;
        }
        Node* guide = createGuide(0);
        if (!guide) {
            return false;
        }
        // At z 999 the overlay lies above the showcase, which showNewGetItem adds to the same menu
        // at z 10.
        addChildWithZ(guide, kGuideLayerZ);
        if (GameButton* box = _sideMenus.boxButton()) {
            showGuideTip(1, box->convertToWorldSpace(Vec2(30.0f, 36.0f)));
        }
        return true;
    }
    if (save.weaponGuided != 1) {
        // A nonzero count marks the weapon lesson as done without showing it. The return leaves
        // the endless ring to the next call.
        if (save.achCount[5] != 0) {
            save.weaponGuided = 1;
            return false;
        }
        if (guideOverlay()) {
            return false;
        }
        Node* guide = createGuide(1);
        if (!guide) {
            return false;
        }
        // Registered once and kept: a second listener would make a single guide_end run onGuideEnd
        // twice. The lambda holds a plain this, so the listener must not outlive the menu.
        if (!_guideListener) {
            _guideListener = Director::getInstance()->getEventDispatcher()->addCustomEventListener(
                "guide_end", [this](EventCustom* event) { onGuideEnd(event); });
        }
        addChildWithZ(guide, kGuideLayerZ);
        if (_tabItems[0]) {
            showGuideTip(1, _tabItems[0]->convertToWorldSpace(Vec2(140.0f, 20.0f)));
        }
        return true;
    }
    GameButton* endless = _sideMenus.endlessButton();
    // The child's name doubles as the marker that the ring is already there, so repeated checks do
    // not stack rings on the button.
    if (save.endlessGuided != 1 && save.storyIdx >= 5 && endless && !endless->getChildByName("guangquan")) {
        if (Node* ring = createMenuArmature("effect/guangquan_dianji/guangquan_dianji.ExportJson",
                                            "guangquan_dianji", "dianji")) {
            ring->setName("guangquan");
            ring->setPositionXY(30.0f, 36.0f);
            endless->addChildWithZ(ring, 1);
        }
    }
    return false;
}

namespace {

// What the showcase displays for one item. The icon is a sprite frame name, and character, middle
// and item are joined into one line by appendLine.
struct ShowcaseTexts {
    std::string title, character, middle, item, icon;
};

// Without an item record it returns false before writing to out, so the caller can reuse the same
// struct for the next item.
bool showcaseTexts(int itemId, ShowcaseTexts& out) {
    ItemInfo info;
    if (!ParamMgr::getInstance()->getItemInfo(itemId, info)) {
        log("main menu: new item %d has no item record; not shown", itemId);
        return false;
    }
    ResMgr* strings = ResMgr::getInstance();
    int character = 0;
    if (BagMgr::getItemClass(itemId) == 1) {
        character = SkillEquipMgr::getInstance()->getSkillRole(itemId);
        out.middle = strings->text("getnewskill");
        out.title = strings->text("getnewskilltitle");
    } else {
        // Outside class 1 the character comes from the id, in blocks of ten from 500: item 523
        // gives 23 / 10 = 2, hence the string key player_2.
        character = (itemId - 500) / 10;
        out.middle = strings->text("getneww");
        out.title = strings->text("getnewwtitle");
    }
    out.character = strings->text(tessel::joinText("player_", character));
    out.item = info.name;
    out.icon = info.icon;
    return true;
}

/// The next new item that has a record, or none; outTook says whether any item left the bag (one
/// without a record is made owned and skipped all the same).
bool takeShowcaseItem(ShowcaseTexts& out, bool* outTook) {
    BagMgr* bag = BagMgr::getInstance();
    *outTook = false;
    // A negative id means that no new item is left. Each round takes another item, so one without
    // a record cannot hold up those behind it.
    for (int id = bag->takeNewItem(); id >= 0; id = bag->takeNewItem()) {
        *outTook = true;
        if (showcaseTexts(id, out)) {
            return true;
        }
    }
    return false;
}

constexpr const char* kShowcaseFont = "fonts/Marker Felt.ttf";

// The line's three runs: the character's name and the item's name in brown around the message in black.
void appendLine(ui::RichText* line, const ShowcaseTexts& texts) {
    const ColorRGB brown(145, 80, 39);
    line->pushBackElement(ui::RichElementText::create(0, brown, 255, texts.character, kShowcaseFont, 24));
    // A space before the message and before the item (a run's trailing space is not drawn): the three
    // runs once read "Haphas found a new weapon:Steel Sword".
    line->pushBackElement(ui::RichElementText::create(
        0, ColorRGB::BLACK, 255, tessel::joinText(" ", texts.middle), kShowcaseFont, 24));
    line->pushBackElement(
        ui::RichElementText::create(0, brown, 255, tessel::joinText(" ", texts.item), kShowcaseFont, 24));
}

void fillShowcase(Node* layer, const ShowcaseTexts& texts) {
    if (auto* icon = dynamic_cast<Sprite*>(layer->getChildByName("icon"))) {
        icon->setSpriteFrame(texts.icon);
    }
    if (auto* title = dynamic_cast<ui::Text*>(layer->getChildByName("title"))) {
        title->setString(texts.title);
    }
    if (auto* line = dynamic_cast<ui::RichText*>(layer->getChildByName("line"))) {
        // The old runs go around the new ones, so that exactly the three new ones remain.
        line->removeElement(2);
        // Removing from the back keeps the lower indices valid: of a, b, c only a stays, the
        // append gives a, x, y, z, and removing index 0 leaves x, y, z.
        line->removeElement(1);
        appendLine(line, texts);
        line->removeElement(0);
    }
}

} // namespace

void MainLayer::showNewGetItem() {
    ShowcaseTexts texts;
    bool took = false;
    const bool found = takeShowcaseItem(texts, &took);
    // Tested apart from found: items without a record have left the bag too, so the callback is
    // due even when nothing is shown.
    if (took && bagChangedCallback) {
        bagChangedCallback();
    }
    if (!found) {
        return;
    }
    // Heights are measured from the middle of the screen. With a top of 960 the icon sits at 660,
    // the title at 525 and the line at 465.
    const float top = ScreenAnchors::top().y;
    LayerColor* dark = LayerColor::createWithColorSize(ColorRGBA(0, 0, 0, 188), 640.0f, top);
    if (!dark) {
        return;
    }
    dark->setName("new_item_showcase");
    if (Sprite* back = Sprite::createWithSpriteFrameName("mainui_wenpontext_bg.png")) {
        back->setPositionXY(320.0f, top / 2.0f);
        back->setScale(0.7f);
        dark->addChild(back);
    }
    if (Sprite* light = Sprite::createWithSpriteFrameName("effect_com_light.png")) {
        light->setPositionXY(320.0f, top / 2.0f + 180.0f);
        light->runAction(RepeatForever::create(RotateBy::create(5.0f, -360.0f)));
        dark->addChild(light);
    }
    if (Sprite* icon = Sprite::createWithSpriteFrameName(texts.icon)) {
        // fillShowcase finds the icon, title and line by these names and skips what it does not
        // find, so a rename here must be made there as well.
        icon->setName("icon");
        icon->setPositionXY(320.0f, top / 2.0f + 180.0f);
        dark->addChild(icon);
    } else {
        log("main menu: no frame %s for the new item's icon", texts.icon.c_str());
    }
    ui::Text* title = ui::Text::create(texts.title, kShowcaseFont, 30);
    title->setName("title");
    title->setTextColor(ColorRGBA(129, 77, 0, 255));
    title->setPositionXY(320.0f, top / 2.0f + 45.0f);
    dark->addChild(title);
    ui::RichText* line = ui::RichText::create();
    line->setName("line");
    line->setPositionXY(320.0f, top / 2.0f - 15.0f);
    appendLine(line, texts);
    dark->addChild(line);

    auto* listener = EventListenerTouchOneByOne::create();
    // Swallowing needs onTouchBegan to return true. Together they keep a tap on the showcase from
    // also pressing the menu under it.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this, dark](Touch*, Event*) {
        ShowcaseTexts next;
        bool tookNext = false;
        const bool foundNext = takeShowcaseItem(next, &tookNext);
        if (tookNext && bagChangedCallback) {
            bagChangedCallback();
        }
        if (foundNext) {
            fillShowcase(dark, next);
        } else {
            dark->removeFromParent();
        }
        return true;
    };
    // Tying the listener to the layer's place in the scene graph lets it go with the layer, so the
    // captured dark pointer is not used after the removal.
    dark->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, dark);
    addChildWithZ(dark, 10);
}
