// The level screen's experience panels after a won fight: one per colour, its bar running through the
// level-ups of the colour's character, the stat gains of each level rising over it.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/ParamMgr.h"
#include "data/ParamRecords.h"
#include "data/UserData.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "fight/Player.h"
#include "ground/PlatformBridge.h"
#include "level/GameLayer.h"
#include "ui/LoadingBar.h"
#include "ui/TextAtlas.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/QxProgressFromTo.h"
#include "widgets/QxProgressTo.h"
#include "widgets/QxTextNumTo.h"
#include "widgets/ScreenAnchors.h"

namespace {

// Turns the won experience of each colour into an animation on that colour's panel and, unless
// grantTeamExp has given it beforehand, into the character's experience as well. showExpGain
// builds the panels, has showUpdateAni plan one action sequence per bar, and saves last.
// showUpdateAni works out the whole run in advance from the level and experience before the gain;
// the level-up steps of its sequence then call showLevelUpGains, which ends in playLevelUpEffect.
// When the experience is given early, _expStarts carries the starting values from grantTeamExp to
// showUpdateAni.
constexpr const char* kPanelFile = "lyt/winupdate.lyt";
constexpr int kPanelZOrder = 10;
constexpr int kGainZOrder = 11;
constexpr float kPanelY = 660.0f;
constexpr float kPanelStep = 150.0f;
constexpr float kPanelX = 90.0f;
constexpr float kTallRatio = 1.8125f;
constexpr float kTallBase = 1160.0f;
constexpr float kFullBarSeconds = 4.0f;
constexpr float kGainRise = 100.0f;
constexpr float kGainSeconds = 2.0f;
constexpr float kLevelUpSeconds = 2.0f;
constexpr int kCharacters = 5;
const char* const kNumberAtlas = "fonts/num_score_exp.png";

// Screens taller than 1.8125 times their width keep the panels 500 below the top edge; others use
// the fixed 660. At a width of 640 the two rules meet at a height of 1160, so there is no jump:
// 1160 gives 660 and 1280 gives 780. Testing right first keeps a zero width out of the division.
float panelY() {
    const float top = ScreenAnchors::top().y;
    const float right = ScreenAnchors::rightTop().x;
    return right > 0.0f && top / right > kTallRatio ? top - kTallBase + kPanelY : kPanelY;
}

/// The experience a character needs from the level to the next; 0 at the top or without a record.
int needOf(int roleId, int level) {
    ParamMgr* params = ParamMgr::getInstance();
    const PlayerLvAttr* record = params ? params->getPlayerLvAttr(roleId, level) : nullptr;
    // A negative nextExp counts as 0 too, so callers have to test for 0 before they divide by the
    // result.
    return record ? std::max(0, record->nextExp) : 0;
}

/// What a bar shows of current out of need: a need of 0 (the top level) is a full bar.
float percentOf(float current, float need) {
    return need > 0.0f ? current * 100.0f / need : 100.0f;
}

tessel::ui::TextAtlas* numberLabel(const std::string& text) {
    return tessel::ui::TextAtlas::create(text, kNumberAtlas, 20, 26, ".");
}

} // namespace

// Every step here goes from colour to character through this lookup, so the panels, the saved
// experience and the level records agree on the role.
int GameLayer::roleOfColour(int index) const {
    const Player* party = Player::getInstance();
    return party ? party->getRoleIdByEle(index) : index;
}

tessel::Node* GameLayer::getExpPanel(int index) const {
    return index >= 0 && index < int(_expPanels.size()) ? _expPanels[size_t(index)] : nullptr;
}

namespace {

/// Gives the experience and tells the analytics of a new highest level.
void giveExp(UserData& save, int roleId, int32_t exp) {
    // Whenever addPlayerExp returns true, the maximum over the five characters is reported, so the
    // number may belong to another character than roleId.
    if (save.addPlayerExp(roleId, exp)) {
        int highest = 0;
        for (int character = 0; character < kCharacters; ++character) {
            highest = std::max(highest, int(save.getPlayerLv(character)));
        }
        playerLevelHook(std::to_string(highest));
    }
}

} // namespace

void GameLayer::grantTeamExp(const std::array<int, 4>& exp) {
    UserData* save = UserData::getInstance();
    for (int index = 0; index < 4; ++index) {
        const int roleId = roleOfColour(index);
        // The start is kept by colour, not by role: the party must be the same when the gain is
        // shown, or the level would be read against another character's records.
        ExpStart& start = _expStarts[size_t(index)];
        // Has to be taken before giveExp, which changes the level and experience read here.
        start = {true, save->getPlayerLv(roleId), save->getPlayerExp(roleId)};
        giveExp(*save, roleId, exp[size_t(index)]);
    }
}

