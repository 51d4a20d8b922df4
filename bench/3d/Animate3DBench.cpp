// 100 skinned sprites of one 30-bone model, each playing a clip with keys on every bone, stepped with a
// fixed frame time on a 640 x 960 headless surface. The floor does the same matrix-palette math in a
// flat loop over plain arrays: nearest-key sampling of the same keys, translation x rotation x scale,
// the parent chain, the inverse bind poses, three rows a bone. Read the engine's figures as ratios to
// the floor.
//
// Each case runs 300 frames after 30 untimed ones and reports medians over the frames:
//   cpu_ms:    the engine's action updates, skeleton and palette updates and mesh queuing (the floor:
//              its palette loop);
//   frame_ms:  the engine's whole frame, clear to glFinish (the manual time of the iteration);
//   actions_ms: of cpu_ms, the scheduler's update that steps the actions;
//   cpu_min_ms: the fastest frame, steadier on a busy machine;
//   draws:     draw calls of the last frame.
// BM_Animate3DAgainstFloor runs the two side by side in one process, in alternating blocks of frames,
// and reports the engine's CPU time over the floor's block by block (cpu_ratio), since on a shared
// machine the host's speed drifts from run to run by more than the aim's margin.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <chrono>

#include "2d/ActionInterval.h"
#include "2d/Camera.h"
#include "2d/Scene.h"
#include "3d/Animate3D.h"
#include "3d/Animation3D.h"
#include "3d/AnimationClipData.h"
#include "3d/Bundle3D.h"
#include "3d/Sprite3D.h"
#include "HeadlessScene.h"
#include "ModelFixture.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "renderer/Renderer.h"
#include "support/TempFolder.h"

namespace {

using namespace tessel;
namespace fx = tessel::fixtures;
using Clock = std::chrono::steady_clock;

constexpr int kSpriteCount = 100;
constexpr int kBoneCount = 30;
constexpr int kKeyCount = 16;
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int kTimedFrames = 300;
constexpr int kWarmUpFrames = 30;

double msSince(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void report(benchmark::State& state, const std::vector<double>& cpu, const std::vector<double>& frame,
            double draws) {
    state.counters["cpu_ms"] = bench::median(cpu);
    state.counters["cpu_min_ms"] = cpu.empty() ? 0.0 : *std::min_element(cpu.begin(), cpu.end());
    state.counters["frame_ms"] = bench::median(frame);
    state.counters["draws"] = draws;
    state.SetItemsProcessed(state.iterations() * kSpriteCount * kBoneCount);
}

struct BenchModel {
    std::string path;
    tessel::AnimationClipData clip;
    std::vector<std::string> boneNames;
    std::vector<std::array<float, 16>> inverseBindPoses;
};

// Written and read once, outside the timed loops, into a folder removed at exit: both sides take their
// keys from the model file.
const BenchModel& benchModel() {
    static const tessel::test::TempFolder s_folder("tessel-animate3d-bench");
    static const BenchModel s_model = [] {
        if (s_folder.path().empty()) {
            std::exit(1);
        }
        BenchModel model;
        model.path = s_folder.file("chain.t3b");
        const fx::Model source = fx::skinnedStripModel(kBoneCount, kKeyCount);
        const std::vector<uint8_t> bytes = fx::writeT3b(source, 0, 7);
        FILE* file = std::fopen(model.path.c_str(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            std::fprintf(stderr, "animate3d bench: cannot write %s\n", model.path.c_str());
            std::exit(1);
        }
        std::fclose(file);
        tessel::Bundle3D bundle;
        if (!bundle.load(model.path) || !bundle.loadAnimationData("bend", &model.clip)) {
            std::exit(1);
        }
        for (const fx::BoneRef& bone : source.nodes[1].parts[0].bones) {
            model.boneNames.push_back(bone.name);
            model.inverseBindPoses.push_back(bone.inverseBindPose);
        }
        return model;
    }();
    return s_model;
}

// One bone's keys as plain arrays: times, then 3, 4 and 3 floats a key.
struct FlatTrack {
    std::vector<float> times;
    std::vector<float> translations;
    std::vector<float> rotations;
    std::vector<float> scales;
};

struct FlatModel {
    std::vector<FlatTrack> tracks; // by bone index
    std::vector<int> parents;      // -1 for the root; parents come first
    std::vector<std::array<float, 16>> inverseBindPoses;
    float clipSeconds = 1.0f;
};

// The key nearest to the time: the later one only past the middle of its interval.
int nearestKey(const std::vector<float>& times, float time) {
    if (time <= times.front()) {
        return 0;
    }
    if (time >= times.back()) {
        return int(times.size()) - 1;
    }
    const auto upper = std::upper_bound(times.begin(), times.end(), time);
    const int next = int(upper - times.begin());
    const float f = (time - times[size_t(next - 1)]) / (times[size_t(next)] - times[size_t(next - 1)]);
    return f > 0.5f ? next : next - 1;
}

// Column-major a x b.
void multiply(const float* a, const float* b, float* out) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            out[column * 4 + row] = a[row] * b[column * 4] + a[4 + row] * b[column * 4 + 1] +
                                    a[8 + row] * b[column * 4 + 2] + a[12 + row] * b[column * 4 + 3];
        }
    }
}

