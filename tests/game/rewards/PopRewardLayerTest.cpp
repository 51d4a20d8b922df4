// The reward pop-up on the real bundle, headless: where the list face puts its rewards and titles, what
// it grants (read back from the save file), and the box opening's taps, timings and cards, its rolls
// scripted through the random helper's queue.
#include "rewards/PopRewardLayer.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/TextJoin.h"
#include "data/GameUtils.h"
#include "data/ParamMgr.h"
#include "data/ParamRecords.h"
#include "data/UserData.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/Bone.h"
#include "editor-support/armature/DisplayManager.h"
#include "scenes/ScreenTestSupport.h"
#include "storage/FaultDisk.h"
#include "storage/QxLocalStorage.h"

using namespace tessel;

namespace {

// Type 7 scripted so that only its stamina slot pays: slots 0..3 miss, slot 4 pays (one weighted
// draw, one character draw), slots 5..8 miss.
const std::vector<int32_t> kStaminaOnly{100, 100, 100, 100, 100, 1, 0, 100, 100, 100, 100};

class PopRewardLayerTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        for (const char* sheet : {"ui/comui.plist", "ui/comitems.plist", "ui/boxlayerui.plist",
                                  "ui/rankui.plist", "ui/newstoreui.plist", "ui/wupui.plist"}) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        }
        ASSERT_TRUE(ParamMgr::getInstance()->loadBoxConfig());
        _scene = Scene::create();
        show(_scene);
    }
    void TearDown() override {
        scriptRandomInts({});
        ScreenTest::TearDown();
    }

    PopRewardLayer* addToScene(PopRewardLayer* popup) {
        EXPECT_NE(popup, nullptr);
        if (popup) {
            _scene->addChild(popup);
            step();
        }
        return popup;
    }
    /// Whether the mask's child is a reward's count: the count's label, or the plate that holds it.
    static bool isCount(Node* child) {
        if (dynamic_cast<Label*>(child)) {
            return true;
        }
        const auto& held = child->getChildren();
        return held.size() == 1 && dynamic_cast<Label*>(held.front()) != nullptr;
    }
    static std::vector<Vec2> numberPositions(PopRewardLayer* popup) {
        std::vector<Vec2> points;
        for (Node* child : popup->getChildByName(PopRewardLayer::kMaskName)->getChildren()) {
            if (isCount(child)) {
                points.push_back(child->getPosition());
            }
        }
        return points;
    }
    static std::string movementOf(mosaic::Armature* armature) {
        return armature ? armature->getAnimation()->getCurrentMovementID() : "(none)";
    }
    PopRewardLayer* shownPopup() const { return firstChildOf<PopRewardLayer>(_scene); }
    /// Taps and steps the frames of the given seconds at 1/60 s.
    void tapAndWait(float seconds) {
        tap(320, 480);
        // Two frames over: the delays count whole frames of 16,666 microseconds.
        step(static_cast<int>(seconds * 60.0f + 0.5f) + 2);
    }

    Scene* _scene = nullptr;
};

