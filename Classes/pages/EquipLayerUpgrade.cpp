// The weapon upgrade dialog of the weapon page: a modal layer on the main menu over "lyt/wupui.lyt" that
// shows the selected weapon's level, parts against the step's need, the gold cost, the bonus rows with
// their ranges and the word of the success chance, and tries one step per tap.
#include <string>

#include "2d/Layer.h"
#include "2d/Sprite.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/AchieveMgr.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "ground/GameMenu.h"
#include "ground/PlatformBridge.h"
#include "guide/GameGuideLayer.h"
#include "pages/EquipLayer.h"
#include "pages/PlayersLayer.h"
#include "rewards/DayActivityMgr.h"
#include "rewards/MagPieMgr.h"
#include "ui/Button.h"
#include "ui/LoadingBar.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"
#include "widgets/TouchHandlers.h"

using namespace tessel;

namespace {

constexpr int kUpgradeAchievement = 5;
constexpr int kUpgradeSeasonTask = 4;
constexpr int kUpgradeDayTask = 1;

// A child that is missing or of another type is skipped, so a layout without one of the labels
// still fills the others.
void setText(Node* parent, const std::string& name, const std::string& value) {
    if (auto* text = findLayoutChild<ui::Text>(parent, name)) {
        text->setString(value);
    }
}

} // namespace

// Finds the layout by the name showUpdataWeapon gives it. The result is null while the dialog is
// closed, which the callers use as their test for an open dialog.
Node* EquipLayer::dialogRoot() const {
    return _dialog ? _dialog->getChildByName("wuplayer") : nullptr;
}

// Builds the dialog from scratch on each call: old one dropped, layout loaded, layer attached to
// the menu, buttons wired, and the values filled in last by updateUpgradePanel. Without a menu or
// a valid slot nothing is touched, not even a dialog that is already open.
void EquipLayer::showUpdataWeapon() {
    GameMenu* menu = GameMenu::current();
    if (!menu || !validSlot(_selected)) {
        log("weapon page: no main menu or no weapon selected for the upgrade dialog");
        return;
    }
    // The release pairs with the retain below. Clearing the pointer before the layout is loaded
    // means a failed load leaves the page in the plain closed state.
    if (_dialog) {
        _dialog->removeFromParent();
        _dialog->release();
        _dialog = nullptr;
    }
    const float top = ScreenAnchors::top().y;
    Node* root = createLayoutNode("lyt/wupui.lyt");
    if (!root) {
        return;
    }
    _dialog = LayerColor::createWithColorSize(ColorRGBA(0, 0, 0, 188), 640.0f, top);
    // The page holds its own reference besides the menu's, so the pointer stays valid even if the
    // menu drops the layer first. Each way of letting go of the dialog must release it once.
    _dialog->retain();
    menu->menuNode()->addChildWithZ(_dialog, 9);
    swallowTouches(_dialog);
    // Centres the layout around its 480 mid-height: a top of 960 gives an offset of 0, a top of
    // 1136 gives 568 - 480 = 88.
    root->setPositionY(top / 2.0f - 480.0f);
    // dialogRoot searches for exactly this name; with another one the panel would stay unfilled.
    root->setName("wuplayer");
    _dialog->addChild(root);
    if (auto* close = findLayoutChild<ui::Button>(root, "bt_close")) {
        close->addTouchEventListener(
            [this](Ref* sender, ui::Widget::TouchEventType type) { onCloseDialog(sender, type); });
    }
    auto* up = findLayoutChild<ui::Button>(root, "bt_lv_up");
    if (up) {
        up->addTouchEventListener(
            [this](Ref* sender, ui::Widget::TouchEventType type) { onUpgrade(sender, type); });
    }
    // The tip needs a world position, so this has to wait until the root is placed and attached to
    // the dialog.
    if (up && onTutorialPage()) {
        GameGuideLayer::tipRunningStep(1, up->convertToWorldSpace(Vec2(114.0f, 22.0f)));
    }
    updateUpgradePanel();
}

