/*
 * Builds the dialog from its layout, ties each slot to the task of the same index and redraws the
 * slots after a claim. init fills _slots once; from then on updateTasks reads the states from
 * GuoqingActivityData and claim passes a press on to it. Nodes the layout does not have stay null
 * in their slot and are passed over.
 */
#include "activities/GuoqingLayer.h"

#include <new>
#include <string>

#include "2d/SpriteFrameCache.h"
#include "activities/ActivityDialogs.h"
#include "activities/GuoqingActivityData.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "ground/GameMenu.h"
#include "store/StoreLayer2.h"
#include "ui/Text.h"
#include "ui/Widget.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"

using namespace tessel;

namespace {

constexpr float kReachedIconY = 55.0f;

void hide(Node* node) {
    if (node) {
        node->setVisible(false);
    }
}

void setY(Node* node, float y) {
    if (node) {
        node->setPositionY(y);
    }
}

} // namespace

// The sheet is loaded here so that its frames are in the cache before init builds the layout. The
// destructor removes it, also when init fails and create deletes the layer.
GuoqingLayer::GuoqingLayer() {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
}

GuoqingLayer::~GuoqingLayer() {
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
}

GuoqingLayer* GuoqingLayer::create() {
    auto* layer = new (std::nothrow) GuoqingLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool GuoqingLayer::init() {
    if (!LayerColor::init()) {
        return false;
    }
    const float top = ScreenAnchors::top().y;
    if (LayerColor* dim = LayerColor::createWithColorSize(ColorRGBA{0, 0, 0, 188}, 640.0f, top)) {
        addChild(dim);
    }
    activity_dialogs::swallowTouches(this);
    _root = createLayoutNode(kLayout);
    if (!_root) {
        log("national day: no layout '%s'", kLayout);
        return false;
    }
    addChild(_root);
    // The offset grows with half the height beyond 960: a top of 960 gives 80, a top of 1136 gives
    // 88 + 80 = 168.
    activity_dialogs::slideUp(_root, (top - 960.0f) / 2.0f + 80.0f);
    activity_dialogs::onRelease(_root, "bt_close", [this] { removeFromParentAndCleanup(true); });
    activity_dialogs::onRelease(_root, "Button_1", [this] { openStore(); });
    GuoqingActivityData* data = GuoqingActivityData::getInstance();
    const std::string key = GuoqingActivityData::kEventKey;
    for (int i = 0; i < kSlots; ++i) {
        // The layout counts its panels from 1 and the slots count from 0, so slot 0 is "sub_bg_1".
        Node* panel = findLayoutNode(_root, tessel::joinText("main_bg/sub_bg_", i + 1));
        if (!panel) {
            continue;
        }
        Slot& slot = _slots[size_t(i)];
        slot.get = findLayoutChild<ui::Widget>(panel, "bt_get_0");
        slot.lack = findLayoutNode(panel, "lack");
        slot.finished = findLayoutNode(panel, "task_fin_num_0");
        slot.icon = findLayoutNode(panel, "icon_0_0");
        slot.iconShadow = findLayoutNode(panel, "icon_0_0_0");
        if (slot.get) {
            slot.get->addTouchEventListener([this, i](Ref*, ui::Widget::TouchEventType type) {
                if (type == ui::Widget::TouchEventType::ENDED) {
                    claim(i);
                }
            });
        }
        if (auto* lack = dynamic_cast<ui::Text*>(slot.lack)) {
            // Written once, for open tasks: target 5 and progress 2 show 3. A reached task may
            // give zero or less, but updateTasks hides the text then.
            lack->setString(std::to_string(data->getTaskTarget(key, i) - data->getTaskProgress(key, i)));
        }
    }
    updateTasks();
    return true;
}

// Works in one direction only: a reached slot has its texts hidden and its icons moved, and
// nothing here puts them back for a slot that returns to open.
void GuoqingLayer::updateTasks() {
    GuoqingActivityData* data = GuoqingActivityData::getInstance();
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = _slots[size_t(i)];
        const int state = data->getTaskState(GuoqingActivityData::kEventKey, i);
        if (state == 0) {
            if (slot.get) {
                slot.get->setEnabled(false);
                slot.get->setVisible(false);
            }
            continue;
        }
        hide(slot.lack);
        hide(slot.finished);
        setY(slot.icon, kReachedIconY);
        setY(slot.iconShadow, kReachedIconY);
        if (!slot.get) {
            continue;
        }
        if (state == 1) {
            slot.get->setEnabled(true);
        } else {
            // A taken slot keeps its button in view, disabled and without its word.
            slot.get->setEnabled(false);
            hide(slot.get->getChildByName("word_0"));
        }
    }
}

void GuoqingLayer::claim(int slot) {
    GuoqingActivityData* data = GuoqingActivityData::getInstance();
    // Asked again at the press, since the state may have changed since the last redraw; a second
    // press after a claim finds 2 and ends here.
    if (data->getTaskState(GuoqingActivityData::kEventKey, slot) != 1) {
        return;
    }
    data->claimTaskReward(GuoqingActivityData::kEventKey, slot);
    updateTasks();
}

void GuoqingLayer::openStore() {
    GameMenu* menu = GameMenu::current();
    // The store is created only when there is a menu to hold it.
    StoreLayer2* store = menu ? StoreLayer2::create() : nullptr;
    if (store && kStorePage != 0) {
        store->selectPage(kStorePage);
    }
    if (store && menu) {
        menu->menuNode()->addChildWithZ(store, 9);
    } else {
        log("national day: no store to open");
    }
    // The dialog closes whether or not a store was opened, and nothing uses the layer after this
    // call.
    removeFromParentAndCleanup(true);
}
