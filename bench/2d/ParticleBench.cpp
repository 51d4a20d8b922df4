// 10,000 live particles of one texture on a 640 x 960 headless surface, as one system and as ten systems
// of 1,000, updated and drawn every frame, beside the floor: the same particles moved by a plain loop,
// their quads written straight into one buffer and drawn with one glDrawElements per 16,384 quads. Every
// frame ends with glFinish. Also the time to read and set up a map with one 256 x 256 zlib layer, beside
// its floor (the layer decoded, inflated and its quads written and sent to GL by hand).
//
// The particle cases run 200 frames after 10 untimed ones and report medians over the frames:
//   engine_ms: the updates (emission, ageing, motion, quads) and the scene's rendering, up to glFinish;
//   frame_ms:  the whole frame, glClear to glFinish (the manual time of the iteration);
//   engine_min_ms, frame_min_ms: the fastest frame of each, steadier on a busy machine.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

#include "2d/Camera.h"
#include "2d/ParticleSystemQuad.h"
#include "2d/Scene.h"
#include "2d/TMXTiledMap.h"
#include "HeadlessScene.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/TextJoin.h"
#include "math/Mat4.h"
#include "platform/Image.h"
#include "platform/linux/EglContext.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/RendererCameraHooks.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/TexturedVertex.h"

namespace {

using namespace tessel;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = bench::kSurfaceWidth;
constexpr int kHeight = bench::kSurfaceHeight;
constexpr int kTimedFrames = 200;
constexpr int kWarmUpFrames = 10;
// 16,384 quads of 4 vertices make 65,536 vertices, the most a 16-bit index can reach: the last
// quad's highest index is 16,383 * 4 + 3 = 65,535.
constexpr int kQuadsPerDraw = 16384;
constexpr int kTotalParticles = 10000;
// A fixed step, so the particles move the same distance per frame however long the frame really
// takes.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kSize = 8.0f;
constexpr float kGravityY = -10.0f;

// State shared by the cases here. It is built once by world() and not freed, so a case must leave
// the scene empty for the next one.
struct World {
    Scene* scene = nullptr;
    Texture2D* texture = nullptr;
};

// The static initialiser runs once, on the first call. A null result is kept too, so after a
// failed set-up every later call returns null and each case skips itself.
World* world() {
    static World* made = []() -> World* {
        Scene* scene = bench::headlessScene();
        if (scene == nullptr) {
            return nullptr;
        }
        Director* director = Director::getInstance();
        auto* w = new World();
        w->scene = scene;
        // A 16 x 16 premultiplied disc.
        std::vector<unsigned char> pixels(16 * 16 * 4, 0);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const float d = std::hypot(float(x) - 7.5f, float(y) - 7.5f);
                // Alpha falls from 1 to 0 over the last pixel of an 8-pixel radius. At (7, 7) the
                // distance is about 0.71 and alpha is 255; at (0, 7) it is about 7.52, giving 0.48
                // and alpha 123; the corner at 10.6 clamps to 0.
                const auto a = static_cast<unsigned char>(std::clamp(8.0f - d, 0.0f, 1.0f) * 255.0f);
                unsigned char* p = &pixels[size_t(y * 16 + x) * 4];
                // White multiplied by alpha is alpha in every channel, which is what the GL_ONE,
                // GL_ONE_MINUS_SRC_ALPHA blend in the floor expects.
                p[0] = p[1] = p[2] = p[3] = a;
            }
        }
        auto* image = new Image();
        image->initWithRawData(pixels.data(), int64_t(pixels.size()), 16, 16, 8, true);
        w->texture = director->getTextureCache()->addImage(image, "bench-particle");
        image->release();
        // Holds a reference of our own on the texture, which the cases use through the raw pointer
        // in World; no matching release follows.
        w->texture->retain();
        PoolManager::getInstance()->getCurrentPool()->clear();
        glDisable(GL_DEPTH_TEST);
        return w;
    }();
    return made;
}

