/*
 * Drives the display pool through take, giveBack, add, prefill and keptCount, and checks which
 * nodes are used again, which are let go and what is logged. One table of types serves several of
 * the tests, and the fixture loads the fight sheet before it fetches the pool so that sprite types
 * find their frames. A node goes from take to the caller, back through giveBack, and out again
 * with its state reset. Reference counts, read after endFrame has dropped older autorelease
 * references, show who owns a node at each point.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "2d/ActionInterval.h"
#include "2d/ActionManager.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/TextJoin.h"
#include "editor-support/armature/Armature.h"
#include "fight/FigureTest.h"
#include "figures/DisplayPool.h"
#include "figures/GameArmtr.h"

namespace {

struct TypeRow {
    int type;
    const char* node; // the armature's name, or the sprite's frame
};

// Types 0, 2, 9, 10 and 31 are absent because take gives null for them, which the last test
// checks. Rows below 13 are armatures and the others sprites.
const TypeRow kTypes[] = {
    {3, "buff"},
    {4, "feibiao"},
    {5, "hit"},
    {6, "crush_icon"},
    {7, "crush_effect"},
    {8, "create"},
    {11, "special_icon"},
    {12, "special_icon_ex"},
    {13, "drop_yb.png"},
    {14, "drop_gold.png"},
    {15, "drop_silver.png"},
    {16, "anniutubiao/dao.png"},
    {17, "anniutubiao/dao_2.png"},
    {18, "anniutubiao/dao_3.png"},
    {19, "anniutubiao/dun.png"},
    {20, "anniutubiao/dun_2.png"},
    {21, "anniutubiao/dun_3.png"},
    {22, "anniutubiao/feibiao.png"},
    {23, "anniutubiao/feibiao_2.png"},
    {24, "anniutubiao/feibiao_3.png"},
    {25, "anniutubiao/aixin.png"},
    {26, "anniutubiao/aixin_2.png"},
    {27, "anniutubiao/aixin_3.png"},
    {28, "anniutubiao/zhang.png"},
    {29, "anniutubiao/zhang_2.png"},
    {30, "anniutubiao/zhang_3.png"},
};

class DisplayPoolTest : public FigureTest {
protected:
    void SetUp() override {
        FigureTest::SetUp();
        // The sheet has to be there before the first take: a sprite made without its frame is
        // empty and logs a line, which would break the check for an empty log.
        loadFightSheet();
        pool = DisplayPool::getInstance();
        ASSERT_NE(pool, nullptr);
    }
    DisplayPool* pool = nullptr;
};

TEST_F(DisplayPoolTest, TakeFromAnEmptyListMakesANodeOfItsType) {
    for (const TypeRow& row : kTypes) {
        SCOPED_TRACE(row.type);
        tessel::Node* node = pool->take(row.type);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(DisplayPool::typeOf(node), row.type);
        EXPECT_TRUE(node->isVisible());
        EXPECT_EQ(node->getPositionX(), 0.0f);
        EXPECT_EQ(node->getPositionY(), 0.0f);
        // An armature type is also its figure's kind, so type 3 must give kind 3 with an armature
        // named buff. A sprite has no kind and is known by its frame alone.
        if (row.type < 13) {
            auto* figure = dynamic_cast<GameArmtr*>(node);
            ASSERT_NE(figure, nullptr);
            EXPECT_EQ(figure->getKind(), row.type);
            ASSERT_NE(figure->getArmature(), nullptr);
            EXPECT_EQ(figure->getArmature()->getName(), row.node);
        } else {
            auto* sprite = dynamic_cast<tessel::Sprite*>(node);
            ASSERT_NE(sprite, nullptr);
            tessel::SpriteFrame* frame =
                tessel::SpriteFrameCache::getInstance()->getSpriteFrameByName(row.node);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(sprite->getSpriteFrame(), frame);
        }
        EXPECT_EQ(pool->keptCount(row.type), 0);
    }
    EXPECT_TRUE(loggedLines().empty());
}

// Given back while still in the scene, moving, faded, scaled and hidden: the next take hands
// out the same node as made.
TEST_F(DisplayPoolTest, AGivenBackNodeIsTakenAgainReset) {
    // An armature type and sprite types, so that the reset is checked on both sorts of node.
    for (int type : {GameArmtr::kKindCrushEffect, DisplayPool::kFirstCoinType, 22}) {
        SCOPED_TRACE(type);
        tessel::Node* node = pool->take(type);
        ASSERT_NE(node, nullptr);
        scene()->addChild(node);
        // The move lasts 5 s and just 3 frames are stepped, so the action is still running and the
        // node has left the origin when it is given back.
        node->runAction(tessel::MoveBy::create(5.0f, tessel::Vec2(100.0f, 0.0f)));
        step(3);
        node->setOpacity(10);
        node->setScale(3.0f);
        node->setVisible(false);
        pool->giveBack(node);
        EXPECT_EQ(pool->keptCount(type), 1);
        // Drops the reference the first take left in the autorelease pool. Without this the second
        // take would add its own to it, and the count checked below would be 2 instead of 1.
        endFrame();
        tessel::Node* again = pool->take(type);
        EXPECT_EQ(again, node);
        EXPECT_EQ(pool->keptCount(type), 0);
        EXPECT_EQ(again->getParent(), nullptr);
        EXPECT_EQ(
            tessel::Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(again), 0);
        EXPECT_EQ(again->getOpacity(), 255);
        EXPECT_FLOAT_EQ(again->getScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(again->getScaleY(), 1.0f);
        EXPECT_TRUE(again->isVisible());
        EXPECT_EQ(again->getPositionX(), 0.0f);
        EXPECT_EQ(again->getPositionY(), 0.0f);
        // Only the caller holds it now: the end of the frame frees it.
        EXPECT_EQ(again->getReferenceCount(), 1u);
    }
}

TEST_F(DisplayPoolTest, OnlyTypes3To7And13To31AreKept) {
    for (const TypeRow& row : kTypes) {
        SCOPED_TRACE(row.type);
        // The rule is written out here apart from the pool's own. For type 8 neither comparison
        // holds, so the count must stay at 0; of the table's types, 11 and 12 fall in the same
        // gap.
        const bool kept = row.type <= 7 || row.type >= 13;
        pool->giveBack(pool->take(row.type));
        EXPECT_EQ(pool->keptCount(row.type), kept ? 1 : 0);
        // make builds a node without drawing on the stock, so add receives a second, distinct node
        // and the count of a kept type goes from 1 to 2.
        tessel::Node* other = pool->make(row.type);
        ASSERT_NE(other, nullptr);
        pool->add(row.type, other);
        EXPECT_EQ(pool->keptCount(row.type), kept ? 2 : 0);
    }
}

TEST_F(DisplayPoolTest, PrefillThenTakeMakesNothingNew) {
    // The special icon is a type that giveBack and add do not keep, yet prefill stocks it like the
    // others.
    for (int type : {GameArmtr::kKindCrushEffect, GameArmtr::kKindSpecialIcon, 15}) {
        SCOPED_TRACE(type);
        pool->prefill(type, 3);
        ASSERT_EQ(pool->keptCount(type), 3);
        // Releases what making the three nodes left in the autorelease pool, so that the stock's
        // reference is the only one and take can pass it on.
        endFrame();
        std::set<tessel::Node*> taken;
        for (int i = 0; i < 3; ++i) {
            tessel::Node* node = pool->take(type);
            ASSERT_NE(node, nullptr);
            // Taken from the stock: only the caller's autorelease holds it.
            EXPECT_EQ(node->getReferenceCount(), 1u);
            // A set ignores a repeated pointer: if the pool handed out one node twice, the size
            // would be 2 and not 3.
            taken.insert(node);
        }
        EXPECT_EQ(taken.size(), 3u);
        EXPECT_EQ(pool->keptCount(type), 0);
        // The stock is used up: the next take makes one.
        tessel::Node* fresh = pool->take(type);
        ASSERT_NE(fresh, nullptr);
        // No frame has ended since the takes, so the three nodes are still alive and a new node
        // cannot have the address of one of them.
        EXPECT_EQ(taken.count(fresh), 0u);
    }
}

TEST_F(DisplayPoolTest, ANodeGivenBackTwiceIsKeptOnce) {
    tessel::Node* node = pool->take(GameArmtr::kKindHit);
    ASSERT_NE(node, nullptr);
    pool->giveBack(node);
    pool->giveBack(node);
    // add is the second way into the stock and must notice a kept node too. A node kept twice
    // would be handed to two callers, which the next two takes rule out.
    pool->add(GameArmtr::kKindHit, node);
    EXPECT_EQ(pool->keptCount(GameArmtr::kKindHit), 1);
    EXPECT_EQ(pool->take(GameArmtr::kKindHit), node);
    tessel::Node* second = pool->take(GameArmtr::kKindHit);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, node);
    // Kept again after it was taken.
    pool->giveBack(node);
    EXPECT_EQ(pool->keptCount(GameArmtr::kKindHit), 1);
}

// Before the fight sheet is loaded, a coin or icon is an empty sprite: the caller still has a node to
// place, and the sprite layer names the frame.
TEST_F(DisplayPoolTest, ASpriteWhoseFrameIsNotLoadedIsTakenEmpty) {
    tessel::SpriteFrameCache::destroyInstance();
    // Rows are picked by index, not by type: row 9 is type 14, drop_gold.png, and row 12 is type
    // 17, anniutubiao/dao_2.png. Rows inserted above them would change the choice.
    for (const TypeRow& row : {kTypes[9], kTypes[12]}) {
        SCOPED_TRACE(row.type);
        auto* sprite = dynamic_cast<tessel::Sprite*>(pool->take(row.type));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(DisplayPool::typeOf(sprite), row.type);
        EXPECT_TRUE(loggedLineWith({row.node}));
        pool->giveBack(sprite);
        EXPECT_EQ(pool->keptCount(row.type), 1);
    }
}

TEST_F(DisplayPoolTest, TypesOutsideTheTableAndNodesWithoutATypeAreLoggedAndLeftAlone) {
    // -1 and 32 are the nearest numbers outside the range, as 0 and 31 get a different message
    // further down.
    for (int type : {-1, 32, 1000}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(pool->take(type), nullptr);
        EXPECT_TRUE(loggedLineWith({"display pool", tessel::joinText("take of type ", type)}));
        pool->prefill(type, 2);
        EXPECT_TRUE(loggedLineWith({"display pool", tessel::joinText("prefill of type ", type)}));
        // The node comes autoreleased, so nothing leaks when add refuses it.
        pool->add(type, tessel::Node::create());
        EXPECT_TRUE(loggedLineWith({"display pool", tessel::joinText("add of type ", type)}));
    }
    // Types without a node: logged once each, nothing made or kept.
    for (int type : {0, 2, 9, 10, 31}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(pool->take(type), nullptr);
        EXPECT_TRUE(loggedLineWith({"display pool", tessel::joinText("type ", type, " has no node")}));
        pool->prefill(type, 4);
        EXPECT_EQ(pool->take(type), nullptr);
        // The type was reported by the first take, so prefill and the second take must stay
        // silent. The check relies on loggedLineWith having used up that first line.
        EXPECT_TRUE(loggedLines().empty());
        EXPECT_EQ(pool->keptCount(type), 0);
    }
    // Nodes that carry no pool type, or something else in their user-data slot.
    int mine = 0;
    tessel::Node* foreign = tessel::Node::create();
    foreign->setName("foreign");
    // A pointer to a local plays another owner's data. giveBack has to tell it from a pool type
    // and leave it in place, so the pointer is compared again at the end.
    foreign->setUserData(&mine);
    tessel::Node* plain = tessel::Node::create();
    plain->setName("plain");
    for (tessel::Node* node : {foreign, plain}) {
        SCOPED_TRACE(node->getName());
        pool->giveBack(node);
        EXPECT_TRUE(
            loggedLineWith({"display pool", tessel::joinText("'", node->getName(), "'"), "no pool type"}));
        // The one reference is the autorelease one from create: giveBack has neither kept the node
        // nor released it.
        EXPECT_EQ(node->getReferenceCount(), 1u);
    }
    EXPECT_EQ(foreign->getUserData(), &mine);
    pool->giveBack(nullptr);
    for (int type = 0; type < DisplayPool::kTypeCount; ++type) {
        EXPECT_EQ(pool->keptCount(type), 0);
    }
}

} // namespace
