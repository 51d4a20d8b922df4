// The world map's three questions: walk to a tapped point, enter the current story's stage, fight a
// stage. They sit over the main screen, swallow the touches below, and their OK buttons pay the stamina
// and start the fight on the battle map.
#include <cstdio>
#include <string>

#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "ground/GameMenu.h"
#include "ground/PlatformBridge.h"
#include "level/StoryMgr.h"
#include "scenes/GameMap.h"
#include "scenes/WordMap.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"
#include "widgets/TouchHandlers.h"

using tessel::Node;
using tessel::Vec2;

namespace {

// Each dialog here is built by openDialog from a layout file, filled by child name, and wired so
// its buttons drive the walk state in _walk. The two stage dialogs share openStageDialog, which
// needs a stage record, and differ in what their buttons do afterwards. The walk dialog relies on
// showRoute having coloured the preview beforehand, since its OK button takes that preview over as
// the walked route. Cancelling either stage dialog ends in retreatToCleared, which leaves the
// party alone when its current position is cleared.
constexpr const char* kWalkDialog = "maps/mapdialognode_0.lyt";
constexpr const char* kStageDialog = "maps/mapdialognode.lyt";
// Indexed by box kind, so the order must match StageParam's boxChances; the seven entries cover
// kinds 0 to 6.
constexpr const char* kBoxIcons[] = {
    "boxlayer_boxicon_0.png", "boxlayer_boxicon_1.png", "boxlayer_boxicon_2.png", "boxlayer_boxicon_3.png",
    "store_boxicon_jxbx.png", "store_boxicon_sqbx.png", "store_boxicon_cqbx.png"};

void setScroll(bool on) {
    if (GameMap* battle = GameMap::getInstance()) {
        battle->setScrollWhileWalking(on);
    }
}

// The strings table's "Stage %d" with the number put in by hand: a table text is never a format.
std::string stageTitle(int number) {
    // A table text without "%d" is returned unchanged, so the number is then simply left out.
    std::string text = ResMgr::getInstance()->text("guanqia_idx");
    const size_t at = text.find("%d");
    if (at != std::string::npos) {
        text.replace(at, 2, std::to_string(number));
    }
    return text;
}

// The dialog's layout on the main screen (the map's parent when there is none), swallowing touches.
Node* openDialog(WordMap* map, const char* file) {
    Node* dialog = createLayoutNode(file);
    if (!dialog) {
        tessel::log("world map: dialog '%s' cannot be loaded", file);
        return nullptr;
    }
    // The dialog needs a parent that is on screen: the menu node first, then the map's parent, and
    // the map itself as the last resort.
    Node* host = GameMenu::current() ? GameMenu::current()->menuNode() : nullptr;
    if (!host) {
        host = map->getParent() ? map->getParent() : map;
    }
    // The height follows the visible area: 960 high gives y = 480 - 140 = 340, while x stays at
    // 310.
    dialog->setPositionVec(Vec2(310, ScreenAnchors::visibleRect().size.height / 2 - 140));
    host->addChildWithZ(dialog, 9);
    auto* listener = tessel::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch; without the claim there would be nothing to swallow and the
    // touch would reach the map below.
    listener->onTouchBegan = [](tessel::Touch*, tessel::Event*) { return true; };
    dialog->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, dialog);
    return dialog;
}

void onEnded(Node* dialog, const char* name, const std::function<void()>& action) {
    onButtonReleased(findLayoutChild<tessel::ui::Button>(dialog, name), action);
}

// A layout without the named label is accepted and the text is dropped.
void setText(Node* dialog, const char* name, const std::string& text) {
    if (auto* label = findLayoutChild<tessel::ui::Text>(dialog, name)) {
        label->setString(text);
    }
}

