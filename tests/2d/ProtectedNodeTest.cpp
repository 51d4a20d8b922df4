// Protected children: hidden from the ordinary child operations, drawn interleaved with the ordinary
// children (read back as pixels), entered, exited, coloured and masked with their owner.
#include "2d/ProtectedNode.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>

#include "2d/ActionInterval.h"
#include "2d/ActionManager.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "SpriteTestSupport.h"
#include "base/Director.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

// A node that paints a rectangle of surface pixels in one colour when its command runs, so that the
// order of the commands shows in the pixels where rectangles overlap.
template <class Base> class Painted : public Base {
public:
    // The position is in surface pixels and goes straight to the scissor box, so moving the node
    // does not move its rectangle. The node is autoreleased: a parent has to take it before the
    // pool is emptied.
    static Painted* create(int x, int y, uint32_t rgba) {
        auto* node = new Painted();
        node->init();
        node->_x = x;
        node->_y = y;
        node->_rgba = rgba;
        node->autorelease();
        return node;
    }
    // Nothing is painted here. The function stored in the command runs when the renderer works
    // through its queue, so the pixels record the order of the commands. It captures this node,
    // and the queue gets a pointer to a member, so the node must stay alive until the render is
    // over.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        _command.init(this->_globalZOrder, transform, flags);
        _command.func = [this]() {
            // The scissor box keeps glClear to this rectangle. A clear does not blend, so where
            // rectangles overlap the last command wins outright.
            glEnable(GL_SCISSOR_TEST);
            glScissor(_x, _y, kSide, kSide);
            // The colour is packed with red in the top byte and alpha in the lowest: 0xFF0000FF
            // gives red 1, green 0, blue 0 and alpha 1.
            glClearColor(float(_rgba >> 24) / 255.0f, float((_rgba >> 16) & 0xFF) / 255.0f,
                         float((_rgba >> 8) & 0xFF) / 255.0f, float(_rgba & 0xFF) / 255.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            // The scissor test and the clear colour are global GL state. Left as they were, the
            // next clear of the surface would be cut to this rectangle or filled with its colour.
            glDisable(GL_SCISSOR_TEST);
            glClearColor(0, 0, 0, 0);
        };
        renderer->addCommand(&_command);
    }
    // With 30 a side and corners 10 apart, the rectangles span 0 to 30, 10 to 40 and 20 to 50. On
    // the diagonal, 5 is in the first only, 15 in the first two, 25 in all three and 45 in the
    // last only.
    static constexpr int kSide = 30;

private:
    int _x = 0;
    int _y = 0;
    uint32_t _rgba = 0;
    CustomCommand _command;
};

using PaintedNode = Painted<Node>;
using PaintedOwner = Painted<ProtectedNode>;

class ProtectedNodeTest : public SpriteSceneTest {};

TEST_F(ProtectedNodeTest, OrdinaryChildOperationsDoNotSeeProtectedChildren) {
    ProtectedNode* owner = ProtectedNode::create();
    Node* guarded = Node::create();
    Node* plain = Node::create();
    // The two children get different tags so that each lookup can be tried with the tag from the
    // other list.
    owner->addProtectedChildWithTag(guarded, 0, 5);
    owner->addChildWithTag(plain, 0, 6);

    EXPECT_EQ(guarded->getParent(), owner);
    EXPECT_EQ(owner->getChildrenCount(), 1u);
    EXPECT_EQ(owner->getChildByTag(5), nullptr);
    EXPECT_EQ(owner->getProtectedChildByTag(5), guarded);
    EXPECT_EQ(owner->getProtectedChildByTag(6), nullptr);
    owner->removeChild(guarded);
    EXPECT_EQ(guarded->getParent(), owner) << "removeChild ignores a protected child";
    owner->removeAllChildren();
    EXPECT_EQ(owner->getChildrenCount(), 0u);
    EXPECT_EQ(owner->getProtectedChildren().size(), 1u);

    owner->removeProtectedChildByTag(5);
    EXPECT_TRUE(owner->getProtectedChildren().empty());
    // The list has let go of the child, but the autorelease pool still holds it until the frame
    // ends, so it can be read here.
    EXPECT_EQ(guarded->getParent(), nullptr);
}

TEST_F(ProtectedNodeTest, AProtectedChildAtZeroDrawsOverTheOwnerAndUnderAnOrdinaryChildAtZero) {
    // Owner, protected and ordinary rectangles overlapping step by step up the diagonal.
    PaintedOwner* owner = PaintedOwner::create(0, 0, kRed);
    owner->addProtectedChildWithZ(PaintedNode::create(10, 10, kGreen), 0);
    owner->addChildWithZ(PaintedNode::create(20, 20, kBlue), 0);
    scene()->addChild(owner);
    renderScene();
    EXPECT_EQ(pixelAt(5, 5), kRed);
    EXPECT_EQ(pixelAt(15, 15), kGreen) << "protected over the owner";
    EXPECT_EQ(pixelAt(25, 25), kBlue) << "ordinary over protected";
}