double msSince(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void report(benchmark::State& state, const std::vector<double>& engine, const std::vector<double>& frame,
            double draws) {
    state.counters["engine_ms"] = bench::median(engine);
    state.counters["frame_ms"] = bench::median(frame);
    // min_element returns end() for an empty vector, which must not be dereferenced, hence the 0
    // when no frame was recorded.
    state.counters["engine_min_ms"] = engine.empty() ? 0.0 : *std::min_element(engine.begin(), engine.end());
    state.counters["frame_min_ms"] = frame.empty() ? 0.0 : *std::min_element(frame.begin(), frame.end());
    state.counters["draws"] = draws;
    state.SetItemsProcessed(state.iterations() * kTotalParticles);
}

// Each frame is timed by hand: the update and render, then glFinish.
template <class Frame> void runFrames(benchmark::State& state, Frame runFrame, double* draws) {
    std::vector<double> engine;
    std::vector<double> frame;
    // runFrame returns a pair of milliseconds, engine time first and whole frame second. The draw
    // count comes by pointer because the frames write it while they run: it is read after this
    // call and so holds the last frame's value.
    bench::timeFrames(state, kWarmUpFrames, runFrame, &engine, &frame);
    report(state, engine, frame, *draws);
}

// args: number of systems (their particles add up to 10,000)
void BM_ParticleSystems(benchmark::State& state) {
    World* w = world();
    if (w == nullptr) {
        state.SkipWithError("no EGL context");
        return;
    }
    const int systemCount = int(state.range(0));
    // Integer division: 10,000 / 10 gives 1,000 each. Any system count added to the registration
    // must divide 10,000, because report() counts kTotalParticles per frame whatever the division
    // drops.
    const int perSystem = kTotalParticles / systemCount;
    // A fixed seed, set before the systems are built, so code that draws on std::rand starts from
    // the same sequence in each run of the case.
    std::srand(20261215);
    std::vector<ParticleSystemQuad*> systems;
    for (int s = 0; s < systemCount; ++s) {
        ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(perSystem);
        system->setTexture(w->texture);
        // Spaces the systems evenly with a margin at both sides: one system sits at 640 * 1 / 2 =
        // 320, ten run from about 58 to 582.
        system->setPositionXY(float(kWidth) * float(s + 1) / float(systemCount + 1), kHeight * 0.6f);
        system->setDuration(ParticleSystem::kDurationInfinity);
        // Long lives: every particle stays alive through the run, so each frame moves and draws 10,000.
        system->setLife(1000.0f);
        // Nothing is emitted during the run; addParticles below fills each system in one go, after
        // the setters. The 210 frames cover 3.5 seconds of particle time, far below the
        // 1,000-second life.
        system->setEmissionRate(0.0f);
        // The floor repeats these ranges by hand, so change both together: 90 ± 180 degrees is
        // -1.5708 to 4.7124 radians, speed 40 ± 30 is 10 to 70, and the position spread is ±200.
        system->setAngle(90.0f);
        system->setAngleVar(180.0f);
        system->setSpeed(40.0f);
        system->setSpeedVar(30.0f);
        system->setGravity(Vec2(0, kGravityY));
        system->setPosVar(Vec2(200, 200));
        system->setStartSize(kSize);
        system->setEndSize(ParticleSystem::kStartSizeEqualToEndSize);
        system->setStartColor(ColorRGBAF(1, 0.8f, 0.4f, 1));
        system->setEndColor(ColorRGBAF(1, 0.8f, 0.4f, 1));
        system->addParticles(perSystem);
        w->scene->addChild(system);
        systems.push_back(system);
    }
    // Drops the pool's references from creation. From here the scene's child list keeps the
    // systems alive, and the raw pointers in the vector are good until removeAllChildren.
    PoolManager::getInstance()->getCurrentPool()->clear();
    Renderer* renderer = Director::getInstance()->getRenderer();
    double draws = 0;
    auto runFrame = [&] {
        const Clock::time_point start = Clock::now();
        renderer->clear();
        for (ParticleSystemQuad* system : systems) {
            system->update(kDt);
        }
        // Resets the statistics before rendering, so that getDrawnBatches below gives this frame's
        // count and not a running total.
        renderer->clearDrawStats();
        w->scene->render(renderer);
        renderer->render();
        // Taken before glFinish, so the engine figure leaves out the wait for GL to complete; the
        // second clock reading, after glFinish, includes it.
        const Clock::time_point submitted = Clock::now();
        glFinish();
        draws = double(renderer->getDrawnBatches());
        return std::pair{msSince(start, submitted), msSince(start, Clock::now())};
    };
    runFrames(state, runFrame, &draws);
    // The scene is shared between cases, so systems left in it would be rendered again in the next
    // one. The pointers in the vector must not be used after this.
    w->scene->removeAllChildren();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// The floor: the same particles (gravity on a velocity) moved by a plain loop, their quads written into
// one array, copied into one buffer and drawn with one glDrawElements per 16,384 quads.
void BM_ParticleFloor(benchmark::State& state) {
    World* w = world();
    if (w == nullptr) {
        state.SkipWithError("no EGL context");
        return;
    }
    std::mt19937 random(20261215);
    std::uniform_real_distribution<float> spread(-200.0f, 200.0f);
    std::uniform_real_distribution<float> angle(-1.5708f, 4.7124f);
    std::uniform_real_distribution<float> speed(10.0f, 70.0f);
    std::vector<float> x(kTotalParticles), y(kTotalParticles), vx(kTotalParticles), vy(kTotalParticles);
    for (int i = 0; i < kTotalParticles; ++i) {
        x[size_t(i)] = kWidth * 0.5f + spread(random);
        y[size_t(i)] = kHeight * 0.6f + spread(random);
        const float a = angle(random);
        const float s = speed(random);
        // Turns a direction and a speed into components once, so the frame loop needs no
        // trigonometry: angle 0 at speed 40 gives (40, 0).
        vx[size_t(i)] = std::cos(a) * s;
        vy[size_t(i)] = std::sin(a) * s;
    }
    std::vector<TexturedQuad> quads(kTotalParticles);
    std::vector<uint16_t> indices;
    for (uint16_t q = 0; q < kQuadsPerDraw; ++q) {
        // Two triangles per quad, sharing the edge between vertices 1 and 2. Quad 1 gets 4, 5, 6
        // and 7, 6, 5.
        for (uint16_t index : {0, 1, 2, 3, 2, 1}) {
            indices.push_back(uint16_t(q * 4 + index));
        }
    }
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionTextureColorNoMVP);
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    // The element buffer binding belongs to the bound vertex array object, so the default one is
    // selected first; otherwise the bind below would alter whichever object was current.
    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    const size_t bytes = quads.size() * sizeof(TexturedQuad);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    // Reserves storage without filling it: 10,000 quads of four 24-byte vertices, 960,000 bytes.
    // Each frame then overwrites it with glBufferSubData instead of allocating again.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, GL_DYNAMIC_DRAW);
    // The same colour as the engine case in bytes: 1, 0.8 and 0.4 times 255 are 255, 204 and 102.
    const ColorRGBA colour(255, 204, 102, 255);
    const float half = kSize / 2;
    double draws = 0;
    auto runFrame = [&] {
        const Clock::time_point start = Clock::now();
        // glClear obeys the depth mask, and the previous frame left it off, so without this line
        // the depth buffer would not be cleared.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (size_t i = 0; i < quads.size(); ++i) {
            // Velocity changes before position, so the move uses the new speed. Each frame takes
            // 10 / 60, about 0.167, off vy.
            vy[i] += kGravityY * kDt;
            x[i] += vx[i] * kDt;
            y[i] += vy[i] * kDt;
            TexturedQuad& q = quads[i];
            q.tl = {Vec3(x[i] - half, y[i] + half, 0), colour, Vec2(0, 0)};
            q.bl = {Vec3(x[i] - half, y[i] - half, 0), colour, Vec2(0, 1)};
            q.tr = {Vec3(x[i] + half, y[i] + half, 0), colour, Vec2(1, 0)};
            q.br = {Vec3(x[i] + half, y[i] - half, 0), colour, Vec2(1, 1)};
        }
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        program->use();
        // The quads are written in world coordinates already, with no node transform to apply, so
        // the identity matrix is passed.
        program->setUniformsForBuiltins(Mat4::IDENTITY);
        GLStateCache::bindTexture2D(w->texture->getName());
        GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), quads.data());
        // 7 is binary 111: attributes 0, 1 and 2, the three that get pointers below.
        GLStateCache::enableVertexAttribs(7);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        draws = 0;
        // Indices restart at 0 for each draw, so the attribute pointers move on by the quads
        // already drawn. 10,000 quads take one pass with 60,000 indices; 20,000 would take two, of
        // 16,384 and 3,616 quads.
        for (size_t first = 0; first < quads.size(); first += kQuadsPerDraw) {
            const size_t n = std::min<size_t>(kQuadsPerDraw, quads.size() - first);
            const size_t offset = first * sizeof(TexturedQuad);
            // With an array buffer bound, the last argument is a byte offset. A vertex is 24
            // bytes: position at 0, colour at 12 as four bytes scaled to 0..1, texture coordinates
            // at 16. A change to the vertex layout must be repeated here.
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(offset));
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<void*>(offset + 12));
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(offset + 16));
            glDrawElements(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_SHORT, nullptr);
            ++draws;
        }
        const Clock::time_point submitted = Clock::now();
        glFinish();
        return std::pair{msSince(start, submitted), msSince(start, Clock::now())};
    };
    runFrames(state, runFrame, &draws);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, buffers);
    // Turns the attributes off again, since their pointers refer to the buffer just deleted.
    GLStateCache::enableVertexAttribs(0);
}

