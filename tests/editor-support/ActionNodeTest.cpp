// The older UI action system: action nodes, objects and the manager loaded from JSON documents and binary
// layout trees written by the tests, the spawn built from the frame lists, played through the action
// manager with exact steps, and gotoTime.
#include "editor-support/mosaic/ActionNode.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <deque>
#include <string>
#include <vector>

#include "2d/ActionInterval.h"
#include "2d/ActionManager.h"
#include "base/Director.h"
#include "editor-support/mosaic/ActionManagerEx.h"
#include "editor-support/mosaic/ActionObject.h"
#include "editor-support/mosaic/BinaryJsonReader.h"
#include "support/BinaryTreeWriter.h"
#include "support/TesselTest.h"
#include "ui/Widget.h"

namespace mosaic {
namespace {

using tessel::Vec2;
using tessel::ui::Widget;

// A tree of the binary layout format: containers are objects named by their value text, leaves are
// string members named by their pool text.
struct TreeItem {
    // For a container this text goes into the record's value slot; for a leaf it goes into the
    // slot that holds the children's offset in a container.
    std::string name;
    // Used for leaves only; box() leaves it empty and treeImage() does not read it for a
    // container.
    std::string value;
    std::vector<TreeItem> children;
    // Kept as a flag of its own, because a container without children could not be told from a
    // leaf by its empty list.
    bool container = false;
};

TreeItem leaf(const std::string& name, const std::string& value) {
    return TreeItem{name, value, {}, false};
}
TreeItem box(const std::string& name, std::vector<TreeItem> children) {
    return TreeItem{name, "", std::move(children), true};
}

// Records laid out breadth first, each container's children in one block as the format keeps them.
std::vector<unsigned char> treeImage(const TreeItem& root) {
    tessel::test::BinaryTreeWriter writer;
    // All containers share this one kind, which has no attributes, so their names must come from
    // the records themselves.
    const int kind = writer.objectKind("Object", {});
    std::vector<tessel::test::BinaryTreeWriter::Record> records;
    // Each entry pairs an item with the index of the record already set aside for it. The pointers
    // stay good because the tree is not changed during the walk.
    std::deque<std::pair<const TreeItem*, size_t>> queue{{&root, 0}};
    // Record 0 is set aside for the root before the loop, so the root's first child gets index 1.
    records.emplace_back();
    while (!queue.empty()) {
        // The pair is copied out, since a reference to the front entry would dangle after
        // pop_front.
        const auto [item, index] = queue.front();
        queue.pop_front();
        tessel::test::BinaryTreeWriter::Record record;
        if (item->container) {
            record.objectIndex = static_cast<int16_t>(kind);
            // The count is one byte wide, so a container in these trees can hold at most 255
            // children.
            record.childCount = static_cast<uint8_t>(item->children.size());
            record.valueOffset = writer.string(item->name);
            // Taken before the children are added, so it points at the first of them; a record is
            // 16 bytes. A root with three children gets offset 1 * 16 = 16, and its first
            // container child then gets 4 * 16 = 64.
            record.childrenOffset = static_cast<uint32_t>(records.size() * 16);
            for (const TreeItem& child : item->children) {
                // The child is queued with the current size as its index before its record is
                // appended; the other order would shift each index by one.
                queue.emplace_back(&child, records.size());
                records.emplace_back();
            }
        } else {
            // A leaf has no children, so the count field carries its type code and the children's
            // offset carries the pool offset of its name.
            record.attributeIndex = 0;
            record.childCount = 5; // a string
            record.valueOffset = writer.string(item->value);
            record.childrenOffset = writer.string(item->name);
        }
        // Stored by index and only now, because appending the children may have moved the vector's
        // elements and a reference taken earlier would be lost.
        records[index] = record;
    }
    // Writing waits until all records are filled, and keeps their index order, on which the
    // offsets computed above depend.
    for (const auto& record : records) {
        writer.record(record);
    }
    return writer.image(false);
}

// Each test loads action data against a small widget tree, and the loader looks in that tree for
// the widget whose action tag the data names. The frame lists then become a spawn action, which
// play() starts and step() advances by exact times through the director's action manager, or
// gotoTime() sets one moment directly. Results are read from the target widget. The root must have
// entered before anything plays, and TearDown stops the actions before the tree is released.
class ActionNodeTest : public tessel::test::TesselTest {
protected:
    // The manager and the director's objects that the first widget makes live for the run.
    static void SetUpTestSuite() {
        ActionManagerEx::getInstance();
        Widget::create();
        endFrame();
    }
    void SetUp() override {
        TesselTest::SetUp();
        _root = Widget::create();
        // The test's own reference keeps the tree alive if the pool is cleared; TearDown gives it
        // back. The target needs none, being held by its parent.
        _root->retain();
        _target = Widget::create();
        // The tag that the "ActionTag": 7 entries in the test data refer to.
        _target->setActionTag(7);
        _root->addChild(_target);
        // Actions of nodes outside the running scene stay paused.
        _root->onEnter();
    }
    void TearDown() override {
        // Done first, while the target is certainly alive: it is held through the root, which is
        // released below.
        _target->stopAllActions();
        _root->onExit();
        _root->release();
        TesselTest::TearDown();
    }

