// Node geometry: the node-to-parent matrix, world conversions, bounding boxes and the lazy dirty flags of
// the visit.
#include "2d/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "2d/Camera.h"
#include "NodeTestSupport.h"

namespace tessel {
namespace {

using test::RecordingNode;

// Absolute tolerance for the values worked out by hand. Floats just above 1024 are about 1.2e-4
// apart, so a check near 1110 passes only for the exact float.
constexpr float kTolerance = 1e-4f;

// The defaults leave a node unscaled, unturned and unskewed, so a row only names what it changes
// and {} stands for a plain parent. There is no z here; tests that need one call setPositionZ
// after apply.
struct Geometry {
    Vec2 position;
    Vec2 anchor;
    Size size;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotation = 0.0f;
    float rotationSkewX = 0.0f;
    float rotationSkewY = 0.0f;
    float skewX = 0.0f;
    float skewY = 0.0f;
    bool ignoreAnchor = false;
};

// Meant for a node that has not been turned yet: zero angles are skipped, so applying an unrotated
// Geometry to a rotated node leaves the old rotation in place. Scale, skew and the anchor settings
// are written every time.
void apply(Node* node, const Geometry& g) {
    node->setContentSize(g.size);
    node->setAnchorPoint(g.anchor);
    node->setPositionVec(g.position);
    node->setScaleXY(g.scaleX, g.scaleY);
    // setRotation sets the angles of both axes, so it comes before the single-axis setters, which
    // then replace one of them. Without the zero tests, a Geometry with only rotation = 90 would
    // have both angles put back to 0 by the calls below.
    if (g.rotation != 0.0f) {
        node->setRotation(g.rotation);
    }
    if (g.rotationSkewX != 0.0f) {
        node->setRotationSkewX(g.rotationSkewX);
    }
    if (g.rotationSkewY != 0.0f) {
        node->setRotationSkewY(g.rotationSkewY);
    }
    node->setSkewX(g.skewX);
    node->setSkewY(g.skewY);
    node->setIgnoreAnchorPointForPosition(g.ignoreAnchor);
}

Geometry at(float x, float y) {
    Geometry g;
    g.position = Vec2(x, y);
    return g;
}

// The anchor is a fraction of the size, so a 100 by 50 node is held at its local point (50, 25)
// and that point lands on (x, y).
Geometry centred(float x, float y, float width, float height) {
    Geometry g = at(x, y);
    g.anchor = Vec2(0.5f, 0.5f);
    g.size = Size(width, height);
    return g;
}

// A failure here is reported with this function's lines, not the caller's; the SCOPED_TRACE in the
// table loops is what tells which row failed.
void expectNear(const Vec2& actual, const Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
}

class NodeTransformTest : public test::NodeTest {
protected:
    // With a null log the node writes no event lines, but it still keeps its draw count, flags and
    // matrices, which is what these tests read. The node is autoreleased, so the caller does not
    // release it.
    RecordingNode* make(const std::string& name = "") { return RecordingNode::create(name, nullptr); }
};

TEST_F(NodeTransformTest, PlacesPointsInTheWorldAsWorkedOutByHand) {
    // Worked through for local (100, 25): less the anchor (50, 25) it is (50, 0), and a clockwise
    // quarter turn makes that (0, -50). The position is the origin, so this is also the world
    // point.
    Geometry rotated = centred(0, 0, 100, 50);
    rotated.rotation = 90.0f;
    Geometry scaled = centred(0, 0, 10, 10);
    scaled.scaleX = scaled.scaleY = 2.0f;
    Geometry stretched = at(5, 5);
    stretched.scaleX = 2.0f;
    stretched.scaleY = 3.0f;
    Geometry skewedX;
    skewedX.skewX = 45.0f;
    Geometry skewedY;
    skewedY.skewY = 45.0f;
    // Local (5, 10) is (0, 5) from the anchor. The 45 degree skew adds tan 45 * 5 = 5 to x, giving
    // (5, 5), and the position brings it to (105, 105).
    Geometry skewedAboutAnchor = centred(100, 100, 10, 10);
    skewedAboutAnchor.skewX = 45.0f;
    Geometry ignoringAnchor = centred(10, 20, 100, 50);
    ignoringAnchor.ignoreAnchor = true;
    // The child's origin (10, 0) is doubled to (20, 0), turned clockwise to (0, -20) and moved by
    // (100, 100), which gives (100, 80).
    Geometry turningParent = at(100, 100);
    turningParent.rotation = 90.0f;
    turningParent.scaleX = turningParent.scaleY = 2.0f;
    // The two leaning cases each turn one axis clockwise by 30 degrees. For x, (0, 10) goes to (10
    // sin 30, 10 cos 30) = (5, 8.66); for y, (10, 0) goes to (10 cos 30, -10 sin 30) = (8.66, -5).
    // The other axis has to stay where it was.
    Geometry leaningX;
    leaningX.rotationSkewX = 30.0f;
    Geometry leaningY;
    leaningY.rotationSkewY = 30.0f;

    struct Row {
        const char* name;
        Geometry parent;
        Geometry child;
        Vec2 local;
        Vec2 world;
    };
    const Row rows[] = {
        {"positions add up", at(100, 50), at(10, 20), {0, 0}, {110, 70}},
        {"the anchor sits at the position", {}, centred(10, 20, 100, 50), {50, 25}, {10, 20}},
        {"the corner lies half a size off", {}, centred(10, 20, 100, 50), {0, 0}, {-40, -5}},
        {"ignoring the anchor places the corner", {}, ignoringAnchor, {0, 0}, {10, 20}},
        {"rotation turns clockwise about the anchor", {}, rotated, {100, 25}, {0, -50}},
        {"scale grows about the anchor", {}, scaled, {10, 10}, {10, 10}},
        {"scale grows about the anchor, far corner", {}, scaled, {0, 0}, {-10, -10}},
        {"each axis scales on its own", {}, stretched, {1, 1}, {7, 8}},
        {"skew x leans the y axis", {}, skewedX, {0, 10}, {10, 10}},
        {"skew y leans the x axis", {}, skewedY, {10, 0}, {10, 10}},
        {"skew keeps the anchor at the position", {}, skewedAboutAnchor, {5, 5}, {100, 100}},
        {"skew about the anchor", {}, skewedAboutAnchor, {5, 10}, {105, 105}},
        {"the parent's rotation and scale move the child", turningParent, at(10, 0), {0, 0}, {100, 80}},
        {"rotation skew x turns the y axis alone", {}, leaningX, {0, 10}, {5, 8.660254f}},
        {"rotation skew x leaves the x axis", {}, leaningX, {10, 0}, {10, 0}},
        {"rotation skew y turns the x axis alone", {}, leaningY, {10, 0}, {8.660254f, -5}},
        {"rotation skew y leaves the y axis", {}, leaningY, {0, 10}, {0, 10}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Fresh nodes for each row, because apply does not undo a rotation left by an earlier one.
        Node* parent = Node::create();
        Node* child = Node::create();
        parent->addChild(child);
        apply(parent, row.parent);
        apply(child, row.child);
        expectNear(child->convertToWorldSpace(row.local), row.world);
        // The way back, through the cached inverse matrices.
        expectNear(child->convertToNodeSpace(row.world), row.local);
        // The 2D affine form is a second route to the same answer, so it must agree with the 4x4
        // matrices in both directions.
        const Vec2 throughAffine =
            pointApplyAffineTransform(row.local, child->getNodeToWorldAffineTransform());
        expectNear(throughAffine, row.world);
        expectNear(pointApplyAffineTransform(row.world, child->getWorldToNodeAffineTransform()), row.local);
        // The parent's inverse undoes its own matrix.
        const Mat4 product = parent->getNodeToParentTransform() * parent->getParentToNodeTransform();
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(product.m[i], Mat4::IDENTITY.m[i], kTolerance) << "element " << i;
        }
    }
}

// Compares without a tolerance: the shorter way of building an unrotated matrix has to round
// exactly as the full chain of products does. Fractional positions and odd sizes are used because
// whole numbers would hide a difference in rounding.
TEST_F(NodeTransformTest, AnUnrotatedMatrixHasTheBitsOfTheTranslationsMultipliedOut) {
    Geometry turnedBack = centred(10.3f, -7.1f, 33, 17);
    struct Row {
        const char* name;
        Geometry geometry;
        float z;
        bool turnAndBack;
    };
    const Row rows[] = {
        {"about a centred anchor at fractions", centred(10.3f, -7.1f, 33, 17), 0.0f, false},
        {"ignoring the anchor",
         [] {
             Geometry g = centred(101.7f, 0.35f, 31, 9);
             g.ignoreAnchor = true;
             return g;
         }(),
         0.0f, false},
        {"raised in z", centred(-3.3f, 250.9f, 7, 3), 4.5f, false},
        {"turned and turned back", turnedBack, 0.0f, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingNode* node = make();
        apply(node, row.geometry);
        node->setPositionZ(row.z);
        if (row.turnAndBack) {
            node->setRotation(90.0f);
            // Asks for the matrix while the node is turned, so the last rebuild starts from a
            // matrix that held a rotation. Without this call the two setters could cancel out
            // before any matrix was made.
            node->getNodeToParentTransform();
            node->setRotation(0.0f);
        }
        // The general form: translation to the anchor's place times the identity rotation times the
        // translation back by the anchor.
        const Vec2 anchor = node->getAnchorPointInPoints();
        // Follows the order of the float operations, not just the algebra. The anchor is taken off
        // here and added again in createTranslation; cancelling the two by hand could change the
        // last bit, and the exact comparison below would then fail.
        Vec2 place = node->getPosition();
        if (row.geometry.ignoreAnchor) {
            place += anchor;
        }
        place -= anchor;
        Mat4 expected;
        Mat4::createTranslation(place.x + anchor.x, place.y + anchor.y, row.z, &expected);
        Mat4 rotation;
        Mat4::createRotation(Quaternion::identity(), &rotation);
        expected = expected * rotation;
        expected.translate(-anchor.x, -anchor.y, 0.0f);
        const Mat4& actual = node->getNodeToParentTransform();
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(actual.m[i], expected.m[i]) << "element " << i;
        }
    }
}

// A node that only moves and scales takes the short rebuild; every setter of a rotation, a skew or the
// additional transform must send it back to the general one, and undoing them may bring it back. The
// reference node carries an additional matrix at every step (the identity, or the stepped node's own), so
// it always takes the general rebuild.
TEST_F(NodeTransformTest, RotationSkewAndAdditionalSettersLeaveTheShortRebuild) {
    // Declared before the steps because they hold its address, both in a lambda capture and in
    // referenceAdditional; it has to outlive the loop.
    Mat4 shift;
    Mat4::createTranslation(2.5f, -4.0f, 1.0f, &shift);
    struct Step {
        const char* name;
        // This member hides the free function apply only inside Step. The place lambda below
        // stands outside it and still calls the free function.
        std::function<void(Node*)> apply;
        // The reference's additional matrix after the step; the step itself is applied to both nodes.
        const Mat4* referenceAdditional = &Mat4::IDENTITY;
    };
    const auto place = [](Node* n) {
        apply(n, centred(40.5f, -12.25f, 32, 24));
        n->setScaleXY(1.5f, -0.75f);
    };
    // The steps build on each other: each starts from the state the one before it left, and most
    // changes are followed by their undoing. Moving or dropping a step changes what the later ones
    // test.
    const Step steps[] = {
        {"placed and scaled", place},
        {"rotated", [](Node* n) { n->setRotation(30.0f); }},
        {"rotated back", [](Node* n) { n->setRotation(0.0f); }},
        {"skewed in x", [](Node* n) { n->setSkewX(12.0f); }},
        {"unskewed in x", [](Node* n) { n->setSkewX(0.0f); }},
        {"skewed in y", [](Node* n) { n->setSkewY(-7.0f); }},
        {"unskewed in y", [](Node* n) { n->setSkewY(0.0f); }},
        {"x axis turned alone", [](Node* n) { n->setRotationSkewX(20.0f); }},
        {"x axis turned back", [](Node* n) { n->setRotationSkewX(0.0f); }},
        {"y axis turned alone", [](Node* n) { n->setRotationSkewY(-15.0f); }},
        {"y axis turned back", [](Node* n) { n->setRotationSkewY(0.0f); }},
        {"turned in 3D", [](Node* n) { n->setRotation3D(Vec3(25.0f, 0.0f, 0.0f)); }},
        {"turned back in 3D", [](Node* n) { n->setRotation3D(Vec3(0.0f, 0.0f, 0.0f)); }},
        {"turned by a quaternion", [](Node* n) { n->setRotationQuat(Quaternion(Vec3(0, 0, 1), 0.6f)); }},
        {"quaternion back to identity", [](Node* n) { n->setRotationQuat(Quaternion::identity()); }},
        {"an additional matrix", [&shift](Node* n) { n->setAdditionalTransform(&shift); }, &shift},
        {"the additional matrix removed", [](Node* n) { n->setAdditionalTransform(nullptr); }},
        {"moved again", [](Node* n) { n->setPositionXY(-3.0f, 8.0f); }},
    };
    // Both nodes are made once, outside the loop, so that they carry their state from step to
    // step.
    RecordingNode* node = make("stepped");
    RecordingNode* reference = make("general");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.apply(node);
        step.apply(reference);
        // Has to come after the step. The step that removes the additional matrix clears it on the
        // reference too, and this call puts the identity back so that the reference stays on the
        // general rebuild.
        reference->setAdditionalTransform(step.referenceAdditional);
        const Mat4& actual = node->getNodeToParentTransform();
        const Mat4& expected = reference->getNodeToParentTransform();
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(actual.m[i], expected.m[i], kTolerance) << "element " << i;
        }
    }
}

