// Element icons on the board: their movement names, upgrades, changes of type, falls into the top row,
// the key's column marker and the one-time tip of a new special element.
#include "board/EleIcon.h"

#include <gtest/gtest.h>

#include <fstream>

#include "2d/ParticleSystemQuad.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "board/BoardScreenFixture.h"
#include "board/CrushLayer.h"
#include "data/ParamRecords.h"
#include "data/PlistCache.h"
#include "data/UserData.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "fight/Player.h"
#include "fight/Role.h"
#include "fight/RoleHap.h"
#include "figures/DisplayPool.h"
#include "figures/GameArmtr.h"
#include "support/TempFolder.h"
#include "widgets/RoundTag.h"

using namespace tessel;

namespace {

class EleIcons : public BoardScreenTest {
protected:
    // The one-shot creation effects on the icon.
    static int createEffectsOn(EleIcon* icon) {
        int count = 0;
        for (Node* child : icon->getChildren()) {
            // The icon's own figure is a GameArmtr child as well, so the kind has to be compared
            // to tell the effect from it.
            if (auto* armature = dynamic_cast<GameArmtr*>(child);
                armature && armature->getKind() == GameArmtr::kKindCreateEffect) {
                ++count;
            }
        }
        return count;
    }
};

TEST_F(EleIcons, MovementNamesFollowTheFamilyOfTheColoursCharacter) {
    struct Row {
        int type, level;
        bool petrified;
        int kind;
        const char* withoutParty;
        const char* withMioOnColour2;
    };
    // A name is the movement, the family and the level plus one: type 2 at level 1 gives idle_2_2.
    // With character 4 on colour 2 the family becomes 4 + 1 = 5, hence idle_5_2. Petrified names
    // carry no level. An unknown kind, or a type without such movements, gives an empty name.
    const Row rows[] = {
        {0, 0, false, EleIcon::kIdle, "idle_0_1", "idle_0_1"},
        {2, 1, false, EleIcon::kIdle, "idle_2_2", "idle_5_2"},
        {2, 2, false, EleIcon::kTouch, "touch_2_3", "touch_5_3"},
        {3, 0, false, EleIcon::kMiss, "miss_3_1", "miss_3_1"},
        {2, 0, true, EleIcon::kIdle, "shihua_2", "shihua_5"},
        {1, 0, true, EleIcon::kMiss, "shihua_miss_1", "shihua_miss_1"},
        {2, 0, true, EleIcon::kTouch, "shihua_touch_2", "shihua_touch_5"},
        {4, 0, false, EleIcon::kIdle, "idle_4_1", "idle_4_1"},
        {0, 0, false, 3, "", ""},
        {7, 0, false, EleIcon::kIdle, "", ""},
    };
    // The board's owner tells the icons whose colour is whose.
    ASSERT_NE(makeBoard(), nullptr);
    // This pass must come before the party joins the scene, because getEleAniName takes no party
    // as an argument and its answers for colour 2 change once there is one.
    for (const Row& row : rows) {
        EXPECT_EQ(EleIcon::getEleAniName(row.type, row.level, row.petrified, row.kind), row.withoutParty);
    }
    Player* party = Player::create();
    // Only colour 2 gets a character, so the rows of the other types expect the same name in both
    // columns.
    party->setTeamRole(2, 4, nullptr);
    scene->addChild(party);
    for (const Row& row : rows) {
        EXPECT_EQ(EleIcon::getEleAniName(row.type, row.level, row.petrified, row.kind), row.withMioOnColour2);
    }
}

TEST_F(EleIcons, UpgradesShowTheirRingAndTheFiveMakesTheAnyColourPiece) {
    ASSERT_NE(makeBoard(), nullptr);
    EleIcon* icon = crush->getEleIcon(0, 0);
    // A point 35 to the right of the icon's centre, where the ring of an upgraded icon is drawn.
    const Vec2 ring = centre(0, 0) + Vec2(35.0f, 0.0f);
    step();
    // Read only for the failure message below, to show what the pixel was before the upgrade.
    const uint32_t plain = pixelAt(ring);
    EXPECT_EQ(createEffectsOn(icon), 0) << "a new icon of level 0 plays no creation effect";

    // The second argument is the number of levels to add, so an icon of level 0 goes straight to
    // level 2.
    icon->doAddLv(false, 2, 0.0f);
    EXPECT_EQ(icon->getLevel(), 2);
    EXPECT_EQ(createEffectsOn(icon), 1);
    stepSeconds(2.0f);
    EXPECT_EQ(createEffectsOn(icon), 0) << "the effect leaves when its movement ends";
    EXPECT_TRUE(colourNear(pixelAt(ring), rgb(250, 200, 50), 24))
        << std::hex << pixelAt(ring) << " was " << plain;
    EXPECT_EQ(movementOf(icon), EleIcon::getEleAniName(icon->getType(), 2, false, EleIcon::kIdle));

    // Adding three levels does not give a higher level: the icon turns into type 4 and starts
    // again at level 0.
    icon->doAddLv(false, 3, 0.0f);
    EXPECT_EQ(icon->getType(), 4);
    EXPECT_EQ(icon->getLevel(), 0);
    EXPECT_EQ(movementOf(icon), "idle_4_1");
}

TEST_F(EleIcons, UpgradesClearFireButKeepIceAndAChangeOfTypeClearsBoth) {
    ASSERT_NE(makeBoard(), nullptr);
    EleIcon* burning = crush->getEleIcon(1, 1);
    EleIcon* frozen = crush->getEleIcon(1, 2);
    ASSERT_TRUE(burning->setState(0));
    ASSERT_TRUE(frozen->setState(1));
    // The icon already has state 1, so setting it again returns false.
    EXPECT_FALSE(frozen->setState(1)) << "an equal rank is refused";
    EXPECT_FALSE(frozen->canMatch());
    EXPECT_FALSE(CrushLayer::isEleMovable(frozen));
    // Both icons get the same upgrade by one level, so the different outcome comes from their
    // states alone.
    burning->doAddLv(false, 1, 0.0f);
    frozen->doAddLv(false, 1, 0.0f);
    EXPECT_EQ(burning->getState(), nullptr);
    ASSERT_NE(frozen->getState(), nullptr);

    // The upgrade above may have left an effect of its own, so the changes of type are counted
    // from here. No time passes between them, so earlier effects are still on the icon and the
    // count grows by one each time.
    const int effectsBefore = createEffectsOn(frozen);
    frozen->changeType(13, 0);
    EXPECT_EQ(frozen->getState(), nullptr);
    ASSERT_NE(frozen->getSpecial(), nullptr);
    // The kind of a special is numbered apart from its type: type 13 has kind 8.
    EXPECT_EQ(frozen->getSpecial()->kind, 8);
    EXPECT_EQ(createEffectsOn(frozen), effectsBefore + 1)
        << "a change of type always shows the creation effect";
    frozen->changeType(2, 0);
    EXPECT_EQ(frozen->getSpecial(), nullptr);
    EXPECT_EQ(createEffectsOn(frozen), effectsBefore + 2);
    EXPECT_EQ(movementOf(frozen), EleIcon::getEleAniName(2, 0, false, EleIcon::kIdle));
}

TEST_F(EleIcons, ASpecialWithACountdownShowsItsBadgeUntilItBecomesSomethingElse) {
    ASSERT_NE(makeBoard(), nullptr);
    // Gives the first badge among the icon's children, or null. It is called again after each
    // change of type, because a badge found earlier may be gone by then.
    auto badgeOf = [](EleIcon* icon) -> RoundTag* {
        for (Node* child : icon->getChildren()) {
            if (auto* tag = dynamic_cast<RoundTag*>(child)) {
                return tag;
            }
        }
        return nullptr;
    };
    EleIcon* icon = crush->getEleIcon(2, 5);
    EXPECT_EQ(badgeOf(icon), nullptr);
    icon->changeType(5, 0);
    RoundTag* badge = badgeOf(icon);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getType(), 0);
    // The badge and the icon each report the rounds, and both must start at 4.
    EXPECT_EQ(badge->getRound(), 4);
    EXPECT_EQ(icon->getRoundsLeft(), 4);
    // The badge is a child of the icon, so this is an offset from the icon and not a place on the
    // board.
    EXPECT_EQ(badge->getPosition(), Vec2(12.0f, -14.0f));
    icon->changeType(13, 0);
    EXPECT_EQ(badgeOf(icon), nullptr) << "a key counts no rounds of its own";
    icon->changeType(1, 0);
    EXPECT_EQ(badgeOf(icon), nullptr);
}

