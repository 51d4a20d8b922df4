/*
 * Builds a modal dialog that slides up from below and shows one row per achievement, with stars,
 * reward, target text, progress bar and claim button. The rows are filled by updateAchieveItem(),
 * which reads level, target and progress afresh from AchieveMgr, so the dialog keeps no game state
 * of its own. A press on a row's button leads to claim(), which shows the reward pop-up, records
 * the claim and fills that one row again. The fill done in init() has to be the first, because it
 * saves the layout's texts as formats.
 */
#include "activities/AchieveLayer.h"

#include <algorithm>
#include <new>

#include "2d/SpriteFrameCache.h"
#include "activities/ActivityDialogs.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/AchieveMgr.h"
#include "data/ResMgr.h"
#include "ground/GameMenu.h"
#include "rewards/PopRewardLayer.h"
#include "ui/Button.h"
#include "ui/LoadingBar.h"
#include "ui/Text.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"

using namespace tessel;

namespace {
constexpr int32_t kCrystalId = -101;
} // namespace

// The sheet is loaded before init() builds the layout, and the destructor unloads it, so the two
// calls must stay paired.
AchieveLayer::AchieveLayer() {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
}

AchieveLayer::~AchieveLayer() {
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
}

AchieveLayer* AchieveLayer::create() {
    auto* layer = new (std::nothrow) AchieveLayer();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool AchieveLayer::init() {
    const float top = ScreenAnchors::top().y;
    if (!LayerColor::initWithColorSize(ColorRGBA{0, 0, 0, 0}, 640.0f, top)) {
        return false;
    }
    activity_dialogs::slideUp(this);
    activity_dialogs::swallowTouches(this);
    _layout = createLayoutNode(kLayout);
    if (!_layout) {
        log("achievements: no layout '%s'", kLayout);
        return false;
    }
    // Centres a layout 960 high: a top of 1136 leaves 176 over, so the layout moves up by 88.
    _layout->setPositionY((top - 960.0f) / 2.0f);
    addChild(_layout);
    // While the flag is set, each row's text is still the layout's own format; after this loop it
    // holds a filled-in number and must not be captured again.
    _firstFill = true;
    for (int i = 0; i < kRows; ++i) {
        updateAchieveItem(i);
    }
    _firstFill = false;
    activity_dialogs::onRelease(_layout, "main_bg/bt_close", [this] { close(); });
    return true;
}

void AchieveLayer::updateAchieveItem(int index) {
    if (index < 0 || index >= kRows) {
        log("achievements: no row %d", index);
        return;
    }
    Node* row = findLayoutNode(_layout, tessel::joinText("main_bg/item_", index));
    if (!row) {
        return;
    }
    AchieveMgr* achievements = AchieveMgr::getInstance();
    const int level = achievements->getLevel(index);
    for (int n = 0; n < 3; ++n) {
        if (Node* star = findLayoutNode(row, tessel::joinText("star_", n))) {
            // Level 2 shows star_0 and star_1 and hides star_2.
            star->setVisible(n < level);
        }
    }
    if (auto* reward = findLayoutChild<ui::Text>(row, "reward_count")) {
        reward->setString(std::to_string(achievements->getReward(index)));
    }
    const int target = achievements->getTarget(index);
    if (auto* content = findLayoutChild<ui::Text>(row, "item_content")) {
        if (_firstFill) {
            _formats[size_t(index)] = content->getString();
        }
        // A count of one takes the row's singular where the strings table has one ("Defeat 1 boss").
        const std::string one = target == 1
                                    ? ResMgr::getInstance()->text(tessel::joinText("achieve_one_", index))
                                    : std::string();
        content->setString(
            activity_dialogs::fillOneNumber(one.empty() ? _formats[size_t(index)] : one, target));
    }
    const int progress = achievements->getProgress(index);
    if (auto* shown = findLayoutChild<ui::Text>(row, "persent")) {
        shown->setString(std::to_string(progress) + "/" + std::to_string(target));
    }
    if (auto* bar = findLayoutChild<ui::LoadingBar>(row, "bar")) {
        // A target is never 0 in the table; a damaged one shows a full bar rather than dividing by it.
        const float percent = target > 0 ? float(progress) * 100.0f / float(target) : 100.0f;
        // Progress can pass the target: 70 of 50 gives 140, cut to 100 here, while the text above
        // still reads 70/50.
        bar->setPercent(std::clamp(percent, 0.0f, 100.0f));
    }
    auto* get = findLayoutChild<ui::Button>(row, "bt_get");
    if (!get) {
        return;
    }
    // With all three stars earned there is no further level to claim, so the button goes and no
    // listener is set.
    if (level >= 3) {
        get->setVisible(false);
        return;
    }
    get->setVisible(true);
    const bool claimable = achievements->isClaimable(index);
    get->setEnabled(claimable);
    get->addTouchEventListener([this, index](Ref*, ui::Widget::TouchEventType type) {
        if (type == ui::Widget::TouchEventType::ENDED) {
            claim(index);
        }
    });
}

void AchieveLayer::claim(int index) {
    AchieveMgr* achievements = AchieveMgr::getInstance();
    // Asked again at the moment of the press, since the button's state dates from the last refresh
    // of the row.
    if (!achievements->isClaimable(index)) {
        return;
    }
    // The reward is read before the claim: the one of the level being claimed.
    if (PopRewardLayer* popup =
            PopRewardLayer::createWithItem(kCrystalId, achievements->getReward(index), 0)) {
        addChildWithZ(popup, kPopupZOrder);
    }
    achievements->claim(index);
    // Has to follow the claim, so that the row shows the new level's stars, target, reward and
    // button state.
    updateAchieveItem(index);
}

void AchieveLayer::close() {
    if (GameMenu* menu = GameMenu::current()) {
        menu->checkPopLayers();
    }
    removeFromParentAndCleanup(true);
}