// Translation x rotation x scale, column-major.
void composeLocal(const float* t, const float* q, const float* s, float* out) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float rotation[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
                               2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                               2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            out[column * 4 + row] = rotation[column * 3 + row] * s[column];
        }
        out[column * 4 + 3] = 0.0f;
    }
    out[12] = t[0];
    out[13] = t[1];
    out[14] = t[2];
    out[15] = 1.0f;
}

FlatModel flatModel() {
    const BenchModel& model = benchModel();
    FlatModel flat;
    flat.clipSeconds = model.clip.length;
    for (size_t bone = 0; bone < model.boneNames.size(); ++bone) {
        const std::string& name = model.boneNames[bone];
        FlatTrack track;
        for (const tessel::Vec3KeyFrame& key : model.clip.translationKeys.at(name)) {
            track.times.push_back(key.time);
            track.translations.insert(track.translations.end(), {key.value.x, key.value.y, key.value.z});
        }
        for (const tessel::QuatKeyFrame& key : model.clip.rotationKeys.at(name)) {
            track.rotations.insert(track.rotations.end(),
                                   {key.value.x, key.value.y, key.value.z, key.value.w});
        }
        for (const tessel::Vec3KeyFrame& key : model.clip.scaleKeys.at(name)) {
            track.scales.insert(track.scales.end(), {key.value.x, key.value.y, key.value.z});
        }
        flat.tracks.push_back(std::move(track));
        flat.parents.push_back(bone == 0 ? -1 : int(bone) - 1);
        flat.inverseBindPoses.push_back(model.inverseBindPoses[bone]);
    }
    return flat;
}

// The floor's frames: the palette loop over plain arrays, timed alone.
class FloorFrames {
public:
    FloorFrames()
        : _model(flatModel()), _worlds(_model.tracks.size() * 16),
          _palettes(size_t(kSpriteCount) * _model.tracks.size() * 12) {}

