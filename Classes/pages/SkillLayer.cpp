/*
 * Builds one character's skill page and keeps it in step with SkillEquipMgr. Slot positions are
 * read from the layout once; the icons, the marker and the rows of the hit test all build on them.
 * A touch only moves the selection and fills the texts. The equip button changes nothing on the
 * page itself: it asks the manager to equip, and the listener then brings the change back to
 * repaint the check marks. onEnter has to run before touches are tested, since it works out where
 * the rows lie in world points.
 */
#include "pages/SkillLayer.h"

#include <cmath>
#include <string>

#include "2d/Sprite.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/ParamMgr.h"
#include "data/SkillEquipMgr.h"
#include "fight/Role.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"
#include "widgets/ScreenAnchors.h"

using namespace tessel;

namespace {

constexpr int kPerRow = 6;
// Six columns of 103 points starting at 8 end at 8 + 6 * 103 = 626, so a change of slot size or
// column count must move the right edge too.
constexpr float kLeft = 8.0f;
constexpr float kRight = 626.0f;

} // namespace

// Returned by reference, so replacing its functions takes effect for every skill page at once.
SkillLayer::EffectLoader& SkillLayer::effectLoader() {
    static EffectLoader loader{loadSkillTexturesAsync, releaseSkillRes};
    return loader;
}

void SkillLayer::resetEffectLoader() {
    effectLoader() = EffectLoader{loadSkillTexturesAsync, releaseSkillRes};
}

// The result is autoreleased, so the caller has to add it to a parent to keep it. A page whose
// init fails is deleted here and null is returned.
SkillLayer* SkillLayer::create(int character) {
    auto* layer = new (std::nothrow) SkillLayer();
    if (layer && layer->initWithIdx(character)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool SkillLayer::initWithIdx(int character) {
    if (!Layer::init() || character < 0 || character >= SkillEquipMgr::kRoles) {
        log("skill page: no page for character %d", character);
        return false;
    }
    _character = character;
    // The manager keys its listeners by this name: it comes first.
    setName(tessel::joinText("skilllayer_", character));
    _root = createLayoutNode("lyt/layer_1.lyt");
    if (!_root) {
        return false;
    }
    addChild(_root);
    // Sits above the slot backgrounds (1) and the icons (2), hidden until a touch selects a slot.
    _marker = Sprite::createWithSpriteFrameName("skill_select.png");
    if (_marker) {
        _marker->setVisible(false);
        _root->addChildWithZ(_marker, 3);
    }
    for (const char* name : {"text_des", "text_title"}) {
        if (auto* text = findLayoutChild<ui::Text>(_root, name)) {
            text->setString("");
        }
    }
    _equipNode = findLayoutNode(_root, "btn_node");
    if (_equipNode) {
        _equipNode->setVisible(false);
        if (auto* ok = findLayoutChild<ui::Button>(_equipNode, "btn_ok")) {
            ok->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) {
                if (type == ui::Widget::TouchEventType::ENDED && _selected >= 0) {
                    // Looked up at the press rather than kept from the touch, so a better skill
                    // gained since the slot was selected is the one equipped.
                    const int skill = SkillEquipMgr::getInstance()->getBestSkill(_character, _selected);
                    if (skill >= 0) {
                        SkillEquipMgr::getInstance()->equipSkill(_character, skill);
                    }
                }
            });
        }
    }
    Node* first = findLayoutNode(_root, "btn_0");
    Node* second = findLayoutNode(_root, "btn_6");
    // The first button of each row gives that row's origin; the fixed points serve a layout
    // without those buttons.
    const Vec2 rows[2] = {first ? first->getPosition() : Vec2(60, 63),
                          second ? second->getPosition() : Vec2(60, 189)};
    SkillEquipMgr* skills = SkillEquipMgr::getInstance();
    for (int s = 0; s < kSlots; ++s) {
        const Vec2 base = rows[s / kPerRow];
        // With the fixed points, slot 8 falls in row 8 / 6 = 1 and column 8 % 6 = 2, which gives x
        // 60 + 2 * 103 = 266 and y 189.
        _slotPositions[s] = Vec2(base.x + static_cast<float>(s % kPerRow) * kSlotSize, base.y);
        if (Sprite* back = Sprite::createWithSpriteFrameName("mainui_skill_itembg_0.png")) {
            back->setPositionVec(_slotPositions[s]);
            _root->addChildWithZ(back, 1);
        }
        // The icon has to exist before the mark, which is its child. A slot with no owned skill
        // keeps just its background.
        const int best = skills->getBestSkill(character, s);
        if (best >= 0) {
            setIcon(s, best);
            markEquipped(s, skills->isSkillEquipped(character, best));
        }
    }
    _listener = skills->addListener(this, [this](int roleId, int skillId, int change) {
        if (roleId == _character) {
            onSkillChanged(skillId, change);
        }
    });
    return true;
}

