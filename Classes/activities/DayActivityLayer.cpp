/*
 * Shows the daily tasks' dialog from what DayActivityMgr reports and passes the claim back to it.
 * init() loads the layout, starts its slide, stretches it to the screen and then fills the task
 * rows, the score and the reward marks. The task and score fills change the layout's own positions
 * and texts, so they are meant to run once per layout. updateRewardMarks() is the part that runs
 * again, after each claim.
 */
#include "activities/DayActivityLayer.h"

#include <algorithm>
#include <new>
#include <string>

#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "activities/ActivityDialogs.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/ResMgr.h"
#include "rewards/DayActivityMgr.h"
#include "ui/ImageView.h"
#include "ui/LoadingBar.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"

using namespace tessel;

namespace {

void setSize(Node* root, const char* path, float width, float height) {
    if (Node* node = findLayoutNode(root, path)) {
        node->setContentSize(Size(width, height));
    }
}

// Changes the picture of either kind of node the layout may hold, a sprite or an image widget; a
// node of another type is left alone. The frame is looked up first, so an unknown name is logged
// and the old picture stays.
void setFrame(Node* node, const char* frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        log("daily tasks: no sprite frame '%s'", frameName);
        return;
    }
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        sprite->setSpriteFrame(frame);
    } else if (auto* image = dynamic_cast<ui::ImageView*>(node)) {
        image->loadTexture(frameName, ui::Widget::TextureResType::PLIST);
    }
}

} // namespace

DayActivityLayer* DayActivityLayer::create() {
    auto* layer = new (std::nothrow) DayActivityLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool DayActivityLayer::init() {
    if (!LayerColor::init()) {
        return false;
    }
    activity_dialogs::swallowTouches(this);
    _layout = createLayoutNode(kLayout);
    if (!_layout) {
        log("daily tasks: no layout '%s'", kLayout);
        return false;
    }
    addChild(_layout);
    const float top = ScreenAnchors::top().y;
    // The layout slides here, not the layer, and comes to rest at y = 0. Heights are fitted
    // separately in fitToScreen().
    activity_dialogs::slideUp(_layout);
    fitToScreen(top);
    activity_dialogs::onRelease(_layout, "nodeup/btn_exit", [this] { removeFromParentAndCleanup(true); });
    for (int task = 0; task < DayActivityMgr::kKindCount; ++task) {
        fillTask(task);
    }
    fillScore();
    updateRewardMarks();
    activity_dialogs::onRelease(_layout, "btnget", [this] {
        // The claim comes before the marks are read again, so that the newly taken rewards change
        // their frame and the button can go.
        DayActivityMgr::getInstance()->claimReward();
        updateRewardMarks();
    });
    return true;
}

// Stretches the backgrounds and the list by the screen's height. A top of 1136 gives heights of
// 1056, 676 and 626 and lifts the upper group by 176. The list stays 50 shorter than Image_1 at
// any height, so change those two together.
void DayActivityLayer::fitToScreen(float top) {
    setSize(_layout, "main_bg_0", 640.0f, top - 80.0f);
    setSize(_layout, "Image_1", 530.0f, top - 460.0f);
    setSize(_layout, "ListView_5", 520.0f, top - 510.0f);
    if (Node* up = findLayoutNode(_layout, "nodeup")) {
        up->setPositionY(top - 960.0f);
    }
}

void DayActivityLayer::fillTask(int task) {
    Node* row = findLayoutNode(_layout, tessel::joinText("ListView_5/node_", task));
    if (!row) {
        return;
    }
    DayActivityMgr* tasks = DayActivityMgr::getInstance();
    const int progress = tasks->getTaskProgress(task);
    const int target = tasks->getTaskTarget(task);
    if (auto* description = findLayoutChild<ui::Text>(row, "Text_68_0")) {
        ResMgr* strings = ResMgr::getInstance();
        description->setString(strings ? strings->text(tessel::joinText("day_activity_des_", task)) : "");
    }
    auto* shown = findLayoutChild<ui::Text>(row, "Text_68");
    if (shown) {
        shown->setString(std::to_string(progress) + "/" + std::to_string(target));
        // Moves relative to the present position, so a second call for the same row would shift
        // the text by another 20.
        shown->setPositionX(shown->getPositionX() + 20.0f);
    }
    if (auto* points = findLayoutChild<ui::Text>(row, "Text_69")) {
        points->setString(tessel::joinText("+", tasks->getTaskScore(task)));
        // The points appear as soon as there is some progress, not just when the task is finished.
        points->setVisible(progress != 0);
    }
    // A finished task keeps the layout's state picture and turns its progress green; any other
    // gets the not-done frame.
    if (progress == target) {
        if (shown) {
            shown->setTextColor(ColorRGBA{51, 144, 5, 255});
        }
    } else if (Node* state = findLayoutNode(row, "Image_75")) {
        setFrame(state, kNotDone);
    }
}

void DayActivityLayer::fillScore() {
    DayActivityMgr* tasks = DayActivityMgr::getInstance();
    const int score = tasks->getTotalScore();
    if (auto* bar = findLayoutChild<ui::LoadingBar>(_layout, "scorebar")) {
        // A score of 240 fills the bar: 60 points give 25 percent, and higher scores stop at 100.
        bar->setPercent(std::clamp(float(score) / 2.4f, 0.0f, 100.0f));
    }
    if (auto* current = findLayoutChild<ui::TextAtlas>(_layout, "curscore")) {
        current->setString(std::to_string(score));
    }
    if (auto* need = findLayoutChild<ui::Text>(_layout, "needscore")) {
        const int missing = tasks->getScoreToNextReward();
        if (missing != 0) {
            // The node's text serves as the format and is overwritten with the result, so the
            // conversion is gone after the first fill.
            need->setString(activity_dialogs::fillOneNumber(need->getString(), missing));
        } else {
            need->setVisible(false);
        }
    }
}

void DayActivityLayer::updateRewardMarks() {
    DayActivityMgr* tasks = DayActivityMgr::getInstance();
    bool claimable = false;
    for (int i = 0; i < DayActivityMgr::kRewardCount; ++i) {
        // State 0 hides the mark, 1 means claimable and leaves the mark as the layout has it, and
        // 2 swaps in the taken frame.
        const int state = tasks->getRewardState(i);
        Node* mark = findLayoutNode(_layout, tessel::joinText("textget_", i));
        // Checked before the mark itself, so a claimable reward keeps the button even if its mark
        // is missing from the layout.
        if (state == 1) {
            claimable = true;
        }
        if (!mark) {
            continue;
        }
        if (state == 0) {
            mark->setVisible(false);
        } else if (state == 2) {
            setFrame(mark, kTaken);
        }
    }
    // The button is hidden here but not shown again, so one dialog goes from claimable to done and
    // not back.
    if (!claimable) {
        if (Node* get = findLayoutNode(_layout, "btnget")) {
            get->setVisible(false);
        }
    }
}
