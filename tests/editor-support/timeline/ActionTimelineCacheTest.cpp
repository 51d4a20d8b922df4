// The timeline cache over layout files built with the flatbuffers builder and over JSON text: the order
// of the timelines, the readers' defaults, damaged and partial sections, one prototype per file name,
// and the nested layouts' own timelines.
#include "editor-support/timeline/ActionTimelineCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "TimelineTestSupport.h"
#include "base/TextJoin.h"
#include "editor-support/LytLoader.h"
#include "editor-support/mosaic/NodeReader.h"
#include "editor-support/mosaic/ProjectNodeReader.h"
#include "editor-support/timeline/ActionTimeline.h"
#include "editor-support/timeline/AlphaFrame.h"
#include "editor-support/timeline/BlendFuncFrame.h"
#include "editor-support/timeline/ColorFrame.h"
#include "editor-support/timeline/PositionFrame.h"
#include "editor-support/timeline/TextureFrame.h"
#include "platform/FileUtils.h"
#include "support/LogCapture.h"

namespace tessel::test {
namespace {

using mosaic::timeline::ActionTimeline;
using mosaic::timeline::ActionTimelineCache;

// The tests build layout bytes in memory, some written to a temporary folder, and ask the
// singleton cache for actions. Since the cache outlives each test, a name that gets a prototype
// stored under it goes through keep(), and TearDown removes those prototypes before the base class
// finishes its own checks.
class ActionTimelineCacheTest : public TimelineTest {
protected:
    static void SetUpTestSuite() {
        // Singletons live for the run: make them before the leak count starts.
        LytLoader::getInstance();
        mosaic::NodeReader::getInstance();
        mosaic::ProjectNodeReader::getInstance();
        TimelineTest::SetUpTestSuite();
    }
    void SetUp() override {
        TimelineTest::SetUp();
        // The process id keeps test processes running side by side from sharing, and deleting, one
        // folder.
        folder = std::filesystem::temp_directory_path() / (tessel::joinText("timeline-cache-", ::getpid()));
        std::filesystem::create_directories(folder);
        // A layout names the files it nests relative to the resource roots: the folder is one.
        searchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(folder.string());
    }
    void TearDown() override {
        // The cache holds its prototypes beyond the test, so they are released before the base
        // TearDown runs.
        for (const std::string& name : stored) {
            ActionTimelineCache::getInstance()->removeAction(name);
        }
        // Puts back the list saved in SetUp and purges the cached entries before the folder is
        // deleted, so that later tests do not look into it.
        FileUtils::getInstance()->setSearchPaths(searchPaths);
        FileUtils::getInstance()->purgeCachedEntries();
        std::filesystem::remove_all(folder);
        TimelineTest::TearDown();
    }
    // The name the test stores a prototype under; dropped at the end so that it counts as no leak.
    std::string keep(const std::string& name) {
        // Returns the name unchanged so that a call can wrap an argument in place. Names are
        // recorded before use, so they are cleaned up even when an ASSERT ends the test early.
        stored.push_back(name);
        return name;
    }
    std::string write(const std::string& name, const Data& data) {
        const std::string path = (folder / name).string();
        // The stream is a temporary: it closes at the end of this statement, so the file is
        // complete before its path is returned. Binary mode keeps the bytes from being translated.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
        return path;
    }
    // This entry point takes no file name, so there is nothing for the test to pass to keep().
    static ActionTimeline* load(const Data& data) {
        return ActionTimelineCache::getInstance()->loadAnimationWithDataBuffer(data);
    }

