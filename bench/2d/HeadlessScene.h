// The scene the 2D benchmarks draw into: the director's running scene on a 640 x 960 headless EGL
// surface, with the surface as the visible rectangle (the director has no GL view here).
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

namespace tessel {
class Scene;
} // namespace tessel

namespace tessel::bench {

inline constexpr int kSurfaceWidth = 640;
inline constexpr int kSurfaceHeight = 960;

/// Made on the first call and kept for the program's life; null when no headless context can be made.
Scene* headlessScene();

/// The middle value (the upper one of an even count); 0 for none.
double median(std::vector<double> values);

/// Runs `warmUpFrames` untimed frames, then one per iteration. `runFrame` returns {engine ms, frame ms};
/// the frame time is the iteration's manual time, and both go to the two series.
template <class Frame>
void timeFrames(benchmark::State& state, int warmUpFrames, Frame runFrame, std::vector<double>* engineMs,
                std::vector<double>* frameMs) {
    for (int i = 0; i < warmUpFrames; ++i) {
        runFrame();
    }
    for (auto _ : state) {
        const auto [engine, frame] = runFrame();
        engineMs->push_back(engine);
        frameMs->push_back(frame);
        state.SetIterationTime(frame / 1e3);
    }
}

/// One block of a side-by-side run: `settleFrames` untimed frames first (they follow the other side's
/// frames, whose work has just replaced this side's in the caches), then what `timedFrames` frames return.
template <class Frame> auto blockOfFrames(int settleFrames, int timedFrames, Frame runFrame) {
    for (int i = 0; i < settleFrames; ++i) {
        runFrame();
    }
    std::vector<decltype(runFrame())> timed;
    for (int i = 0; i < timedFrames; ++i) {
        timed.push_back(runFrame());
    }
    return timed;
}

} // namespace tessel::bench