// Packs three bytes into 24 bits and writes them as four 6-bit digits: 77, 97, 110 become 19, 22,
// 5, 46, which is "TWFu".
std::string base64(const std::vector<unsigned char>& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size() - 2 is unsigned and would wrap round for fewer than
    // two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        for (int shift : {18, 12, 6, 0}) {
            out += kAlphabet[(v >> shift) & 63];
        }
    }
    // One or two bytes may remain; missing bits count as zero and "=" pads to four characters. The
    // single byte 77 gives "TQ==", and 77, 97 give "TWE=".
    const size_t left = bytes.size() - i;
    if (left > 0) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | (left > 1 ? uint32_t(bytes[i + 1]) << 8 : 0);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += left > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The map text in BM_TmxLoad256 spells out 256 and 8 as literals, so these constants and that text
// must change together.
constexpr int kMapSide = 256;
constexpr int kCells = kMapSide * kMapSide;
constexpr int kTileSide = 8;

// The base64 text of the 256 x 256 layer's GIDs (1 to 4, in turn), zlib-compressed.
const std::string& tmxLayerData() {
    // Built once and kept. Both load cases fetch it before their timed loops, so compressing and
    // encoding stay out of the figures.
    static const std::string text = [] {
        std::vector<unsigned char> raw;
        for (int i = 0; i < kCells; ++i) {
            const uint32_t gid = 1 + uint32_t(i % 4);
            for (int shift = 0; shift < 32; shift += 8) {
                // Writes each GID as four bytes, lowest first: GID 3 becomes 3, 0, 0, 0. The whole
                // layer is 262,144 bytes before compression.
                raw.push_back(static_cast<unsigned char>(gid >> shift));
            }
        }
        // compressBound gives the worst-case size for the buffer. compress then replaces
        // packedSize with the length really written, and the resize cuts off the unused tail.
        uLongf packedSize = compressBound(uLong(raw.size()));
        std::vector<unsigned char> packed(packedSize);
        compress(packed.data(), &packedSize, raw.data(), uLong(raw.size()));
        packed.resize(packedSize);
        return base64(packed);
    }();
    return text;
}