void EquipLayer::updateUpgradePanel() {
    Node* root = dialogRoot();
    if (!root || !validSlot(_selected)) {
        return;
    }
    const int number = weaponNumber(_selected);
    const int level = UserData::getInstance()->current().weaponLv[number];
    const int parts = partsOf(number);
    const SaveQuad& bonus = UserData::getInstance()->current().weaponAttack[number];
    const WeaponUpgrade* row = upgradeRowOf(number);
    const EquipParam* weapon = ParamMgr::getInstance()->getEquip(weaponId(_selected));
    // Without an upgrade row the need and the cost are 0 and the rate further down is 0, which
    // gives a full bar and the lowest chance word.
    const int need = row ? row->partsNeeded : 0;
    if (Node* plate = findLayoutNode(root, "wup_itembg_0")) {
        if (auto* back = dynamic_cast<Sprite*>(plate)) {
            back->setSpriteFrame(
                tessel::joinText("wup_itembg_", WeaponMgr::getWeaponGrade(_selected), ".png"));
        }
        if (auto* lv = findLayoutChild<ui::TextAtlas>(plate, "lv_num")) {
            lv->setString(std::to_string(level));
        }
        ItemInfo info;
        if (ParamMgr::getInstance()->getItemInfo(weaponId(_selected), info)) {
            if (auto* picture = findLayoutChild<Sprite>(plate, "weapon")) {
                picture->setSpriteFrame(info.icon);
            }
        }
        setText(plate, "num", std::to_string(parts) + "/" + std::to_string(need));
        if (auto* bar = findLayoutChild<ui::LoadingBar>(plate, "wup_bar_0")) {
            bar->setPercent(partsPercent(parts, need));
            // The texture changes as soon as the parts suffice: with a need of 20, 19 parts show
            // wup_bar_0 and 20 show wup_bar_1.
            bar->loadTexture(parts < need ? "wup_bar_0.png" : "wup_bar_1.png",
                             ui::Widget::TextureResType::PLIST);
        }
    }
    setText(root, "cost_num", std::to_string(row ? row->gold : 0));
    Node* rows = findLayoutNode(root, "panel_propety");
    if (!rows) {
        return;
    }
    auto fillRow = [rows](int index, int now, int low, int high) {
        Node* line = findLayoutNode(rows, tessel::joinText("panel_property_", index));
        if (!line) {
            return;
        }
        setText(line, "num_0", std::to_string(now));
        setText(line, "num_1", std::to_string(low));
        setText(line, "num_2", std::to_string(high));
    };
    // The level row has just two numbers, the current level and the next, so it is filled here and
    // not through fillRow.
    if (Node* line = findLayoutNode(rows, "panel_property_0")) {
        setText(line, "num_0", std::to_string(level));
        setText(line, "num_1", std::to_string(level + 1));
    }
    if (weapon) {
        // Rows 1..4: attack, defence, then hp-add (bonus 3) above defence-add (bonus 2).
        const int order[4] = {0, 1, 3, 2};
        // Shows the current bonus and the lowest and highest value a success can give, the same
        // range onUpgrade draws from. A bonus of 10 with additions of 2 to 5 reads 10, 12, 15.
        for (int k = 0; k < 4; ++k) {
            const int b = order[k];
            fillRow(k + 1, bonus[b], bonus[b] + weapon->lvAddMin[b], bonus[b] + weapon->lvAddMax[b]);
        }
    }
    if (Node* line = findLayoutNode(rows, "panel_property_5")) {
        // A rate of 0.5 misses the steps 1.0, 0.8 and 0.6 and stops at 0.4, index 3, so the text
        // is "p_name_3".
        const int word = chanceWordIndex(row ? row->successRate : 0.0f);
        setText(line, "chance", ResMgr::getInstance()->text(tessel::joinText("p_name_", word)));
    }
}

void EquipLayer::onCloseDialog(Ref*, ui::Widget::TouchEventType type) {
    if (type != ui::Widget::TouchEventType::ENDED || !_dialog) {
        return;
    }
    if (onTutorialPage()) {
        GameGuideLayer::endRunningStep();
    }
    // The member is cleared first, so dialogRoot already reports a closed dialog during the
    // removal. The page's own reference keeps the layer alive until the release.
    LayerColor* dialog = _dialog;
    _dialog = nullptr;
    dialog->removeFromParent();
    dialog->release();
}

