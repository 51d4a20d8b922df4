// 10,000 billboards of one technique (quota 10,000, one forced emission, lives far longer than the run)
// drawn every frame on a 640 x 960 headless surface through a perspective camera, beside the floor: the
// same 10,000 camera-facing quads of the same size written by hand into one buffer and drawn with one
// glDrawElements, with the same program, texture and state. The technique is paused once its particles
// are out, so a frame is the drawing alone: the scene's visit, the render's quads, the renderer's
// submission. Every frame ends with glFinish, so the rasteriser is paid inside the frame.
//
// Run with malloc's thresholds held steady, as the sprite benchmark says:
//   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=67108864:glibc.malloc.trim_threshold=268435456
//
// BM_Billboards and BM_BillboardFloor run 200 frames after 10 untimed ones and report medians over the
// frames: cpu_ms (the main thread's CPU time up to, not including, glFinish), frame_ms (the whole
// frame), cpu_min_ms and frame_min_ms (the fastest frames).
// BM_BillboardsAgainstFloor runs the two in alternating blocks of frames in one process and reports, as
// medians over the block pairs, each side's CPU and frame times, cpu_ratio and frame_ratio (the
// billboards' block over the floor's block that follows it) and same_image (1 when the two sides' last
// frames hash alike).
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "HeadlessScene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/RandomHelper.h"
#include "math/Mat4.h"
#include "nimbus/core/NBDynamicAttributeFixed.h"
#include "nimbus/core/NBParticle3D.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/emitters/TSNBBoxEmitter.h"
#include "nimbus/renderers/NBParticle3DQuadRender.h"
#include "nimbus/renderers/NBVertexInfo.h"
#include "platform/FileUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "support/PngFile.h"
#include "support/TempFolder.h"

