// N moving sprites under one running scene, all from one 256 x 256 premultiplied RGBA sheet of 16 frames
// of 32 x 32 points, drawn by the director's main loop into its GL view on a 640 x 960 headless surface,
// beside the floor: the same moves and the same vertices written straight into one buffer and drawn with
// one glDrawElements per 16,384 quads. Every frame ends with glFinish, so the GPU (the software
// rasteriser) is paid inside the frame.
//
// Run with malloc's thresholds held steady, or Mesa's vertex path takes fresh pages every frame:
//   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=67108864:glibc.malloc.trim_threshold=268435456
//
// Each case runs 200 frames after 10 untimed ones and reports medians over the frames:
//   engine_ms: moving the sprites and the director's frame (clear, the scene's visit with transforms,
//              culling and queuing, the renderer's sort, batching and GL submission), up to but not
//              including glFinish;
//   frame_ms:  the whole frame, glClear to glFinish (also the manual time of the iteration);
//   engine_ns_per_sprite: engine_ms per sprite;
//   engine_min_ms, frame_min_ms: the fastest frame of each, steadier than the medians on a busy machine;
//   engine_cpu_ms: the main thread's CPU time over engine_ms: where it falls short of engine_ms, the
//              submission waited (on the rasteriser's threads, or on the machine's other work).
// The "tiny" cases shrink every sprite to 1 x 1 point, which takes the rasteriser's fill cost out.
// The scene runs with the renderer's batches written through mapped GL buffers (mapped:1, as built) and
// through its own arrays uploaded once per batch (mapped:0), to compare the two on this driver.
// BM_SpriteFloorPrecision draws the floor with the sprite shaders at one fragment precision throughout
// (low as built, medium, high), to see what precision costs the rasteriser in fill.
// BM_SpriteSceneAgainstFloor runs the scene and the floor side by side in one process, in alternating
// blocks of frames, and reports their ratios block by block: on a shared machine the speed of the host
// drifts from run to run by more than the distance between the two, and a ratio of one run's scene to
// another run's floor carries that drift. Read its cpu_ratio and frame_ratio for the scene against the
// floor.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "HeadlessScene.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "math/Mat4.h"
#include "math/Rect.h"
#include "platform/GLSurfaceHost.h"
#include "platform/Image.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/ios/TSEAGLView.h"
#include "renderer/BuiltinShaders.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/TexturedVertex.h"

