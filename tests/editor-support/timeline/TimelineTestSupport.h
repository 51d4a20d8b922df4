// Shared pieces of the timeline tests: timeline sections written with the flatbuffers builder, and a
// fixture that steps the director's scheduler with exact frame times over nodes it keeps running.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "2d/Node.h"
#include "base/Director.h"
#include "base/RefVector.h"
#include "base/Scheduler.h"
#include "base/TextJoin.h"
#include "editor-support/mosaic/ComExtensionData.h"
#include "editor-support/mosaic/lyt_generated.h"
#include "editor-support/timeline/Frame.h"
#include "support/LytFileBuilder.h"
#include "support/TesselTest.h"

namespace tessel::test {

namespace fb = mosaic::lyt;
using EntryOffset = flatbuffers::Offset<fb::KeyFrameEntry>;
using TimelineOffset = flatbuffers::Offset<fb::PropertyTimeline>;

/// An easing curve of the type (no points unless given).
inline flatbuffers::Offset<fb::EasingCurve> easingCurve(flatbuffers::FlatBufferBuilder& b, int type,
                                                        const std::vector<fb::FloatPair>& points = {}) {
    const auto pointVector = points.empty() ? 0 : b.CreateVectorOfStructs(points);
    fb::EasingCurveBuilder curve(b);
    curve.add_type(type);
    if (!pointVector.IsNull()) {
        curve.add_points(pointVector);
    }
    return curve.Finish();
}

/// A "Position" key frame at (x, y), linear.
inline EntryOffset pointEntry(flatbuffers::FlatBufferBuilder& b, int frameIndex, float x, float y,
                              int easing = 0) {
    const auto curve = easingCurve(b, easing);
    const fb::FloatPair position(x, y);
    const auto frame = fb::CreatePointKeyFrame(b, frameIndex, true, &position, curve);
    fb::KeyFrameEntryBuilder entry(b);
    entry.add_pointFrame(frame);
    return entry.Finish();
}

/// An "Alpha" key frame.
inline EntryOffset intEntry(flatbuffers::FlatBufferBuilder& b, int frameIndex, int value) {
    const auto frame = fb::CreateIntKeyFrame(b, frameIndex, true, value);
    fb::KeyFrameEntryBuilder entry(b);
    entry.add_intFrame(frame);
    return entry.Finish();
}

/// A "CColor" key frame (alpha byte 255), linear.
inline EntryOffset colorEntry(flatbuffers::FlatBufferBuilder& b, int frameIndex, uint8_t r, uint8_t g,
                              uint8_t bl) {
    const auto curve = easingCurve(b, 0);
    const fb::ColorARGB color(255, r, g, bl);
    const auto frame = fb::CreateColorKeyFrame(b, frameIndex, true, &color, curve);
    fb::KeyFrameEntryBuilder entry(b);
    entry.add_colorFrame(frame);
    return entry.Finish();
}

inline TimelineOffset propertyTimeline(flatbuffers::FlatBufferBuilder& b, const std::string& property,
                                       int actionTag, const std::vector<EntryOffset>& entries) {
    const auto name = b.CreateString(property);
    const auto frames = b.CreateVector(entries);
    return fb::CreatePropertyTimeline(b, name, actionTag, frames);
}

inline LytFileBuilder::ActionOffset timelineAction(flatbuffers::FlatBufferBuilder& b, int duration,
                                                   float speed,
                                                   const std::vector<TimelineOffset>& timelines) {
    const auto vector = b.CreateVector(timelines);
    return fb::CreateTimelineAction(b, duration, speed, vector);
}

inline LytFileBuilder::ClipsOffset clipList(flatbuffers::FlatBufferBuilder& b,
                                            const std::vector<std::tuple<std::string, int, int>>& clips) {
    std::vector<flatbuffers::Offset<fb::AnimationClipEntry>> entries;
    for (const auto& [name, start, end] : clips) {
        entries.push_back(fb::CreateAnimationClipEntry(b, b.CreateString(name), start, end));
    }
    return b.CreateVector(entries);
}

/// A key frame that writes every enter ("enter <index> next <index> at <current>") and every applied
/// progress to a shared log; entered also when passed when asked to.
class RecordingFrame : public mosaic::timeline::Frame {
public:
    static RecordingFrame* create(unsigned int frameIndex, std::vector<std::string>* log,
                                  bool whenPassed = false) {
        auto* frame = new RecordingFrame(log);
        frame->setFrameIndex(frameIndex);
        frame->_enterWhenPassed = whenPassed;
        frame->autorelease();
        return frame;
    }
    void onEnter(Frame* next, int current) override {
        _log->push_back(
            tessel::joinText("enter ", getFrameIndex(), " next ", next->getFrameIndex(), " at ", current));
    }
    Frame* clone() override {
        RecordingFrame* frame = create(0, _log, _enterWhenPassed);
        frame->cloneProperty(this);
        return frame;
    }
    void onApply(float percent) override { percents.push_back(percent); }

    std::vector<float> percents;

private:
    explicit RecordingFrame(std::vector<std::string>* log) : _log(log) {}
    std::vector<std::string>* _log;
};

/// A node carrying the extension data with the action tag, as a layout file's node does.
inline Node* taggedNode(int actionTag, Node* node = nullptr) {
    if (!node) {
        node = Node::create();
    }
    auto* data = mosaic::ComExtensionData::create();
    data->setActionTag(actionTag);
    node->addComponent(data);
    return node;
}

/// Keeps the nodes given to it running (their actions step) and steps the director's scheduler with
/// exact frame times; at the end the nodes stop and leave, so nothing outlives the test.
class TimelineTest : public TesselTest {
protected:
    static void SetUpTestSuite() {
        // The first node makes the director's services, which live for the run.
        Node::create();
        TesselTest::endFrame();
    }
    void TearDown() override {
        for (Node* node : _running) {
            stopTree(node);
            node->onExit();
        }
        _running.clear();
        endFrame();
        TesselTest::TearDown();
    }

    /// The node enters the running state, as in a scene, and is kept until the end of the test.
    Node* keepRunning(Node* node) {
        node->onEnter();
        _running.pushBack(node);
        return node;
    }

    /// n scheduler passes of dt seconds each.
    static void ticks(int n, float dt) {
        for (int i = 0; i < n; ++i) {
            Director::getInstance()->getScheduler()->update(dt);
        }
    }

private:
    static void stopTree(Node* node) {
        node->stopAllActions();
        for (Node* child : node->getChildren()) {
            stopTree(child);
        }
    }

    RefVector<Node*> _running;
};

} // namespace tessel::test
