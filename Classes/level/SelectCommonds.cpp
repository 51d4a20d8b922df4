/*
 * Turns a list of answers into a numbered vertical menu and gives it to the level screen.
 * execute() finishes the command as soon as the menu is handed over; the story moves on later,
 * when a chosen item passes its own next index to the level. An answer whose plate or item cannot
 * be made is left out and the others still show.
 */
#include "level/SelectCommonds.h"

#include <new>

#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "level/GameLayer.h"
#include "ui/Text.h"
#include "widgets/QxMenuItemSprite.h"

namespace {

constexpr const char* kFont = "fonts/Marker Felt.ttf";
constexpr float kChoiceSize = 24.0f;
const tessel::ColorRGBA kChoiceColour{228, 172, 3, 255};
// The size an answer keeps when its plate is missing, so that it can still be chosen.
const tessel::Size kFallbackPlate{480.0f, 64.0f};

tessel::Sprite* plate() {
    if (tessel::Sprite* sprite = tessel::Sprite::createWithSpriteFrameName(SelectCommonds::kItemFrame)) {
        return sprite;
    }
    tessel::log("story: no frame '%s'; the answers show on bare plates", SelectCommonds::kItemFrame);
    tessel::Sprite* sprite = tessel::Sprite::createEmpty();
    if (sprite) {
        sprite->setContentSize(kFallbackPlate);
    }
    // Can still be null, in which case makeMenu() skips the answer.
    return sprite;
}

} // namespace

SelectCommonds* SelectCommonds::create(std::vector<Choice> choices) {
    auto* command = new (std::nothrow) SelectCommonds(std::move(choices));
    if (command) {
        command->autorelease();
    }
    return command;
}

tessel::Menu* SelectCommonds::makeMenu() const {
    tessel::Menu* menu = tessel::Menu::create();
    if (!menu) {
        return nullptr;
    }
    // Counts the items made, not the choices, so the numbers have no gap: if the second of three
    // answers fails, the third shows as "2." but keeps its own next index.
    int number = 1;
    for (const Choice& choice : _choices) {
        tessel::Sprite* background = plate();
        if (!background) {
            continue;
        }
        // Copied for the callback, so that it does not depend on this command or its choices when
        // the player answers.
        const int next = choice.next;
        auto* item = qxui::QxMenuItemSprite::create(background, [next](tessel::Ref*) {
            GameLayer* level = GameLayer::getInstance();
            if (!level) {
                return;
            }
            // The item is still activating: the menu goes with the story's next step, and until then
            // it neither shows nor takes a second answer.
            if (tessel::Menu* shown = level->getSelectMenu()) {
                shown->setEnabled(false);
                shown->setVisible(false);
            }
            level->contitueStoryAfterSelect(next);
        });
        if (!item) {
            continue;
        }
        item->setTag(next);
        const std::string text = std::to_string(number) + "." + choice.text;
        if (tessel::ui::Text* label = tessel::ui::Text::create(text, kFont, kChoiceSize)) {
            label->setTextColor(kChoiceColour);
            const tessel::Size size = background->getContentSize();
            // Half the plate's size centres the label: 240 by 32 on the fallback plate.
            label->setPositionVec(tessel::Vec2(size.width / 2.0f, size.height / 2.0f));
            background->addChild(label);
        }
        menu->addChild(item);
        ++number;
    }
    menu->alignItemsVerticallyWithPadding(kPadding);
    return menu;
}

void SelectCommonds::execute() {
    GameLayer* level = GameLayer::getInstance();
    tessel::Menu* menu = level ? makeMenu() : nullptr;
    if (menu) {
        level->showSelectMenu(menu);
    } else {
        tessel::log("story: no level screen to show a choice of %zu answers on", _choices.size());
    }
    finish();
}