namespace {

using namespace tessel;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 640;
constexpr int kHeight = 960;
constexpr int kSheetSize = 256;
constexpr int kFrameSize = 32;
constexpr int kTimedFrames = 200;
constexpr int kWarmUpFrames = 10;
constexpr int kQuadsPerDraw = 16384;

struct World {
    Scene* scene = nullptr;
    Texture2D* sheet = nullptr;
    std::vector<SpriteFrame*> frames;
};

// The director's view on a headless surface (RGBA8, depth 24 with stencil 8, as the shell makes it), the
// running scene and the sheet, made once for the whole run.
World* world() {
    static World* made = []() -> World* {
        std::unique_ptr<TSEAGLView> surface =
            TSEAGLView::viewWithFrame(createGLSurfaceHost("egl-headless"), Rect(0, 0, kWidth, kHeight),
                                      TSEAGLView::kEAGLColorFormatRGBA8, 0x88F0);
        if (!surface) {
            return nullptr;
        }
        GLViewImpl* view = GLViewImpl::createWithEAGLView(std::move(surface));
        if (view == nullptr) {
            return nullptr;
        }
        Director* director = Director::getInstance();
        director->setOpenGLView(view);
        director->setProjection(Director::Projection::TwoD);
        GLProgramCache::getInstance();

        auto* w = new World();
        w->scene = Scene::create();
        w->scene->getDefaultCamera()->setBackgroundBrush(nullptr);
        director->runWithScene(w->scene);
        director->mainLoop();

        // 16 frames on a 4 x 4 grid of 64-pixel cells, each a 32 x 32 disc with soft, premultiplied edges.
        std::vector<unsigned char> pixels(size_t(kSheetSize) * kSheetSize * 4, 0);
        for (int cell = 0; cell < 16; ++cell) {
            const int cx = (cell % 4) * 64 + 16;
            const int cy = (cell / 4) * 64 + 16;
            for (int y = 0; y < kFrameSize; ++y) {
                for (int x = 0; x < kFrameSize; ++x) {
                    const float dx = float(x) - 15.5f;
                    const float dy = float(y) - 15.5f;
                    const float alpha = std::clamp(16.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                    unsigned char* p = &pixels[(size_t(cy + y) * kSheetSize + size_t(cx + x)) * 4];
                    const unsigned char a = static_cast<unsigned char>(alpha * 255.0f);
                    p[0] = static_cast<unsigned char>(float(cell * 15) * alpha);
                    p[1] = static_cast<unsigned char>(float(255 - cell * 15) * alpha);
                    p[2] = static_cast<unsigned char>(128.0f * alpha);
                    p[3] = a;
                }
            }
        }
        auto* image = new Image();
        image->initWithRawData(pixels.data(), int64_t(pixels.size()), kSheetSize, kSheetSize, 8, true);
        w->sheet = director->getTextureCache()->addImage(image, "bench-sheet");
        image->release();
        w->sheet->retain();
        for (int cell = 0; cell < 16; ++cell) {
            const Rect rect(float((cell % 4) * 64 + 16), float((cell / 4) * 64 + 16), kFrameSize, kFrameSize);
            SpriteFrame* frame = SpriteFrame::createWithTexture(w->sheet, rect, false, Vec2::ZERO,
                                                                Size(kFrameSize, kFrameSize));
            frame->retain();
            w->frames.push_back(frame);
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
        glDisable(GL_DEPTH_TEST);
        return w;
    }();
    return made;
}

// Seeded positions and small velocities, bouncing inside the surface.
struct Motion {
    explicit Motion(int count) : x(size_t(count)), y(size_t(count)), vx(size_t(count)), vy(size_t(count)) {
        std::mt19937 random(20261215);
        std::uniform_real_distribution<float> px(16.0f, kWidth - 16.0f);
        std::uniform_real_distribution<float> py(16.0f, kHeight - 16.0f);
        std::uniform_real_distribution<float> v(-1.5f, 1.5f);
        for (size_t i = 0; i < x.size(); ++i) {
            x[i] = px(random);
            y[i] = py(random);
            vx[i] = v(random);
            vy[i] = v(random);
        }
    }
    void step(size_t i) {
        x[i] += vx[i];
        y[i] += vy[i];
        if (x[i] < 16.0f || x[i] > kWidth - 16.0f) {
            vx[i] = -vx[i];
        }
        if (y[i] < 16.0f || y[i] > kHeight - 16.0f) {
            vy[i] = -vy[i];
        }
    }
    std::vector<float> x, y, vx, vy;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double msSince(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// The calling thread's CPU time in milliseconds.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// A hash of the surface, so that the scene and its floor can be seen to draw the same picture.
double surfaceHash() {
    std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    uint32_t hash = 2166136261u;
    for (unsigned char byte : pixels) {
        hash = (hash ^ byte) * 16777619u;
    }
    // Reported as a counter: the low 24 bits stay exact in a double printed with 6 digits.
    return double(hash & 0xFFFFFFu);
}

void report(benchmark::State& state, int count, const std::vector<double>& engine,
            const std::vector<double>& engineCpu, const std::vector<double>& frame, double draws) {
    state.counters["surface_hash"] = surfaceHash();
    const double engineMs = median(engine);
    state.counters["engine_ms"] = engineMs;
    state.counters["frame_ms"] = median(frame);
    state.counters["engine_cpu_ms"] = median(engineCpu);
    state.counters["engine_ns_per_sprite"] = engineMs * 1e6 / count;
    // The fastest frames too: on a shared machine they move less with the load than the medians do.
    state.counters["engine_min_ms"] = engine.empty() ? 0.0 : *std::min_element(engine.begin(), engine.end());
    state.counters["frame_min_ms"] = frame.empty() ? 0.0 : *std::min_element(frame.begin(), frame.end());
    state.counters["draws"] = draws;
    state.SetItemsProcessed(state.iterations() * count);
}

// What one frame took: the engine's part (the moves and the director's frame, or the floor's moves and
// submission) in wall-clock and the main thread's CPU time, and the whole frame through glFinish.
struct FrameTimes {
    double engineMs = 0.0;
    double engineCpuMs = 0.0;
    double frameMs = 0.0;
};

// The scene's side: `count` moving sprites in the running scene, drawn by the director's main loop.
class SceneFrames {
public:
    SceneFrames(World* w, int count, bool tiny, bool mapped) : _w(w), _motion(count) {
        Director::getInstance()->getRenderer()->setBatchMappingEnabled(mapped);
        _sprites.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            Sprite* sprite = Sprite::createWithSpriteFrame(w->frames[size_t(i) % w->frames.size()]);
            sprite->setPositionXY(_motion.x[size_t(i)], _motion.y[size_t(i)]);
            if (tiny) {
                sprite->setScale(1.0f / kFrameSize);
            }
            w->scene->addChild(sprite);
            _sprites.push_back(sprite);
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    ~SceneFrames() {
        _w->scene->removeAllChildren();
        PoolManager::getInstance()->getCurrentPool()->clear();
        Director::getInstance()->getRenderer()->setBatchMappingEnabled(true);
    }
    SceneFrames(const SceneFrames&) = delete;
    SceneFrames& operator=(const SceneFrames&) = delete;

    FrameTimes frame() {
        Director* director = Director::getInstance();
        const Clock::time_point start = Clock::now();
        const double cpuStart = threadCpuMs();
        for (size_t i = 0; i < _sprites.size(); ++i) {
            _motion.step(i);
            _sprites[i]->setPositionXY(_motion.x[i], _motion.y[i]);
        }
        const Clock::time_point moved = Clock::now();
        director->mainLoop();
        const Clock::time_point submitted = Clock::now();
        FrameTimes times;
        times.engineCpuMs = threadCpuMs() - cpuStart;
        _moveMs = msSince(start, moved);
        _sceneMs = msSince(moved, submitted);
        glFinish();
        times.engineMs = msSince(start, submitted);
        times.frameMs = msSince(start, Clock::now());
        return times;
    }
    // Of the last frame: the moves (setters), and the director's frame (clear, visit with transforms,
    // culling and queuing, then the renderer's sort, batching, vertex transform and copy, GL submission).
    double lastMoveMs() const { return _moveMs; }
    double lastSceneMs() const { return _sceneMs; }
    double drawCalls() const { return double(Director::getInstance()->getRenderer()->getDrawnBatches()); }

private:
    World* _w;
    Motion _motion;
    std::vector<Sprite*> _sprites;
    double _moveMs = 0.0;
    double _sceneMs = 0.0;
};

// The floor's side: the same moves, then each sprite's four vertices written straight into one array,
// copied into one buffer and drawn with one glDrawElements per 16,384 quads with `program`, the sprites'
// texture and blending.
class FloorFrames {
public:
    FloorFrames(World* w, GLProgram* program, int count, bool tiny)
        : _w(w), _program(program), _half(tiny ? 0.5f : kFrameSize / 2.0f), _motion(count),
          _quads(static_cast<size_t>(count)) {
        std::vector<uint16_t> indices;
        for (uint16_t q = 0; q < kQuadsPerDraw; ++q) {
            for (uint16_t index : {0, 1, 2, 3, 2, 1}) {
                indices.push_back(uint16_t(q * 4 + index));
            }
        }
        glGenBuffers(2, _buffers);
        GLStateCache::bindVAO(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                     GL_STATIC_DRAW);
        // The screen's clear colour, as the director's frame clears with it.
        _clearColor = Director::getInstance()->getRenderer()->getClearColor();
        // Left, top, right, bottom texture coordinates of each frame.
        for (const SpriteFrame* f : w->frames) {
            const Rect& r = f->getRectInPixels();
            _frameUVs.emplace_back(r.origin.x / kSheetSize, r.origin.y / kSheetSize,
                                   (r.origin.x + r.size.width) / kSheetSize,
                                   (r.origin.y + r.size.height) / kSheetSize);
        }
        // One buffer of the frame's size, rewritten in place each frame: after glFinish nothing reads it,
        // and orphaning a buffer this large costs the kernel a fresh mapping every frame.
        glBindBuffer(GL_ARRAY_BUFFER, _buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes()), nullptr, GL_DYNAMIC_DRAW);
        leaveGLState();
    }
    ~FloorFrames() { glDeleteBuffers(2, _buffers); }
    FloorFrames(const FloorFrames&) = delete;
    FloorFrames& operator=(const FloorFrames&) = delete;

    FrameTimes frame() {
        const ColorRGBA white(255, 255, 255, 255);
        const Clock::time_point start = Clock::now();
        const double cpuStart = threadCpuMs();
        glDepthMask(GL_TRUE);
        glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (size_t i = 0; i < _quads.size(); ++i) {
            _motion.step(i);
            const Rect& uv = _frameUVs[i % _frameUVs.size()];
            const float u0 = uv.origin.x;
            const float u1 = uv.size.width;
            const float v0 = uv.origin.y;
            const float v1 = uv.size.height;
            const float x0 = _motion.x[i] - _half;
            const float x1 = _motion.x[i] + _half;
            const float y0 = _motion.y[i] - _half;
            const float y1 = _motion.y[i] + _half;
            TexturedQuad& q = _quads[i];
            q.tl = {Vec3(x0, y1, 0), white, Vec2(u0, v0)};
            q.bl = {Vec3(x0, y0, 0), white, Vec2(u0, v1)};
            q.tr = {Vec3(x1, y1, 0), white, Vec2(u1, v0)};
            q.br = {Vec3(x1, y0, 0), white, Vec2(u1, v1)};
        }
        // The renderer's 2D state: blending on, no depth test or writes, no culling.
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        _program->use();
        _program->setUniformsForBuiltins(Mat4::IDENTITY);
        GLStateCache::bindTexture2D(_w->sheet->getName());
        GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, _buffers[0]);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes()), _quads.data());
        GLStateCache::enableVertexAttribs(7);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[1]);
        _draws = 0;
        for (size_t first = 0; first < _quads.size(); first += kQuadsPerDraw) {
            const size_t n = std::min<size_t>(kQuadsPerDraw, _quads.size() - first);
            const size_t offset = first * sizeof(TexturedQuad);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(offset));
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<void*>(offset + 12));
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(offset + 16));
            glDrawElements(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_SHORT, nullptr);
            ++_draws;
        }
        const Clock::time_point submitted = Clock::now();
        FrameTimes times;
        times.engineCpuMs = threadCpuMs() - cpuStart;
        glFinish();
        times.engineMs = msSince(start, submitted);
        times.frameMs = msSince(start, Clock::now());
        leaveGLState();
        return times;
    }
    double drawCalls() const { return _draws; }

