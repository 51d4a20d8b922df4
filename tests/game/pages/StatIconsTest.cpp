// Every number the character page, its team totals and the weapon page show sits beside the icon of
// what it counts, read from the node tree as drawn: the icon is the nearest sprite on the number's row
// to its left, and the number is the one the code writes for that stat.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "2d/Sprite.h"
#include "data/ParamMgr.h"
#include "data/TeamRosterMgr.h"
#include "data/UserData.h"
#include "data/WeaponMgr.h"
#include "mainmenu/MainLayer.h"
#include "pages/PageSheets.h"
#include "pages/PlayerPanel.h"
#include "scenes/ScreenTestSupport.h"
#include "ui/TextAtlas.h"
#include "widgets/GameLayoutLoader.h"
#include "widgets/LayoutChild.h"

using namespace tessel;

namespace {

constexpr const char* kHeart = "mainui_shuxinicon_6.png";
constexpr const char* kShield = "mainui_shuxinicon_1.png";
constexpr const char* kDefence = "mainui_shuxinicon_4.png";
constexpr const char* kDefenceAdded = "mainui_shuxinicon_5.png";
// How far from a number's middle its icon's middle may lie, points.
constexpr float kSameRow = 8.0f;

} // namespace

class StatIconsTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        WeaponMgr::destroyInstance();
        TeamRosterMgr::destroyInstance();
        ASSERT_TRUE(ParamMgr::getInstance()->loadAll());
        loadPageSheets();
    }
    void TearDown() override { ScreenTest::TearDown(); }

    /// The visible sprite among the number's siblings nearest to its left on its row, or null.
    static Sprite* iconBeside(Node* number) {
        Sprite* best = nullptr;
        float bestGap = 1e9f;
        const Vec2 at = number->getPosition();
        for (Node* sibling : number->getParent()->getChildren()) {
            auto* sprite = dynamic_cast<Sprite*>(sibling);
            if (!sprite || !sprite->isVisible()) {
                continue;
            }
            const Vec2 icon = sprite->getPosition();
            if (std::fabs(icon.y - at.y) > kSameRow || icon.x >= at.x) {
                continue;
            }
            if (at.x - icon.x < bestGap) {
                bestGap = at.x - icon.x;
                best = sprite;
            }
        }
        return best;
    }

    /// The number at `path` under `root` shows `value` and has the icon `frame` beside it.
    void expectPairing(Node* root, const std::string& path, int value, const std::string& frame,
                       const std::string& where) {
        SCOPED_TRACE(where + " " + path);
        auto* number = findLayoutChild<ui::TextAtlas>(root, path);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->getString(), std::to_string(value));
        Sprite* icon = iconBeside(number);
        ASSERT_NE(icon, nullptr) << "no icon on the number's row";
        EXPECT_TRUE(shows(icon, frame)) << "the icon beside it is not " << frame;
    }
};

TEST_F(StatIconsTest, EachCardShowsHitPointsByTheHeartAndShieldPointsByTheShield) {
    UserData* data = UserData::getInstance();
    for (int character = 0; character < WeaponMgr::kRoles; ++character) {
        const std::string file = "lyt/player_" + std::to_string(character) + ".lyt";
        Node* card = createLayoutNode(file);
        ASSERT_NE(card, nullptr) << file;
        const int weapon = PlayerPanel::equippedWeaponId(character);
        ASSERT_TRUE(PlayerPanel::fillForWeapon(card, character, weapon)) << file;
        const PlayerLvAttr* record =
            ParamMgr::getInstance()->getPlayerLvAttr(character, data->getPlayerLv(character));
        ASSERT_NE(record, nullptr);
        expectPairing(card, "player_hp", record->hp, kHeart, file);
        expectPairing(card, "player_defens", record->dp, kShield, file);
        // The two characters whose weapons add defence show it in the weapon box by its own icons.
        if (character == 1 || character == 4) {
            expectPairing(card, "wenpon_node/defens_cur", record->def, kDefence, file);
            expectPairing(card, "wenpon_node/hpadd_cur", record->defAdd, kDefenceAdded, file);
        }
    }
}

TEST_F(StatIconsTest, TheTeamTotalsShowHitPointsByTheHeartAndShieldPointsByTheShield) {
    show(MainLayer::createScene());
    MainLayer* menu = MainLayer::getInstance();
    ASSERT_NE(menu, nullptr);
    menu->updateTeamAttr();
    const PlayerPanel::TeamTotals totals = PlayerPanel::teamTotals();
    ASSERT_GT(totals.hp, totals.defence) << "a fresh team's totals must differ to tell the labels apart";
    Node* info = menu->getTopInfoNode();
    ASSERT_NE(info, nullptr);
    expectPairing(info, "AtlasLabel_1", totals.hp, kHeart, "team totals");
    expectPairing(info, "AtlasLabel_1_0", totals.defence, kShield, "team totals");
}

TEST_F(StatIconsTest, TheWeaponPagesBonusRowsShowDefenceAndDefenceAddedByTheirIcons) {
    Node* page = createLayoutNode("lyt/layer_0.lyt");
    ASSERT_NE(page, nullptr);
    for (const auto& [row, frame] : {std::pair<const char*, const char*>{"attacknode_1", kDefence},
                                     std::pair<const char*, const char*>{"attacknode_2", kDefenceAdded}}) {
        SCOPED_TRACE(row);
        Node* node = findLayoutNode(page, row);
        ASSERT_NE(node, nullptr);
        auto* number = findLayoutChild<ui::TextAtlas>(node, "attack_next");
        ASSERT_NE(number, nullptr);
        Sprite* icon = iconBeside(number);
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(shows(icon, frame));
    }
}