// Pays the stage's stamina; a shortage says so and pays nothing.
bool payStamina(int need) {
    UserData* data = UserData::getInstance();
    // Having exactly the needed amount is enough: with 3 needed, 3 pays and leaves 0, while 2 is
    // refused.
    if (data->current().tiliNum < need) {
        popMessageBox(ResMgr::getInstance()->text("no_enough_tili"));
        return false;
    }
    // The deduction is saved before the caller starts the fight, and the top bar is refreshed last
    // so that it shows the reduced amount.
    data->addTili(-need);
    data->saveAll(true);
    if (GameMenu* menu = GameMenu::current()) {
        menu->updateTopInfo();
    }
    return true;
}

} // namespace

std::string WordMap::placeText(int pos) const {
    const std::string name = ParamMgr::getInstance()->getPlaceName(pos);
    // Positions count from 0 and titles from 1, so position 0 is shown as stage 1.
    return isShopPos(pos) ? name : stageTitle(pos + 1) + name;
}

void WordMap::showDialog(Node* target) {
    // The party halts while the question is open, but the path is kept, so that cancelling can
    // carry on with the walk under way.
    _walk.setMoving(false);
    setScroll(false);
    Node* dialog = openDialog(this, kWalkDialog);
    if (!dialog) {
        return;
    }
    _dialog = dialog;
    setText(dialog, "posname", placeText(idOf(target)));
    onEnded(dialog, "btn_ok", [this, dialog, target] {
        startWalk(_walk.getCurrent(), target);
        dialog->removeFromParent();
        _dialog = nullptr;
        // From here the previewed roads are the walked ones; a later preview is compared with and
        // restored from this list.
        _walkLines = _previewLines;
        _walk.setMoving(true);
        startMove();
    });
    onEnded(dialog, "btn_cancle", [this, dialog] {
        // The rejected preview is whitened first, because it may share roads with the walk under
        // way; those are painted red again below.
        clearRouteMarks();
        if (_walk.isIdle()) {
            // When idle, showRoute has copied the preview into the walk list as well, so both
            // lists are whitened and no walk resumes.
            clearWalkRouteMarks();
        } else {
            for (Node* line : _walkLines) {
                line->setColor(tessel::ColorRGB{255, 0, 0});
            }
            _walk.setMoving(true);
            setScroll(true);
        }
        dialog->removeFromParent();
        _dialog = nullptr;
    });
}

// `pos` picks the stage record with its cost and boxes, while `placePos` only picks the name
// shown. The record is checked before the layout is loaded, so a non-null result also tells the
// callers that getStage(pos) can be dereferenced.
Node* WordMap::openStageDialog(int pos, int placePos) {
    const StageParam* stage = ParamMgr::getInstance()->getStage(pos);
    if (!stage) {
        tessel::log("world map: no stage record for position %d; no dialog", pos);
        return nullptr;
    }
    Node* dialog = openDialog(this, kStageDialog);
    if (!dialog) {
        return nullptr;
    }
    setText(dialog, "tiptext", stage->description);
    setText(dialog, "posname", placeText(placePos));
    // What the player has before the slash, what the fight takes after it: "28/3".
    setText(dialog, "numcost",
            tessel::joinText(UserData::getInstance()->current().tiliNum, "/", stage->needBiaoqi));
    // Counts the boxes drawn, not the kinds, so skipped kinds leave no gap in the row.
    int shown = 0;
    for (size_t kind = 0; kind < stage->boxChances.size(); ++kind) {
        if (stage->boxChances[kind] == 0.0f) {
            continue;
        }
        if (kind >= std::size(kBoxIcons)) {
            tessel::log("world map: stage %d drops box kind %zu, which has no icon; not shown", pos, kind);
            continue;
        }
        // Boxes stand 90 apart from x = -105. If only kinds 1 and 4 have a chance, they land at
        // -105 and -15.
        const Vec2 at(float(shown) * 90 - 105, 95);
        ++shown;
        if (auto* back = tessel::Sprite::createWithSpriteFrameName("guanqia_boxbg.png")) {
            back->setPositionVec(at);
            dialog->addChild(back);
        }
        if (auto* icon = tessel::Sprite::createWithSpriteFrameName(kBoxIcons[kind])) {
            icon->setPositionVec(at);
            icon->setScale(0.4f);
            icon->setName(tessel::joinText("boxicon_", kind));
            dialog->addChild(icon);
        }
    }
    return dialog;
}

