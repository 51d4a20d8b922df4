/*
 * Connects the main menu to the character, weapon and skill pages and to the party's speech
 * through functions stored in MainMenuHooks. The menu holds its pages as plain nodes; each hook
 * that acts on a page casts the node back to the page's own type and does nothing when the cast
 * fails. Pages and roles are looked up at the moment of a call and none is kept here, so the
 * wiring can run before they exist.
 */
#include "app/MainMenuWiring.h"

#include "fight/Player.h"
#include "fight/Role.h"
#include "mainmenu/MainLayer.h"
#include "mainmenu/MainMenuHooks.h"
#include "pages/EquipLayer.h"
#include "pages/PlayersLayer.h"
#include "pages/SkillLayer.h"
#include "rewards/PopRewardLayer.h"
#include "widgets/QxPageView.h"

namespace {

// Null for a null page as well as for a page of another type, so the callers need a single check.
PlayersLayer* characterPage(tessel::Node* page) {
    return dynamic_cast<PlayersLayer*>(page);
}

// Null when there is no player or it has no role for the slot; the speech hooks then do nothing.
Role* partyRole(int slot) {
    Player* party = Player::getInstance();
    return party ? party->getRole(slot) : nullptr;
}

// The menu's pop-ups and speeches, and the refreshes the rewards ask of it.
void wireMenuRewards() {
    MainMenuHooks& hooks = MainMenuHooks::get();
    // Hands on null when the pop-up cannot be made, so the menu has to check the result before
    // adding it.
    hooks.createRankRewardPopup = [](const RewardList& rewards, int rank) -> tessel::Node* {
        PopRewardLayer* popup = PopRewardLayer::create(rewards, 1);
        if (popup) {
            popup->showLastRank(rank);
        }
        return popup;
    };
    hooks.showRoleSpeech = [](int slot, const std::string& key) {
        if (Role* role = partyRole(slot)) {
            role->showDialog(key, 0);
        }
    };
    hooks.hideRoleSpeech = [](int slot) {
        if (Role* role = partyRole(slot)) {
            role->hideDialog();
        }
    };
}

} // namespace

// Each hook is plainly assigned, so a second call leaves the same wiring and adds nothing twice.
void wireMainMenu() {
    wireMenuRewards();
    MainMenuHooks& hooks = MainMenuHooks::get();
    hooks.createCharacterPage = []() -> tessel::Node* { return PlayersLayer::create(); };
    hooks.updatePlayerInfo = [](tessel::Node* page, int character) {
        if (PlayersLayer* players = characterPage(page)) {
            players->updatePlayerInfo(character);
        }
    };
    hooks.showChangeToOtherLayer = [](tessel::Node* page, float duration) {
        if (PlayersLayer* players = characterPage(page)) {
            players->showChangeToOtherLayer(duration);
        }
    };
    hooks.showChangeBackTo = [](tessel::Node* page, float duration, int character) {
        if (PlayersLayer* players = characterPage(page)) {
            players->showChangeBackTo(duration, character);
        }
    };
    hooks.showListAtOnce = [](tessel::Node* page) {
        if (PlayersLayer* players = characterPage(page)) {
            players->showListAtOnce();
        }
    };
    hooks.createEquipPage = [](int character) -> tessel::Node* { return EquipLayer::create(character); };
    hooks.equipTouchBegan = [](tessel::Node* page, const tessel::Vec2& location) {
        if (auto* weapons = dynamic_cast<EquipLayer*>(page)) {
            weapons->touchBegan(location);
        }
    };
    hooks.createSkillPage = [](int character) -> tessel::Node* { return SkillLayer::create(character); };
    hooks.skillTouchSlot = [](tessel::Node* page, const tessel::Vec2& location) {
        if (auto* skills = dynamic_cast<SkillLayer*>(page)) {
            skills->touchSlot(location);
        }
    };
    hooks.refreshEquipPage = [](tessel::Node* page) {
        if (auto* weapons = dynamic_cast<EquipLayer*>(page)) {
            // Slots 0 to kSlots - 1 are updated first, the action button once after them.
            for (int slot = 0; slot < EquipLayer::kSlots; ++slot) {
                weapons->updateSlot(slot);
            }
            weapons->updateActionButton();
        }
    };
    // Null when the page is not the character page; the caller must check.
    hooks.detailPageView = [](tessel::Node* page) -> tessel::ui::PageView* {
        PlayersLayer* players = characterPage(page);
        return players ? players->getDetails() : nullptr;
    };
}