TEST_F(PopRewardLayerTest, ListPlacesRowsOfThreeAndItsTitle) {
    struct Case {
        int count, titleMode;
        float rowY;
        std::vector<Vec2> numbers; // the count texts: centred 62 below each reward
        float titleY;              // the title background's y, -1 for none
    };
    const float m555 = 555 + (960 - 555) / 2.0f;
    const std::vector<Case> cases{
        {1, 0, 480, {{320, 418}}, 480 + 240},
        {4, 0, 555, {{170, 493}, {320, 493}, {470, 493}, {170, 343}}, m555},
        {7,
         2,
         630,
         {{170, 568}, {320, 568}, {470, 568}, {170, 418}, {320, 418}, {470, 418}, {170, 268}},
         630 + 165},
        {1, 1, 380, {{320, 318}}, 780},
        {1, -1, 480, {{320, 418}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " rewards, title " << c.titleMode);
        RewardList rewards(static_cast<size_t>(c.count), RewardItem{-100, 5, 0, 0});
        PopRewardLayer* popup = addToScene(PopRewardLayer::create(rewards, c.titleMode));
        ASSERT_NE(popup, nullptr);
        EXPECT_FLOAT_EQ(popup->rowY(), c.rowY);
        EXPECT_EQ(numberPositions(popup), c.numbers);
        std::vector<float> titleYs;
        for (Node* child : popup->getChildren()) {
            if (dynamic_cast<Sprite*>(child) && child->getLocalZOrder() == 1) {
                titleYs.push_back(child->getPositionY());
            }
        }
        if (c.titleY < 0) {
            EXPECT_TRUE(titleYs.empty());
        } else {
            EXPECT_EQ(titleYs, std::vector<float>{c.titleY});
        }
        popup->removeFromParent();
    }
}

TEST_F(PopRewardLayerTest, ListGrantsAtCreationAndATapCloses) {
    const int32_t gold = UserData::getInstance()->getGold();
    RewardList rewards{{-100, 25, 0, 0}, {-101, 7, 0, 0}};
    for (int32_t type : {0, 1, 2, 3, 1}) {
        rewards.push_back({20000 + type, 1, 2, 0});
    }
    _scene->addChild(LayerColor::createWithColorSize(ColorRGBA{255, 255, 255, 255}, 640, 960));
    PopRewardLayer* popup = addToScene(PopRewardLayer::create(rewards));
    ASSERT_NE(popup, nullptr);
    // The mask darkens what lies below (255 x 67 / 255 on white); the rewards are drawn over it.
    const uint32_t masked = pixelAt(20, 20);
    EXPECT_NEAR(static_cast<int>(masked >> 24), 67, 6);
    EXPECT_NE(pixelAt(170, popup->rowY()), masked);
    // The fifth box finds no slot: the player is told, after the rest was granted.
    EXPECT_TRUE(_log.sawLineContaining("All four box slots are full"));
    // No count under the boxes: only the two currencies show theirs.
    int countsShown = 0;
    for (Node* child : popup->getChildByName(PopRewardLayer::kMaskName)->getChildren()) {
        countsShown += isCount(child) && child->isVisible() ? 1 : 0;
    }
    EXPECT_EQ(countsShown, 2);
    tap(100, 100);
    step();
    EXPECT_EQ(shownPopup(), nullptr);

    UserData::destroyInstance();
    const SaveRecord& record = UserData::getInstance()->current();
    EXPECT_EQ(UserData::getInstance()->getGold(), gold + 25);
    EXPECT_EQ(UserData::getInstance()->getCrystal(), 7);
    const std::array<int32_t, 4> types{0, 1, 2, 3};
    for (size_t slot = 0; slot < types.size(); ++slot) {
        EXPECT_EQ(record.boxLayerType[slot], types[slot]) << "slot " << slot;
        EXPECT_EQ(record.boxLayerTypeLv[slot], 2) << "slot " << slot;
    }
}

// The game's store over a disk that counts its syncs; the store is closed before the disk goes.
struct CountedDisk {
    save_test::FaultDisk disk{true};
    CountedDisk() {
        // What was pending is saved first, so that the count is the grant's alone.
        UserData::getInstance()->saveAll(true);
        disk.count();
    }
    ~CountedDisk() { qxLocalStorageFree(); }
};

TEST_F(PopRewardLayerTest, AGrantOfManyKindsReachesTheDiskInOneTransactionWithOneSync) {
    constexpr int32_t kSkill = 1;
    constexpr int32_t kWeapon = 500;
    const int32_t gold = UserData::getInstance()->getGold();
    // Gold, crystals, stamina, a skill and a weapon (each counted by a write of its own), a bag item and
    // two boxes.
    RewardList rewards{{-100, 25, 0, 0},  {-101, 7, 0, 0},    {-102, 3, 0, 0},
                       {kSkill, 1, 0, 0}, {kWeapon, 1, 0, 0}, {1000, 1, 0, 0}};
    for (int32_t type : {0, 2}) {
        rewards.push_back({20000 + type, 1, 2, 0});
    }
    {
        CountedDisk counted;
        ASSERT_NE(addToScene(PopRewardLayer::create(rewards)), nullptr);
        EXPECT_EQ(counted.disk.syncs(), 1) << "one commit, one sync of the log";
        EXPECT_EQ(counted.disk.syncsOf("-wal"), 1);
    }
    UserData::destroyInstance();
    EXPECT_EQ(UserData::getInstance()->getGold(), gold + 25);
    EXPECT_EQ(UserData::getInstance()->getCrystal(), 7);
    EXPECT_EQ(UserData::getInstance()->current().boxLayerType[1], 2);
    EXPECT_EQ(UserData::getInstance()->getItemCount(tessel::joinText("itemid_good_skill_", kSkill), false),
              1);
    EXPECT_EQ(UserData::getInstance()->getItemCount(tessel::joinText("itemid_good_weapon_", kWeapon), false),
              1);
}

TEST_F(PopRewardLayerTest, ABoxOpeningWithItsCountersReachesTheDiskInOneTransactionWithOneSync) {
    const int32_t stamina = UserData::getInstance()->current().tiliNum;
    scriptRandomInts(kStaminaOnly);
    {
        CountedDisk counted;
        PopRewardLayer* popup = addToScene(PopRewardLayer::createOpenBox(7, 0, 2));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(counted.disk.syncs(), 1);
        EXPECT_EQ(counted.disk.syncsOf("-wal"), 1);
    }
    UserData::destroyInstance();
    EXPECT_EQ(UserData::getInstance()->current().tiliNum, stamina + 8);
}

TEST_F(PopRewardLayerTest, BoxOpeningRevealsAGroupATapAndCloses) {
    const int32_t stamina = UserData::getInstance()->current().tiliNum;
    scriptRandomInts(kStaminaOnly);
    PopRewardLayer* popup = addToScene(PopRewardLayer::createOpenBox(7, 0, 2));
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->rewards().size(), 1u);
    EXPECT_EQ(popup->rewards()[0].itemId, -102);
    EXPECT_EQ(popup->rewards()[0].count, 8); // only a type-0 stamina box pays 6 in mode 2
    mosaic::Armature* box = popup->boxArmature();
    mosaic::Armature* cards = popup->cardArmature();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(cards, nullptr);
    EXPECT_EQ(movementOf(box), "tiaochu_1");
    EXPECT_FALSE(cards->isVisible());

    // Before 0.5 s a touch only presses the box.
    touchDown(320, 480);
    EXPECT_FLOAT_EQ(box->getScale(), 0.95f);
    touchUp(320, 480);
    EXPECT_FLOAT_EQ(box->getScale(), 1.0f);
    EXPECT_EQ(movementOf(box), "tiaochu_1");
    step(32);
    EXPECT_TRUE(popup->isReadyForTap());

    tapAndWait(0.5f);
    EXPECT_EQ(movementOf(box), "xiang_1");
    EXPECT_FALSE(cards->isVisible());
    tapAndWait(0.0f); // a tap during the step changes nothing
    step(25);
    EXPECT_TRUE(cards->isVisible());
    EXPECT_EQ(movementOf(cards), "ka_1");
    mosaic::Bone* bone = cards->getBone("Layer8_Copy10");
    ASSERT_NE(bone, nullptr);
    EXPECT_NE(bone->getDisplayManager()->getDisplayRenderNode(), nullptr);
    step(25);
    EXPECT_EQ(movementOf(box), "xiang_dianji1");
    ASSERT_NE(shownPopup(), nullptr);
    tapAndWait(0.0f);
    step();
    EXPECT_EQ(shownPopup(), nullptr);
    UserData::destroyInstance();
    EXPECT_EQ(UserData::getInstance()->current().tiliNum, stamina + 8);
}