// The leaf's anchor lies at 1000 + 100 + 10 = 1110 and 0 + 100 + 10 = 110 in the world. The
// matrices instead carry the leaf's corner, which is its position 10 less its anchor 10, so they
// show 100 up to the root and 1100 in the world.
TEST_F(NodeTransformTest, ConvertsRelativeToTheAnchorAndUpToAnAncestor) {
    Node* root = Node::create();
    Node* middle = Node::create();
    Node* leaf = Node::create();
    root->addChild(middle);
    middle->addChild(leaf);
    root->setPositionXY(1000, 0);
    middle->setPositionXY(100, 100);
    apply(leaf, centred(10, 10, 20, 20));

    expectNear(leaf->convertToWorldSpaceAR(Vec2(0, 0)), Vec2(1110, 110));
    expectNear(leaf->convertToNodeSpaceAR(Vec2(1110, 110)), Vec2(0, 0));
    // Up to the root, the root's own matrix is left out.
    const Mat4 upToRoot = leaf->getNodeToParentTransformUpTo(root);
    EXPECT_NEAR(upToRoot.m[12], 100.0f, kTolerance);
    EXPECT_NEAR(upToRoot.m[13], 100.0f, kTolerance);
    const AffineTransform affineUpToRoot = leaf->getNodeToParentAffineTransformUpTo(root);
    EXPECT_NEAR(affineUpToRoot.tx, 100.0f, kTolerance);
    EXPECT_NEAR(leaf->getNodeToWorldTransform().m[12], 1100.0f, kTolerance);
}