// Reading a map with one 256 x 256 zlib layer of 4 tiles and building its layer node (65,536 quads).
void BM_TmxLoad256(benchmark::State& state) {
    World* w = world();
    if (w == nullptr) {
        state.SkipWithError("no EGL context");
        return;
    }
    // The tileset image: 4 tiles of 8 x 8, added to the cache under the name the map gives.
    std::vector<unsigned char> pixels(32 * 8 * 4, 255);
    auto* image = new Image();
    image->initWithRawData(pixels.data(), int64_t(pixels.size()), 32, 8, 8, true);
    Director::getInstance()->getTextureCache()->addImage(image, "/bench/tiles.png");
    image->release();
    const std::string text = tessel::joinText(
        "<map orientation=\"orthogonal\" width=\"256\" height=\"256\" tilewidth=\"8\" tileheight=\"8\">"
        "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\"/>"
        "</tileset><layer name=\"ground\" width=\"256\" height=\"256\"><data encoding=\"base64\" "
        "compression=\"zlib\">",
        tmxLayerData(), "</data></layer></map>");
    for (auto _ : state) {
        // The "/bench" folder joined with the map's "tiles.png" gives the key under which the
        // image was cached above, so the two names must agree.
        TMXTiledMap* map = TMXTiledMap::createWithXML(text, "/bench");
        benchmark::DoNotOptimize(map);
        if (map == nullptr) {
            // SkipWithError does not leave the loop by itself, so the break is needed.
            state.SkipWithError("the map was refused");
            break;
        }
        // Frees the map within its own iteration. Maps therefore do not pile up over the run, and
        // the time to destroy one is part of the figure.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}

// The load's floor: the layer's text decoded by a plain base64 loop and inflated in one call, one quad
// per cell written into one array and sent to a GL buffer beside one index list of 16,384 quads, as the
// layer's atlas holds them. No XML, no nodes.
void BM_TmxLoad256Floor(benchmark::State& state) {
    if (world() == nullptr) {
        state.SkipWithError("no EGL context");
        return;
    }
    const std::string& text = tmxLayerData();
    // Maps a character to its 6-bit value, with -1 for anything outside the alphabet, such as the
    // "=" padding. Lookups cast to uint8_t because plain char may be signed and would give a
    // negative index.
    int8_t digit[256];
    std::fill(std::begin(digit), std::end(digit), int8_t(-1));
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) {
        digit[uint8_t(alphabet[i])] = int8_t(i);
    }
    std::vector<uint16_t> indices;
    for (int q = 0; q < kQuadsPerDraw; ++q) {
        for (int index : {0, 1, 2, 3, 2, 1}) {
            indices.push_back(uint16_t(q * 4 + index));
        }
    }
    const ColorRGBA white(255, 255, 255, 255);
    for (auto _ : state) {
        std::vector<unsigned char> packed;
        packed.reserve(text.size() / 4 * 3);
        uint32_t bits = 0;
        int held = 0;
        for (const char c : text) {
            const int8_t d = digit[uint8_t(c)];
            if (d < 0) {
                continue;
            }
            // held counts the low bits not yet written out; older bits above them are cut off by
            // the cast to a byte. For "TWFu" held goes 6, 12, 10, 8, and the last three steps each
            // yield a byte, leaving 4, 2 and 0. Bits left over before padding are dropped.
            bits = bits << 6 | uint32_t(d);
            held += 6;
            if (held >= 8) {
                held -= 8;
                packed.push_back(static_cast<unsigned char>(bits >> held));
            }
        }
        std::vector<uint32_t> gids(kCells);
        // Goes in as the buffer's capacity and comes back as the inflated length, so a stream that
        // ends early is caught by the size test even when zlib reports success.
        uLongf size = uLongf(kCells * sizeof(uint32_t));
        if (uncompress(reinterpret_cast<Bytef*>(gids.data()), &size, packed.data(), uLong(packed.size())) !=
                Z_OK ||
            size != kCells * sizeof(uint32_t)) {
            state.SkipWithError("the layer did not inflate");
            break;
        }
        std::vector<TexturedQuad> quads(kCells);
        size_t used = 0;
        for (int cell = 0; cell < kCells; ++cell) {
            const uint32_t gid = gids[size_t(cell)];
            // GID 0 marks an empty cell. This layer holds 1 to 4, so every cell yields a quad and
            // used ends at 65,536.
            if (gid == 0) {
                continue;
            }
            // The four tiles lie side by side, each a quarter of the image wide: GID 3 covers u
            // from 0.5 to 0.75.
            const float u0 = float(gid - 1) * 0.25f;
            const float u1 = u0 + 0.25f;
            const float x = float(cell % kMapSide * kTileSide);
            // Map rows run from the top down while y runs up, so the row is flipped: cell 0 lands
            // at (0, 2040), cell 257 in row 1 at (8, 2032), and the last row at y = 0.
            const float y = float((kMapSide - 1 - cell / kMapSide) * kTileSide);
            TexturedQuad& q = quads[used++];
            q.bl = {Vec3(x, y, 0), white, Vec2(u0, 1)};
            q.br = {Vec3(x + kTileSide, y, 0), white, Vec2(u1, 1)};
            q.tl = {Vec3(x, y + kTileSide, 0), white, Vec2(u0, 0)};
            q.tr = {Vec3(x + kTileSide, y + kTileSide, 0), white, Vec2(u1, 0)};
        }
        // Buffers are created, filled and deleted inside the loop so that each iteration pays for
        // the whole upload. Nothing is drawn from them.
        GLuint buffers[2] = {0, 0};
        glGenBuffers(2, buffers);
        GLStateCache::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(used * sizeof(TexturedQuad)), quads.data(), GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDeleteBuffers(2, buffers);
        benchmark::DoNotOptimize(quads.data());
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}

// Manual time makes the reported figure the one measured inside the frame function. Both arguments
// divide 10,000 evenly, as the case requires.
BENCHMARK(BM_ParticleSystems)
    ->Arg(1)
    ->Arg(10)
    ->ArgName("systems")
    ->Iterations(kTimedFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticleFloor)->Iterations(kTimedFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
// The load cases use the library's own timing, since their whole loop body is the work measured,
// with the same 10 iterations for the engine and its floor.
BENCHMARK(BM_TmxLoad256)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TmxLoad256Floor)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
