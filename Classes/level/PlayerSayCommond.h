// A line spoken by a character (targets 0..4), the narrator (-1) or a monster (any other target),
// added to the level screen's story panel under the speaker's name.
#pragma once

#include <string>

#include "level/BaseCommond.h"

namespace tessel::ui {
class ListView;
}

class PlayerSayCommond : public BaseCommond {
public:
    static constexpr int kNarrator = -1;
    static constexpr int kLastCharacter = 4;

    /// Autoreleased.
    static PlayerSayCommond* create(std::string text, int target);

    void execute() override;

    const std::string& getText() const { return _text; }
    int getTarget() const { return _target; }

    /// The name the panel shows for a target: the character's, empty for the narrator, the monster's
    /// (empty, logged, for a monster the table lacks).
    static std::string speakerName(int target);
    /// Adds a name and a line, both fading in over 1 s: the name right-aligned when asked, the line in a
    /// 600-point-wide area of the given height. Nothing without a panel.
    static void addToPanel(tessel::ui::ListView* panel, const std::string& name, bool nameRight,
                           const std::string& line, float lineHeight);
    /// The level screen's story panel, or null (logged) when there is none.
    static tessel::ui::ListView* storyPanel();

private:
    PlayerSayCommond(std::string text, int target) : _text(std::move(text)), _target(target) {}

    std::string _text;
    int _target = kNarrator;
};