TEST_F(NodeTransformTest, BoundingBoxIsTheContentInTheParentsSpace) {
    Node* node = Node::create();
    // The centre is at (10, 20), so the corner is at 10 - 50 = -40 and 20 - 25 = -5. After the
    // quarter turn further down the box is 50 by 100, with its corner at 10 - 25 = -15 and 20 - 50
    // = -30.
    apply(node, centred(10, 20, 100, 50));
    const Rect box = node->getBoundingBox();
    EXPECT_FLOAT_EQ(box.origin.x, -40.0f);
    EXPECT_FLOAT_EQ(box.origin.y, -5.0f);
    EXPECT_FLOAT_EQ(box.size.width, 100.0f);
    EXPECT_FLOAT_EQ(box.size.height, 50.0f);

    node->setIgnoreAnchorPointForPosition(true);
    const Rect placed = node->boundingBox();
    EXPECT_FLOAT_EQ(placed.origin.x, 10.0f);
    EXPECT_FLOAT_EQ(placed.origin.y, 20.0f);

    // A quarter turn about the centre swaps the box's sides around the same centre.
    node->setIgnoreAnchorPointForPosition(false);
    node->setRotation(90.0f);
    const Rect turned = node->getBoundingBox();
    EXPECT_NEAR(turned.origin.x, -15.0f, kTolerance);
    EXPECT_NEAR(turned.origin.y, -30.0f, kTolerance);
    EXPECT_NEAR(turned.size.width, 50.0f, kTolerance);
    EXPECT_NEAR(turned.size.height, 100.0f, kTolerance);
}