TEST_F(EleIcons, SelectingPlaysTheTouchMovementAndAMissLastsHalfASecond) {
    ASSERT_NE(makeBoard(), nullptr);
    EleIcon* icon = crush->getEleIcon(2, 2);
    icon->select();
    // The expected name is built from the icon's own type, so the test does not depend on which
    // colour the board has in this cell.
    EXPECT_EQ(movementOf(icon), EleIcon::getEleAniName(icon->getType(), 0, false, EleIcon::kTouch));
    icon->unselect();
    EXPECT_EQ(movementOf(icon), EleIcon::getEleAniName(icon->getType(), 0, false, EleIcon::kIdle));
    // The return value is how long the miss lasts, in seconds.
    EXPECT_EQ(icon->playMissAnim(false), 0.5f);
    EXPECT_EQ(movementOf(icon), EleIcon::getEleAniName(icon->getType(), 0, false, EleIcon::kMiss));
    icon->changeType(10, 0);
    EXPECT_EQ(icon->playMissAnim(false), 0.5f);
    // A special has no miss movement of its own: it shows this one instead, yet reports the same
    // half second.
    EXPECT_EQ(movementOf(icon), "daiji_5_0");
}

TEST_F(EleIcons, ACrushPlaysItsVariantOnTheBoardAndGivesTheEffectBack) {
    ASSERT_NE(makeBoard(), nullptr);
    // A short burst, cached under the crush's name as the loading scene caches the bundle's.
    const tessel::test::TempFolder folder{"crush-particles"};
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the cache loads it. A burst of 0.1 s with particles living 0.3 s is over
    // after about 0.4 s, well within the 3 s waited below.
    std::ofstream(folder.file("burst.plist"))
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
           "<key>maxParticles</key><integer>4</integer><key>duration</key><real>0.1</real>"
           "<key>particleLifespan</key><real>0.3</real><key>startParticleSize</key><real>8</real>"
           "<key>finishParticleSize</key><real>-1</real><key>emitterType</key><integer>0</integer>"
           "</dict></plist>";
    PlistCache::getInstance()->load(folder.file("burst.plist"), "crush_1");
    struct Row {
        int variant;
        const char* movement;
        bool particles;
    };
    // Variant n plays movement crush_(n + 1), and variant 1 is the one without particles.
    const Row rows[] = {
        {0, "crush_1", true}, {1, "crush_2", false}, {2, "crush_3", true}, {3, "crush_4", true}};
    auto count = [this](auto accept) {
        int n = 0;
        for (Node* child : crush->getChildren()) {
            n += accept(child) ? 1 : 0;
        }
        return n;
    };
    auto isCrushEffect = [](Node* node) {
        auto* armature = dynamic_cast<GameArmtr*>(node);
        return armature && armature->getKind() == GameArmtr::kKindCrushEffect;
    };
    auto isParticles = [](Node* node) { return dynamic_cast<ParticleSystemQuad*>(node) != nullptr; };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.variant);
        // Each variant uses a column of its own, so no icon is crushed twice.
        EleIcon* icon = crush->getEleIcon(2, row.variant);
        icon->playCrushAnim(row.variant);
        GameArmtr* effect = nullptr;
        // The effect is looked for on the board and not on the icon. Effects of earlier rows have
        // left by now, so the one found belongs to this row.
        for (Node* child : crush->getChildren()) {
            effect = isCrushEffect(child) ? static_cast<GameArmtr*>(child) : effect;
        }
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->getPosition(), icon->getPosition());
        EXPECT_EQ(effect->getLocalZOrder(), 2);
        EXPECT_EQ(effect->getArmature()->getAnimation()->getCurrentMovementID(), row.movement);
        EXPECT_EQ(count(isParticles), row.particles ? 1 : 0);
        stepSeconds(3.0f);
        EXPECT_EQ(count(isCrushEffect), 0) << "off the board when its movement ends";
        EXPECT_EQ(count(isParticles), 0);
        // The count stays at 1 through all four rows. If each crush made a new effect instead of
        // taking the kept one, it would grow with every row.
        EXPECT_EQ(DisplayPool::getInstance()->keptCount(GameArmtr::kKindCrushEffect), 1)
            << "given back, and taken again by the next crush";
    }
    // A frozen icon is broken, not crushed: no effect.
    EleIcon* frozen = crush->getEleIcon(4, 4);
    frozen->setState(1);
    frozen->playCrushAnim(0);
    EXPECT_EQ(count(isCrushEffect), 0);
}