namespace {

using namespace tessel;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = bench::kSurfaceWidth;
constexpr int kHeight = bench::kSurfaceHeight;
constexpr unsigned int kBillboards = 10000;
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int kTimedFrames = 200;
constexpr int kWarmUpFrames = 10;
// The camera 100 in front of the plane z = 0, which shows some 77 x 115 units: the billboards, one unit
// square (about 8 x 8 pixels), fill a box of 60 x 100 units on that plane.
constexpr float kCameraDistance = 100.0f;
constexpr float kBillboardSize = 1.0f;
constexpr float kBoxWidth = 60.0f;
constexpr float kBoxHeight = 100.0f;
constexpr int kTextureSize = 16;

double msSince(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// The calling thread's CPU time in milliseconds.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// A hash of the surface, so that the billboards and their floor can be seen to draw the same picture.
double surfaceHash() {
    std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    uint32_t hash = 2166136261u;
    for (unsigned char byte : pixels) {
        hash = (hash ^ byte) * 16777619u;
    }
    // The low 24 bits stay exact in a counter printed with 6 digits.
    return double(hash & 0xFFFFFFu);
}

NBDynamicAttribute* fixed(float value) {
    auto* attribute = new NBDynamicAttributeFixed();
    attribute->setValue(value);
    return attribute;
}

// The headless scene seen by a perspective camera, and the billboards' texture (a soft 16 x 16 disc)
// written as a PNG in a folder of the run's own.
struct World {
    Scene* scene = nullptr;
    Camera* camera = nullptr;
    test::TempFolder folder{"tessel-billboard-bench"};
    std::string texturePath;
};

World* world() {
    static World* made = []() -> World* {
        Scene* scene = bench::headlessScene();
        if (scene == nullptr) {
            return nullptr;
        }
        auto* w = new World();
        w->scene = scene;
        std::vector<uint8_t> pixels;
        for (int y = 0; y < kTextureSize; ++y) {
            for (int x = 0; x < kTextureSize; ++x) {
                const float d = std::hypot(float(x) - 7.5f, float(y) - 7.5f);
                const auto a = static_cast<uint8_t>(std::clamp(8.0f - d, 0.0f, 1.0f) * 255.0f);
                for (uint8_t channel : {uint8_t(255), uint8_t(200), uint8_t(100), a}) {
                    pixels.push_back(channel);
                }
            }
        }
        w->texturePath = w->folder.file("billboard.png");
        if (!test::writePngFile(w->texturePath, kTextureSize, kTextureSize, pixels, true)) {
            return nullptr;
        }
        scene->getDefaultCamera()->setVisible(false);
        w->camera = Camera::createPerspective(60.0f, float(kWidth) / float(kHeight), 1.0f, 1000.0f);
        w->camera->setPosition3D(Vec3(0, 0, kCameraDistance));
        w->camera->lookAt(Vec3(0, 0, 0));
        w->camera->setBackgroundBrush(nullptr);
        scene->addChild(w->camera);
        PoolManager::getInstance()->getCurrentPool()->clear();
        return w;
    }();
    return made;
}

// What one frame took: the main thread's CPU time up to glFinish, and the whole frame through it.
struct FrameTimes {
    double cpuMs = 0.0;
    double frameMs = 0.0;
};

// The engine's side: one technique with a box emitter of seeded positions, emitted once, then paused,
// drawn by the scene through the billboard render.
class BillboardFrames {
public:
    explicit BillboardFrames(World* w) : _w(w) {
        std::srand(20261217);
        RandomHelper::getEngine().seed(20261217);
        _technique = NBParticleSystem3D::create();
        _technique->retain();
        _technique->setParticleQuota(kBillboards);
        _technique->setDefaultWidth(kBillboardSize);
        _technique->setDefaultHeight(kBillboardSize);
        _render = NBParticle3DQuadRender::create(w->texturePath);
        _technique->setRender(_render);
        TSNBBoxEmitter* emitter = TSNBBoxEmitter::create();
        emitter->setBoxWidth(kBoxWidth);
        emitter->setBoxHeight(kBoxHeight);
        emitter->setBoxDepth(0.0f);
        emitter->setDynEmissionRate(fixed(0.0f));
        emitter->setDynTotalTimeToLive(fixed(1e7f));
        emitter->setDynVelocity(fixed(0.0f));
        _technique->addEmitter(emitter);
        w->scene->addChild(_technique);
        _technique->startParticleSystem();
        _technique->update(kFrameSeconds); // prepares the pool
        _technique->forceEmission(emitter, kBillboards);
        _technique->update(kFrameSeconds);
        _technique->pauseParticleSystem();
        PoolManager::getInstance()->getCurrentPool()->clear();
        // The render takes its texture, program and buffers at its first draw.
        frame();
    }
    ~BillboardFrames() {
        _technique->stopParticleSystem();
        _technique->removeFromParent();
        _technique->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    BillboardFrames(const BillboardFrames&) = delete;
    BillboardFrames& operator=(const BillboardFrames&) = delete;

    FrameTimes frame() {
        Renderer* renderer = Director::getInstance()->getRenderer();
        const Clock::time_point start = Clock::now();
        const double cpuStart = threadCpuMs();
        renderer->clear();
        renderer->clearDrawStats();
        _w->scene->render(renderer);
        FrameTimes times;
        times.cpuMs = threadCpuMs() - cpuStart;
        glFinish();
        times.frameMs = msSince(start, Clock::now());
        return times;
    }
    NBParticleSystem3D* technique() const { return _technique; }
    NBParticle3DQuadRender* render() const { return _render; }
    unsigned int alive() const { return _technique->getAliveParticleCount(); }
    double drawCalls() const { return double(Director::getInstance()->getRenderer()->getDrawnBatches()); }

private:
    World* _w;
    NBParticleSystem3D* _technique = nullptr;
    NBParticle3DQuadRender* _render = nullptr;
};

// The floor: the billboards' positions, each written by hand as the four corners of a camera-facing quad
// (the corners' offsets are one set for all, the quads being of one size), with the texture's corners
// and the particle's colour, into one array; copied into one buffer and drawn with one glDrawElements
// with the render's program, texture and state block (blending, culling, depth). The indices are
// written once.
class FloorFrames {
public:
    FloorFrames(World* w, const BillboardFrames& engine)
        : _w(w), _texture(engine.render()->getTexture()), _state(engine.render()->getEntityStateBlock()) {
        for (const Particle3D* record : engine.technique()->getParticlePool().getActiveDataList()) {
            const auto* particle = static_cast<const NBParticle3D*>(record);
            _positions.push_back(particle->position);
            _colour = particle->color;
        }
        _program = GLProgramCache::getInstance()->getGLProgram(
            _texture ? GLProgram::kShaderName3DParticleTexture : GLProgram::kShaderName3DParticleColor);
        _colourLocation = glGetUniformLocation(_program->getProgram(), "u_color");
        _vertices.resize(_positions.size() * 4);
        std::vector<uint16_t> indices;
        for (size_t q = 0; q < _positions.size(); ++q) {
            const auto n = static_cast<uint16_t>(q * 4);
            for (uint16_t index : {0, 1, 3, 0, 3, 2}) {
                indices.push_back(uint16_t(n + index));
            }
        }
        _indexCount = GLsizei(indices.size());
        glGenBuffers(2, _buffers);
        GLStateCache::bindVAO(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, _buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes()), nullptr, GL_DYNAMIC_DRAW);
        _clearColor = Director::getInstance()->getRenderer()->getClearColor();
        leaveGLState();
    }
    ~FloorFrames() { glDeleteBuffers(2, _buffers); }
    FloorFrames(const FloorFrames&) = delete;
    FloorFrames& operator=(const FloorFrames&) = delete;

    FrameTimes frame() {
        const Clock::time_point start = Clock::now();
        const double cpuStart = threadCpuMs();
        glDepthMask(GL_TRUE);
        glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Writes off again, as the renderer's clear leaves them and its state mirror records them.
        glDepthMask(GL_FALSE);
        const Mat4 world = _w->camera->getNodeToWorldTransform();
        const Vec3 w = Vec3(world.m[0], world.m[1], world.m[2]) * (kBillboardSize * 0.5f);
        const Vec3 h = Vec3(world.m[4], world.m[5], world.m[6]) * (kBillboardSize * 0.5f);
        const Vec3 corners[4] = {-w - h, w - h, -w + h, w + h};
        const Vec2 uvs[4] = {Vec2(0, 0), Vec2(1, 0), Vec2(0, 1), Vec2(1, 1)};
        for (size_t i = 0; i < _positions.size(); ++i) {
            VertexInfo* quad = &_vertices[i * 4];
            for (int c = 0; c < 4; ++c) {
                quad[c] = VertexInfo{_positions[i] + corners[c], uvs[c], _colour};
            }
        }
        _state->bind();
        _program->use();
        _program->setUniformsForBuiltins(_w->camera->getViewProjectionMatrix(), Mat4::IDENTITY, 0.0f);
        glUniform4f(_colourLocation, 1.0f, 1.0f, 1.0f, 1.0f);
        GLStateCache::bindTexture2D(_texture ? _texture->getName() : 0);
        glBindBuffer(GL_ARRAY_BUFFER, _buffers[0]);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes()), _vertices.data());
        GLStateCache::enableVertexAttribs(7);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(VertexInfo),
                              reinterpret_cast<void*>(offsetof(VertexInfo, position)));
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(VertexInfo),
                              reinterpret_cast<void*>(offsetof(VertexInfo, color)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(VertexInfo),
                              reinterpret_cast<void*>(offsetof(VertexInfo, uv)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[1]);
        glDrawElements(GL_TRIANGLES, _indexCount, GL_UNSIGNED_SHORT, nullptr);
        FrameTimes times;
        times.cpuMs = threadCpuMs() - cpuStart;
        glFinish();
        times.frameMs = msSince(start, Clock::now());
        leaveGLState();
        return times;
    }
    unsigned int alive() const { return static_cast<unsigned int>(_positions.size()); }

private:
    size_t bytes() const { return _vertices.size() * sizeof(VertexInfo); }
    // What the renderer expects between frames: no buffers bound, no arrays enabled, the default states,
    // so that a billboard frame may follow a floor frame.
    static void leaveGLState() {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        GLStateCache::enableVertexAttribs(0);
        RenderState::StateBlock::restore(0);
    }