// One attempt runs in a fixed order: check parts and gold, draw the result, take the cost, apply a
// success, refresh the views, save. Nothing is spent before both checks pass.
void EquipLayer::onUpgrade(Ref*, ui::Widget::TouchEventType type) {
    if (type != ui::Widget::TouchEventType::ENDED || !validSlot(_selected)) {
        return;
    }
    const int number = weaponNumber(_selected);
    const WeaponUpgrade* row = upgradeRowOf(number);
    if (!row) {
        return;
    }
    UserData* data = UserData::getInstance();
    const int parts = partsOf(number);
    // Cost and need are read before the level can change, so the attempt is charged for the step
    // it started from.
    const int gold = row->gold;
    const int need = row->partsNeeded;
    const bool guided = GameGuideLayer::getInstance() != nullptr;
    const bool shortOfParts = parts < need;
    if (shortOfParts) {
        popMessageBox(ResMgr::getInstance()->text("no_parts"));
    }
    // The tutorial pays for its upgrade, but only for an attempt that goes ahead.
    const int grant = guided && !shortOfParts ? gold : 0;
    // Someone short of both sees both messages, parts first. The grant counts as gold here: with
    // 300 gold and a cost of 500, a guided attempt passes as 800, and after the grant and the
    // charge 300 remain.
    if (data->getGold() + grant < gold || shortOfParts) {
        if (data->getGold() + grant < gold) {
            popMessageBox(ResMgr::getInstance()->text("no_gold"));
        }
        GameMenu* menu = GameMenu::current();
        if (menu && menu->getCurTab() == 2) {
            updateSlot(_selected);
        }
        return;
    }
    if (grant > 0) {
        data->addGold(grant);
    }
    // The guide moves on once the attempt is paid for, whether it succeeds or not, and next points
    // at the close button.
    if (onTutorialPage()) {
        GameGuideLayer::endRunningStep();
        Node* root = dialogRoot();
        Node* close = root ? findLayoutNode(root, "bt_close") : nullptr;
        if (close) {
            GameGuideLayer::tipRunningStep(1, close->convertToWorldSpace(Vec2(35.0f, 29.0f)));
        }
    }
    // The comparison includes equality, so a rate of 1 succeeds even on a draw of exactly 1.
    const bool success = randomFloat(0.0f, 1.0f) <= row->successRate;
    popMessageBox(ResMgr::getInstance()->text(success ? "up_succeed" : "up_failed"));
    // Gold and parts are spent on a failure too. Surplus parts stay: 25 held with a need of 20
    // leave 5, and the check above keeps the result from going below 0.
    data->addGold(-gold);
    data->current().weaponPartsNum[number] = parts - need;
    if (success) {
        if (Node* root = dialogRoot()) {
            playCompose(root, Vec2(320.0f, 767.0f));
        }
        data->current().weaponLv[number] += 1;
        if (const EquipParam* weapon = ParamMgr::getInstance()->getEquip(weaponId(_selected))) {
            SaveQuad& bonus = data->current().weaponAttack[number];
            // Drawn in the order attack, defence, hp-add, defence-add.
            for (int b : {0, 1, 3, 2}) {
                // Both bounds build on the bonus saved so far, so successes add up: 10 with
                // additions of 2 to 5 becomes 12 to 15, and the next draw starts from there.
                bonus[b] = randomInt(bonus[b] + weapon->lvAddMin[b], bonus[b] + weapon->lvAddMax[b]);
            }
        }
        // These two count successes only, while the day task below counts every paid attempt.
        AchieveMgr::getInstance()->addProgress(kUpgradeAchievement, 1, true);
        MagPieMgr::getInstance()->addTaskProgress(kUpgradeSeasonTask, 1);
    }
    // The refreshes follow the writes because the panel rereads the saved data; after a success it
    // looks up the row for the new level and shows that step's need, cost and chance.
    updateUpgradePanel();
    updateSlot(_selected);
    updateBonusNodes(_selected);
    if (PlayersLayer* players = characterPage()) {
        players->showWeaponInfo(_character, weaponId(_selected));
    }
    DayActivityMgr::getInstance()->addProgress(kUpgradeDayTask, 1, false);
    // Saving comes last, so the cost, the new level and the bonuses go into the same save.
    data->saveAll(true);
}
