// The character page of the main menu: the five characters as cards of a vertical list (the card
// layout "lyt/player_%d.lyt", the character's armature, its role button) and, while the weapon or skill
// tab is open, as detail pages of a page view. A character not owned shows "lyt/player_%d_buy.lyt" with
// a buy button in both places until the roster unlocks it. Both cards carry the player panel, for the
// equipped weapon or one previewed by the weapon page. The main menu drives the moves between list and
// details.
#pragma once

#include <array>

#include "data/OwnedListeners.h"
#include "math/Vec2.h"
#include "ui/Layout.h"

namespace tessel {
class Ref;
namespace ui {
class Button;
class ScrollView;
} // namespace ui
} // namespace tessel
namespace qxui {
class QxPageView;
}
class GameArmtr;

class PlayersLayer : public tessel::ui::Layout {
public:
    static constexpr int kCharacters = 5;
    /// Where the cards rest inside the list's inner container: two a row, each row a card and its
    /// tallest weapon box (about 280 points) and a margin below the one above, so that the page reads
    /// as one list; the inner height ends under the last card with room for the tab bar over the list.
    static const std::array<tessel::Vec2, kCharacters> kListPositions;
    static constexpr float kInnerHeight = 1040.0f;
    /// The weapon box under a card in the list, and raised beside it on a detail page.
    static const tessel::Vec2 kBoxRaised;
    static const tessel::Vec2 kBoxResting;
    static const tessel::Vec2 kBoxStart;
    /// The armature's place against its card.
    static const tessel::Vec2 kArmatureOffset;
    /// The goods id that unlocks the fifth character.
    static constexpr const char* kFifthGoods = "item_good_player_4";

    static PlayersLayer* create();
    bool init() override;

    /// Fills both panels of every character and counts the colour stones of the characters' strength.
    void updateAllPlayerInfo();
    /// Fills both cards of the character (0..4) for its equipped weapon; nothing for another index.
    void updatePlayerInfo(int character);
    /// Fills both cards of the character for any weapon of its ten and dresses both armatures with it.
    void showWeaponInfo(int character, int weaponId);
    /// The role button's look from the roster state.
    void updateRoleButton(int character);
    /// Both armatures of the character carry the weapon.
    void changeWeaponSkins(int character, int weaponId);
    /// The list gives way to the details in `duration` (0: at once).
    void showChangeToOtherLayer(float duration);
    /// The details give way to the list, character `character`'s card coming back first.
    void showChangeBackTo(float duration, int character);
    /// The list in its resting layout, without animation.
    void showListAtOnce();

    tessel::ui::ScrollView* getList() const { return _list; }
    qxui::QxPageView* getDetails() const { return _details; }
    /// The list's card node of the character, holding its role card, armature and buy card.
    tessel::Node* getEntry(int character) const { return valid(character) ? _entries[character] : nullptr; }
    tessel::Node* getListCard(int character) const {
        return valid(character) ? _listCards[character] : nullptr;
    }
    tessel::Node* getDetailCard(int character) const {
        return valid(character) ? _detailCards[character] : nullptr;
    }
    tessel::Node* getListBuyCard(int character) const {
        return valid(character) ? _listBuy[character] : nullptr;
    }
    tessel::Node* getDetailBuyCard(int character) const {
        return valid(character) ? _detailBuy[character] : nullptr;
    }
    tessel::ui::Button* getRoleButton(int character) const {
        return valid(character) ? _roleButtons[character] : nullptr;
    }
    GameArmtr* getListArmature(int character) const {
        return valid(character) ? _listArmatures[character] : nullptr;
    }
    GameArmtr* getDetailArmature(int character) const {
        return valid(character) ? _detailArmatures[character] : nullptr;
    }
    tessel::Node* getEntryBox(int character) const {
        return valid(character) ? _entryBoxes[character] : nullptr;
    }

protected:
    PlayersLayer() = default;

private:
    static bool valid(int character) { return character >= 0 && character < kCharacters; }
    /// The character's entry of the list: its card (or buy card while not owned) and figure.
    void buildEntry(int character, bool locked);
    /// The character's page of the details, its card at the given place.
    void buildDetailPage(int character, bool locked, const tessel::Vec2& at);
    GameArmtr* makeArmature(int character, tessel::Node* parent, const tessel::Vec2& card);
    tessel::Node* makeBuyCard(int character, tessel::Node* parent);
    void showRoleState(int character, int state);
    void onRoleButton(tessel::Ref* sender, tessel::ui::Widget::TouchEventType type);
    void onBuyButton(tessel::Ref* sender, tessel::ui::Widget::TouchEventType type);
    void onWeaponChanged(int character, int weaponId, int change);
    void onRosterChanged(int character, int change);

    tessel::ui::ScrollView* _list = nullptr;
    qxui::QxPageView* _details = nullptr;
    std::array<tessel::Node*, kCharacters> _entries{};
    std::array<tessel::Node*, kCharacters> _listCards{};
    std::array<tessel::Node*, kCharacters> _entryBoxes{};
    std::array<tessel::Node*, kCharacters> _detailCards{};
    std::array<tessel::Node*, kCharacters> _listBuy{};
    std::array<tessel::Node*, kCharacters> _detailBuy{};
    std::array<tessel::ui::Button*, kCharacters> _roleButtons{};
    std::array<GameArmtr*, kCharacters> _listArmatures{};
    std::array<GameArmtr*, kCharacters> _detailArmatures{};
    ListenerHandle _weaponListener;
    ListenerHandle _rosterListener;
};