    World* _w;
    Texture2D* _texture;
    RenderState::StateBlock* _state;
    std::vector<Vec3> _positions;
    Vec4 _colour{1.0f, 1.0f, 1.0f, 1.0f};
    GLProgram* _program = nullptr;
    GLint _colourLocation = -1;
    std::vector<VertexInfo> _vertices;
    GLsizei _indexCount = 0;
    GLuint _buffers[2] = {0, 0};
    ColorRGBAF _clearColor;
};

struct FrameSeries {
    std::vector<double> cpu;
    std::vector<double> frame;
    void add(const FrameTimes& times) {
        cpu.push_back(times.cpuMs);
        frame.push_back(times.frameMs);
    }
};

double minimum(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

template <class Frames> void runFrames(benchmark::State& state, Frames& frames) {
    for (int i = 0; i < kWarmUpFrames; ++i) {
        frames.frame();
    }
    FrameSeries series;
    for (auto _ : state) {
        const FrameTimes times = frames.frame();
        series.add(times);
        state.SetIterationTime(times.frameMs / 1e3);
    }
    state.counters["cpu_ms"] = bench::median(series.cpu);
    state.counters["frame_ms"] = bench::median(series.frame);
    state.counters["cpu_min_ms"] = minimum(series.cpu);
    state.counters["frame_min_ms"] = minimum(series.frame);
    state.counters["alive"] = frames.alive();
    state.counters["surface_hash"] = surfaceHash();
    state.SetItemsProcessed(state.iterations() * frames.alive());
}

void BM_Billboards(benchmark::State& state) {
    World* w = world();
    if (w == nullptr) {
        state.SkipWithError("no EGL context or texture");
        return;
    }
    BillboardFrames engine(w);
    runFrames(state, engine);
    state.counters["draws"] = engine.drawCalls();
}

void BM_BillboardFloor(benchmark::State& state) {
    World* w = world();
    if (w == nullptr) {
        state.SkipWithError("no EGL context or texture");
        return;
    }
    BillboardFrames engine(w);
    FloorFrames floor(w, engine);
    runFrames(state, floor);
}

// Frames a block of the side-by-side run lets settle (they follow the other side's, whose work has just
// replaced this side's in the caches), then times; and the block pairs of the run.
constexpr int kBlockSettleFrames = 2;
constexpr int kBlockTimedFrames = 8;
constexpr int kBlockPairs = 24;

template <class Frames> FrameTimes blockMedians(Frames& frames) {
    FrameSeries series;
    for (const FrameTimes& times :
         bench::blockOfFrames(kBlockSettleFrames, kBlockTimedFrames, [&] { return frames.frame(); })) {
        series.add(times);
    }
    return {bench::median(series.cpu), bench::median(series.frame)};
}

void BM_BillboardsAgainstFloor(benchmark::State& state) {
    World* w = world();
    if (w == nullptr) {
        state.SkipWithError("no EGL context or texture");
        return;
    }
    BillboardFrames engine(w);
    FloorFrames floor(w, engine);
    for (int i = 0; i < kWarmUpFrames; ++i) {
        engine.frame();
        floor.frame();
    }
    std::vector<double> engineCpu, floorCpu, engineFrame, floorFrame, cpuRatio, frameRatio;
    double engineHash = 0.0;
    double floorHash = 0.0;
    for (auto _ : state) {
        const FrameTimes e = blockMedians(engine);
        engineHash = surfaceHash();
        const FrameTimes f = blockMedians(floor);
        floorHash = surfaceHash();
        engineCpu.push_back(e.cpuMs);
        floorCpu.push_back(f.cpuMs);
        engineFrame.push_back(e.frameMs);
        floorFrame.push_back(f.frameMs);
        cpuRatio.push_back(e.cpuMs / f.cpuMs);
        frameRatio.push_back(e.frameMs / f.frameMs);
        state.SetIterationTime((e.frameMs + f.frameMs) * kBlockTimedFrames / 1e3);
    }
    state.counters["engine_cpu_ms"] = bench::median(engineCpu);
    state.counters["floor_cpu_ms"] = bench::median(floorCpu);
    state.counters["engine_frame_ms"] = bench::median(engineFrame);
    state.counters["floor_frame_ms"] = bench::median(floorFrame);
    state.counters["cpu_ratio"] = bench::median(cpuRatio);
    state.counters["frame_ratio"] = bench::median(frameRatio);
    state.counters["same_image"] = engineHash == floorHash ? 1.0 : 0.0;
    state.counters["alive"] = engine.alive();
    state.counters["draws"] = engine.drawCalls();
}

BENCHMARK(BM_Billboards)->Iterations(kTimedFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BillboardFloor)->Iterations(kTimedFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BillboardsAgainstFloor)->Iterations(kBlockPairs)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