void GameLayer::showExpGain(int exp0, int exp1, int exp2, int exp3) {
    // The panels must exist first, since showUpdateAni looks them up by index.
    initExpPanels();
    const int gains[4] = {exp0, exp1, exp2, exp3};
    for (int index = 0; index < 4; ++index) {
        showUpdateAni(index, float(gains[index]));
    }
    // Saved once after all four colours, because showUpdateAni may still have given experience to
    // any of them.
    if (UserData* save = UserData::getInstance()) {
        save->saveAll(true);
    }
}

void GameLayer::initExpPanels() {
    // A second call keeps the panels that are up; only removeExpPanels allows a new set.
    if (_expPanelsShown) {
        return;
    }
    const float y = panelY();
    const UserData* save = UserData::getInstance();
    for (int index = 0; index < 4; ++index) {
        tessel::Node* panel = createLayoutNode(kPanelFile);
        if (!panel) {
            tessel::log("level: no experience panel from '%s'; colour %d shows none", kPanelFile, index);
            continue;
        }
        // Colours run from right to left: colour 0 stands at x 540, colour 3 at 90.
        panel->setPositionXY(float(3 - index) * kPanelStep + kPanelX, y);
        addChildWithZ(panel, kPanelZOrder);
        _expPanels[size_t(index)] = panel;
        const int roleId = roleOfColour(index);
        const int level = save ? save->getPlayerLv(roleId) : 1;
        const int current = save ? save->getPlayerExp(roleId) : 0;
        const int need = needOf(roleId, level);
        if (auto* number = findLayoutChild<tessel::ui::TextAtlas>(panel, "expnum")) {
            // With 150 of 200 reached this shows 50 and the bar stands at 75 percent. At the top
            // level the need is 0, so the number is held at 0 and the bar is full.
            number->setString(std::to_string(std::max(0, need - current)));
        }
        if (auto* bar = findLayoutChild<tessel::ui::LoadingBar>(panel, "bar")) {
            bar->setPercent(percentOf(float(current), float(need)));
        }
        if (tessel::ui::TextAtlas* added = numberLabel("/0")) {
            // showUpdateAni and hideExpAdd find the label by this name.
            added->setName("expadd");
            // Inside the panel, right of what is still needed: it once sat on the panel's top edge.
            added->setAnchorPoint(tessel::Vec2(1.0f, 0.5f));
            added->setPositionXY(64.0f, 14.0f);
            panel->addChild(added);
        }
    }
    // Set even when a layout failed to load; that colour's entry stays null and the other methods
    // skip it.
    _expPanelsShown = true;
}