private:
    size_t bytes() const { return _quads.size() * sizeof(TexturedQuad); }
    // What the renderer expects to find between frames: no buffers bound and no arrays enabled, as the
    // engine's state cache records them, so that a scene frame may follow a floor frame.
    static void leaveGLState() {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        GLStateCache::enableVertexAttribs(0);
    }

    World* _w;
    GLProgram* _program;
    float _half;
    Motion _motion;
    std::vector<TexturedQuad> _quads;
    std::vector<Rect> _frameUVs;
    ColorRGBAF _clearColor;
    GLuint _buffers[2] = {0, 0};
    double _draws = 0;
};

// Runs kWarmUpFrames untimed frames, then one an iteration, and returns each timed frame's times;
// afterFrame() runs after each timed frame.
template <class Frames, class AfterFrame>
std::vector<FrameTimes> timeEachFrame(benchmark::State& state, Frames& frames, AfterFrame afterFrame) {
    for (int i = 0; i < kWarmUpFrames; ++i) {
        frames.frame();
    }
    std::vector<FrameTimes> timed;
    for (auto _ : state) {
        timed.push_back(frames.frame());
        state.SetIterationTime(timed.back().frameMs / 1e3);
        afterFrame();
    }
    return timed;
}

// The three series of a run of frames.
struct FrameSeries {
    explicit FrameSeries(const std::vector<FrameTimes>& frames) {
        for (const FrameTimes& t : frames) {
            engine.push_back(t.engineMs);
            engineCpu.push_back(t.engineCpuMs);
            frame.push_back(t.frameMs);
        }
    }
    std::vector<double> engine;
    std::vector<double> engineCpu;
    std::vector<double> frame;
};