    // The JSON text parsed; a failed parse fails the test.
    static rapidjson::Document parse(const std::string& text) {
        rapidjson::Document document;
        document.Parse(text.c_str());
        // EXPECT and not ASSERT, because an assertion that returns early is allowed only in
        // functions returning void.
        EXPECT_FALSE(document.HasParseError()) << text;
        return document;
    }
    // Loads a single node without an ActionObject around it, so a test that plays it or jumps in
    // time sets the unit time itself. The parsed document ends with this function; later checks
    // see only what the node took from it.
    ActionNode* nodeFromJson(const std::string& text) {
        rapidjson::Document document = parse(text);
        auto* node = new ActionNode();
        node->autorelease();
        node->loadFromJson(document, _root);
        return node;
    }
    // Advances the running actions by exactly dt seconds, independent of the real clock.
    static void step(float dt) { tessel::Director::getInstance()->getActionManager()->update(dt); }

    Widget* _root = nullptr;
    Widget* _target = nullptr;
};

// Moves at frames 0, 10 and 30: (0, 0), (10, 0), (30, 20).
const char* kThreeMoves = R"({"name": "walk", "unittime": 0.1, "actionnodelist": [{"ActionTag": 7,
    "actionframelist": [{"frameid": 0, "positionx": 0, "positiony": 0},
                        {"frameid": 10, "positionx": 10, "positiony": 0},
                        {"frameid": 30, "positionx": 30, "positiony": 20}]}]})";

// With 0.1 s per frame the gaps of 10 and 20 frames last 1 s and 2 s, together the 3 s checked for
// the object and for the spawn.
TEST_F(ActionNodeTest, MovesAtZeroTenAndThirtyPlayAsOneAndTwoSecondStepsThroughTheActionManager) {
    rapidjson::Document document = parse(kThreeMoves);
    auto* object = new ActionObject();
    object->autorelease();
    object->loadFromJson(document, _root);
    EXPECT_EQ(object->getName(), "walk");
    EXPECT_FALSE(object->getLoop());
    EXPECT_FLOAT_EQ(object->getTotalTime(), 3.0f);
    ASSERT_EQ(object->getActionNodes().size(), 1u);
    ActionNode* node = object->getActionNodes().at(0);
    EXPECT_EQ(node->getTargetNode(), _target);
    EXPECT_EQ(node->getFirstFrameIndex(), 0);
    EXPECT_EQ(node->getLastFrameIndex(), 30);
    ASSERT_NE(node->getSpawnAction(), nullptr);
    EXPECT_FLOAT_EQ(node->getSpawnAction()->getDuration(), 3.0f);

    // An action that was never played counts as done; play() changes that before any time has
    // passed.
    EXPECT_TRUE(node->isDone());
    node->play();
    EXPECT_FALSE(node->isDone());
    const struct {
        float dt;
        Vec2 position;
    } steps[] = {
        {0.0f, {0, 0}}, {0.5f, {5, 0}}, {0.5f, {10, 0}}, {1.0f, {20, 10}}, {1.0f, {30, 20}},
    };
    // The zero step shows the start. After 0.5 s the widget is halfway through the first move at
    // (5, 0), and after 1 s it is at (10, 0). One second more is half of the two-second move, (20,
    // 10), and the last second ends it at (30, 20).
    for (const auto& s : steps) {
        step(s.dt);
        EXPECT_NEAR(_target->getPositionX(), s.position.x, 1e-4f) << s.dt;
        EXPECT_NEAR(_target->getPositionY(), s.position.y, 1e-4f) << s.dt;
    }
    EXPECT_TRUE(node->isDone());
}

