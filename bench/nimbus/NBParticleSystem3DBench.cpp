// One technique of 10,000 live particles (quota 10,000, 5,000 emitted a second, each living 2 s) with one
// emitter and two affectors of the benchmark's own (a constant force, a colour fade), stepped at 1/60 s,
// beside the floor: the same emission, ageing, force, fade and motion written by hand over one flat
// array of plain structs. CPU only: nothing is drawn.
//
// BM_NBTechnique_Frame and BM_NBTechniqueFloor_Frame run 300 frames after 200 untimed ones (enough to
// fill the pool) and report medians over the frames:
//   cpu_ms:     one frame's update;
//   cpu_min_ms: the fastest frame, steadier on a busy machine;
//   alive:      live particles after the last frame.
// BM_NBTechniqueAgainstFloor runs the two side by side in one process, in alternating blocks of frames,
// and reports the engine's CPU time over the floor's block by block (cpu_ratio), since on a shared
// machine the host's speed drifts from run to run by more than the aim's margin.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>
#include <vector>

#include "HeadlessScene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "nimbus/core/NBAffector.h"
#include "nimbus/core/NBDynamicAttributeFixed.h"
#include "nimbus/core/NBEmitter.h"
#include "nimbus/core/NBParticle3D.h"
#include "nimbus/core/NBParticleSystem3D.h"

namespace {

using namespace tessel;
using Clock = std::chrono::steady_clock;

constexpr unsigned int kQuota = 10000;
constexpr float kRate = 5000.0f;
constexpr float kLifeSeconds = 2.0f;
constexpr float kSpeed = 100.0f;
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr Vec3 kForce{0.0f, -9.81f, 0.0f};
constexpr int kTimedFrames = 300;
constexpr int kWarmUpFrames = 200;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

NBDynamicAttribute* fixed(float value) {
    auto* attribute = new NBDynamicAttributeFixed();
    attribute->setValue(value);
    return attribute;
}

// Emits straight up from the technique's position (no spread), as the base does.
class BenchEmitter : public NBEmitter {
public:
    static BenchEmitter* create() {
        auto* emitter = new (std::nothrow) BenchEmitter();
        emitter->autorelease();
        return emitter;
    }
    NBEmitter* clone() override {
        BenchEmitter* copy = create();
        copyAttributesTo(copy);
        return copy;
    }
};

class ForceAffector : public NBAffector {
public:
    static ForceAffector* create() {
        auto* affector = new (std::nothrow) ForceAffector();
        affector->autorelease();
        return affector;
    }
    void updateParticle(NBParticle3D* particle, float deltaTime) override {
        particle->direction += kForce * deltaTime;
    }
};

class FadeAffector : public NBAffector {
public:
    static FadeAffector* create() {
        auto* affector = new (std::nothrow) FadeAffector();
        affector->autorelease();
        return affector;
    }
    void updateParticle(NBParticle3D* particle, float) override {
        particle->color = particle->initialColor * (1.0f - particle->timeFraction);
    }
};

class EngineFrames {
public:
    EngineFrames() {
        Director::getInstance();
        _technique = NBParticleSystem3D::create();
        _technique->retain();
        _technique->setParticleQuota(kQuota);
        BenchEmitter* emitter = BenchEmitter::create();
        emitter->setDynEmissionRate(fixed(kRate));
        emitter->setDynTotalTimeToLive(fixed(kLifeSeconds));
        emitter->setDynVelocity(fixed(kSpeed));
        emitter->setDynAngle(fixed(0.0f));
        _technique->addEmitter(emitter);
        _technique->addAffector(ForceAffector::create());
        _technique->addAffector(FadeAffector::create());
        _technique->startParticleSystem();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    ~EngineFrames() {
        _technique->stopParticleSystem();
        _technique->release();
    }
    EngineFrames(const EngineFrames&) = delete;
    EngineFrames& operator=(const EngineFrames&) = delete;

    /// One frame's update, in milliseconds.
    double frame() {
        const Clock::time_point start = Clock::now();
        _technique->update(kFrameSeconds);
        return msSince(start);
    }
    unsigned int alive() const { return _technique->getAliveParticleCount(); }

private:
    NBParticleSystem3D* _technique = nullptr;
};

// The floor: the technique's arithmetic on one array of the fields it touches, live ones listed densely.
class FloorFrames {
public:
    FloorFrames() : _particles(kQuota) {
        for (unsigned int i = 0; i < kQuota; ++i) {
            _free.push_back(kQuota - 1 - i);
        }
    }

    double frame() {
        const Clock::time_point start = Clock::now();
        emit();
        process();
        benchmark::DoNotOptimize(_particles.data());
        return msSince(start);
    }
    unsigned int alive() const { return static_cast<unsigned int>(_live.size()); }

private:
    struct Particle {
        Vec3 position;
        Vec3 lastPosition;
        Vec3 direction;
        Vec4 color;
        Vec4 initialColor;
        float timeToLive = 0.0f;
        float totalTimeToLive = 0.0f;
        float timeFraction = 0.0f;
        uint32_t eventFlags = 0;
    };

