// The character page of the main menu: the five characters as cards of a vertical list and, while the
// weapon or skill tab is open, as pages of a details page view. Both places use an instance of the
// card layout "lyt/player_%d.lyt", filled by the player panel. The main menu drives its moves between
// list and details.
#pragma once

#include <array>

#include "2d/Layer.h"
#include "math/Vec2.h"

namespace tessel::ui {
class PageView;
class ScrollView;
} // namespace tessel::ui
namespace qxui {
class QxPageView;
}

class PlayersLayer : public tessel::Layer {
public:
    static constexpr int kCharacters = 5;
    /// Where the cards rest inside the list's inner container.
    static const std::array<tessel::Vec2, kCharacters> kListPositions;
    /// The weapon box under a card in the list, and raised beside it on a detail page.
    static const tessel::Vec2 kBoxRaised;
    static const tessel::Vec2 kBoxResting;
    static const tessel::Vec2 kBoxStart;

    static PlayersLayer* create();
    bool init() override;

    /// Fills both cards of the character (0..4); nothing for another index.
    void updatePlayerInfo(int character);
    /// The list gives way to the details in `duration` (0: at once).
    void showChangeToOtherLayer(float duration);
    /// The details give way to the list, character `character`'s card coming back first.
    void showChangeBackTo(float duration, int character);
    /// The list in its resting layout, without animation.
    void showListAtOnce();

    tessel::ui::ScrollView* getList() const { return _list; }
    qxui::QxPageView* getDetails() const { return _details; }
    tessel::Node* getEntry(int character) const { return valid(character) ? _entries[character] : nullptr; }
    tessel::Node* getDetailCard(int character) const {
        return valid(character) ? _detailCards[character] : nullptr;
    }
    tessel::Node* getEntryBox(int character) const {
        return valid(character) ? _entryBoxes[character] : nullptr;
    }

protected:
    PlayersLayer() = default;

private:
    static bool valid(int character) { return character >= 0 && character < kCharacters; }

    tessel::ui::ScrollView* _list = nullptr;
    qxui::QxPageView* _details = nullptr;
    std::array<tessel::Node*, kCharacters> _entries{};
    std::array<tessel::Node*, kCharacters> _entryBoxes{};
    std::array<tessel::Node*, kCharacters> _detailCards{};
};
