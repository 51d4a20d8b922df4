// The maps of the main menu's map mode (the world map and the battle map under it) with the menu mode's
// backdrop (the dark background and the logo); the switch between the two modes (the tab bar's effects,
// the maps hidden and shown, the backdrop faded), the menus sliding away while the party walks, and the
// story's hiding of the map mode. The menu owns it; it builds its nodes into the menu's tree and keeps
// pointers to them (the tree owns the nodes).
#pragma once

namespace tessel {
class Node;
class Sprite;
namespace ui {
class ImageView;
}
} // namespace tessel
class MainLayer;

class MenuMaps {
public:
    explicit MenuMaps(MainLayer& menu) : _menu(menu) {}
    MenuMaps(const MenuMaps&) = delete;
    MenuMaps& operator=(const MenuMaps&) = delete;

    /// The world map at z 0 and the battle map of the saved position at z 1.
    void initMap();
    /// The menu mode's background and logo at z 4 (transparent).
    void buildBackdrop(float top);

    /// The map tab: false (with a message) while the team is not full; else the menu mode goes.
    bool tabMap(int previous);
    /// The menu mode comes over the maps, and goes again.
    void meunEffectMainOut(float duration);
    void menuEffectSecondOut();
    void hideMenuForStory();
    void leaveStory(bool skipBossHint);
    void popBossGuide();
    void slideMenusAway(float duration);
    void slideMenusBack(float duration);

    tessel::Node* wordMap() const { return _wordMap; }
    tessel::Node* gameMap() const { return _gameMap; }

private:
    MainLayer& _menu;
    tessel::Node* _wordMap = nullptr;
    tessel::Node* _gameMap = nullptr;
    tessel::ui::ImageView* _background = nullptr;
    tessel::Sprite* _logo = nullptr;
    bool _sideMenusShown = true;
};