    void emit() {
        _remainder += kRate * kFrameSeconds;
        const auto count = static_cast<unsigned int>(_remainder);
        _remainder -= static_cast<float>(count);
        const float step = kFrameSeconds / static_cast<float>(std::max(count, 1u));
        float timePoint = 0.0f;
        for (unsigned int i = 0; i < count && !_free.empty(); ++i) {
            const uint32_t slot = _free.back();
            _free.pop_back();
            Particle& p = _particles[slot];
            p.position = Vec3::ZERO;
            p.lastPosition = Vec3::ZERO;
            p.direction = Vec3(0.0f, kSpeed, 0.0f);
            p.color = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
            p.initialColor = p.color;
            p.timeToLive = kLifeSeconds;
            p.totalTimeToLive = kLifeSeconds;
            p.timeFraction = 0.0f;
            p.eventFlags = NBParticle3D::kEventEmitted;
            p.position += p.direction * timePoint;
            timePoint += step;
            _live.push_back(slot);
        }
    }

    void process() {
        for (size_t i = 0; i < _live.size();) {
            Particle& p = _particles[_live[i]];
            bool expired = false;
            if (p.timeToLive >= kFrameSeconds) {
                p.timeFraction = (p.totalTimeToLive - p.timeToLive) / p.totalTimeToLive;
                p.direction += kForce * kFrameSeconds;
                p.color = p.initialColor * (1.0f - p.timeFraction);
                p.lastPosition = p.position;
                if ((p.eventFlags & NBParticle3D::kEventEmitted) == 0) {
                    p.position += p.direction * kFrameSeconds;
                }
            } else {
                p.eventFlags |= NBParticle3D::kEventExpired;
                expired = true;
            }
            p.eventFlags &= NBParticle3D::kEventExpired;
            p.timeToLive -= kFrameSeconds;
            if (expired) {
                _free.push_back(_live[i]);
                _live[i] = _live.back();
                _live.pop_back();
            } else {
                ++i;
            }
        }
    }

    std::vector<Particle> _particles;
    std::vector<uint32_t> _free;
    std::vector<uint32_t> _live;
    float _remainder = 0.0f;
};

template <class Frames> void runFrames(benchmark::State& state, Frames& frames) {
    for (int i = 0; i < kWarmUpFrames; ++i) {
        frames.frame();
    }
    std::vector<double> cpu;
    for (auto _ : state) {
        const double ms = frames.frame();
        cpu.push_back(ms);
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["cpu_ms"] = bench::median(cpu);
    state.counters["cpu_min_ms"] = cpu.empty() ? 0.0 : *std::min_element(cpu.begin(), cpu.end());
    state.counters["alive"] = frames.alive();
    state.SetItemsProcessed(state.iterations() * frames.alive());
}

void BM_NBTechnique_Frame(benchmark::State& state) {
    EngineFrames engine;
    runFrames(state, engine);
}

void BM_NBTechniqueFloor_Frame(benchmark::State& state) {
    FloorFrames floor;
    runFrames(state, floor);
}

// Frames a block of the side-by-side run lets settle (the first follow the other side's frames, whose
// work has just replaced this side's in the caches), then times; and the block pairs of the run.
constexpr int kBlockSettleFrames = 2;
constexpr int kBlockTimedFrames = 10;
constexpr int kBlockPairs = 40;

template <class Frames> double blockMedian(Frames& frames) {
    return bench::median(
        bench::blockOfFrames(kBlockSettleFrames, kBlockTimedFrames, [&] { return frames.frame(); }));
}

// One iteration is a block pair (the technique's block, then the floor's); the counters are medians over
// the pairs: each side's CPU time per frame and the ratio of the two blocks of a pair.
void BM_NBTechniqueAgainstFloor(benchmark::State& state) {
    EngineFrames engine;
    FloorFrames floor;
    for (int i = 0; i < kWarmUpFrames; ++i) {
        engine.frame();
        floor.frame();
    }
    std::vector<double> engineCpu;
    std::vector<double> floorCpu;
    std::vector<double> ratio;
    for (auto _ : state) {
        const double technique = blockMedian(engine);
        const double flat = blockMedian(floor);
        engineCpu.push_back(technique);
        floorCpu.push_back(flat);
        ratio.push_back(technique / flat);
        state.SetIterationTime((technique + flat) * kBlockTimedFrames / 1e3);
    }
    state.counters["engine_cpu_ms"] = bench::median(engineCpu);
    state.counters["floor_cpu_ms"] = bench::median(floorCpu);
    state.counters["cpu_ratio"] = bench::median(ratio);
    state.counters["alive"] = engine.alive();
    state.counters["floor_alive"] = floor.alive();
}

BENCHMARK(BM_NBTechnique_Frame)->UseManualTime()->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NBTechniqueFloor_Frame)
    ->UseManualTime()
    ->Iterations(kTimedFrames)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NBTechniqueAgainstFloor)
    ->UseManualTime()
    ->Iterations(kBlockPairs)
    ->Unit(benchmark::kMillisecond);

} // namespace
