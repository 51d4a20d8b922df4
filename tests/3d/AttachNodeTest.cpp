// Attachment nodes: children follow the bone every frame, the node's own transform sits inside the
// bone's, and the world-to-node transform undoes the node-to-world one.
#include "3d/AttachNode.h"

#include <gtest/gtest.h>

#include <vector>

#include "3d/Bone3D.h"
#include "3d/Skeleton3D.h"
#include "SkeletonTestSupport.h"
#include "renderer/DrawTestSupport.h"

namespace tessel::test {

namespace {

int s_action;

// Records the transform of each of its draws.
class DrawProbe : public Node {
public:
    static DrawProbe* create() {
        auto* probe = new DrawProbe();
        probe->init();
        probe->autorelease();
        return probe;
    }
    void draw(Renderer*, const Mat4& transform, uint32_t) override { draws.push_back(transform); }
    std::vector<Mat4> draws;
};

Vec3 originOf(const Mat4& m) {
    return Vec3(m.m[12], m.m[13], m.m[14]);
}

} // namespace

class AttachNodeTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        // The hand bone: 10 up from the model's origin, turned a quarter about z.
        _nodes.skeletonRoots.push_back(makeNode("hand", translatedQuarterTurnZ(0, 10, 0)));
        _skeleton = Skeleton3D::create(_nodes.skeletonRoots);
        _skeleton->updateBoneMatrix();
        _model = Node::create();
        _model->setPosition3D(Vec3(5, 0, 0));
        _attach = AttachNode::create(_skeleton->getBoneByName("hand"));
        _model->addChild(_attach);
        _probe = DrawProbe::create();
        _attach->addChild(_probe);
    }

    NodeDatas _nodes;
    Skeleton3D* _skeleton = nullptr;
    Node* _model = nullptr;
    AttachNode* _attach = nullptr;
    DrawProbe* _probe = nullptr;
};

TEST_F(AttachNodeTest, AChildFollowsItsBoneFrameByFrame) {
    ASSERT_NE(_attach, nullptr);
    EXPECT_EQ(_attach->getAttachBone(), _skeleton->getBoneByName("hand"));
    _model->visit(nullptr, Mat4::IDENTITY, 0);
    ASSERT_EQ(_probe->draws.size(), 1u);
    EXPECT_EQ(originOf(_probe->draws[0]), Vec3(5, 10, 0));
    EXPECT_EQ(originOf(_probe->getNodeToWorldTransform()), Vec3(5, 10, 0));

    // The bone moves; nothing about the model or the attachment node changes.
    const Vec3 raised(0, 20, 0);
    _skeleton->getBoneByName("hand")->setAnimationValue(&raised, nullptr, nullptr, &s_action, 1.0f);
    _skeleton->updateBoneMatrix();
    _model->visit(nullptr, Mat4::IDENTITY, 0);
    ASSERT_EQ(_probe->draws.size(), 2u);
    EXPECT_TRUE(matricesNear(_probe->draws[1], translation(5, 20, 0)));
}

TEST_F(AttachNodeTest, TheNodesOwnTransformIsAppliedInsideTheBones) {
    _attach->setPosition3D(Vec3(1, 0, 0));
    _attach->setScale(2.0f);
    // Inside the bone the node's x runs along the model's y: 1 to the right becomes 1 up.
    EXPECT_TRUE(matricesNear(_attach->getNodeToParentTransform(), [] {
        Mat4 m = translatedQuarterTurnZ(0, 11, 0);
        m.scale(2.0f, 2.0f, 2.0f);
        return m;
    }()));
    Vec3 point;
    _probe->getNodeToWorldTransform().transformPoint(Vec3(1, 0, 0), &point);
    EXPECT_NEAR(point.x, 5, 1e-4f);
    EXPECT_NEAR(point.y, 13, 1e-4f) << "10 (bone) + 1 (node) + 2 (the point, scaled)";
}

TEST_F(AttachNodeTest, WorldToNodeIsTheInverseOfNodeToWorld) {
    _attach->setPosition3D(Vec3(1, 2, 3));
    _attach->setRotation3D(Vec3(0, 30, 0));
    const Mat4 toWorld = _attach->getNodeToWorldTransform();
    const Mat4 toNode = _attach->getWorldToNodeTransform();
    EXPECT_TRUE(matricesNear(toWorld * toNode, Mat4::IDENTITY));
    const Vec3 local(0.5f, -2, 4);
    Vec3 world;
    toWorld.transformPoint(local, &world);
    Vec3 back;
    toNode.transformPoint(world, &back);
    EXPECT_NEAR(back.x, local.x, 1e-4f);
    EXPECT_NEAR(back.y, local.y, 1e-4f);
    EXPECT_NEAR(back.z, local.z, 1e-4f);
}

} // namespace tessel::test
