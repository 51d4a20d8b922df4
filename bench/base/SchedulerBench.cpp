// One scheduler frame with many per-frame targets and timers, against a plain loop over the same calls.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/Scheduler.h"

namespace {

using tessel::Scheduler;
using tessel::Timer;

void BM_SchedulerUpdate(benchmark::State& state) {
    const int targets = static_cast<int>(state.range(0));
    auto* scheduler = new Scheduler();
    std::vector<int> updateTargets(targets);
    std::vector<int> timerTargets(targets);
    long calls = 0;
    for (int i = 0; i < targets; ++i) {
        // Priorities spread over the three lists, as nodes and the action manager would.
        const int priority = (i % 3) - 1;
        scheduler->schedulePerFrame([&calls](float) { ++calls; }, &updateTargets[i], priority, false);
        scheduler->schedule([&calls](float) { ++calls; }, &timerTargets[i], 0.0f, Timer::kRepeatForever, 0.0f,
                            false, "tick");
    }
    scheduler->update(0.016f); // starts the timers' clocks outside the timed loop
    for (auto _ : state) {
        scheduler->update(0.016f);
    }
    state.SetItemsProcessed(state.iterations() * targets * 2);
    state.counters["callsPerFrame"] = double(calls) / double(state.iterations() + 1);
    scheduler->release();
}
BENCHMARK(BM_SchedulerUpdate)->Arg(10000);

// The floor: the same number of std::function calls in a flat vector.
void BM_SchedulerFloor_FlatCalls(benchmark::State& state) {
    const int targets = static_cast<int>(state.range(0));
    long calls = 0;
    std::vector<std::function<void(float)>> functions(2 * targets, [&calls](float) { ++calls; });
    for (auto _ : state) {
        for (auto& function : functions) {
            function(0.016f);
        }
    }
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations() * targets * 2);
}
BENCHMARK(BM_SchedulerFloor_FlatCalls)->Arg(10000);

} // namespace
