// 100 armatures of 20 bones (ArmatureBenchRig.h) playing one looping movement with position, rotation,
// scale and colour keys on a 640 x 960 headless surface, beside the floor: the same key-frame search and
// interpolation, bone-matrix concatenation and quad writes done by a flat loop over arrays into one
// buffer, drawn with one glDrawElements.
//
// Run with malloc's thresholds held steady, or Mesa takes a fresh batch store every frame and that cost,
// which the floor's sub-data upload does not pay, swamps the rest:
//   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=67108864:glibc.malloc.trim_threshold=268435456
//
// Each case runs 300 frames after 30 untimed ones and reports medians over the frames:
//   cpu_ms:         the frame's CPU work, up to and including the draw submission (not glFinish);
//   cpu_ns_per_bone: cpu_ms per bone;
//   frame_ms:       the whole frame, glClear to glFinish (the manual time of the iteration);
//   cpu_min_ms:     the fastest frame, steadier on a busy machine;
//   draws:          draw calls of the last frame.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "ArmatureBenchRig.h"
#include "HeadlessScene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "editor-support/armature/Armature.h"
#include "editor-support/armature/ArmatureAnimation.h"
#include "editor-support/armature/ArmatureDataManager.h"
#include "math/Mat4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/TexturedVertex.h"
#include "support/TempFolder.h"

namespace {

using namespace tessel;
using Clock = std::chrono::steady_clock;

constexpr int kArmatures = 100;
constexpr int kTimedFrames = 300;
constexpr int kWarmUpFrames = 30;
constexpr int kBones = bench::kRigBones;
constexpr int kTotalBones = kArmatures * kBones;

double msSince(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// The rig's files in a folder of their own, removed at exit. The sheet stays retained for the program's
// life: its texture must not be freed after the GL context is gone.
struct RigFiles {
    std::filesystem::path folder;
    Texture2D* sheet = nullptr;
};

RigFiles* rigFiles() {
    static RigFiles* made = []() -> RigFiles* {
        if (bench::headlessScene() == nullptr) {
            return nullptr;
        }
        static const test::TempFolder s_folder("tessel-armature-bench");
        if (s_folder.path().empty()) {
            return nullptr;
        }
        auto* files = new RigFiles();
        files->folder = s_folder.path();
        if (!bench::rigSheet().write(files->folder, "parts") ||
            !test::rig::writeJson(files->folder / "walker.ExportJson", bench::rigFile())) {
            return nullptr;
        }
        files->sheet =
            Director::getInstance()->getTextureCache()->addImage((files->folder / "parts.png").string());
        if (files->sheet == nullptr) {
            return nullptr;
        }
        files->sheet->retain();
        return files;
    }();
    return made;
}

void report(benchmark::State& state, std::vector<double> cpu, const std::vector<double>& frame,
            double draws) {
    const double cpuMedian = bench::median(cpu);
    state.counters["cpu_ms"] = cpuMedian;
    state.counters["cpu_ns_per_bone"] = cpuMedian * 1e6 / kTotalBones;
    state.counters["cpu_min_ms"] = cpu.empty() ? 0.0 : *std::min_element(cpu.begin(), cpu.end());
    state.counters["frame_ms"] = bench::median(frame);
    state.counters["draws"] = draws;
    state.SetItemsProcessed(state.iterations() * kTotalBones);
}

// --- The floor -------------------------------------------------------------------------------------------

// The values a key frame carries, as the tween interpolates them.
struct Key {
    float frameIndex;
    float x, y, skewX, skewY, scaleX, scaleY;
    float a, r, g, b;
};

struct FloorBone {
    int parent;
    float restX, restY;
    float skinX, skinY;     // the skin's place in the bone
    float anchorX, anchorY; // pivot in points, taken off before the skin's place
    float u0, v0, u1, v1;
    std::array<Key, 4> keys;
    int span; // index of the span's first key frame, kept between frames as the tween keeps it
};

struct World2D {
    float x, y, skewX, skewY, scaleX, scaleY;
    float m0, m1, m4, m5; // the rotation-scale part of the bone's matrix
};

std::vector<FloorBone> floorBones() {
    const test::rig::File file = bench::rigFile();
    const test::rig::SolidSheet parts = bench::rigSheet();
    const auto [sheetWidth, sheetHeight] = parts.size();
    std::vector<FloorBone> bones;
    int left = 0;
    for (int i = 0; i < kBones; ++i) {
        const test::rig::Bone& data = file.armatures[0].bones[size_t(i)];
        const test::rig::MovementBone& moves = file.armatures[0].movements[0].bones[size_t(i)];
        FloorBone b{};
        b.parent = i == 0 ? -1 : bench::rigParentOf(i);
        b.restX = data.transform.x.value_or(0);
        b.restY = data.transform.y.value_or(0);
        b.skinX = data.displays[0].skin->x.value_or(0);
        b.skinY = data.displays[0].skin->y.value_or(0);
        b.anchorX = 0.5f * float(bench::kRigPartSide);
        b.anchorY = 0.5f * float(bench::kRigPartSide);
        b.u0 = float(left) / float(sheetWidth);
        b.u1 = float(left + bench::kRigPartSide) / float(sheetWidth);
        b.v0 = 0.0f;
        b.v1 = float(bench::kRigPartSide) / float(sheetHeight);
        left += bench::kRigPartSide + 2;
        for (size_t k = 0; k < b.keys.size(); ++k) {
            const test::rig::Frame& f = moves.frames[k];
            const test::rig::Colour c = *f.transform.colour;
            b.keys[k] = {float(f.frameIndex), *f.transform.x,      *f.transform.y,      *f.transform.skewX,
                         *f.transform.skewY,  *f.transform.scaleX, *f.transform.scaleY, float(c.a),
                         float(c.r),          float(c.g),          float(c.b)};
        }
        bones.push_back(b);
    }
    return bones;
}

// The floor: per armature a clock; per bone the forward key-frame search, the linear interpolation of
// six values and four colour channels, the rest values added, the parent step, the bone matrix, the
// skin's place and pivot, and the quad written in surface space into one array; then one buffer upload
// and one glDrawElements.
void BM_ArmatureFloor(benchmark::State& state) {
    RigFiles* files = rigFiles();
    if (files == nullptr) {
        state.SkipWithError("no EGL context or rig files");
        return;
    }
    std::vector<FloorBone> bones = floorBones();
    std::vector<std::vector<FloorBone>> armatures(kArmatures, bones);
    std::vector<float> clocks(kArmatures, 0.0f);
    std::vector<std::pair<float, float>> places;
    for (int a = 0; a < kArmatures; ++a) {
        places.emplace_back(40.0f + float(a % 10) * 62.0f, 60.0f + float(a / 10) * 92.0f);
        clocks[size_t(a)] = float(a % bench::kRigFrames);
    }
    std::vector<TexturedQuad> quads(kTotalBones);
    std::vector<uint16_t> indices;
    for (int q = 0; q < kTotalBones; ++q) {
        for (int index : {0, 1, 2, 3, 2, 1}) {
            indices.push_back(uint16_t(q * 4 + index));
        }
    }
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionTextureColorNoMVP);
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    const size_t bytes = quads.size() * sizeof(TexturedQuad);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, GL_DYNAMIC_DRAW);
    const float side = float(bench::kRigPartSide);
    const float duration = float(bench::kRigFrames);
    std::vector<World2D> world(kBones);