TEST_F(PopRewardLayerTest, EmptyOpeningClosesOnTheFirstTapAndFightModeResumes) {
    // Mode 3 drops the one stamina reward: nothing is left, the box never opens.
    scriptRandomInts(kStaminaOnly);
    PopRewardLayer* popup = addToScene(PopRewardLayer::createOpenBox(7, 0, 3));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->rewards().empty());
    step(32);
    tapAndWait(0.0f);
    EXPECT_EQ(shownPopup(), nullptr);

    int resumed = 0;
    scriptRandomInts(kStaminaOnly);
    PopRewardLayer* overFight = addToScene(PopRewardLayer::createOpenBox(7, 0, 4));
    ASSERT_NE(overFight, nullptr);
    overFight->setOnFightBoxClosed([&resumed] { ++resumed; });
    step(32);
    tapAndWait(1.5f);
    EXPECT_EQ(resumed, 0);
    tapAndWait(0.0f);
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(shownPopup(), nullptr);

    // A type-0 box in the stamina mode pays 6 stamina whatever its table says.
    PopRewardLayer* stamina = addToScene(PopRewardLayer::createOpenBox(0, 0, 2));
    ASSERT_NE(stamina, nullptr);
    for (const RewardItem& reward : stamina->rewards()) {
        if (reward.itemId == -102) {
            EXPECT_EQ(reward.count, 6);
        }
    }
}

TEST_F(PopRewardLayerTest, EveryGroupShowsAtMostThreeCardsATap) {
    // The built-in tables give no group of more than three rewards: a fixed box (type 8, which shows its
    // items with the currencies) whose slots 4..8 all pay makes one of five.
    auto* fixed = const_cast<BoxRule*>(ParamMgr::getInstance()->getBoxConfig(8));
    ASSERT_NE(fixed, nullptr);
    const BoxRule kept = *fixed;
    for (int slot = 4; slot <= 8; ++slot) {
        BoxRuleSlot& paying = fixed->slots[size_t(slot)];
        paying.counts = {1, 1, 1, 1, 1};
        paying.picks = 1;
        paying.chance = 100;
        paying.candidateCount = 1;
        paying.candidates = {slot == 7 ? -100 : -102, 0, 0, 0};
        paying.weights = {100, 0, 0, 0};
    }
    bool groupOverThree = false; // the case the rule is for must come up
    for (int type : {2, 4, 6, 8}) {
        SCOPED_TRACE(type);
        PopRewardLayer* popup = addToScene(PopRewardLayer::createOpenBox(type, 3, 1));
        ASSERT_NE(popup, nullptr);
        std::vector<std::string> expected;
        for (int group = 0; group < PopRewardLayer::kGroupCount; ++group) {
            int left = 0;
            for (const RewardItem& reward : popup->rewards()) {
                left += reward.tag == group ? 1 : 0;
            }
            groupOverThree = groupOverThree || left > 3;
            for (; left > 0; left -= 3) {
                expected.push_back(tessel::joinText("ka_", std::min(left, 3)));
            }
        }
        ASSERT_FALSE(expected.empty());
        step(32);
        std::vector<std::string> played;
        while (shownPopup() == popup && played.size() <= expected.size()) {
            tapAndWait(1.5f);
            if (shownPopup() == popup) {
                played.push_back(movementOf(popup->cardArmature()));
            }
        }
        EXPECT_EQ(played, expected);
        EXPECT_EQ(shownPopup(), nullptr);
    }
    *fixed = kept;
    EXPECT_TRUE(groupOverThree) << "no roll gave a group of more than three rewards";
}

} // namespace
