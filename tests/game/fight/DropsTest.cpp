/*
 * Follows what flies over the fight field, coins, icons and missiles, from create through addChild
 * to the moment it leaves. Time passes in single frames through the fixture's step, or in one long
 * scheduler update through stepOnce. The effect comes with the end of the flight: a coin pays
 * gold, an icon's node returns to the display pool, and a missile acts on the party or heals a
 * monster. makeField comes first in the flight tests, since it gives them the field to fly on and
 * the recording party that notes what reached it.
 */
#include <gtest/gtest.h>

#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "data/UserData.h"
#include "fight/DropItem.h"
#include "fight/FightFieldFixture.h"
#include "fight/FightLayer.h"
#include "fight/FlyIcon.h"
#include "fight/FlyWeak.h"
#include "fight/Monster.h"
#include "figures/DisplayPool.h"

namespace {

// Gives the scheduler a single update of this length, so that several stages of a movement fall
// due within one call.
void stepOnce(float seconds) {
    tessel::Director::getInstance()->getScheduler()->update(seconds);
}

} // namespace

TEST_F(FightFieldTest, ThePoolReusesCrushIconsAndDropsSpecialIcons) {
    DisplayPool* pool = DisplayPool::getInstance();
    tessel::Node* icon = pool->take(6);
    ASSERT_NE(icon, nullptr);
    pool->giveBack(icon);
    EXPECT_EQ(pool->take(6), icon);
    tessel::Node* special = pool->take(11);
    ASSERT_NE(special, nullptr);
    // The count is compared with the one before, not with 0, so the check holds whatever stock of
    // this type the pool has.
    const int kept = pool->keptCount(11);
    pool->giveBack(special);
    EXPECT_EQ(pool->keptCount(11), kept);
}

TEST_F(FightFieldTest, ACoinBouncesThenPaysItsCharacterEvenInOneLongFrame) {
    makeField(0, kOneGroup);
    UserData* save = UserData::getInstance();
    const int32_t gold = save->getGold();
    DropItem* coin = DropItem::create(0);
    ASSERT_NE(coin, nullptr);
    field->addChild(coin);
    coin->setPositionXY(900.0f, 700.0f);
    step(61); // the bounce
    EXPECT_FALSE(coin->isPaid());
    EXPECT_NE(coin->getParent(), nullptr);
    // One update of 30 s has to carry the coin through all that follows the bounce, with payment
    // and removal, though no frame falls inside the flight.
    stepOnce(30.0f);
    EXPECT_TRUE(coin->isPaid());
    EXPECT_EQ(coin->getParent(), nullptr);
    EXPECT_EQ(save->getGold(), gold + 100);
}

TEST_F(FightFieldTest, ACoinTakenOffBeforeItArrivesStillPays) {
    makeField(0, kOneGroup);
    UserData* save = UserData::getInstance();
    const int32_t gold = save->getGold();
    DropItem* coin = DropItem::create(1);
    field->addChild(coin);
    step(10);
    // After 10 frames the coin is still bouncing. Taking it off must pay at once, and exactly 10,
    // so a second payment would show as well.
    field->removeChild(coin);
    EXPECT_EQ(save->getGold(), gold + 10);
    EXPECT_EQ(DropItem::create(3), nullptr);
}

TEST_F(FightFieldTest, TheCoinsShadowStaysOnItsCharactersGround) {
    makeField(0, kOneGroup);
    DropItem* coin = DropItem::create(2);
    field->addChild(coin);
    coin->setPositionXY(900.0f, 760.0f);
    const float ground = FightLayer::getRolePos(coin->getTargetSlot(), field->getPartyPos()).y;
    // Each pass steps before it checks, so the shadow is looked at after frames 15, 30, 45 and 60.
    for (int frame = 0; frame < 60; frame += 15) {
        step(15);
        tessel::Node* shadow = nullptr;
        // The shadow is known by its look, a sprite child at scale 0.5; if several matched, the
        // last would win.
        for (tessel::Node* child : coin->getChildren()) {
            shadow = dynamic_cast<tessel::Sprite*>(child) && child->getScale() == 0.5f ? child : shadow;
        }
        ASSERT_NE(shadow, nullptr);
        // The shadow's y counts from the coin, so it has to sink by as much as the coin rises for
        // the sum to stay on the ground line.
        EXPECT_NEAR(coin->getPositionY() + shadow->getPositionY(), ground, 1e-3f);
    }
}