    auto runFrame = [&] {
        const Clock::time_point start = Clock::now();
        glClear(GL_COLOR_BUFFER_BIT);
        size_t quad = 0;
        for (int a = 0; a < kArmatures; ++a) {
            float& clock = clocks[size_t(a)];
            clock = std::fmod(clock + 1.0f, duration);
            const float played = (duration - 1.0f) * (clock / duration);
            const auto [ax, ay] = places[size_t(a)];
            for (int i = 0; i < kBones; ++i) {
                FloorBone& b = armatures[size_t(a)][size_t(i)];
                // Forward search from the last span, wrapping after the last key frame.
                while (!(b.keys[size_t(b.span)].frameIndex <= played &&
                         played < b.keys[size_t(b.span) + 1].frameIndex)) {
                    b.span = (b.span + 1) % int(b.keys.size() - 1);
                }
                const Key& k0 = b.keys[size_t(b.span)];
                const Key& k1 = b.keys[size_t(b.span) + 1];
                const float p = (played - k0.frameIndex) / (k1.frameIndex - k0.frameIndex);
                World2D& w = world[size_t(i)];
                w.x = k0.x + p * (k1.x - k0.x) + b.restX;
                w.y = k0.y + p * (k1.y - k0.y) + b.restY;
                w.skewX = k0.skewX + p * (k1.skewX - k0.skewX);
                w.skewY = k0.skewY + p * (k1.skewY - k0.skewY);
                w.scaleX = k0.scaleX + p * (k1.scaleX - k0.scaleX);
                w.scaleY = k0.scaleY + p * (k1.scaleY - k0.scaleY);
                const auto colour = [&](float from, float to) {
                    return uint8_t(int(from + (to - from) * p));
                };
                const ColorRGBA tint(colour(k0.r, k1.r), colour(k0.g, k1.g), colour(k0.b, k1.b),
                                     colour(k0.a, k1.a));
                if (b.parent >= 0) {
                    const World2D& up = world[size_t(b.parent)];
                    const float x = w.x;
                    const float y = w.y;
                    w.x = x * up.m0 + y * up.m4 + up.x;
                    w.y = x * up.m1 + y * up.m5 + up.y;
                    w.scaleX *= up.scaleX;
                    w.scaleY *= up.scaleY;
                    w.skewX += up.skewX;
                    w.skewY += up.skewY;
                }
                const double s = std::sin(double(w.skewX));
                const double c = std::cos(double(w.skewX));
                w.m0 = float(w.scaleX * c);
                w.m1 = float(-(w.scaleX * s));
                w.m4 = float(w.scaleY * s);
                w.m5 = float(w.scaleY * c);
                // The skin: its place in the bone, then its pivot, then the armature's place.
                const float lx = b.skinX - b.anchorX;
                const float ly = b.skinY - b.anchorY;
                const float tx = w.m0 * lx + w.m4 * ly + w.x + ax;
                const float ty = w.m1 * lx + w.m5 * ly + w.y + ay;
                TexturedQuad& q = quads[quad++];
                q.bl = {Vec3(tx, ty, 0), tint, Vec2(b.u0, b.v1)};
                q.br = {Vec3(w.m0 * side + tx, w.m1 * side + ty, 0), tint, Vec2(b.u1, b.v1)};
                q.tl = {Vec3(w.m4 * side + tx, w.m5 * side + ty, 0), tint, Vec2(b.u0, b.v0)};
                q.tr = {Vec3(w.m0 * side + w.m4 * side + tx, w.m1 * side + w.m5 * side + ty, 0), tint,
                        Vec2(b.u1, b.v0)};
            }
        }
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        program->use();
        program->setUniformsForBuiltins(Mat4::IDENTITY);
        GLStateCache::bindTexture2D(files->sheet->getName());
        GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), quads.data());
        GLStateCache::enableVertexAttribs(7);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<void*>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(16));
        glDrawElements(GL_TRIANGLES, GLsizei(quad * 6), GL_UNSIGNED_SHORT, nullptr);
        const Clock::time_point submitted = Clock::now();
        glFinish();
        return std::pair{msSince(start, submitted), msSince(start, Clock::now())};
    };
    std::vector<double> cpu;
    std::vector<double> frame;
    bench::timeFrames(state, kWarmUpFrames, runFrame, &cpu, &frame);
    report(state, cpu, frame, 1.0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, buffers);
    GLStateCache::enableVertexAttribs(0);
}

