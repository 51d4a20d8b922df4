/*
 * Builds a speech bubble from a stretched background picture and a label, and keeps it placed over
 * a party member. The creating call hands back an autoreleased node, so it must be added to a
 * parent to stay alive. Nothing is positioned during set-up: the per-frame update reads the
 * character's place from the party and moves the bubble there.
 */
#include "fight/RoleDialog.h"

#include <new>

#include "2d/Label.h"
#include "2d/SpriteFrameCache.h"
#include "data/ResMgr.h"
#include "fight/Player.h"
#include "ui/Scale9Sprite.h"

namespace {

const tessel::Size kBubbleSize{330.0f, 110.0f};
const tessel::Size kTextSize{300.0f, 50.0f};
const tessel::Vec2 kTextPos{0.0f, 12.0f};
const tessel::Vec2 kAboveRole{190.0f, 150.0f};
const tessel::Vec2 kAboveBackRole{190.0f, 180.0f}; // team slot 2 stands further back and higher
constexpr float kFontSize = 24.0f;

} // namespace

RoleDialog* RoleDialog::create(const std::string& text, int teamSlot, int mode) {
    auto* dialog = new (std::nothrow) RoleDialog();
    if (dialog && dialog->init(text, teamSlot, mode)) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool RoleDialog::init(const std::string& text, int teamSlot, int mode) {
    if (!tessel::Node::init()) {
        return false;
    }
    tessel::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/guideUi.plist");
    _teamSlot = teamSlot;
    if (auto* back = tessel::ui::Scale9Sprite::createWithSpriteFrameName("guide_role_dialog_bg.png")) {
        back->setPreferredSize(kBubbleSize);
        // Slot -1 marks a bubble that belongs to no party slot; its picture is mirrored, while the
        // label, a separate child, stays readable.
        if (_teamSlot == -1) {
            back->setFlippedX(true);
        }
        addChild(back);
    }
    const std::string shown = mode == 1 ? text : ResMgr::getInstance()->text(text);
    _label =
        tessel::Label::createWithSystemFont(shown, "fonts/Marker Felt.ttf", kFontSize, kTextSize,
                                            tessel::TextHAlignment::Left, tessel::TextVAlignment::Center);
    if (_label) {
        _label->setTextColor(tessel::ColorRGBA::BLACK);
        _label->setPositionVec(kTextPos);
        addChild(_label);
    }
    scheduleUpdate();
    return true;
}

void RoleDialog::update(float) {
    // Without a slot the owner's position is kept; with one, a position set from outside is
    // overwritten on the next frame.
    if (_teamSlot == -1) {
        return;
    }
    const Player* party = Player::getInstance();
    if (!party) {
        return;
    }
    setPositionVec(party->getRolePos(_teamSlot) + (_teamSlot == 2 ? kAboveBackRole : kAboveRole));
}