void reportFrames(benchmark::State& state, int count, const std::vector<FrameTimes>& frames, double draws) {
    const FrameSeries series(frames);
    report(state, count, series.engine, series.engineCpu, series.frame, draws);
}

// args: sprite count, tiny (1 x 1 point sprites), mapped batches
void BM_SpriteScene(benchmark::State& state) {
    World* w = world();
    if (w == nullptr) {
        state.SkipWithError("no EGL context");
        return;
    }
    const int count = int(state.range(0));
    SceneFrames scene(w, count, state.range(1) != 0, state.range(2) != 0);
    std::vector<double> moveTimes;
    std::vector<double> sceneTimes;
    const std::vector<FrameTimes> frames = timeEachFrame(state, scene, [&] {
        moveTimes.push_back(scene.lastMoveMs());
        sceneTimes.push_back(scene.lastSceneMs());
    });
    reportFrames(state, count, frames, scene.drawCalls());
    state.counters["move_ms"] = median(moveTimes);
    state.counters["scene_ms"] = median(sceneTimes);
}

void runFloor(benchmark::State& state, World* w, GLProgram* program) {
    const int count = int(state.range(0));
    FloorFrames floor(w, program, count, state.range(1) != 0);
    const std::vector<FrameTimes> frames = timeEachFrame(state, floor, [] {});
    reportFrames(state, count, frames, floor.drawCalls());
}

