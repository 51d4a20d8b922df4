/*
 * Turns one story line into two text widgets, a name and the words, and appends them to the level
 * screen's story list. The target decides the layout: execute derives the name, its side, the
 * indent and the height from it and hands them to addToPanel. The command finishes as soon as the
 * widgets are added, without waiting for their fade. It also finishes when there is no panel, so a
 * missing screen does not hold up the story.
 */
#include "level/PlayerSayCommond.h"

#include <new>

#include "2d/ActionInterval.h"
#include "base/Log.h"
#include "base/TextJoin.h"
#include "data/ParamMgr.h"
#include "data/ResMgr.h"
#include "level/GameLayer.h"
#include "ui/LayoutParameter.h"
#include "ui/ListView.h"
#include "ui/Text.h"

namespace {

constexpr const char* kFont = "fonts/Marker Felt.ttf";
constexpr float kNameSize = 32.0f;
constexpr float kLineSize = 26.0f;
const tessel::ColorRGBA kNameColour{191, 107, 17, 255};
const tessel::ColorRGBA kLineColour{201, 161, 83, 255};
constexpr float kLineWidth = 600.0f;
constexpr float kLineHeight = 100.0f;
constexpr float kNarratorHeight = 340.0f;
constexpr float kFadeSeconds = 1.0f;
// The lines of a named speaker start after the width of the name's first letters.
constexpr const char* kIndent = "      ";

// Returns null if the text cannot be made, which addToPanel checks for. With gravity NONE the
// widget gets no layout parameter at all.
tessel::ui::Text* fadingText(const std::string& text, float size, const tessel::ColorRGBA& colour,
                             tessel::ui::LinearLayoutParameter::LinearGravity gravity) {
    tessel::ui::Text* widget = tessel::ui::Text::create(text, kFont, size);
    if (!widget) {
        return nullptr;
    }
    widget->setTextColor(colour);
    if (gravity != tessel::ui::LinearLayoutParameter::LinearGravity::NONE) {
        if (auto* parameter = tessel::ui::LinearLayoutParameter::create()) {
            parameter->setGravity(gravity);
            widget->setLayoutParameter(parameter);
        }
    }
    // Made invisible before the fade starts; otherwise the text could be seen at full strength
    // first.
    widget->setOpacity(0);
    widget->runAction(tessel::FadeIn::create(kFadeSeconds));
    return widget;
}

} // namespace

PlayerSayCommond* PlayerSayCommond::create(std::string text, int target) {
    auto* command = new (std::nothrow) PlayerSayCommond(std::move(text), target);
    if (command) {
        command->autorelease();
    }
    return command;
}

tessel::ui::ListView* PlayerSayCommond::storyPanel() {
    GameLayer* level = GameLayer::getInstance();
    tessel::ui::ListView* panel = level ? level->getStoryList() : nullptr;
    if (!panel) {
        tessel::log("story: no level screen's story panel to show a line on");
    }
    return panel;
}

std::string PlayerSayCommond::speakerName(int target) {
    if (target == kNarrator) {
        return {};
    }
    // Characters are tested before monsters, so a monster numbered 0..4 in the table could not
    // speak under its own name.
    if (target >= 0 && target <= kLastCharacter) {
        return ResMgr::getInstance()->text(tessel::joinText("player_", target));
    }
    const MonsterParam* monster = ParamMgr::getInstance()->getMonster(target);
    if (!monster) {
        tessel::log("story: speaker %d is no character and no monster of the table; the line has no name",
                    target);
        return {};
    }
    return monster->name;
}

void PlayerSayCommond::addToPanel(tessel::ui::ListView* panel, const std::string& name, bool nameRight,
                                  const std::string& line, float lineHeight) {
    if (!panel) {
        return;
    }
    using Gravity = tessel::ui::LinearLayoutParameter::LinearGravity;
    tessel::ui::Text* nameText =
        fadingText(name, kNameSize, kNameColour, nameRight ? Gravity::RIGHT : Gravity::NONE);
    tessel::ui::Text* lineText = fadingText(line, kLineSize, kLineColour, Gravity::LEFT);
    if (lineText) {
        lineText->setTextAreaSize(tessel::Size(kLineWidth, lineHeight));
        lineText->setTextHorizontalAlignment(tessel::TextHAlignment::Left);
    }
    // The name goes in first because the list keeps the order of adding. An empty name is pushed
    // as well, so the narrator's words also have a name row above them.
    if (nameText) {
        panel->pushBackCustomItem(nameText);
    }
    if (lineText) {
        panel->pushBackCustomItem(lineText);
    }
}

void PlayerSayCommond::execute() {
    const bool narrator = _target == kNarrator;
    const bool character = _target >= 0 && _target <= kLastCharacter;
    // Character 2 gets the name on the left and words indented by six spaces in a 100-point area.
    // A monster differs only in its name, which stands on the right. The narrator has no name and
    // no indent, and 340 points for longer text.
    addToPanel(storyPanel(), speakerName(_target), !character, narrator ? _text : kIndent + _text,
               narrator ? kNarratorHeight : kLineHeight);
    finish();
}