TEST_F(NodeTransformTest, KeepsTheRotationAnglesAndTheQuaternionInStep) {
    Node* node = Node::create();
    node->setRotationSkewX(30.0f);
    EXPECT_EQ(node->getRotationQuat().z, 0.0f); // the skewed rotation lives in the matrix
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 30.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 0.0f);

    // The same angle as a plain rotation ends the skew: the quaternion carries the whole rotation.
    node->setRotation(30.0f);
    // Angles count clockwise while the quaternion turns the other way, hence the minus sign. A
    // quaternion holds half the angle, so 30 degrees appears as 15.
    const Quaternion q = node->getRotationQuat();
    EXPECT_NEAR(q.z, std::sin(-15.0f * kDegreesToRadians), kTolerance);
    EXPECT_NEAR(q.w, std::cos(15.0f * kDegreesToRadians), kTolerance);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 30.0f);

    // A quaternion given directly comes back as the angles.
    const float half = 45.0f * kDegreesToRadians;
    // A half angle of -45 degrees about z is a clockwise quarter turn, read back as +90. The
    // tolerance is wider for the angles because a small error in radians is about 57 times larger
    // in degrees.
    node->setRotationQuat(Quaternion(0.0f, 0.0f, -std::sin(half), std::cos(half)));
    EXPECT_NEAR(node->getRotation(), 90.0f, 1e-3f);
    EXPECT_NEAR(node->getRotation3D().x, 0.0f, 1e-3f);
    expectNear(node->convertToWorldSpace(Vec2(10, 0)), Vec2(0, -10));

    node->setRotation3D(Vec3(0.0f, 0.0f, 45.0f));
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 45.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), 45.0f);
}