// The move lasts 10 * 0.1 = 1 s. Stopped halfway at x = 5, the widget must stay there, though
// another half second would have taken it to 10.
TEST_F(ActionNodeTest, StopHaltsThePlayedSequence) {
    ActionNode* node = nodeFromJson(R"({"ActionTag": 7, "actionframelist": [
        {"frameid": 0, "positionx": 0}, {"frameid": 10, "positionx": 10}]})");
    node->setUnitTime(0.1f);
    node->play();
    step(0.0f);
    step(0.5f);
    node->stop();
    step(0.5f);
    EXPECT_NEAR(_target->getPositionX(), 5.0f, 1e-4f);
}

TEST_F(ActionNodeTest, GotoTimeTakesTheStateOfThatMomentEasedByTheLaterFrame) {
    // The later frame eases quadratically out: halfway is 0.75 of the way.
    ActionNode* node = nodeFromJson(R"({"ActionTag": 7, "actionframelist": [
        {"frameid": 10, "positionx": 0, "positiony": 0},
        {"frameid": 20, "positionx": 40, "positiony": 8, "tweenType": 5}]})");
    node->setUnitTime(0.1f);
    // 1.5 s is frame 15, halfway between 10 and 20. The ease gives 0.5 * (2 - 0.5) = 0.75, hence x
    // = 40 * 0.75 = 30 and y = 8 * 0.75 = 6.
    EXPECT_TRUE(node->gotoTime(1.5f));
    EXPECT_NEAR(_target->getPositionX(), 30.0f, 1e-4f);
    EXPECT_NEAR(_target->getPositionY(), 6.0f, 1e-4f);
    // 2.0 s falls exactly on the last frame, which still counts as inside the range.
    EXPECT_TRUE(node->gotoTime(2.0f));
    EXPECT_NEAR(_target->getPositionX(), 40.0f, 1e-4f);
    // Before the first frame: the first frame's state, and false.
    _target->setPositionXY(-3, -3);
    EXPECT_FALSE(node->gotoTime(0.2f));
    EXPECT_NEAR(_target->getPositionX(), 0.0f, 1e-4f);
    // Past the last frame nothing changes.
    _target->setPositionXY(-3, -3);
    EXPECT_FALSE(node->gotoTime(5.0f));
    EXPECT_NEAR(_target->getPositionX(), -3.0f, 1e-4f);
}

// The step turns by 90 - 30 = 60 over 5 * 0.2 = 1 s. Starting at 100 the widget ends at 160, so
// the first frame's own 30 is not applied when play begins.
TEST_F(ActionNodeTest, RotationStepsTurnByTheDifferenceOfTheirFrames) {
    ActionNode* node = nodeFromJson(R"({"ActionTag": 7, "actionframelist": [
        {"frameid": 0, "rotation": 30}, {"frameid": 5, "rotation": 90}]})");
    node->setUnitTime(0.2f);
    _target->setRotation(100);
    node->play();
    step(0.0f);
    step(1.0f);
    EXPECT_NEAR(_target->getRotation(), 160.0f, 1e-3f);
}

// One JSON object can feed several lists: here it names members of move, scale, tint and fade, but
// no rotation, so that list stays empty. The index and the easing are repeated in each frame made
// from it.
TEST_F(ActionNodeTest, OneFrameObjectGivesAFrameOfEveryKindItNamesWithTheSameIndexAndEase) {
    ActionNode* node = nodeFromJson(R"({"ActionTag": 7, "actionframelist": [
        {"frameid": 4, "tweenType": 3, "tweenParameter": [0.5, 1],
         "positionx": 1, "scalex": 2, "opacity": 9, "colorr": 300}]})");
    const struct {
        int kind;
        size_t count;
    } rows[] = {{kKeyframeMove, 1},
                {kKeyframeScale, 1},
                {kKeyframeRotate, 0},
                {kKeyframeTint, 1},
                {kKeyframeFade, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        // Asserted so that at(0) below is not reached when a list has fewer frames than expected.
        ASSERT_EQ(node->getFrames(row.kind).size(), row.count);
        if (row.count) {
            ActionFrame* frame = node->getFrames(row.kind).at(0);
            EXPECT_EQ(frame->getFrameIndex(), 4);
            EXPECT_EQ(frame->getEasingType(), 3);
            EXPECT_EQ(frame->getEasingParameters(), (std::vector<float>{0.5f, 1.0f}));
        }
    }
    auto* scale = static_cast<ActionScaleFrame*>(node->getFrames(kKeyframeScale).at(0));
    // Only "scalex" is given; the missing "scaley" reads as 0, not as a neutral 1.
    EXPECT_FLOAT_EQ(scale->getScaleY(), 0.0f);
    auto* tint = static_cast<ActionTintFrame*>(node->getFrames(kKeyframeTint).at(0));
    // A colour channel keeps the low eight bits: 300 - 256 = 44. The channels not named are 0.
    EXPECT_EQ(tint->getColor(), tessel::ColorRGB(44, 0, 0));
    // A single frame per list makes no step: nothing to spawn.
    node->setUnitTime(0.1f);
    EXPECT_EQ(node->getSpawnAction(), nullptr);
}