// Below zero the owner comes last: ordinary at -1, protected at -1, then the owner. Together with
// the test above this means that, at equal order, protected children are drawn next to the owner
// on either side of it.
TEST_F(ProtectedNodeTest, AProtectedChildAtMinusOneDrawsOverAnOrdinaryChildAtMinusOneAndUnderTheOwner) {
    PaintedOwner* owner = PaintedOwner::create(20, 20, kRed);
    owner->addProtectedChildWithZ(PaintedNode::create(10, 10, kGreen), -1);
    owner->addChildWithZ(PaintedNode::create(0, 0, kBlue), -1);
    scene()->addChild(owner);
    renderScene();
    EXPECT_EQ(pixelAt(5, 5), kBlue);
    EXPECT_EQ(pixelAt(15, 15), kGreen) << "protected over ordinary";
    EXPECT_EQ(pixelAt(25, 25), kRed) << "the owner over protected";
}

TEST_F(ProtectedNodeTest, ReorderingAProtectedChildMovesItInTheDrawingOrder) {
    PaintedOwner* owner = PaintedOwner::create(0, 0, kRed);
    Node* first = PaintedNode::create(10, 10, kGreen);
    owner->addProtectedChildWithZ(first, 0);
    owner->addProtectedChildWithZ(PaintedNode::create(20, 20, kBlue), 0);
    scene()->addChild(owner);
    renderScene();
    // At equal order the child added later is drawn later, so blue starts on top.
    EXPECT_EQ(pixelAt(25, 25), kBlue);
    owner->reorderProtectedChild(first, 1);
    EXPECT_EQ(first->getLocalZOrder(), 1);
    renderScene();
    EXPECT_EQ(pixelAt(25, 25), kGreen);
    // Green ends at 40, so only blue reaches (45, 45); this shows that blue is still drawn and has
    // merely moved below green.
    EXPECT_EQ(pixelAt(45, 45), kBlue);
}

TEST_F(ProtectedNodeTest, ProtectedChildrenShowTheOwnersOpacityEvenWithCascadeOff) {
    ProtectedNode* owner = ProtectedNode::create();
    LayerColor* guarded = LayerColor::createWithColorSize(ColorRGBA(255, 0, 0, 255), 64, 64);
    Node* halfGuarded = Node::create();
    halfGuarded->setOpacity(128);
    Node* plain = Node::create();
    owner->addProtectedChild(guarded);
    owner->addProtectedChild(halfGuarded);
    owner->addChild(plain);
    // The test means something only with cascading off: the ordinary child then keeps its own
    // opacity, while the protected ones still take the owner's.
    ASSERT_FALSE(owner->isCascadeOpacityEnabled());
    scene()->addChild(owner);

    owner->setOpacity(100);
    EXPECT_EQ(guarded->getDisplayedOpacity(), 100);
    EXPECT_EQ(halfGuarded->getDisplayedOpacity(), 50) << "100 times 128 / 255";
    EXPECT_EQ(plain->getDisplayedOpacity(), 255);
    // Blending scales the source by its alpha, and alpha itself too: red is 255 * 100 / 255 = 100
    // (0x64), and alpha is 100 * 100 / 255 = 39 (0x27). The tolerance of 2 allows for rounding.
    renderScene();
    // Red at alpha 100 / 255 over the transparent clear.
    EXPECT_TRUE(colourNear(pixelAt(32, 32), 0x64000000u | 0x27u, 2)) << std::hex << pixelAt(32, 32);

    // Colours multiply channel by channel: a white child shows plain green, while red (255, 0, 0)
    // times (0, 255, 0) leaves 0 in each channel.
    owner->setColor(ColorRGB(0, 255, 0));
    EXPECT_EQ(halfGuarded->getDisplayedColor(), ColorRGB(0, 255, 0));
    EXPECT_EQ(guarded->getDisplayedColor(), ColorRGB(0, 0, 0)) << "red times green";
    EXPECT_EQ(plain->getDisplayedColor(), ColorRGB::WHITE);
}

TEST_F(ProtectedNodeTest, CameraMasksReachBothLists) {
    ProtectedNode* owner = ProtectedNode::create();
    Node* guarded = Node::create();
    Node* plain = Node::create();
    owner->addProtectedChild(guarded);
    owner->addChild(plain);
    owner->setCameraMask(4);
    EXPECT_EQ(guarded->getCameraMask(), 4);
    EXPECT_EQ(plain->getCameraMask(), 4);
    // With false the mask stops at the owner, so the child keeps the 4 from the call before.
    owner->setCameraMask(2, false);
    EXPECT_EQ(owner->getCameraMask(), 2);
    EXPECT_EQ(guarded->getCameraMask(), 4);
}

