// The main menu's top bar: the gold, crystal and stamina numbers, each with its icon and its plus
// button (which opens the store on that goods' page), and the stamina-full badge. The menu owns it; it
// builds its nodes into the menu's tree and keeps pointers to them (the tree owns the nodes).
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
    /// What the plus buttons ask: the store on a page (1 stamina, 2 gold, 3 crystals).
    explicit MenuTopBar(std::function<void(int page)> openStore);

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
    void onTopBarButton(tessel::Ref* sender, int touchType);

    std::function<void(int)> _openStore;
    tessel::Node* _topBar = nullptr;
    tessel::Node* _topBarGroup = nullptr;
    tessel::ui::TextAtlas* _goldLabel = nullptr;
    tessel::ui::TextAtlas* _crystalLabel = nullptr;
    tessel::ui::TextAtlas* _tiliLabel = nullptr;
    tessel::Sprite* _tiliFullMark = nullptr;
};
