// A 200-node tree animated by 400 timelines (position, scale, colour and alpha, 10 key frames each,
// mixed easing): the cost of handing out a clone of the prototype (createAction) and of one step of
// 1/60 s over 600 steps, beside the floor: a flat loop over the same key frames that finds each span,
// eases and interpolates the same way and calls the same node setters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "2d/Node.h"
#include "2d/TweenFunction.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "editor-support/mosaic/ComExtensionData.h"
#include "editor-support/timeline/ActionTimeline.h"
#include "editor-support/timeline/AlphaFrame.h"
#include "editor-support/timeline/ColorFrame.h"
#include "editor-support/timeline/PositionFrame.h"
#include "editor-support/timeline/ScaleFrame.h"
#include "editor-support/timeline/Timeline.h"

namespace {

using namespace mosaic::timeline;

// Times two pairs of cases over one set of generated tracks: cloning an action against copying a
// vector, and stepping an action against a hand-written loop. Kind, value and easing are computed
// from the track and key numbers alone, so the action and its floor get the same key frames
// without sharing objects. The track number also fixes the node, track / 2, and that node's action
// tag, one higher. What must outlive a clearing of the autorelease pool is retained first and
// released at the end of the case.
constexpr int kNodeCount = 200;
constexpr int kKeyFrames = 10;
constexpr int kFrameGap = 6; // key frames at 0, 6, ... 54
constexpr int kDuration = 60;
// Ten seconds of play at 1/60 s a step. The flat loop, which repeats after 61 steps, wraps nine
// times in it.
constexpr int kSteps = 600;
constexpr float kStep = 1.0f / 60.0f;

enum Kind { kPosition, kScale, kColor, kAlpha };

// Linear, a few curves and the fallback, so that every step eases some spans.
int easingOf(int track, int key) {
    static const int s_types[] = {0, 1, 6, 9, 22, 26, 29, 3};
    // Both numbers enter the index, so neighbouring keys of a track use different types, as do
    // neighbouring tracks at the same key. The 8 has to equal the length of the table.
    return s_types[(track + key) % 8];
}

float valueOf(int track, int key) {
    // The result lies between 0 and 199, so it fits a uint8_t and 255 - v stays positive. Track 3,
    // key 2 gives 21 + 26 = 47.
    return float((track * 7 + key * 13) % 200);
}

// The node tree: a root and 200 children, child i at action tag i + 1, two timelines each.
struct Tree {
    tessel::Node* root = nullptr;
    std::vector<tessel::Node*> nodes;