void GameLayer::showUpdateAni(int index, float exp) {
    tessel::Node* panel = getExpPanel(index);
    UserData* save = UserData::getInstance();
    if (!save) {
        return;
    }
    _expAnimating = true;
    const int roleId = roleOfColour(index);
    // The clamp keeps the array access in range; getExpPanel answers null for an index outside
    // 0..3.
    ExpStart& start = _expStarts[size_t(std::clamp(index, 0, 3))];
    const bool granted = start.granted;
    // A start serves one showing. A later call for this colour reads the save and gives its
    // experience there.
    start.granted = false;
    const int level = granted ? start.level : save->getPlayerLv(roleId);
    const float current = float(granted ? start.exp : save->getPlayerExp(roleId));
    const float need = float(needOf(roleId, level));
    const float stillNeeded = need - current;
    // Level-ups k and the experience m left into the last level, never past the top level.
    int k = 0;
    float m = exp;
    float o = stillNeeded;
    // An exact hit counts as a level-up, leaving m at 0. Example: 75 of 100 reached, the next
    // needs 80 and 200, exp 125. The first 25 fill the level (k 1, m 100), 80 more fill the next
    // (k 2, m 20), and 20 of 200 remains. The level test ends the loop at the top, where a need of
    // 0 would otherwise pass forever.
    while (o <= m && level + k < UserData::kMaxLevel) {
        ++k;
        m -= o;
        o = float(needOf(roleId, level + k));
    }
    float seconds = 0.0f;
    auto* bar = panel ? findLayoutChild<tessel::ui::LoadingBar>(panel, "bar") : nullptr;
    auto* number = panel ? findLayoutChild<tessel::ui::TextAtlas>(panel, "expnum") : nullptr;
    // A character at the top level has nothing to fill, so its panel is hidden.
    if (level >= UserData::kMaxLevel) {
        if (panel) {
            panel->setVisible(false);
        }
        _expAnimating = false;
    } else if (bar) {
        // Experience left over at the top level would make this negative; it shows 0 instead. In
        // the example above it is 180.
        const float shownLeft = std::max(0.0f, o - m);
        auto finish = tessel::CallFunc::create([this, number, shownLeft] {
            if (number) {
                number->setString(std::to_string(int(shownLeft)));
            }
            _expAnimating = false;
        });
        tessel::RefVector<tessel::FiniteTimeAction*> steps;
        if (k == 0) {
            const float d = need > 0.0f ? m / need * kFullBarSeconds : 0.0f;
            // d * 25 is the gained share in percent, 25 being 100 / kFullBarSeconds, so the two
            // must change together. With 50 of 200 reached and 30 gained, d is 0.6 s and the
            // target 25 + 15 = 40 percent.
            steps.pushBack(QxProgressTo::create(0, d, percentOf(current, need) + d * 25.0f));
            seconds = d;
        } else {
            const float d1 = need > 0.0f ? stillNeeded / need * kFullBarSeconds : 0.0f;
            // The last level's share: a need of 0 (the top level) is a full bar at once.
            const float lastShare = o > 0.0f ? m / o : 1.0f;
            const float d3 = o > 0.0f ? lastShare * kFullBarSeconds : 0.0f;
            steps.pushBack(QxProgressTo::create(0, d1, 100.0f));
            steps.pushBack(tessel::CallFunc::create(
                [this, index, level] { showLevelUpGains(index, level, level + 1); }));
            // The levels passed in between each run a full bar from 0 to 100, and their gains
            // appear as the bar fills. A single level-up skips this loop.
            for (int j = 1; j < k; ++j) {
                steps.pushBack(QxProgressFromTo::create(0, kFullBarSeconds, 0.0f, 100.0f));
                steps.pushBack(tessel::CallFunc::create(
                    [this, index, from = level + j] { showLevelUpGains(index, from, from + 1); }));
            }
            steps.pushBack(QxProgressFromTo::create(0, d3, 0.0f, lastShare * 100.0f));
            // In the example d1 is 1 s, the one level in between takes 4 s and d3 is 0.4 s, 5.4 s
            // together.
            seconds = d1 + d3 + float(std::max(k - 1, 0)) * kFullBarSeconds;
        }
        steps.pushBack(finish);
        // An earlier run must not go on moving the same bar beside the new one.
        bar->stopAllActions();
        bar->runAction(tessel::Sequence::create(steps));
    } else {
        _expAnimating = false;
    }
    // Comes after the level and experience were read above; given earlier, the gain would be
    // counted twice in the run. It does not depend on the panel or the bar, so a missing layout
    // costs no experience.
    if (!granted) {
        giveExp(*save, roleId, int32_t(exp));
    }
    if (panel) {
        if (auto* added = dynamic_cast<tessel::ui::TextAtlas*>(panel->getChildByName("expadd"))) {
            added->stopAllActions();
            // Gets the bar's total time so that both finish together; it is 0 when no bar runs.
            added->runAction(QxTextNumTo::create(0, int(exp), "/%d", 0, seconds));
        }
    }
}

void GameLayer::followExpBars() {
    const UserData* save = UserData::getInstance();
    for (int index = 0; index < 4 && save; ++index) {
        tessel::Node* panel = getExpPanel(index);
        // Every frame: a missing part was logged when the panel was made.
        auto* bar = panel ? dynamic_cast<tessel::ui::LoadingBar*>(panel->getChildByName("bar")) : nullptr;
        auto* number =
            panel ? dynamic_cast<tessel::ui::TextAtlas*>(panel->getChildByName("expnum")) : nullptr;
        if (!bar || !number) {
            continue;
        }
        const int roleId = roleOfColour(index);
        const float need = float(needOf(roleId, save->getPlayerLv(roleId)));
        // The number is the unfilled part of the bar: at 75 percent of a need of 200 it is 50. The
        // cast drops fractions, and the sequence's last step writes the final figure.
        number->setString(std::to_string(int((100.0f - bar->getPercent()) * need / 100.0f)));
    }
}

