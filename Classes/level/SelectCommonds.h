// A choice between answers, each leading to a command of its own; the part waits for the player.
#pragma once

#include <string>
#include <vector>

#include "level/BaseCommond.h"

namespace tessel {
class Menu;
}

class SelectCommonds : public BaseCommond {
public:
    struct Choice {
        std::string text;
        int next = -1;
    };
    static constexpr const char* kItemFrame = "com_story_textbg.png";
    static constexpr float kPadding = 40.0f;

    /// Autoreleased.
    static SelectCommonds* create(std::vector<Choice> choices);

    /// Shows the menu of the choices through the level screen.
    void execute() override;

    const std::vector<Choice>& getChoices() const { return _choices; }
    /// The menu of the choices, numbered from 1, each item tagged with its next command; null when
    /// nothing could be made.
    tessel::Menu* makeMenu() const;

private:
    explicit SelectCommonds(std::vector<Choice> choices) : _choices(std::move(choices)) {}
    std::vector<Choice> _choices;
};