    // {the palette loop's ms, the same}: the floor draws nothing.
    std::pair<double, double> frame() {
        const size_t boneCount = _model.tracks.size();
        const Clock::time_point start = Clock::now();
        _clipTime = std::fmod(_clipTime + kFrameSeconds / _model.clipSeconds, 1.0f);
        for (int sprite = 0; sprite < kSpriteCount; ++sprite) {
            float* palette = _palettes.data() + size_t(sprite) * boneCount * 12;
            for (size_t bone = 0; bone < boneCount; ++bone) {
                const FlatTrack& track = _model.tracks[bone];
                const size_t key = size_t(nearestKey(track.times, _clipTime));
                float local[16];
                composeLocal(&track.translations[key * 3], &track.rotations[key * 4], &track.scales[key * 3],
                             local);
                float* world = &_worlds[bone * 16];
                const int parent = _model.parents[bone];
                if (parent < 0) {
                    std::copy(local, local + 16, world);
                } else {
                    multiply(&_worlds[size_t(parent) * 16], local, world);
                }
                float skin[16];
                multiply(world, _model.inverseBindPoses[bone].data(), skin);
                for (int row = 0; row < 3; ++row) {
                    float* out = palette + bone * 12 + size_t(row) * 4;
                    out[0] = skin[row];
                    out[1] = skin[4 + row];
                    out[2] = skin[8 + row];
                    out[3] = skin[12 + row];
                }
            }
        }
        benchmark::DoNotOptimize(_palettes.data());
        benchmark::ClobberMemory();
        const double ms = msSince(start, Clock::now());
        return {ms, ms};
    }

private:
    const FlatModel _model;
    std::vector<float> _worlds;
    std::vector<float> _palettes;
    float _clipTime = 0.0f;
};

void BM_Animate3DFloor_FlatPalette(benchmark::State& state) {
    FloorFrames floor;
    std::vector<double> cpu;
    std::vector<double> frame;
    bench::timeFrames(
        state, kWarmUpFrames, [&] { return floor.frame(); }, &cpu, &frame);
    report(state, cpu, frame, 0.0);
}