    std::filesystem::path folder;
    std::vector<std::string> stored;
    std::vector<std::string> searchPaths;
};

// A file with a root at action tag 0 and the timelines the callback writes.
// With childActionTag, the root holds one child node of that action tag.
template <class Write>
Data fileWith(Write write, int duration = 30, float speed = 1.0f, bool withClips = true,
              int childActionTag = -1) {
    // A flatbuffers table cannot be built while another is open, so the parts are finished from
    // the inside out: timelines, then the action, the clips, the child nodes and finally the root.
    LytFileBuilder file;
    auto& b = file.builder();
    const auto timelines = write(b);
    const auto action = timelineAction(b, duration, speed, timelines);
    // A default-constructed offset is null, which leaves the clip list absent from the file. The
    // clips otherwise end at 30, the default duration.
    const auto clips =
        withClips ? clipList(b, {{"idle", 0, 10}, {"walk", 11, 30}}) : LytFileBuilder::ClipsOffset();
    std::vector<LytFileBuilder::NodeOffset> children;
    // A negative tag asks for no child, while 0 is still a usable action tag.
    if (childActionTag >= 0) {
        NodeOptionsSpec child;
        child.actionTag = childActionTag;
        children.push_back(file.plainNode(child));
    }
    const auto root = file.plainNode(NodeOptionsSpec{}, children);
    return file.finish(root, {}, action, clips);
}

TEST_F(ActionTimelineCacheTest, TimelinesAreGroupedByPropertyNameKeepingFileOrderWithinOne) {
    // The action tags number the timelines in file order, so the tags read back show how the
    // loader rearranged them.
    const Data data = fileWith([](flatbuffers::FlatBufferBuilder& b) {
        return std::vector<TimelineOffset>{
            propertyTimeline(b, "Scale", 1, {}),
            propertyTimeline(b, "Position", 2, {}),
            propertyTimeline(b, "Alpha", 3, {}),
            propertyTimeline(b, "Position", 4, {}),
            propertyTimeline(b, "", 5, {}),
            propertyTimeline(b, "NoSuchProperty", 6, {pointEntry(b, 0, 1, 1)}),
        };
    });
    ActionTimeline* action = load(data);
    ASSERT_NE(action, nullptr);
    std::vector<int> tags;
    for (auto* timeline : action->getTimelines()) {
        tags.push_back(timeline->getActionTag());
    }
    // Sorted by property name: Alpha (3), NoSuchProperty (6), Position (2 then 4, in file order),
    // Scale (1). The timeline with the empty property name, tag 5, is dropped.
    EXPECT_EQ(tags, (std::vector<int>{3, 6, 2, 4, 1}));
    // An unknown property keeps its timeline but its frame is skipped, even though the file holds
    // a well-formed point entry for it.
    EXPECT_TRUE(action->getTimelines().at(1)->getFrames().empty());
    EXPECT_EQ(action->getDuration(), 30);
    EXPECT_EQ(action->getAnimationInfo("walk").startIndex, 11);
    EXPECT_EQ(action->getAnimationInfo("walk").endIndex, 30);
}

TEST_F(ActionTimelineCacheTest, AbsentValuesReadAsTheReadersDefaults) {
    const Data data = fileWith(
        [](flatbuffers::FlatBufferBuilder& b) {
            // A point frame with tween and easing type absent, and curve points.
            const fb::FloatPair position(4, 5);
            // The curve is finished before the point frame's builder is opened, as tables cannot
            // nest while being built. It writes its points but no easing type.
            const auto curve = [&] {
                const std::vector<fb::FloatPair> points{{0.1f, 0.2f}, {0.3f, 0.4f}};
                const auto vector = b.CreateVectorOfStructs(points);
                fb::EasingCurveBuilder c(b);
                c.add_points(vector);
                return c.Finish();
            }();
            // Building the table field by field allows tween to be left out altogether, which a
            // written value would not test.
            fb::PointKeyFrameBuilder point(b);
            point.add_frameIndex(3);
            point.add_position(&position);
            point.add_easing(curve);
            const auto pointFrame = point.Finish();
            fb::KeyFrameEntryBuilder pointEntryBuilder(b);
            pointEntryBuilder.add_pointFrame(pointFrame);
            const auto positionEntry = pointEntryBuilder.Finish();

            // Alpha 300 with an easing that must be ignored.
            const auto alphaCurve = easingCurve(b, 7);
            const auto alphaFrame = fb::CreateIntKeyFrame(b, 0, true, 300, alphaCurve);
            fb::KeyFrameEntryBuilder alphaEntry(b);
            alphaEntry.add_intFrame(alphaFrame);
            const auto alpha = alphaEntry.Finish();

            // The null pointer leaves the blend value absent. The frame must then read as {1,
            // 771}.
            const auto blendFrame = fb::CreateBlendKeyFrame(b, 0, true, nullptr);
            fb::KeyFrameEntryBuilder blendEntry(b);
            blendEntry.add_blendFrame(blendFrame);
            const auto blend = blendEntry.Finish();

            // Alpha comes first in this struct, so the colour frame is expected to hold 20, 30,
            // 40, and the 10 does not reach its RGB colour.
            const fb::ColorARGB argb(10, 20, 30, 40);
            const auto colorFrame = fb::CreateColorKeyFrame(b, 0, true, &argb);
            fb::KeyFrameEntryBuilder colorEntry(b);
            colorEntry.add_colorFrame(colorFrame);
            const auto color = colorEntry.Finish();

            // The sheet named here is never created by the test, so the image cannot be resolved
            // and the frame's texture name is expected to be empty.
            const auto reference = fb::CreateResourceReference(b, b.CreateString("hero.png"),
                                                               b.CreateString("absent-sheet.plist"), 1);
            const auto textureFrame = fb::CreateTextureKeyFrame(b, 0, true, reference);
            fb::KeyFrameEntryBuilder textureEntry(b);
            textureEntry.add_textureFrame(textureFrame);
            const auto texture = textureEntry.Finish();

            // A point frame without its position is left out.
            const auto bare = fb::CreatePointKeyFrame(b, 9);
            fb::KeyFrameEntryBuilder bareEntry(b);
            bareEntry.add_pointFrame(bare);
            const auto withoutPosition = bareEntry.Finish();

            return std::vector<TimelineOffset>{
                propertyTimeline(b, "Alpha", 1, {alpha}),
                propertyTimeline(b, "BlendFunc", 1, {blend}),
                propertyTimeline(b, "CColor", 1, {color}),
                propertyTimeline(b, "FileData", 1, {texture}),
                propertyTimeline(b, "Position", 1, {positionEntry, withoutPosition}),
            };
        },
        30, 0.0f);
    ActionTimeline* action = load(data);
    ASSERT_NE(action, nullptr);
    ASSERT_EQ(action->getTimelines().size(), 5u);
    // A speed of 0 has to survive as 0, and not be taken for an absent value and replaced by 1.
    EXPECT_FLOAT_EQ(action->getTimeSpeed(), 0.0f);
    // The properties were written in alphabetical order, so these indexes match the list above.
    // The casts below also check that each property name led to its own frame class.
    auto frameOf = [&](size_t timeline) { return action->getTimelines().at(timeline)->getFrames().at(0); };

    auto* alpha = dynamic_cast<mosaic::timeline::AlphaFrame*>(frameOf(0));
    ASSERT_NE(alpha, nullptr);
    // The alpha is kept in eight bits: 300 - 256 = 44.
    EXPECT_EQ(alpha->getAlpha(), 44);
    EXPECT_EQ(alpha->getTweenType(), 0);
    auto* blend = dynamic_cast<mosaic::timeline::BlendFuncFrame*>(frameOf(1));
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->getBlendFunc(), (BlendFunc{1, 771}));
    auto* color = dynamic_cast<mosaic::timeline::ColorFrame*>(frameOf(2));
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->getColor(), (ColorRGB{20, 30, 40}));
    auto* texture = dynamic_cast<mosaic::timeline::TextureFrame*>(frameOf(3));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getTextureName(), "");
    // Two entries were written: the one at frame 9 had no position and is gone, the one at frame 3
    // stays.
    ASSERT_EQ(action->getTimelines().at(4)->getFrames().size(), 1u);
    auto* position = dynamic_cast<mosaic::timeline::PositionFrame*>(frameOf(4));
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->getFrameIndex(), 3u);
    EXPECT_TRUE(position->isTween());
    // With the easing type absent the frame reads as -1, and the curve's points arrive flattened
    // as x, y, x, y.
    EXPECT_EQ(position->getTweenType(), -1);
    EXPECT_EQ(position->getEasingParams(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_FLOAT_EQ(position->getY(), 5.0f);
}

TEST_F(ActionTimelineCacheTest, DamagedBytesGiveNoActionAndAFileWithoutTimelinesAnEmptyOne) {
    LogCapture logs;
    Data data = fileWith([](flatbuffers::FlatBufferBuilder& b) {
        return std::vector<TimelineOffset>{propertyTimeline(b, "Position", 1, {pointEntry(b, 0, 1, 1)})};
    });
    Data cut;
    // Half of the bytes still form a readable buffer but no longer a complete layout, so the load
    // has to be rejected with a log line instead of a partial action.
    cut.copy(data.getBytes(), data.getSize() / 2);
    EXPECT_EQ(load(cut), nullptr);
    EXPECT_TRUE(logs.sawLineContaining("not a valid layout file"));
    EXPECT_EQ(load(Data()), nullptr);

    LytFileBuilder bare;
    // No action section is passed, so the file is valid but has no timelines. That gives an empty
    // action with duration 0, which callers can tell from the null of damaged bytes.
    const Data noSection = bare.finish(bare.plainNode(NodeOptionsSpec{}));
    ActionTimeline* empty = load(noSection);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getTimelines().empty());
    EXPECT_EQ(empty->getDuration(), 0);
}

