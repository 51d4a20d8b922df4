/*
 * Shows one task of the event with its progress and claim button, and pays a claimed task through
 * a pop-up. init asks MagPieMgr for the current task once, while the layer is built, and
 * updateMagPieTask binds that index to the button, so a press claims the task that was drawn.
 * taskOfDay only maps a server day to a task and touches no layer.
 */
#include "activities/MagPieLayer.h"

#include <new>
#include <string>

#include "2d/SpriteFrameCache.h"
#include "activities/ActivityDialogs.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/UserData.h"
#include "ground/GameMenu.h"
#include "rewards/MagPieMgr.h"
#include "rewards/PopRewardLayer.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"

using namespace tessel;

namespace {

constexpr const char* kTaskPanel = "main_bg/sub_bg_1/";

Node* panelNode(Node* root, const std::string& name) {
    return findLayoutNode(root, kTaskPanel + name);
}

} // namespace

// Day 57 gives task 0 and day 63 gives task 6; days 56 and 64 fall outside and give kNoTask.
int MagPieLayer::taskOfDay(int32_t serverDay) {
    const int32_t task = serverDay - kFirstDay;
    return task >= 0 && task < MagPieMgr::kTaskCount ? int(task) : MagPieMgr::kNoTask;
}

MagPieLayer::MagPieLayer() {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
}

MagPieLayer::~MagPieLayer() {
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
}

MagPieLayer* MagPieLayer::create() {
    auto* layer = new (std::nothrow) MagPieLayer();
    // Ownership passes to the autorelease pool only after a successful init; a layer that failed
    // is still owned here and is deleted.
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool MagPieLayer::init() {
    const float top = ScreenAnchors::top().y;
    if (!LayerColor::initWithColorSize(ColorRGBA{0, 0, 0, 188}, 640.0f, 3.0f * top)) {
        return false;
    }
    activity_dialogs::slideUp(this);
    activity_dialogs::swallowTouches(this);
    _root = createLayoutNode(kLayout);
    if (!_root) {
        log("magpie: no layout '%s'", kLayout);
        return false;
    }
    _root->setPositionY((top - 960.0f) / 2.0f);
    addChild(_root);
    // Must follow the creation of _root, in which the panel's nodes are looked up.
    updateMagPieTask(MagPieMgr::getInstance()->getCurTask());
    activity_dialogs::onRelease(_root, "bt_close", [this] {
        if (GameMenu* menu = GameMenu::current()) {
            // Called before the removal, so the menu runs its check while this layer is still in
            // place.
            menu->checkPopLayers();
        }
        removeFromParentAndCleanup(true);
    });
    UserData::getInstance()->saveAll(true);
    return true;
}

void MagPieLayer::updateMagPieTask(int task) {
    // All descriptions are hidden first, so a call with another task leaves no earlier one
    // showing.
    for (int i = 0; i < MagPieMgr::kTaskCount; ++i) {
        if (Node* content = panelNode(_root, tessel::joinText("task_content_", i))) {
            content->setVisible(false);
        }
    }
    auto* shown = dynamic_cast<ui::Text*>(panelNode(_root, "task_fin_num"));
    auto* get = dynamic_cast<ui::Button*>(panelNode(_root, "bt_get"));
    // An index out of range, such as kNoTask, returns here and never reaches the manager or the
    // button's listener.
    if (task < 0 || task >= MagPieMgr::kTaskCount) {
        if (shown) {
            shown->setVisible(false);
        }
        if (get) {
            get->setVisible(false);
        }
        return;
    }
    MagPieMgr* magpie = MagPieMgr::getInstance();
    if (Node* content = panelNode(_root, tessel::joinText("task_content_", task))) {
        content->setVisible(true);
    }
    if (shown) {
        shown->setVisible(true);
        shown->setString(
            tessel::joinText("(", magpie->getTaskProgress(task), "/", magpie->getTaskTarget(task), ")"));
    }
    if (!get) {
        return;
    }
    get->addTouchEventListener([this, task](Ref*, ui::Widget::TouchEventType type) {
        if (type == ui::Widget::TouchEventType::ENDED) {
            claim(task);
        }
    });
    get->setVisible(true);
    // State 0 shows the button disabled, 1 shows it enabled and 2 hides it.
    const int state = magpie->getTaskState(task);
    if (state == 2) {
        get->setVisible(false);
    } else {
        get->setEnabled(state == 1);
    }
}

void MagPieLayer::claim(int task) {
    MagPieMgr* magpie = MagPieMgr::getInstance();
    // Keeps a further press from paying twice: after the first claim the task is marked and no
    // longer at state 1.
    if (magpie->getTaskState(task) != 1) {
        return;
    }
    RewardList rewards;
    magpie->getTaskRewards(task, rewards);
    if (PopRewardLayer* popup = PopRewardLayer::create(rewards, 0)) {
        // The pop-up is a child of this layer, placed far above the layout, and so goes away with
        // the layer.
        addChildWithZ(popup, kPopupZOrder);
    }
    magpie->setTaskRewardGot(task);
    if (Node* get = panelNode(_root, "bt_get")) {
        // Gives the button the look updateMagPieTask has for state 2, without a full redraw.
        get->setVisible(false);
    }
}