// The engine's frames: the sprites in the director's running scene, each repeating an action over the
// clip. Per frame the scheduler's update (the actions), the default camera's visit (each sprite's
// skeleton, its palette and its mesh command), then the renderer's drawing and glFinish.
class SpriteFrames {
public:
    // Null on failure, with the reason in `error`.
    static std::unique_ptr<SpriteFrames> make(const char** error) {
        Scene* scene = bench::headlessScene();
        if (scene == nullptr) {
            *error = "no EGL context";
            return nullptr;
        }
        const BenchModel& model = benchModel();
        Animation3D* clip = Animation3D::create(model.path, "bend");
        if (clip == nullptr) {
            *error = "the clip did not load";
            return nullptr;
        }
        auto frames = std::unique_ptr<SpriteFrames>(new SpriteFrames(scene));
        for (int i = 0; i < kSpriteCount; ++i) {
            Sprite3D* sprite = Sprite3D::create(model.path);
            if (sprite == nullptr) {
                *error = "the model did not load";
                return nullptr;
            }
            sprite->setPosition3D(Vec3(20.0f + float(i % 10) * 62.0f, 60.0f + float(i / 10) * 92.0f, 0.0f));
            sprite->setScaleX(2.0f);
            sprite->setScaleY(8.0f);
            scene->addChild(sprite);
            sprite->runAction(RepeatForever::create(Animate3D::create(clip)));
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
        return frames;
    }
    ~SpriteFrames() {
        _scene->removeAllChildren();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    SpriteFrames(const SpriteFrames&) = delete;
    SpriteFrames& operator=(const SpriteFrames&) = delete;

    // {the CPU part's ms, the whole frame's ms}; the action updates' ms go to lastActionMs.
    std::pair<double, double> frame() {
        Director* director = Director::getInstance();
        Renderer* renderer = director->getRenderer();
        Camera* camera = _scene->getDefaultCamera();
        const Clock::time_point start = Clock::now();
        renderer->clear();
        renderer->clearDrawStats();
        const Clock::time_point cpuStart = Clock::now();
        director->getScheduler()->update(kFrameSeconds);
        const Clock::time_point acted = Clock::now();
        Camera::setVisitingCamera(camera);
        director->pushMatrix(MatrixStackType::Projection);
        director->loadMatrix(MatrixStackType::Projection, camera->getViewProjectionMatrix());
        camera->apply();
        _scene->visit(renderer, _scene->getNodeToParentTransform(), 0);
        const Clock::time_point queued = Clock::now();
        _actionMs = msSince(cpuStart, acted);
        renderer->render();
        director->popMatrix(MatrixStackType::Projection);
        Camera::setVisitingCamera(nullptr);
        glFinish();
        _draws = double(renderer->getDrawnBatches());
        PoolManager::getInstance()->getCurrentPool()->clear();
        return {msSince(cpuStart, queued), msSince(start, Clock::now())};
    }
    double lastActionMs() const { return _actionMs; }
    double drawCalls() const { return _draws; }

private:
    explicit SpriteFrames(Scene* scene) : _scene(scene) {}

    Scene* _scene;
    double _actionMs = 0.0;
    double _draws = 0.0;
};

void BM_Animate3D_Sprites(benchmark::State& state) {
    const char* error = nullptr;
    std::unique_ptr<SpriteFrames> sprites = SpriteFrames::make(&error);
    if (sprites == nullptr) {
        state.SkipWithError(error);
        return;
    }
    std::vector<double> actionMs;
    auto runFrame = [&] {
        const auto times = sprites->frame();
        actionMs.push_back(sprites->lastActionMs());
        return times;
    };
    std::vector<double> cpu;
    std::vector<double> frame;
    bench::timeFrames(state, kWarmUpFrames, runFrame, &cpu, &frame);
    report(state, cpu, frame, sprites->drawCalls());
    state.counters["actions_ms"] = bench::median(actionMs);
}

// Frames a block of the side-by-side run lets settle (the first follow the other side's frames, whose
// work has just replaced this side's in the caches), then times; and the block pairs of the run.
constexpr int kBlockSettleFrames = 2;
constexpr int kBlockTimedFrames = 10;
constexpr int kBlockPairs = 30;

// The median CPU time of one block's timed frames.
template <class Frames> double blockMedian(Frames& frames) {
    std::vector<double> cpu;
    for (const auto& times :
         bench::blockOfFrames(kBlockSettleFrames, kBlockTimedFrames, [&] { return frames.frame(); })) {
        cpu.push_back(times.first);
    }
    return bench::median(cpu);
}

// One iteration is a block pair (the sprites' block, then the floor's); the counters are medians over
// the pairs: each side's CPU time per frame and the ratio of the two blocks of a pair.
void BM_Animate3DAgainstFloor(benchmark::State& state) {
    const char* error = nullptr;
    std::unique_ptr<SpriteFrames> sprites = SpriteFrames::make(&error);
    if (sprites == nullptr) {
        state.SkipWithError(error);
        return;
    }
    FloorFrames floor;
    for (int i = 0; i < kWarmUpFrames; ++i) {
        sprites->frame();
        floor.frame();
    }
    std::vector<double> engineCpu;
    std::vector<double> floorCpu;
    std::vector<double> ratio;
    for (auto _ : state) {
        const double engine = blockMedian(*sprites);
        const double flat = blockMedian(floor);
        engineCpu.push_back(engine);
        floorCpu.push_back(flat);
        ratio.push_back(engine / flat);
        state.SetIterationTime((engine + flat) * kBlockTimedFrames / 1e3);
    }
    state.counters["engine_cpu_ms"] = bench::median(engineCpu);
    state.counters["floor_cpu_ms"] = bench::median(floorCpu);
    state.counters["cpu_ratio"] = bench::median(ratio);
    state.counters["draws"] = sprites->drawCalls();
}

BENCHMARK(BM_Animate3D_Sprites)->UseManualTime()->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Animate3DFloor_FlatPalette)
    ->UseManualTime()
    ->Iterations(kTimedFrames)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Animate3DAgainstFloor)->UseManualTime()->Iterations(kBlockPairs)->Unit(benchmark::kMillisecond);

} // namespace