TEST_F(NodeTransformTest, AnImposedOrAdditionalMatrixIsUsed) {
    Node* node = Node::create();
    Mat4 imposed;
    Mat4::createTranslation(3, 4, 0, &imposed);
    node->setNodeToParentTransform(imposed);
    expectNear(node->convertToWorldSpace(Vec2(0, 0)), Vec2(3, 4));
    // A geometry setter rebuilds the matrix from the node's own values again.
    node->setPositionXY(1, 1);
    expectNear(node->convertToWorldSpace(Vec2(0, 0)), Vec2(1, 1));

    Mat4 extra;
    Mat4::createScale(2, 2, 1, &extra);
    // The additional matrix acts on the point before the node's own: 5 * 2 + 1 = 11. The other
    // order would give (5 + 1) * 2 = 12.
    node->setAdditionalTransform(&extra);
    expectNear(node->convertToWorldSpace(Vec2(5, 5)), Vec2(11, 11));
    node->setAdditionalTransform(nullptr);
    expectNear(node->convertToWorldSpace(Vec2(5, 5)), Vec2(6, 6));
}

TEST_F(NodeTransformTest, RecomputesModelViewOnlyWhereSomethingChanged) {
    RecordingNode* root = make();
    RecordingNode* child = make();
    root->addChild(child);
    root->visit(nullptr, Mat4::IDENTITY, 0); // first visit: everything is new
    EXPECT_TRUE(child->lastDrawFlags & Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_TRUE(child->lastDrawFlags & Node::FLAGS_CONTENT_SIZE_DIRTY);

    // Nothing changed and the parent says nothing changed: the old matrices are reused.
    Mat4 moved;
    Mat4::createTranslation(50, 0, 0, &moved);
    // The matrix passed in differs from the last visit, but the flags say nothing changed, so the
    // 50 is ignored. A caller that changes the parent matrix must also pass FLAGS_TRANSFORM_DIRTY.
    root->visit(nullptr, moved, 0);
    EXPECT_EQ(child->lastDrawFlags, 0u);
    EXPECT_FLOAT_EQ(child->getModelViewTransform().m[12], 0.0f);

    // The parent's flag makes the whole subtree recompute.
    root->visit(nullptr, moved, Node::FLAGS_TRANSFORM_DIRTY);
    EXPECT_FLOAT_EQ(child->getModelViewTransform().m[12], 50.0f);
    EXPECT_EQ(child->lastDrawTransform, child->getModelViewTransform());

    // A setter with the current value marks nothing; a new value marks the node and its children.
    child->setPositionXY(0, 0);
    root->visit(nullptr, moved, 0);
    EXPECT_EQ(child->lastDrawFlags, 0u);
    root->setPositionXY(7, 0);
    root->visit(nullptr, moved, 0);
    // An exact comparison, so a move must not raise the content size flag as well. The x below is
    // the passed-in 50 plus the root's 7.
    EXPECT_EQ(child->lastDrawFlags, static_cast<uint32_t>(Node::FLAGS_TRANSFORM_DIRTY));
    EXPECT_FLOAT_EQ(child->getModelViewTransform().m[12], 57.0f);

    // A content size change travels down as its own flag.
    root->setContentSize(Size(10, 10));
    root->visit(nullptr, moved, 0);
    EXPECT_TRUE(child->lastDrawFlags & Node::FLAGS_CONTENT_SIZE_DIRTY);

    // Other bits pass through unchanged.
    root->visit(nullptr, moved, 0x100);
    // Equality also shows that the visit before used up the size mark: nothing but the caller's
    // bit is left.
    EXPECT_EQ(child->lastDrawFlags, 0x100u);
}

TEST_F(NodeTransformTest, AVisitGivesTheModelViewOfTheParentsTimesTheNodeToParentMatrix) {
    // A node that only moves and scales, under a parent that does the same, has its model-view made
    // from its position and scale; every other pair takes the product. Each must equal the product of
    // the parent's matrix and what getNodeToParentTransform gives after the visit, also after a move.
    Mat4 shifted;
    Mat4::createTranslation(30, -20, 5, &shifted);
    Mat4 flipped;
    Mat4::createScale(2, -3, 0.5f, &flipped);
    // The scale acts first and the shift last, so the translation stays (30, -20, 5) and is not
    // scaled. The rotation below is combined in the same way.
    flipped = shifted * flipped;
    Mat4 turned;
    Mat4::createRotation(Vec3(0, 0, 1), 0.3f, &turned);
    turned = shifted * turned;
    Geometry scaledAndCentred = centred(12, 7, 10, 20);
    scaledAndCentred.scaleX = -1.5f;
    scaledAndCentred.scaleY = 2.0f;
    Geometry ignoringAnchor = scaledAndCentred;
    ignoringAnchor.ignoreAnchor = true;
    Geometry rotated = scaledAndCentred;
    rotated.rotation = 40.0f;
    struct Row {
        const char* name;
        Mat4 parent;
        Geometry node;
        float z;
    };
    const Row rows[] = {
        {"at the origin under the identity", Mat4::IDENTITY, at(0, 0), 0.0f},
        {"moved under a moved parent", shifted, at(-4, 9), 0.0f},
        {"scaled about its centre under a mirrored, scaled parent", flipped, scaledAndCentred, 3.0f},
        {"ignoring its anchor", flipped, ignoringAnchor, 0.0f},
        {"rotated itself", flipped, rotated, 0.0f},
        {"under a rotated parent", turned, scaledAndCentred, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingNode* node = make();
        apply(node, row.node);
        node->setPositionZ(row.z);
        // The first pass sets the position the node already has and checks the first visit. The
        // second changes only the position, with parent flags 0, so the new model-view depends on
        // the setter's own mark.
        for (const Vec2& move : {Vec2(0, 0), Vec2(5.5f, -2.25f)}) {
            node->setPositionXY(row.node.position.x + move.x, row.node.position.y + move.y);
            node->visit(nullptr, row.parent, 0);
            // getNodeToParentTransform is first called after the visit, so the visit cannot lean
            // on a matrix this test had already asked for.
            EXPECT_EQ(node->getModelViewTransform(), row.parent * node->getNodeToParentTransform());
            EXPECT_EQ(node->lastDrawTransform, node->getModelViewTransform());
        }
    }
}

// Each row prepares a node, visits it to use up its marks, makes one change and visits again. The
// flags of the second draw then show what that change alone marked.
TEST_F(NodeTransformTest, SetterEdgeCasesMarkOrSkipTheTransform) {
    struct Row {
        const char* name;
        std::function<void(Node*)> prepare;
        std::function<void(Node*)> change;
        bool dirty;
    };
    const Row rows[] = {
        {"setScale after setScaleXY still sets scaleZ", [](Node* n) { n->setScaleXY(2, 2); },
         [](Node* n) { n->setScale(2); }, true},
        {"setScale with all three equal", [](Node* n) { n->setScale(2); }, [](Node* n) { n->setScale(2); },
         false},
        {"setScaleXY with equal values", [](Node* n) { n->setScaleXY(2, 3); },
         [](Node* n) { n->setScaleXY(2, 3); }, false},
        {"setRotation with the same angle", [](Node* n) { n->setRotation(10); },
         [](Node* n) { n->setRotation(10); }, false},
        {"setRotationQuat always marks", [](Node*) {}, [](Node* n) { n->setRotationQuat(Quaternion()); },
         true},
        {"setAnchorPoint with the same point", [](Node* n) { n->setAnchorPoint(Vec2(1, 1)); },
         [](Node* n) { n->setAnchorPoint(Vec2(1, 1)); }, false},
        {"setPositionZ", [](Node*) {}, [](Node* n) { n->setVertexZ(3); }, true},
        {"setSkewY", [](Node*) {}, [](Node* n) { n->setSkewY(3); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingNode* node = make();
        row.prepare(node);
        node->visit(nullptr, Mat4::IDENTITY, 0);
        row.change(node);
        node->visit(nullptr, Mat4::IDENTITY, 0);
        EXPECT_EQ(node->lastDrawFlags, row.dirty ? uint32_t{Node::FLAGS_TRANSFORM_DIRTY} : 0u);
    }
    // The first row above only shows that something was marked. This checks the value:
    // setScaleXY(2, 2) leaves z alone, so setScale(2) must not return early because x and y
    // already match.
    Node* node = Node::create();
    node->setScaleXY(2, 2);
    node->setScale(2);
    EXPECT_EQ(node->getScaleZ(), 2.0f);
}

TEST_F(NodeTransformTest, AHiddenNodeKeepsItsStaleMatrixUntilItShowsAgain) {
    RecordingNode* root = make();
    RecordingNode* child = make();
    root->addChild(child);
    root->visit(nullptr, Mat4::IDENTITY, 0);
    child->setVisible(false);
    root->setPositionXY(50, 0);
    // This visit uses up the root's mark while the hidden child is passed over, so the child keeps
    // x = 0.
    root->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->drawCount, 1);
    EXPECT_FLOAT_EQ(child->getModelViewTransform().m[12], 0.0f);

    child->setVisible(true);
    // The root has not changed since the last visit and the caller passes 0, so the child cannot
    // learn of the move from its parent's flags. It must still recompute and arrive at 50.
    root->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->drawCount, 2);
    EXPECT_FLOAT_EQ(child->getModelViewTransform().m[12], 50.0f);
}

TEST_F(NodeTransformTest, ANormalizedPositionFollowsTheParentsSize) {
    Node* parent = Node::create();
    parent->setContentSize(Size(200, 100));
    RecordingNode* child = make();
    parent->addChild(child);
    // The fractions are multiplied by the parent's size during the visit: 0.5 * 200 = 100 and 0.5
    // * 100 = 50. Widening the parent to 400 later gives 200.
    child->setNormalizedPosition(Vec2(0.5f, 0.5f));
    EXPECT_EQ(child->getPosition(), Vec2(0, 0)); // resolved at the next visit
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(100, 50));
    EXPECT_FLOAT_EQ(child->getModelViewTransform().m[12], 100.0f);

    parent->setContentSize(Size(400, 100));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(200, 50));

    // A plain position ends the normalized one. Otherwise the 10 by 10 parent would move the child
    // to (5, 5).
    child->setPositionXY(1, 2);
    parent->setContentSize(Size(10, 10));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(1, 2));

    // Without a parent the last position stays.
    RecordingNode* orphan = make();
    orphan->setPositionXY(3, 4);
    orphan->setNormalizedPosition(Vec2(0.5f, 0.5f));
    orphan->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(orphan->getPosition(), Vec2(3, 4));
}