void SkillLayer::onEnter() {
    Layer::onEnter();
    const float top = ScreenAnchors::top().y;
    const Vec2 root = _root->getPosition();
    // The lower edge of each row, half a slot below its centre. With a top of 1136, the root at y
    // 0 and a slot at y 63 this is 568 - 350 - 51.5 + 63 = 229.5. The value is stored, so moving
    // the root later leaves the hit test at the old place.
    _rowOrigins[0] = top / 2.0f - 350.0f - kSlotSize / 2.0f + _slotPositions[0].y + root.y;
    _rowOrigins[1] = top / 2.0f - 350.0f - kSlotSize / 2.0f + _slotPositions[kPerRow].y + root.y;
}

int SkillLayer::hitTestSlot(const Vec2& world) const {
    if (world.x < kLeft || world.x >= kRight) {
        return -1;
    }
    // An x of 213 gives 205 / 103, column 1; an x of 214 gives exactly 2.
    const int column = static_cast<int>(std::floor((world.x - kLeft) / kSlotSize));
    if (column < 0 || column >= kPerRow) {
        return -1;
    }
    // Both edges count as inside, and the second row is asked first, so it wins wherever the two
    // would overlap.
    if (world.y >= _rowOrigins[1] && world.y <= _rowOrigins[1] + kSlotSize) {
        return kPerRow + column;
    }
    if (world.y >= _rowOrigins[0] && world.y <= _rowOrigins[0] + kSlotSize) {
        return column;
    }
    return -1;
}

void SkillLayer::touchBegan(const Vec2& location) {
    const int slot = hitTestSlot(location);
    if (slot < 0 || slot == _selected) {
        return;
    }
    SkillEquipMgr* skills = SkillEquipMgr::getInstance();
    const int skill = skills->getBestSkill(_character, slot);
    // An empty slot leaves the earlier selection, with its marker and texts, as it was.
    if (skill < 0) {
        return;
    }
    ItemInfo info;
    if (ParamMgr::getInstance()->getItemInfo(skill, info)) {
        if (auto* title = findLayoutChild<ui::Text>(_root, "text_title")) {
            title->setString(info.name);
        }
        if (auto* description = findLayoutChild<ui::Text>(_root, "text_des")) {
            description->setString(info.description);
        }
    }
    if (_marker) {
        _marker->setVisible(true);
        _marker->setPositionVec(_slotPositions[slot]);
    }
    if (_equipNode) {
        _equipNode->setVisible(!skills->isSkillEquipped(_character, skill));
    }
    _selected = slot;
}

void SkillLayer::setIcon(int slot, int skillId) {
    // Removing the old icon takes its check mark along, and the new one starts unmarked. The
    // pointer is cleared at once because a return below would otherwise leave it on a removed
    // sprite.
    if (_icons[slot]) {
        _icons[slot]->removeFromParent();
        _icons[slot] = nullptr;
    }
    ItemInfo info;
    if (!ParamMgr::getInstance()->getItemInfo(skillId, info)) {
        return;
    }
    _icons[slot] = Sprite::createWithSpriteFrameName(info.icon);
    if (!_icons[slot]) {
        log("skill page: no frame %s for skill %d", info.icon.c_str(), skillId);
        return;
    }
    _icons[slot]->setPositionVec(_slotPositions[slot]);
    _root->addChildWithZ(_icons[slot], 2);
}

void SkillLayer::markEquipped(int slot, bool equipped) {
    Sprite* icon = _icons[slot];
    if (!icon) {
        return;
    }
    if (!equipped) {
        icon->removeChildByName("equipicon");
        return;
    }
    // The mark is found by its name, so marking an equipped slot again adds no second one.
    if (icon->getChildByName("equipicon")) {
        return;
    }
    if (Sprite* mark = Sprite::createWithSpriteFrameName("skill_gou.png")) {
        mark->setName("equipicon");
        // On the icon's right side, in the middle: under its foot the mark would cover the skill's
        // name at the icon's bottom and reach into the row below.
        const Size size = icon->getContentSize();
        mark->setPositionXY(size.width - 18.0f, size.height / 2.0f);
        icon->addChild(mark);
    }
}

// A change of 2 redraws the icon of the skill's slot and ends there; 1 means equipped and 0 taken
// off, and these two also load or release the effect.
void SkillLayer::onSkillChanged(int skillId, int change) {
    SkillEquipMgr* skills = SkillEquipMgr::getInstance();
    if (change == 2) {
        const int slot = skills->getSkillSlot(_character, skillId);
        if (slot >= 0 && slot < kSlots) {
            setIcon(slot, skillId);
        } else {
            log("skill page: skill %d of character %d is in no slot", skillId, _character);
        }
        return;
    }
    const EffectLoader& loader = effectLoader();
    if (change == 1 && loader.preload) {
        loader.preload(skillId);
    } else if (change == 0 && loader.release) {
        // By skill id: a skill replaced by a better one of its slot is in no slot any more, and its
        // effect still goes.
        loader.release(skillId);
    }
    // The mark belongs to the slot that shows this skill. A skill that is no slot's best has no
    // icon here, so the loop ends without touching one.
    for (int s = 0; s < kSlots; ++s) {
        if (skills->getBestSkill(_character, s) == skillId) {
            markEquipped(s, change == 1);
            if (change == 1 && _equipNode) {
                _equipNode->setVisible(false);
            }
            return;
        }
    }
}