TEST_F(ActionTimelineCacheTest, OneFileIsReadOnceAndEveryCallGetsItsOwnClone) {
    const Data data = fileWith([](flatbuffers::FlatBufferBuilder& b) {
        return std::vector<TimelineOffset>{propertyTimeline(b, "Position", 1, {pointEntry(b, 0, 1, 1)})};
    });
    const std::string path = keep(write("scene.lyt", data));
    ActionTimelineCache* cache = ActionTimelineCache::getInstance();
    ActionTimeline* first = cache->createAction(path);
    ASSERT_NE(first, nullptr);
    // With the file gone, the second createAction can succeed only from the prototype stored by
    // the first.
    std::filesystem::remove(path);
    ActionTimeline* second = cache->createAction(path);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->getTimelines().size(), 1u);
    // The clones are deep enough to have timelines of their own, so one running action does not
    // share them with another.
    EXPECT_NE(first->getTimelines().at(0), second->getTimelines().at(0));

    const std::string name = keep("bytes.lyt");
    ActionTimeline* a = cache->createActionWithDataBuffer(data, name);
    // Empty data gives no action when it is actually read, so a result with duration 30 shows that
    // the stored prototype was used.
    ActionTimeline* b = cache->createActionWithDataBuffer(Data(), name); // the prototype is not rebuilt
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(b->getDuration(), 30);

    EXPECT_TRUE(cache->removeAction(name));
    // The prototype has just been removed by hand, so its name, the last one pushed, leaves the
    // list too. The path of scene.lyt stays for TearDown.
    stored.pop_back();
    EXPECT_FALSE(cache->removeAction(name));
    EXPECT_EQ(cache->createAction((folder / "absent.lyt").string()), nullptr);
}