TEST_F(FightFieldTest, AFlyingIconArrivesAtItsCharacterAsItsTimeRunsOut) {
    makeField(0, kOneGroup);
    FlyIcon* icon = FlyIcon::create(2, 1);
    ASSERT_NE(icon, nullptr);
    field->addChild(icon);
    icon->setPositionXY(320.0f, 200.0f);
    step(24);
    const tessel::Vec2 target = party->getRolePos(2) + tessel::Vec2{0.0f, 40.0f};
    EXPECT_LT(icon->getPosition().distance(target), 1.0f);
    EXPECT_NE(icon->getParent(), nullptr);
    step(2);
    EXPECT_EQ(icon->getParent(), nullptr);
    // The icon of character 2 at level 1 is pool type 16 + 6 + 1: back in the pool once destroyed.
    endFrame();
    EXPECT_EQ(DisplayPool::getInstance()->keptCount(23), 1);
}

TEST_F(FightFieldTest, MissilesActOnArrivalByType) {
    makeField(0, kOneGroup);
    // In these rows type 0 strikes directly at slot 2, while types 1 and 2 do so at slot 0 and not
    // at the other slot. Type 1 brings buff_0, so the buff's number is not the missile's type.
    struct Row {
        int type, slot;
        size_t direct;
        const char* buff;
    } rows[] = {{0, 2, 1, "buff_0"},
                {1, 2, 0, "buff_0"},
                {1, 0, 1, "buff_0"},
                {2, 3, 0, "buff_2"},
                {2, 0, 1, "buff_2"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.type << " to " << row.slot);
        // One party serves all rows: with old records left in, the second row would find two buffs
        // instead of one.
        party->direct.clear();
        party->buffs.clear();
        FlyWeak* missile = FlyWeak::create(row.type, row.slot, 12.9f);
        ASSERT_NE(missile, nullptr);
        // The value is cut, not rounded: 12.9 gives 12.
        EXPECT_EQ(missile->getValue(), 12);
        field->addChild(missile);
        step(30);
        EXPECT_EQ(missile->getParent(), nullptr);
        EXPECT_EQ(party->direct.size(), row.direct);
        ASSERT_EQ(party->buffs.size(), 1u);
        EXPECT_EQ(party->buffs[0], std::make_tuple(std::string(row.buff), row.slot, 1));
    }
}

TEST_F(FightFieldTest, AHealingMissileWithNoMonsterVanishesAndWithOneHealsIt) {
    makeField(0, kOneGroup);
    FlyWeak* missile = FlyWeak::create(3, 0, 0.0f);
    field->addChild(missile);
    step(1);
    EXPECT_EQ(missile->getParent(), nullptr);

    Monster* monster = addMonster(kInPlace);
    // addMonster leaves the field's list alone, so the monster is entered by hand for the missile
    // to find it.
    field->getMonsters().pushBack(monster);
    // Half the hit points go first, so that the heal has room below the maximum.
    monster->hurt(3, 0, monster->getMaxHp() / 2.0f, 0.0f);
    const float hp = monster->getHp();
    missile = FlyWeak::create(3, 0, 0.0f);
    field->addChild(missile);
    step(30);
    EXPECT_EQ(missile->getParent(), nullptr);
    // The missile was made with value 0, so the heal comes from the monster's maximum: 5 for a
    // maximum of 100.
    EXPECT_FLOAT_EQ(monster->getHp(), hp + 0.05f * monster->getMaxHp());
    EXPECT_TRUE(party->direct.empty());
    EXPECT_EQ(FlyWeak::create(4, 0, 1.0f), nullptr);
}