TEST_F(NodeTransformTest, TheVisitingCameraGatesOnlyTheNodesOwnDraw) {
    Camera* camera = Camera::create();
    camera->setCameraFlag(1);
    RecordingNode* hidden = make();
    RecordingNode* seen = make();
    RecordingNode* grandchild = make();
    hidden->addChild(seen);
    seen->addChild(grandchild);
    hidden->setCameraMask(6, true); // the whole subtree takes it
    EXPECT_EQ(grandchild->getCameraMask(), 6);
    // Passing false changes this node alone, so the masks from the top down are 6, 3 and 6.
    seen->setCameraMask(3, false);
    EXPECT_EQ(grandchild->getCameraMask(), 6);

    // A node draws when its mask shares a bit with the camera's flag. With flag 1 only mask 3
    // does; with flag 4 below only the two 6s do. Children are visited either way, so seen draws
    // under a parent that does not.
    Camera::setVisitingCamera(camera);
    hidden->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(hidden->drawCount, 0);
    EXPECT_EQ(seen->drawCount, 1);
    EXPECT_EQ(grandchild->drawCount, 0);

    camera->setCameraFlag(4);
    hidden->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(hidden->drawCount, 1);
    EXPECT_EQ(seen->drawCount, 1);
    EXPECT_EQ(grandchild->drawCount, 1);
    // The visiting camera is static and outlives the test, so it has to be cleared here or later
    // tests would be gated by it.
    Camera::setVisitingCamera(nullptr);

    // With no camera visiting, every node draws.
    hidden->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(hidden->drawCount, 2);
    EXPECT_EQ(seen->drawCount, 2);
}