void BM_SpriteFloor(benchmark::State& state) {
    World* w = world();
    if (w == nullptr) {
        state.SkipWithError("no EGL context");
        return;
    }
    runFloor(state, w,
             GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionTextureColorNoMVP));
}

// The sprites' own shaders with every precision qualifier replaced by one: the fill cost of low (what the
// built-in program declares), medium and high fragment precision on this rasteriser.
std::string withPrecision(const char* source, const std::string& qualifier) {
    std::string text = source;
    for (const char* from : {"mediump", "lowp"}) {
        const std::string word = from;
        for (size_t at = text.find(word); at != std::string::npos;
             at = text.find(word, at + qualifier.size())) {
            text.replace(at, word.size(), qualifier);
        }
    }
    return text;
}

// args: sprite count, tiny, precision (0 low, 1 medium, 2 high)
void BM_SpriteFloorPrecision(benchmark::State& state) {
    World* w = world();
    if (w == nullptr) {
        state.SkipWithError("no EGL context");
        return;
    }
    const char* const qualifiers[] = {"lowp", "mediump", "highp"};
    const std::string qualifier = qualifiers[state.range(2)];
    auto* program = new GLProgram();
    const bool built = program->initWithByteArrays(
                           withPrecision(BuiltinShaders::kPositionTextureColorNoMVPVert, qualifier).c_str(),
                           withPrecision(BuiltinShaders::kPositionTextureColorFrag, qualifier).c_str()) &&
                       program->link();
    if (!built) {
        program->release();
        state.SkipWithError("the program did not build");
        return;
    }
    program->updateUniforms();
    runFloor(state, w, program);
    program->release();
}

// Frames a block of the side-by-side run times, after the frames it lets settle: the first frames of a
// block follow the other side's, whose work has just replaced this side's in the caches.
constexpr int kBlockSettleFrames = 2;
constexpr int kBlockTimedFrames = 8;
// Block pairs (a block of the scene, then one of the floor) of the side-by-side run.
constexpr int kBlockPairs = 24;