TEST_F(ActionTimelineCacheTest, JsonFilesGiveDurationAndSpeedAndSayThatTheirTimelinesWereDropped) {
    ActionTimelineCache* cache = ActionTimelineCache::getInstance();
    struct Row {
        const char* text;
        int duration;
        float speed;
        // Whether the log must mention dropped timelines. A non-empty list counts even when its
        // entries are not objects, as in the row with 7 and "x".
        bool dropped;
    };
    // Values of the wrong type fall back one by one: a null speed reads as 1, a text duration as
    // 0. Text that is no JSON, or has no usable action object, still gives an action with duration
    // 0 and speed 1.
    const Row rows[] = {
        {R"({"action": {"duration": 40, "speed": 0.5, "timelines": [{"frameType": "PositionFrame",
             "frames": [{"frameIndex": 1}]}, {"actionTag": 2}]}})",
         40, 0.5f, true},
        {R"({"action": {"duration": 12, "speed": null}})", 12, 1.0f, false},
        {R"([1, 2, 3])", 0, 1.0f, false},
        {R"({"action": 5})", 0, 1.0f, false},
        {R"({"action": {"duration": "long", "timelines": [7, "x"]}})", 0, 1.0f, true},
        {"not json at all", 0, 1.0f, false},
    };
    int index = 0;
    for (const Row& row : rows) {
        // Each row needs its own name, as a prototype already stored under it would be returned
        // without looking at the row's text.
        const std::string name = keep(tessel::joinText("timeline-", index++, ".json"));
        // A fresh capture per row keeps a line logged by an earlier row from satisfying this one.
        LogCapture logs;
        ActionTimeline* action = cache->loadAnimationActionWithContent(name, row.text);
        ASSERT_NE(action, nullptr) << row.text;
        EXPECT_EQ(action->getDuration(), row.duration) << row.text;
        EXPECT_FLOAT_EQ(action->getTimeSpeed(), row.speed) << row.text;
        EXPECT_TRUE(action->getTimelines().empty()) << row.text;
        EXPECT_EQ(logs.sawLineContaining("JSON timelines dropped"), row.dropped) << row.text;
        // The second call ignores its "{}" and returns the very same object, unlike createAction,
        // which hands out clones.
        EXPECT_EQ(cache->loadAnimationActionWithContent(name, "{}"), action) << row.text;
    }
}