// --- The armatures -------------------------------------------------------------------------------------

// The engine: 100 armatures of the rig in the director's running scene, each playing the looping
// movement from its own frame; per frame the scheduler's update (animations, tweens, bones, skins), the
// scene's visit with the armatures' draws, and the renderer's batching and submission.
void BM_Armatures(benchmark::State& state) {
    RigFiles* files = rigFiles();
    if (files == nullptr) {
        state.SkipWithError("no EGL context or rig files");
        return;
    }
    const std::string dataFile = (files->folder / "walker.ExportJson").string();
    if (!mosaic::ArmatureDataManager::getInstance()->addArmatureFileInfo(dataFile)) {
        state.SkipWithError("the rig did not load");
        return;
    }
    Scene* scene = bench::headlessScene();
    for (int a = 0; a < kArmatures; ++a) {
        mosaic::Armature* armature = mosaic::Armature::create(bench::kRigName);
        if (armature == nullptr) {
            state.SkipWithError("no armature");
            return;
        }
        armature->setPositionXY(40.0f + float(a % 10) * 62.0f, 60.0f + float(a / 10) * 92.0f);
        scene->addChild(armature);
        armature->getAnimation()->play(bench::kRigMovement);
        armature->getAnimation()->gotoAndPlay(a % bench::kRigFrames);
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
    Director* director = Director::getInstance();
    Renderer* renderer = director->getRenderer();
    double draws = 0;
    auto runFrame = [&] {
        const Clock::time_point start = Clock::now();
        renderer->clear();
        director->getScheduler()->update(1.0f / 60.0f);
        renderer->clearDrawStats();
        scene->render(renderer);
        renderer->render();
        const Clock::time_point submitted = Clock::now();
        glFinish();
        draws = double(renderer->getDrawnBatches());
        PoolManager::getInstance()->getCurrentPool()->clear();
        return std::pair{msSince(start, submitted), msSince(start, Clock::now())};
    };
    std::vector<double> cpu;
    std::vector<double> frame;
    bench::timeFrames(state, kWarmUpFrames, runFrame, &cpu, &frame);
    report(state, cpu, frame, draws);
    scene->removeAllChildren();
    PoolManager::getInstance()->getCurrentPool()->clear();
    mosaic::ArmatureDataManager::getInstance()->removeArmatureFileInfo(dataFile);
}

BENCHMARK(BM_Armatures)->UseManualTime()->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArmatureFloor)->UseManualTime()->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);

} // namespace