    Tree() {
        tessel::Director::getInstance();
        root = tessel::Node::create();
        // Keeps the tree alive when a case clears the pool; the destructor gives this reference
        // back. The pointers in nodes are not retained separately and rely on the root holding its
        // children.
        root->retain();
        for (int i = 0; i < kNodeCount; ++i) {
            tessel::Node* node = tessel::Node::create();
            auto* data = mosaic::ComExtensionData::create();
            // Has to agree with track / 2 + 1 in buildPrototype, which is how a timeline is
            // matched to its node.
            data->setActionTag(i + 1);
            node->addComponent(data);
            root->addChild(node);
            nodes.push_back(node);
        }
    }
    ~Tree() { root->release(); }
    // Nodes take turns: tracks 0 and 1 are position and scale on node 0, tracks 2 and 3 colour and
    // alpha on node 1, and track 4 starts over with position. The arithmetic relies on the order
    // of the values in Kind.
    static Kind kindOf(int track) { return Kind(((track / 2) % 2) * 2 + track % 2); }
};

Frame* keyFrame(Kind kind, int track, int key) {
    const float v = valueOf(track, key);
    // The four cases below all set this. A kind added without a case would leave it null for the
    // calls after the switch.
    Frame* frame = nullptr;
    switch (kind) {
    case kPosition: {
        auto* f = PositionFrame::create();
        f->setPosition(tessel::Vec2(v, v * 0.5f));
        frame = f;
        break;
    }
    case kScale: {
        auto* f = ScaleFrame::create();
        f->setScaleX(v / 100.0f);
        f->setScaleY(v / 50.0f);
        frame = f;
        break;
    }
    case kColor: {
        auto* f = ColorFrame::create();
        f->setColor(tessel::ColorRGB(uint8_t(v), uint8_t(255 - v), uint8_t(v / 2)));
        frame = f;
        break;
    }
    case kAlpha: {
        auto* f = AlphaFrame::create();
        f->setAlpha(uint8_t(v));
        frame = f;
        break;
    }
    }
    frame->setFrameIndex(unsigned(key * kFrameGap));
    frame->setTweenType(easingOf(track, key));
    return frame;
}

ActionTimeline* buildPrototype() {
    ActionTimeline* action = ActionTimeline::create();
    action->setDuration(kDuration);
    for (int track = 0; track < 2 * kNodeCount; ++track) {
        Timeline* timeline = Timeline::create();
        timeline->setActionTag(track / 2 + 1);
        for (int key = 0; key < kKeyFrames; ++key) {
            timeline->addFrame(keyFrame(Tree::kindOf(track), track, key));
        }
        action->addTimeline(timeline);
    }
    // The caller owns this reference and must release it. It is needed because the callers clear
    // the pool while they still use the prototype.
    action->retain();
    return action;
}

void clearPool() {
    tessel::PoolManager::getInstance()->getCurrentPool()->clear();
}

void BM_CreateActionClone(benchmark::State& state) {
    ActionTimeline* prototype = buildPrototype();
    // Lets go of what building left in the pool, so that the first timed clearPool does not pay
    // for it.
    clearPool();
    for (auto _ : state) {
        ActionTimeline* copy = prototype->clone();
        benchmark::DoNotOptimize(copy);
        // Part of the timing: the figure covers letting go of the clone as well as making it, and
        // clones do not pile up over the iterations.
        clearPool();
    }
    prototype->release();
}
BENCHMARK(BM_CreateActionClone)->Unit(benchmark::kMicrosecond);

// The same key frames, copied by hand into flat arrays: what a clone has to allocate at the least.
void BM_FloorCopyKeyFrames(benchmark::State& state) {
    struct Key {
        unsigned frameIndex;
        int tweenType;
        // In this copy b and c stay 0 and just add to the bytes moved; a holds the value.
        float a, b, c;
    };
    std::vector<Key> source;
    for (int track = 0; track < 2 * kNodeCount; ++track) {
        for (int key = 0; key < kKeyFrames; ++key) {
            source.push_back({unsigned(key * kFrameGap), easingOf(track, key), valueOf(track, key), 0, 0});
        }
    }
    for (auto _ : state) {
        std::vector<Key> copy(source);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_FloorCopyKeyFrames)->Unit(benchmark::kMicrosecond);

void BM_StepTimelineAction(benchmark::State& state) {
    Tree tree;
    ActionTimeline* prototype = buildPrototype();
    ActionTimeline* action = prototype->clone();
    // The clone is used after the pool is cleared, so it needs a reference of its own. It is
    // released before the tree it animates goes out of scope.
    action->retain();
    clearPool();
    action->startWithTarget(tree.root);
    for (auto _ : state) {
        // Goes back to frame 0, so that the iterations all play the same 600 steps.
        action->gotoFrameAndPlay(0, true);
        for (int i = 0; i < kSteps; ++i) {
            action->step(kStep);
        }
    }
    // Rate and invert together turn the step count into seconds per step: an iteration of 6 ms
    // gives 0.006 / 600 = 0.00001, or 10 us.
    state.counters["per_step_us"] = benchmark::Counter(
        double(state.iterations()) * kSteps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    action->release();
    prototype->release();
}
BENCHMARK(BM_StepTimelineAction)->Unit(benchmark::kMillisecond);

// The floor: per track its key frames in flat arrays and a cursor; each step moves the frame on by one,
// walks the cursor forward, eases the progress and calls the node's setter.
void BM_FloorFlatLoop(benchmark::State& state) {
    Tree tree;
    struct Track {
        tessel::Node* node;
        Kind kind;
        unsigned frames[kKeyFrames];
        int types[kKeyFrames];
        float x[kKeyFrames], y[kKeyFrames], z[kKeyFrames];
        int cursor;
    };
    std::vector<Track> tracks(2 * kNodeCount);
    for (int t = 0; t < 2 * kNodeCount; ++t) {
        Track& track = tracks[size_t(t)];
        track.node = tree.nodes[size_t(t / 2)];
        track.kind = Tree::kindOf(t);
        track.cursor = 0;
        for (int k = 0; k < kKeyFrames; ++k) {
            const float v = valueOf(t, k);
            track.frames[k] = unsigned(k * kFrameGap);
            track.types[k] = easingOf(t, k);
            switch (track.kind) {
            case kPosition:
                track.x[k] = v, track.y[k] = v * 0.5f, track.z[k] = 0;
                break;
            case kScale:
                track.x[k] = v / 100.0f, track.y[k] = v / 50.0f, track.z[k] = 0;
                break;
            case kColor:
                // Passing through uint8_t cuts fractions just as keyFrame does: v = 47 stores 23
                // for v / 2, not 23.5.
                track.x[k] = float(uint8_t(v)), track.y[k] = float(uint8_t(255 - v)),
                track.z[k] = float(uint8_t(v / 2));
                break;
            case kAlpha:
                track.x[k] = float(uint8_t(v)), track.y[k] = 0, track.z[k] = 0;
                break;
            }
        }
    }
    for (auto _ : state) {
        for (Track& track : tracks) {
            track.cursor = 0;
        }
        for (int i = 1; i <= kSteps; ++i) {
            // Frames run from 1 to 60 and then to 0, so step 61 is back at the start.
            const unsigned frame = unsigned(i % (kDuration + 1));
            for (Track& track : tracks) {
                // Holds after the wrap, when the cursor is still on a late key. Key 0 lies at
                // frame 0, so after the reset the cursor's key is not beyond the frame, and the
                // unsigned subtraction below cannot go under zero.
                if (frame < track.frames[track.cursor]) {
                    track.cursor = 0;
                }
                while (track.cursor + 1 < kKeyFrames && frame >= track.frames[track.cursor + 1]) {
                    ++track.cursor;
                }
                const int k = track.cursor;
                // On the last key there is no span: n stays k and p is 0, which avoids a division
                // by zero and holds the value for frames 54 to 60. Elsewhere, frame 20 lies in the
                // span from 18 to 24 and gets p = 2 / 6.
                const bool last = k + 1 >= kKeyFrames;
                const int n = last ? k : k + 1;
                float p =
                    last ? 0.0f : float(frame - track.frames[k]) / float(track.frames[n] - track.frames[k]);
                // The type comes from the key that opens the span; type 0 keeps p as it is and
                // saves the call.
                if (track.types[k] != 0) {
                    p = tessel::TweenFunction::tweenTo(p, track.types[k], nullptr);
                }
                const float x = track.x[k] + (track.x[n] - track.x[k]) * p;
                const float y = track.y[k] + (track.y[n] - track.y[k]) * p;
                switch (track.kind) {
                case kPosition:
                    track.node->setPositionXY(x, y);
                    break;
                case kScale:
                    track.node->setScaleX(x);
                    track.node->setScaleY(y);
                    break;
                case kColor: {
                    const float z = track.z[k] + (track.z[n] - track.z[k]) * p;
                    // An easing curve can leave the range 0 to 1, and converting a float that does
                    // not fit a uint8_t is undefined, so the values are clamped first.
                    track.node->setColor(tessel::ColorRGB(uint8_t(std::clamp(x, 0.0f, 255.0f)),
                                                          uint8_t(std::clamp(y, 0.0f, 255.0f)),
                                                          uint8_t(std::clamp(z, 0.0f, 255.0f))));
                    break;
                }
                case kAlpha:
                    track.node->setOpacity(uint8_t(std::clamp(x, 0.0f, 255.0f)));
                    break;
                }
            }
        }
    }
    state.counters["per_step_us"] = benchmark::Counter(
        double(state.iterations()) * kSteps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FloorFlatLoop)->Unit(benchmark::kMillisecond);

} // namespace