TEST_F(EleIcons, AFallIntoTheTopRowIsPlacedAtOnceAndShownWhenItWouldHaveArrived) {
    ASSERT_NE(makeBoard(), nullptr);
    EleIcon* icon = EleIcon::create(1, 0);
    // The icon starts 76 above its target cell, as a new one that falls in from over the board.
    icon->setPositionVec(centre(6, 3) + Vec2(0.0f, 76.0f));
    crush->addChild(icon);
    // A wait of 0.1 s and a fall of 0.14 s end at 0.24 s, which lies between the 12 steps and the
    // 16 steps checked below.
    icon->moveToCell(0, 6, 3, 0.1f, 0.14f);
    EXPECT_EQ(icon->getPosition(), centre(6, 3));
    GameArmtr* armature = nullptr;
    for (Node* child : icon->getChildren()) {
        // Keeps the first figure found; later children do not replace it.
        armature = armature ? armature : dynamic_cast<GameArmtr*>(child);
    }
    ASSERT_NE(armature, nullptr);
    // The icon itself is already in its cell, and only its figure is hidden until the time of
    // arrival.
    EXPECT_FALSE(armature->isVisible());
    step(12);
    EXPECT_FALSE(armature->isVisible());
    step(4);
    EXPECT_TRUE(armature->isVisible());

    // Lower rows are reached by moving there.
    EleIcon* falling = crush->getEleIcon(5, 3);
    // Only the movement is tested: the grid is left alone, and cell (4, 3) still has its own icon.
    falling->moveToCell(0, 4, 3, 0.0f, 0.14f);
    step(4);
    EXPECT_GT(falling->getPositionY(), centre(4, 3).y);
    step(6);
    EXPECT_EQ(falling->getPosition(), centre(4, 3));
}