// No widget under the root has tag 99. The node still loads its frames, but without a target it
// has no action to build, and play() leaves it done.
TEST_F(ActionNodeTest, ANodeWithoutItsWidgetBuildsAndPlaysNothing) {
    ActionNode* node = nodeFromJson(R"({"ActionTag": 99, "actionframelist": [
        {"frameid": 0, "positionx": 0}, {"frameid": 10, "positionx": 10}]})");
    EXPECT_EQ(node->getTargetNode(), nullptr);
    EXPECT_EQ(node->buildAction(), nullptr);
    node->play();
    EXPECT_TRUE(node->isDone());
}

// A member of the wrong type still counts as present: "positionx": "far" makes a move frame, with
// x read as 0. The list entries 12 and null are not objects and add no frame, which leaves one.
TEST_F(ActionNodeTest, UnexpectedJsonTypesReadAsDefaults) {
    ActionNode* node = nodeFromJson(R"({"ActionTag": "7", "actionframelist": [
        {"frameid": "x", "positionx": "far", "tweenParameter": "none"}, 12, null]})");
    EXPECT_EQ(node->getActionTag(), 0);
    ASSERT_EQ(node->getFrames(kKeyframeMove).size(), 1u);
    auto* move = static_cast<ActionMoveFrame*>(node->getFrames(kKeyframeMove).at(0));
    EXPECT_EQ(move->getPosition(), Vec2(0, 0));
    EXPECT_EQ(move->getFrameIndex(), 0);
    EXPECT_TRUE(move->getEasingParameters().empty());
}

// JSON has no fallback for a missing "unittime": it reads as 0, and the total is 10 * 0 = 0. The
// two move frames still form a step, so a spawn exists even though it takes practically no time.
TEST_F(ActionNodeTest, AJsonActionWithoutUnitTimeHasStepsOfNoLength) {
    rapidjson::Document document = parse(R"({"name": "n", "loop": true, "actionnodelist": [{"ActionTag": 7,
        "actionframelist": [{"frameid": 0, "positionx": 0}, {"frameid": 10, "positionx": 10}]}]})");
    auto* object = new ActionObject();
    object->autorelease();
    object->loadFromJson(document, _root);
    EXPECT_TRUE(object->getLoop());
    EXPECT_FLOAT_EQ(object->getUnitTime(), 0.0f);
    EXPECT_FLOAT_EQ(object->getTotalTime(), 0.0f);
    ASSERT_NE(object->getActionNodes().at(0)->getSpawnAction(), nullptr);
    // Steps of no length: the engine's intervals last at least FLT_EPSILON.
    EXPECT_LE(object->getActionNodes().at(0)->getSpawnAction()->getDuration(), 1e-6f);
}