TEST_F(ActionTimelineCacheTest, ANestedLayoutRunsItsOwnTimelinePausedAtFrameZeroAndAnOuterFrameDrivesIt) {
    // The nested file: the child at action tag 6 moves from x 0 to x 90 over frames 0..9.
    const Data inner = fileWith(
        [](flatbuffers::FlatBufferBuilder& b) {
            return std::vector<TimelineOffset>{
                propertyTimeline(b, "Position", 6, {pointEntry(b, 0, 0, 0), pointEntry(b, 9, 90, 0)})};
        },
        9, 1.0f, false, 6);
    write("inner.lyt", inner);
    // The outer layout refers to the file by this relative name, found through the search path set
    // in SetUp, so the prototype is released under it and not under the full path.
    const std::string innerPath = keep("inner.lyt");

    // The outer file: the nested node at action tag 4 with inner speed 1, and an inner-action frame
    // playing the nested timeline "-- ALL --" once from frame 2.
    LytFileBuilder file;
    auto& b = file.builder();
    NodeOptionsSpec nestedSpec;
    // Two different numbers on purpose: the outer timeline addresses the node by action tag 4,
    // while the nested timeline is looked up on the node by its tag, 31.
    nestedSpec.actionTag = 4;
    nestedSpec.tag = 31;
    const auto nestedOptions = file.nodeOptions(nestedSpec);
    const auto innerName = b.CreateString(innerPath);
    const auto projectOptions = fb::CreateProjectNodeOptions(b, nestedOptions, innerName, 1.0f);
    // The options travel as an untyped offset, so the class name beside them has to match the
    // table they really are.
    const auto nested = file.node("ProjectNode", flatbuffers::Offset<void>(projectOptions.o));
    const auto name = b.CreateString("-- ALL --");
    const auto innerFrame = fb::CreateInnerActionKeyFrame(b, 2, true, 1, name, 0);
    fb::KeyFrameEntryBuilder entry(b);
    entry.add_innerActionFrame(innerFrame);
    const auto entryOffset = entry.Finish();
    const auto action = timelineAction(b, 30, 1.0f, {propertyTimeline(b, "ActionValue", 4, {entryOffset})});
    const auto root = file.plainNode(NodeOptionsSpec{}, {nested});
    const Data outer = file.finish(root, {}, action, LytFileBuilder::ClipsOffset());
    const std::string outerPath = keep(write("outer.lyt", outer));

    Node* layout = LytLoader::createNode(outerPath);
    ASSERT_NE(layout, nullptr);
    keepRunning(layout);
    Node* nestedRoot = layout->getChildren().at(0);
    auto* nestedAction = dynamic_cast<ActionTimeline*>(nestedRoot->getActionByTag(31));
    ASSERT_NE(nestedAction, nullptr);
    EXPECT_FALSE(nestedAction->isPlaying());
    EXPECT_EQ(nestedAction->getCurrentFrame(), 0);
    EXPECT_FLOAT_EQ(nestedAction->getTimeSpeed(), 1.0f);
    // The layout is running, yet five ticks leave the nested timeline at frame 0: it is attached
    // but does not start by itself.
    ticks(5, 1.0f / 60.0f);
    EXPECT_EQ(nestedAction->getCurrentFrame(), 0);

    // Creating the layout starts the nested timeline's action but not the outer one, which is
    // fetched from the cache and run on the layout here.
    ActionTimeline* outerAction = ActionTimelineCache::getInstance()->createAction(outerPath);
    ASSERT_NE(outerAction, nullptr);
    layout->runAction(outerAction);
    outerAction->gotoFrameAndPlay(0, false);
    // One tick of 1/60 second is one frame at speed 1, so two ticks reach the inner-action key
    // frame at frame 2.
    ticks(2, 1.0f / 60.0f);
    EXPECT_TRUE(nestedAction->isPlaying());
    // "-- ALL --" plays the nested timeline's whole length, so its end frame is the inner file's
    // duration of 9.
    EXPECT_EQ(nestedAction->getEndFrame(), 9);
    // Twenty ticks are more than the nine frames need. Played once, the timeline stays on frame 9
    // instead of wrapping, with the child at 9 * 10 = 90.
    ticks(20, 1.0f / 60.0f);
    EXPECT_EQ(nestedAction->getCurrentFrame(), 9);
    EXPECT_FLOAT_EQ(nestedRoot->getChildren().at(0)->getPositionX(), 90.0f);
}

} // namespace
} // namespace tessel::test