// The median of each side's timed frames of one block.
FrameTimes blockMedians(const std::vector<FrameTimes>& frames) {
    const FrameSeries series(frames);
    return {median(series.engine), median(series.engineCpu), median(series.frame)};
}

template <class Frames> FrameTimes runBlock(Frames& frames) {
    return blockMedians(
        bench::blockOfFrames(kBlockSettleFrames, kBlockTimedFrames, [&] { return frames.frame(); }));
}

// args: sprite count, tiny. One iteration is a block pair; the counters are medians over the pairs:
//   engine_cpu_ms, floor_cpu_ms: each side's CPU time per frame (as engine_cpu_ms above);
//   engine_frame_ms, floor_frame_ms: each side's whole frame;
//   cpu_ratio, frame_ratio: the scene's block over the floor's block that follows it;
//   same_image: 1 when the two sides' last frames hash alike, with the draw calls of each.
void BM_SpriteSceneAgainstFloor(benchmark::State& state) {
    World* w = world();
    if (w == nullptr) {
        state.SkipWithError("no EGL context");
        return;
    }
    const int count = int(state.range(0));
    const bool tiny = state.range(1) != 0;
    SceneFrames scene(w, count, tiny, true);
    FloorFrames floor(
        w, GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionTextureColorNoMVP),
        count, tiny);
    for (int i = 0; i < kWarmUpFrames; ++i) {
        scene.frame();
        floor.frame();
    }
    std::vector<double> engineCpu, floorCpu, engineFrame, floorFrame, cpuRatio, frameRatio;
    double sceneHash = 0.0;
    double floorHash = 0.0;
    for (auto _ : state) {
        const FrameTimes e = runBlock(scene);
        sceneHash = surfaceHash();
        const FrameTimes f = runBlock(floor);
        floorHash = surfaceHash();
        engineCpu.push_back(e.engineCpuMs);
        floorCpu.push_back(f.engineCpuMs);
        engineFrame.push_back(e.frameMs);
        floorFrame.push_back(f.frameMs);
        cpuRatio.push_back(e.engineCpuMs / f.engineCpuMs);
        frameRatio.push_back(e.frameMs / f.frameMs);
        state.SetIterationTime((e.frameMs + f.frameMs) * kBlockTimedFrames / 1e3);
    }
    state.counters["engine_cpu_ms"] = median(engineCpu);
    state.counters["floor_cpu_ms"] = median(floorCpu);
    state.counters["engine_frame_ms"] = median(engineFrame);
    state.counters["floor_frame_ms"] = median(floorFrame);
    state.counters["cpu_ratio"] = median(cpuRatio);
    state.counters["frame_ratio"] = median(frameRatio);
    state.counters["same_image"] = sceneHash == floorHash ? 1.0 : 0.0;
    state.counters["draws"] = scene.drawCalls();
    state.counters["floor_draws"] = floor.drawCalls();
}

void spriteCounts(benchmark::internal::Benchmark* b) {
    for (int tiny : {0, 1}) {
        for (int count : {1000, 10000, 50000}) {
            b->Args({count, tiny});
        }
    }
    b->ArgNames({"sprites", "tiny"})
        ->Iterations(kTimedFrames)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SpriteScene)
    ->ArgsProduct({{1000, 10000, 50000}, {0, 1}, {1, 0}})
    ->ArgNames({"sprites", "tiny", "mapped"})
    ->Iterations(kTimedFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteFloor)->Apply(spriteCounts);
BENCHMARK(BM_SpriteSceneAgainstFloor)
    ->ArgsProduct({{10000, 50000}, {0, 1}})
    ->ArgNames({"sprites", "tiny"})
    ->Iterations(kBlockPairs)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteFloorPrecision)
    ->ArgsProduct({{10000}, {0}, {0, 1, 2}})
    ->ArgNames({"sprites", "tiny", "precision"})
    ->Iterations(kTimedFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