void GameLayer::showLevelUpGains(int index, int fromLevel, int toLevel) {
    tessel::Node* panel = getExpPanel(index);
    ParamMgr* params = ParamMgr::getInstance();
    const int roleId = roleOfColour(index);
    const PlayerLvAttr* from = params ? params->getPlayerLvAttr(roleId, fromLevel) : nullptr;
    const PlayerLvAttr* to = params ? params->getPlayerLvAttr(roleId, toLevel) : nullptr;
    // Without both records there is no difference to show, and the level-up effect is left out as
    // well.
    if (!panel || !from || !to) {
        tessel::log("level: no level records of role %d for levels %d to %d; no gains shown", roleId,
                    fromLevel, toLevel);
        return;
    }
    // Hit points and dp are listed for every role; the branches below add the rows that depend on
    // the role. A gain of 0 still gets its row.
    std::vector<std::pair<const char*, int>> gains = {{"mainui_shuxinicon_6.png", to->hp - from->hp},
                                                      {"mainui_shuxinicon_1.png", to->dp - from->dp}};
    const int attack = to->attack - from->attack;
    if (roleId == 2) {
        gains.emplace_back("mainui_shuxinicon_2.png", attack);
    } else if (roleId == 3) {
        gains.emplace_back("mainui_shuxinicon_10.png", to->hpAdd - from->hpAdd);
    } else if (roleId == 1 || roleId == 4) {
        gains.emplace_back("mainui_shuxinicon_0.png", attack);
        gains.emplace_back("mainui_shuxinicon_4.png", to->def - from->def);
        gains.emplace_back("mainui_shuxinicon_5.png", to->defAdd - from->defAdd);
    } else {
        gains.emplace_back("mainui_shuxinicon_3.png", attack);
    }
    const tessel::Vec2 at = panel->getPosition();
    // Rows go down from 200 above the panel in steps of 40, so the five rows of roles 1 and 4 end
    // at 40.
    float height = 200.0f;
    for (const auto& [frame, amount] : gains) {
        tessel::Sprite* icon = tessel::Sprite::createWithSpriteFrameName(frame);
        if (!icon) {
            tessel::log("level: no frame '%s'; its gain is not shown", frame);
            // A missing icon still uses up its row, so the others keep their places.
            height -= 40.0f;
            continue;
        }
        if (tessel::ui::TextAtlas* label = numberLabel("/1")) {
            label->setString(tessel::joinText("/", amount));
            label->setAnchorPoint({0.0f, 0.5f});
            label->setPositionXY(50.0f, 20.0f);
            icon->addChild(label);
        }
        icon->setPositionXY(at.x - 45.0f, at.y + height);
        // Added to the layer, like the panel, so the panel's position can be used directly. The
        // icon removes itself after 2 s and does not depend on the panel staying.
        addChildWithZ(icon, kGainZOrder);
        icon->runAction(tessel::Sequence::create(tessel::MoveBy::create(kGainSeconds, {0.0f, kGainRise}),
                                                 tessel::RemoveSelf::create()));
        height -= 40.0f;
    }
    playLevelUpEffect(index);
}

void GameLayer::playLevelUpEffect(int index) {
    tessel::Node* panel = getExpPanel(index);
    if (!panel) {
        return;
    }
    mosaic::Armature* effect = mosaic::Armature::create("lv_up");
    if (!effect) {
        tessel::log("level: no armature 'lv_up'; the level-up is not shown");
        return;
    }
    effect->setPositionXY(panel->getPositionX(), panel->getPositionY() + 30.0f);
    addChildWithZ(effect, kGainZOrder);
    effect->getAnimation()->play("lv_up");
    // The effect goes after a fixed 2 s, whatever the length of its movement.
    effect->runAction(
        tessel::Sequence::create(tessel::DelayTime::create(kLevelUpSeconds), tessel::RemoveSelf::create()));
}

void GameLayer::removeExpPanels() {
    if (!_expPanelsShown) {
        return;
    }
    for (tessel::Node*& panel : _expPanels) {
        if (panel) {
            panel->removeFromParent();
            panel = nullptr;
        }
    }
    // Lets initExpPanels build a new set.
    _expPanelsShown = false;
    // Cleared here because a bar removed in mid-run may not reach the last step of its sequence,
    // which would clear it.
    _expAnimating = false;
}

void GameLayer::hideExpAdd() {
    for (tessel::Node* panel : _expPanels) {
        // The panels stay. A repeated call finds no label, and showUpdateAni skips its count when
        // the label is gone.
        if (tessel::Node* added = panel ? panel->getChildByName("expadd") : nullptr) {
            added->removeFromParent();
        }
    }
}