void WordMap::showEnterStoryDiglog(int /*storyIndex*/, int pos) {
    // The name shown comes from the current story's position, even if `pos` names another stage
    // for the cost and boxes.
    const int storyPos = StoryMgr::getInstance()->getCurrent().posId;
    Node* dialog = openStageDialog(pos, storyPos);
    if (!dialog) {
        return;
    }
    const int need = ParamMgr::getInstance()->getStage(pos)->needBiaoqi;
    onEnded(dialog, "btn_ok", [dialog, need] {
        // On a shortage the dialog stays open, so the player can still cancel.
        if (!payStamina(need)) {
            return;
        }
        if (GameMap* battle = GameMap::getInstance()) {
            battle->startFightAfterStory(0);
        }
        dialog->removeFromParent();
    });
    onEnded(dialog, "btn_cancle", [this, dialog] {
        dialog->removeFromParent();
        retreatToCleared();
    });
}

// `walking` tells whether the dialog interrupts a walk: tryEncounter passes true, and the arrival
// at a named stage passes false. Only with true do the buttons end or resume the walk.
void WordMap::showEnterFightDiglog(int pos, bool walking) {
    Node* dialog = openStageDialog(pos, pos);
    if (!dialog) {
        return;
    }
    // A boss stage that is already cleared gets the boss title and enters through enterHard; a
    // first attempt at the same stage goes through enterFight.
    const bool hard = isBossStage(pos) && isCleared(pos);
    if (hard) {
        auto* title = findLayoutChild<tessel::Sprite>(dialog, "title");
        tessel::SpriteFrame* frame =
            tessel::SpriteFrameCache::getInstance()->getSpriteFrameByName("guanqia_text_boss.png");
        if (title && frame) {
            title->setSpriteFrame(frame);
        }
    }
    // The cost is copied into the button's action, so pressing OK charges the amount read when the
    // dialog opened.
    const int need = ParamMgr::getInstance()->getStage(pos)->needBiaoqi;
    onEnded(dialog, "btn_ok", [this, dialog, need, walking, hard, pos] {
        if (!payStamina(need)) {
            return;
        }
        // Accepting a fight on the way gives up the rest of the route, so the red roads, the walk
        // and the scrolling all end here.
        if (walking) {
            clearRouteMarks();
            clearWalkRouteMarks();
            _walk.stop();
            setScroll(false);
        }
        GameMap* battle = GameMap::getInstance();
        if (battle) {
            hard ? battle->enterHard() : battle->enterFight();
        } else {
            tessel::log("world map: no battle map; stage %d is not entered", pos);
        }
        // startMove slid the menus away and lowered the battle map, and endMove has not run yet,
        // so both are undone here. After an arrival endMove has already done it and this is
        // skipped.
        if (!_walkFinished) {
            if (GameMenu* menu = GameMenu::current()) {
                menu->slideMenusBack(1.0f);
            }
            if (battle) {
                battle->raiseMap(true, 0.5f);
            }
        }
        dialog->removeFromParent();
    });
    onEnded(dialog, "btn_cancle", [this, dialog, walking] {
        if (walking) {
            if (_walk.isIdle()) {
                clearRouteMarks();
                clearWalkRouteMarks();
            } else {
                // The walk resumes first; the retreat below then stops it again if the current
                // position is not cleared.
                _walk.setMoving(true);
                setScroll(true);
            }
        }
        dialog->removeFromParent();
        retreatToCleared();
    });
}