TEST_F(ProtectedNodeTest, AProtectedChildAddedWhileRunningIsEnteredAtOnceAndExitsAfterTheOwner) {
    ProtectedNode* owner = ProtectedNode::create();
    scene()->addChild(owner);
    ASSERT_TRUE(owner->isRunning());
    Node* guarded = Node::create();
    owner->addProtectedChild(guarded);
    EXPECT_TRUE(guarded->isRunning());

    // Starting from true makes the test fail as well if the exit callback is not called at all.
    bool ownerRunningWhenChildExited = true;
    guarded->setOnExitCallback([&] { ownerRunningWhenChildExited = owner->isRunning(); });
    // Leaving the scene gives up the scene's reference; this one keeps the owner alive until it is
    // added again.
    owner->retain();
    scene()->removeChild(owner, false);
    EXPECT_FALSE(guarded->isRunning());
    EXPECT_FALSE(ownerRunningWhenChildExited) << "protected children exit after the owner stopped";
    scene()->addChild(owner);
    EXPECT_TRUE(guarded->isRunning());
    // The callback refers to locals of this test, and the child is still in the running scene. It
    // has to be cleared before the test returns, or a later exit would write to a variable that is
    // gone.
    guarded->setOnExitCallback(nullptr);
    owner->release();
}

TEST_F(ProtectedNodeTest, RemovingAllWithoutCleanupKeepsTheChildrensActionsPaused) {
    ProtectedNode* owner = ProtectedNode::create();
    scene()->addChild(owner);
    Node* kept = Node::create();
    owner->addProtectedChild(kept);
    kept->runAction(MoveBy::create(10.0f, Vec2(5, 5)));
    // Removal drops the list's reference, so the test holds its own while it looks at the detached
    // node.
    kept->retain();

    owner->removeAllProtectedChildrenWithCleanup(false);
    EXPECT_TRUE(owner->getProtectedChildren().empty());
    EXPECT_EQ(kept->getParent(), nullptr);
    ActionManager* actions = Director::getInstance()->getActionManager();
    EXPECT_EQ(actions->getNumberOfRunningActionsInTarget(kept), 1);
    // The manager is stepped directly, so the node staying at (0, 0) comes from the pause and not
    // from a frame that did not run.
    actions->update(1.0f);
    EXPECT_EQ(kept->getPosition(), Vec2(0, 0)) << "paused with its node";

    // The child goes back in so that it can be removed again, this time with cleanup, which drops
    // its action instead of leaving it paused.
    owner->addProtectedChild(kept);
    owner->removeProtectedChild(kept, true);
    EXPECT_EQ(actions->getNumberOfRunningActionsInTarget(kept), 0);
    kept->release();
}

TEST_F(ProtectedNodeTest, RefusesANullChildAChildWithAParentAndItsOwnAncestors) {
    LogCapture log;
    ProtectedNode* owner = ProtectedNode::create();
    ProtectedNode* inner = ProtectedNode::create();
    owner->addProtectedChild(inner);
    Node* elsewhere = Node::create();
    Node::create()->addChild(elsewhere);

    owner->addProtectedChild(nullptr);
    EXPECT_TRUE(log.sawLineContaining("null node"));
    owner->addProtectedChild(elsewhere);
    EXPECT_TRUE(log.sawLineContaining("already has a parent"));
    ProtectedNode* lone = ProtectedNode::create();
    // A node added to itself is the shortest loop. It has no parent yet, so the check for an
    // existing parent cannot be what refuses it.
    lone->addProtectedChild(lone);
    EXPECT_TRUE(lone->getProtectedChildren().empty());
    EXPECT_TRUE(log.sawLineContaining("to itself or to a node below it"));
    // The owner has no parent, but it is above inner: giving it to inner would close a loop.
    inner->addProtectedChild(owner);
    EXPECT_TRUE(log.sawLineContaining("to itself or to a node below it"));
    // A refused call must leave both sides as they were: inner gains no child, and owner gains no
    // parent and keeps inner as its only child.
    EXPECT_TRUE(inner->getProtectedChildren().empty());
    EXPECT_EQ(owner->getParent(), nullptr);
    EXPECT_EQ(owner->getProtectedChildren().size(), 1u);
}

TEST_F(ProtectedNodeTest, DestroyingTheOwnerClearsTheParentOfAProtectedChildThatOutlivesIt) {
    Node* guarded = Node::create();
    // This reference lets the child outlive both its owner and the pool, so that its parent
    // pointer can still be read.
    guarded->retain();
    {
        ProtectedNode* owner = ProtectedNode::create();
        owner->addProtectedChild(guarded);
        EXPECT_EQ(guarded->getParent(), owner);
        // The owner was never added to a scene, so emptying the pool drops its last reference and
        // destroys it.
        endFrame(); // the owner goes with the pool
    }
    // The owner's destructor has to clear this pointer, since the child would otherwise point to
    // freed memory.
    EXPECT_EQ(guarded->getParent(), nullptr);
    guarded->release();
}

} // namespace
} // namespace tessel::test