TEST_F(NodeTransformTest, HitTestsAScreenPointThroughACamera) {
    // The director is shared by the whole process, so its size and projection are saved and put
    // back at the end. Keep to EXPECT checks in between: a failing ASSERT would return early and
    // skip the restoring.
    const Size savedSize = director->getWinSize();
    const Director::Projection savedProjection = director->getProjection();
    director->setWinSize(Size(640, 960));
    director->setProjection(Director::Projection::TwoD);
    Camera* camera = Camera::create();

    Node* button = Node::create();
    apply(button, at(320, 480));
    button->setContentSize(Size(100, 40));
    // A copy taken once the button's geometry is set; moving the button afterwards would not
    // change it. The anchor is (0, 0), so local points are the world point less (320, 480).
    const Mat4 worldToLocal = button->getWorldToNodeTransform();
    const Rect local(0, 0, 100, 40);

    struct Row {
        const char* name;
        Vec2 screen;
        bool inside;
    };
    // In this setup one screen unit is one world unit on the plane z = 0, so (370, 500) hits local
    // (50, 20) and (370, 521) hits y = 41, above the height of 40. The near misses are half a unit
    // off, well beyond the tolerance on the hit point.
    const Row rows[] = {
        {"inside", {370, 500}, true},
        {"near the bottom left corner", {320.5f, 480.5f}, true},
        {"just left of the rectangle", {319.5f, 500}, false},
        {"above", {370, 521}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Vec3 hit;
        EXPECT_EQ(isScreenPointInRect(row.screen, camera, worldToLocal, local, &hit), row.inside);
        // Checked for the rows outside the rectangle too: the hit point is written whenever the
        // ray meets the plane, whatever the answer.
        EXPECT_NEAR(hit.x, row.screen.x - 320.0f, 1e-2f);
        EXPECT_NEAR(hit.y, row.screen.y - 480.0f, 1e-2f);
        EXPECT_NEAR(hit.z, 0.0f, 1e-3f);
    }
    // A point exactly on an edge counts as inside: the rectangle is moved so that its left edge is
    // where the ray meets the plane.
    Vec3 hit;
    // Called only for the hit point. Rounding may keep x from being exactly 10, so the edge is
    // placed at the x that was really computed.
    isScreenPointInRect(Vec2(330, 490), camera, worldToLocal, local, &hit);
    EXPECT_TRUE(isScreenPointInRect(Vec2(330, 490), camera, worldToLocal, Rect(hit.x, 0, 100, 40), nullptr));
    // The next float above hit.x. Moving the left edge by this smallest possible step must already
    // put the point outside.
    const float pastHit = std::nextafter(hit.x, 1000.0f);
    EXPECT_FALSE(
        isScreenPointInRect(Vec2(330, 490), camera, worldToLocal, Rect(pastHit, 0, 100, 40), nullptr));

    // No camera, a zero width and a negative height each answer false. The last argument may be
    // null when the hit point is not wanted.
    EXPECT_FALSE(isScreenPointInRect(Vec2(370, 500), nullptr, worldToLocal, local, nullptr));
    EXPECT_FALSE(isScreenPointInRect(Vec2(330, 490), camera, worldToLocal, Rect(0, 0, 0, 40), nullptr));
    EXPECT_FALSE(isScreenPointInRect(Vec2(330, 490), camera, worldToLocal, Rect(0, 0, 100, -1), nullptr));

    director->setWinSize(savedSize);
    director->setProjection(savedProjection);
    director->initMatrixStack();
}

} // namespace
} // namespace tessel