TEST_F(EleIcons, AKeysGlowAndArrowFollowItsColumnAndLeaveWithIt) {
    ASSERT_NE(makeBoard(), nullptr);
    EleIcon* key = crush->getEleIcon(6, 2);
    key->changeType(13, 0);
    Sprite* glow = nullptr;
    Sprite* arrow = nullptr;
    for (Node* child : crush->getChildren()) {
        // Both markers are sprites of the board at order 1, and the vertical scale tells them
        // apart: the glow is stretched to 1.8, and any other sprite at that order is taken for the
        // arrow.
        if (auto* sprite = dynamic_cast<Sprite*>(child); sprite && sprite->getLocalZOrder() == 1) {
            (sprite->getScaleY() == 1.8f ? glow : arrow) = sprite;
        }
    }
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(glow->getPosition(), Vec2(centre(6, 2).x, 290.0f));
    EXPECT_EQ(arrow->getPositionX(), centre(6, 2).x);
    // The key changes both row and column, which shows that the markers follow its x alone: the
    // glow's height stays at 290.
    key->moveToCell(0, 5, 5, 0.0f, 0.1f);
    step(10);
    EXPECT_EQ(glow->getPositionX(), centre(5, 5).x);
    EXPECT_EQ(arrow->getPositionX(), centre(5, 5).x);
    EXPECT_EQ(glow->getPositionY(), 290.0f);
    stepSeconds(0.5f);
    EXPECT_NE(glow->getOpacity(), 255) << "the glow fades between 100 and 255";

    // The board may hold the last reference to the markers. Retaining them keeps both pointers
    // valid for the parent checks after they have left, and the releases at the end balance this.
    glow->retain();
    arrow->retain();
    // The slot to clear is the one the key was laid in, (6, 2), although it has since moved to (5,
    // 5) on screen.
    crush->setEleIcon(6, 2, nullptr);
    key->removeFromParent();
    // The markers need not be gone as soon as the key is removed; they must be after one more
    // step.
    step();
    EXPECT_EQ(glow->getParent(), nullptr);
    EXPECT_EQ(arrow->getParent(), nullptr);
    glow->release();
    arrow->release();
}

TEST_F(EleIcons, TheFirstCollectibleSpecialTellsThePlayerOnceForEverySave) {
    Player* party = Player::create();
    Role* first = RoleHap::create(0);
    // The tip appears as a dialog of the role in the first place of the team, so the party has to
    // be in the scene before any special is added.
    party->setTeamRole(0, 0, first);
    scene->addChild(party);
    ASSERT_NE(makeBoard(), nullptr);
    crush->getEleIcon(3, 3)->changeType(7, 0);
    EXPECT_FALSE(first->hasDialog()) << "a change of type shows no tip";
    // Unlike the change of type above, this icon is a special from the start, and adding it to the
    // board brings up the tip.
    EleIcon* thunder = EleIcon::create(7, 0);
    crush->addChild(thunder);
    EXPECT_TRUE(first->hasDialog());
    EXPECT_EQ(first->getDialogText(), "guide_tip_5");
    stepSeconds(3.1f);
    EXPECT_FALSE(first->hasDialog());
    // The first tip has closed by now, so a dialog here could only be a new one. Another type does
    // not bring the tip back.
    crush->addChild(EleIcon::create(12, 0));
    EXPECT_FALSE(first->hasDialog());

    // Dropping the instance makes the next getInstance build the user data anew, so the flag can't
    // come from memory left by the first tip. Entry 5 belongs to the text guide_tip_5.
    UserData::destroyInstance();
    EXPECT_TRUE(UserData::getInstance()->current().tipsGuide[5]) << "the flag was saved";
    crush->addChild(EleIcon::create(8, 0));
    EXPECT_FALSE(first->hasDialog());
}

} // namespace