// Members are handled in the order they are stored, so the tree gives the colour members in
// opposite orders in its two frames. A tint frame is made when "colorr" is read and a move frame
// when "positiony" is read; what is stored after that member does not reach the frame.
TEST_F(ActionNodeTest, BinaryFramesAreClosedByTheirLastMemberInStoredOrder) {
    const TreeItem object = box(
        "",
        {
            leaf("name", "blink"),
            leaf("loop", "1"),
            box("actionnodelist",
                {box("",
                     {
                         leaf("ActionTag", "7"),
                         box("actionframelist",
                             {
                                 box("",
                                     {leaf("frameid", "0"), leaf("colorr", "300"), leaf("colorg", "1"),
                                      leaf("colorb", "2"), leaf("positionx", "4"), leaf("positiony", "5")}),
                                 box("", {leaf("frameid", "20"), leaf("tweenType", "-1"),
                                          box("tweenParameter", {leaf("", "0.25"), leaf("", "0.5"),
                                                                 leaf("", "0.75"), leaf("", "1")}),
                                          leaf("colorb", "2"), leaf("colorg", "1"), leaf("colorr", "3"),
                                          leaf("positiony", "6")}),
                             }),
                     })}),
        });
    const std::vector<unsigned char> image = treeImage(object);
    BinaryJsonReader reader;
    // The reader must hold the body before its root is asked for, and loadFromBinary needs both
    // the reader and that root.
    ASSERT_TRUE(reader.readBuffer(image.data(), image.size()));
    auto* action = new ActionObject();
    action->autorelease();
    action->loadFromBinary(&reader, reader.getRootNode(), _root);
    EXPECT_EQ(action->getName(), "blink");
    EXPECT_TRUE(action->getLoop());
    // No "unittime": the binary form keeps 0.1.
    EXPECT_FLOAT_EQ(action->getUnitTime(), 0.1f);
    // The last frame index times the unit time: 20 * 0.1 = 2 s.
    EXPECT_FLOAT_EQ(action->getTotalTime(), 2.0f);
    ASSERT_EQ(action->getActionNodes().size(), 1u);
    ActionNode* node = action->getActionNodes().at(0);
    EXPECT_EQ(node->getTargetNode(), _target);

    const auto& tints = node->getFrames(kKeyframeTint);
    ASSERT_EQ(tints.size(), 2u);
    // In the first frame "colorr" comes first: 300 becomes 44, and green and blue are still 255
    // because their values come later.
    EXPECT_EQ(static_cast<ActionTintFrame*>(tints.at(0))->getColor(), tessel::ColorRGB(44, 255, 255));
    // Here "colorr" comes last, so all three stored values are in the frame.
    EXPECT_EQ(static_cast<ActionTintFrame*>(tints.at(1))->getColor(), tessel::ColorRGB(3, 1, 2));
    // The curve's values are leaves with empty names, so their stored order alone tells them
    // apart.
    EXPECT_EQ(tints.at(1)->getEasingParameters(), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    const auto& moves = node->getFrames(kKeyframeMove);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(static_cast<ActionMoveFrame*>(moves.at(0))->getPosition(), Vec2(4, 5));
    // The second frame object names no "positionx": x starts again at 0.
    EXPECT_EQ(static_cast<ActionMoveFrame*>(moves.at(1))->getPosition(), Vec2(0, 6));
    EXPECT_EQ(moves.at(1)->getFrameIndex(), 20);
}

// The three loads name the same file under different folders or under none, so they all reach one
// entry. The manager is shared for the whole run, and the last load leaves that entry empty for
// whatever comes after.
TEST_F(ActionNodeTest, TheManagerKeysActionsByTheFileNameAfterItsLastSlashAndReplacesThem) {
    ActionManagerEx* manager = ActionManagerEx::getInstance();
    // The action text is pasted in twice to make a list of two, even though both actions have the
    // same name.
    rapidjson::Document first =
        parse(std::string(R"({"actionlist": [)") + kThreeMoves + "," + kThreeMoves + "]}");
    manager->loadFromJson("ui/screens/shop.json", first, _root);
    const auto* actions = manager->getActionObjects("shop.json");
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->size(), 2u);

    rapidjson::Document second = parse(std::string(R"({"actionlist": [)") + kThreeMoves + "]}");
    manager->loadFromJson("other/shop.json", second, _root);
    // The folder is dropped on lookup as well. A size of 1 shows that the second load replaced the
    // list; adding to it would give 3.
    ASSERT_EQ(manager->getActionObjects("ui/screens/shop.json")->size(), 1u);

    // A tree without an action list, which must still replace the entry left by the JSON load.
    const std::vector<unsigned char> image = treeImage(box("animation", {leaf("other", "x")}));
    BinaryJsonReader reader;
    ASSERT_TRUE(reader.readBuffer(image.data(), image.size()));
    manager->loadFromBinary("shop.json", _root, &reader, reader.getRootNode());
    // A file loaded without actions has an empty list, while a file that was never loaded has none
    // at all and answers null.
    EXPECT_TRUE(manager->getActionObjects("shop.json")->empty());
    EXPECT_EQ(manager->getActionObjects("none.json"), nullptr);
}

} // namespace
} // namespace mosaic
