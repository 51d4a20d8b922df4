// The main menu's top bar: the gold, crystal and stamina numbers, each with its icon and its plus
// button (named "gold", "cry" and "tili"; the menu hears their touches), and the stamina-full badge. The menu
// owns it; it builds its nodes into the menu's tree and keeps pointers to them (the tree owns the nodes).
#pragma once

#include <functional>

namespace tessel {
class Node;
class Ref;
class Sprite;
namespace ui {
class TextAtlas;
}
} // namespace tessel

class MenuTopBar {
public:
    /// Told of each touch on a plus button: the button and the touch's type.
    explicit MenuTopBar(std::function<void(tessel::Ref* sender, int touchType)> onButton);

    /// Builds the bar into the menu at z 8, its numbers below the visible top.
    void build(tessel::Node* menu, float top);
    /// The numbers from the save data (each narrowed to its room), and the badge at full stamina.
    void update();
    void show(bool shown);

    tessel::Node* bar() const { return _topBar; }
    /// The crystal and stamina parts with every plus button (the side menus hide them with themselves).
    tessel::Node* group() const { return _topBarGroup; }
    tessel::ui::TextAtlas* goldLabel() const { return _goldLabel; }
    tessel::ui::TextAtlas* crystalLabel() const { return _crystalLabel; }
    tessel::ui::TextAtlas* tiliLabel() const { return _tiliLabel; }
    tessel::Sprite* tiliFullMark() const { return _tiliFullMark; }

private:
    std::function<void(tessel::Ref*, int)> _onButton;
    tessel::Node* _topBar = nullptr;
    tessel::Node* _topBarGroup = nullptr;
    tessel::ui::TextAtlas* _goldLabel = nullptr;
    tessel::ui::TextAtlas* _crystalLabel = nullptr;
    tessel::ui::TextAtlas* _tiliLabel = nullptr;
    tessel::Sprite* _tiliFullMark = nullptr;
};
