// The game's two uses of the off-screen and stencil nodes on a 640 x 960 headless surface, each beside
// its floor, the same GL work written by hand. Every frame ends with glFinish.
//
// BM_RenderTexture500 / BM_RenderTexture500Floor: a full-screen render texture in auto draw with a
//   transparent clear holding 500 sprites of one sheet, shown through its sprite. The floor binds an FBO
//   over a texture, clears it, draws the 500 quads from one buffer with one glDrawElements, then draws
//   one full-screen textured quad on the screen.
// BM_InvertedClipping / BM_InvertedClippingFloor: an inverted clipping node with a 256 x 256 disc sprite
//   as its stencil over a full-screen translucent colour layer. The floor draws the stencil clear quad,
//   the stencil quad and the colour quad with the same stencil settings.
//
// Each case runs 200 frames after 10 untimed ones and reports medians over the frames:
//   engine_ms: the scene's visit and the renderer's submission (floor: the GL calls), up to glFinish;
//   frame_ms:  glClear to glFinish (the manual time of the iteration);
//   frame_min_ms: the fastest frame, steadier on a busy machine;
//   ratio (engine cases): frame_ms over the floor's frame_ms, measured just before in this run;
//   mean_byte: the mean of every colour byte on the screen after the last frame (a case and its floor
//              draw the same picture, so the two agree); draws (engine cases): the frame's draw calls.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "2d/ClippingNode.h"
#include "2d/Layer.h"
#include "2d/RenderTexture.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "HeadlessScene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "math/Mat4.h"
#include "platform/Image.h"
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

constexpr int kWidth = bench::kSurfaceWidth;
constexpr int kHeight = bench::kSurfaceHeight;
constexpr int kTimedFrames = 200;
constexpr int kWarmUpFrames = 10;
constexpr int kSpriteCount = 500;
constexpr int kSheetSize = 128;
constexpr int kFrameSize = 32;
constexpr int kDiscSize = 256;

// A premultiplied disc of `size` pixels with a soft edge, its box at (left, top) of a square image.
void paintDisc(std::vector<unsigned char>* pixels, int imageSize, int left, int top, int size, int tint) {
    const float radius = float(size) / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(float(x) + 0.5f - radius, float(y) + 0.5f - radius);
            const float alpha = std::clamp(radius - d, 0.0f, 1.0f);
            unsigned char* p = &(*pixels)[(size_t(top + y) * size_t(imageSize) + size_t(left + x)) * 4];
            p[0] = static_cast<unsigned char>(float(tint) * alpha);
            p[1] = static_cast<unsigned char>(float(255 - tint) * alpha);
            p[2] = static_cast<unsigned char>(128.0f * alpha);
            p[3] = static_cast<unsigned char>(255.0f * alpha);
        }
    }
}

Texture2D* addTexture(const std::vector<unsigned char>& pixels, int size, const char* key) {
    auto* image = new Image();
    image->initWithRawData(pixels.data(), int64_t(pixels.size()), size, size, 8, true);
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(image, key);
    image->release();
    texture->retain();
    return texture;
}

struct World {
    Scene* scene = nullptr;
    // 16 frames of 32 x 32 on a 4 x 4 grid.
    Texture2D* sheet = nullptr;
    Texture2D* disc = nullptr;
};

World* world() {
    static World* made = []() -> World* {
        Scene* scene = bench::headlessScene();
        if (scene == nullptr) {
            return nullptr;
        }
        auto* w = new World();
        w->scene = scene;
        std::vector<unsigned char> sheet(size_t(kSheetSize) * kSheetSize * 4, 0);
        for (int cell = 0; cell < 16; ++cell) {
            paintDisc(&sheet, kSheetSize, (cell % 4) * kFrameSize, (cell / 4) * kFrameSize, kFrameSize,
                      cell * 15);
        }
        w->sheet = addTexture(sheet, kSheetSize, "bench-effects-sheet");
        std::vector<unsigned char> disc(size_t(kDiscSize) * kDiscSize * 4, 0);
        paintDisc(&disc, kDiscSize, 0, 0, kDiscSize, 255);
        w->disc = addTexture(disc, kDiscSize, "bench-effects-disc");
        PoolManager::getInstance()->getCurrentPool()->clear();
        return w;
    }();
    return made;
}

double msSince(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Frame medians of the floors, by case, for the ratios of the engine cases that follow them.
std::map<std::string, double>& floorFrameMs() {
    static std::map<std::string, double> medians;
    return medians;
}

// Runs the frames; each returns {engine ms, frame ms}. A floor stores its median under `name`; an engine
// case reports its ratio to the floor of that name.
template <class Frame>
void runFrames(benchmark::State& state, const std::string& name, bool isFloor, Frame runFrame) {
    std::vector<double> engine;
    std::vector<double> frame;
    bench::timeFrames(state, kWarmUpFrames, runFrame, &engine, &frame);
    const double frameMedian = bench::median(frame);
    state.counters["engine_ms"] = bench::median(engine);
    state.counters["frame_ms"] = frameMedian;
    state.counters["frame_min_ms"] = frame.empty() ? 0.0 : *std::min_element(frame.begin(), frame.end());
    // The last frame's picture, so that a case and its floor can be seen to draw the same.
    std::vector<unsigned char> pixels(size_t(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    double sum = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        sum += pixels[i] + pixels[i + 1] + pixels[i + 2] + pixels[i + 3];
    }
    state.counters["mean_byte"] = sum / double(pixels.size());
    if (isFloor) {
        floorFrameMs()[name] = frameMedian;
    } else if (auto found = floorFrameMs().find(name); found != floorFrameMs().end() && found->second > 0) {
        state.counters["ratio"] = frameMedian / found->second;
    }
}

// The engine's frame: the screen cleared, the scene visited and drawn, glFinish.
std::pair<double, double> sceneFrame(Scene* scene) {
    Renderer* renderer = Director::getInstance()->getRenderer();
    const Clock::time_point start = Clock::now();
    renderer->clear();
    renderer->clearDrawStats();
    scene->render(renderer);
    renderer->render();
    const Clock::time_point submitted = Clock::now();
    glFinish();
    return {msSince(start, submitted), msSince(start, Clock::now())};
}

// The floors' clear of the screen, as the renderer's.
void clearScreen() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClearDepthf(1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
}

// Two triangles per quad over a client-side index list: 0 1 2 and 3 2 1.
std::vector<uint16_t> quadIndices(int quadCount) {
    std::vector<uint16_t> indices;
    for (int q = 0; q < quadCount; ++q) {
        for (int index : {0, 1, 2, 3, 2, 1}) {
            indices.push_back(uint16_t(q * 4 + index));
        }
    }
    return indices;
}

// A white quad over the rectangle; vTop and vBottom are the texture rows at its top and bottom edges.
TexturedQuad quadAt(const Rect& r, float uLeft, float uRight, float vTop, float vBottom) {
    const ColorRGBA white(255, 255, 255, 255);
    TexturedQuad q;
    q.tl = {Vec3(r.getMinX(), r.getMaxY(), 0), white, Vec2(uLeft, vTop)};
    q.bl = {Vec3(r.getMinX(), r.getMinY(), 0), white, Vec2(uLeft, vBottom)};
    q.tr = {Vec3(r.getMaxX(), r.getMaxY(), 0), white, Vec2(uRight, vTop)};
    q.br = {Vec3(r.getMaxX(), r.getMinY(), 0), white, Vec2(uRight, vBottom)};
    return q;
}

// Draws quads of textured vertices from the bound array buffer (or client memory) with one call.
void drawQuads(const void* vertices, const uint16_t* indices, int quadCount) {
    const auto* base = static_cast<const char*>(vertices);
    GLStateCache::enableVertexAttribs(7);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 24, base);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, base + 12);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 24, base + 16);
    glDrawElements(GL_TRIANGLES, GLsizei(quadCount * 6), GL_UNSIGNED_SHORT, indices);
}

// Seeded centres of the sprites, anywhere on the surface, and their frame of the sheet.
struct SpriteLayout {
    std::vector<Vec2> centres;
    std::vector<int> frames;
    SpriteLayout() {
        std::mt19937 random(20261215);
        std::uniform_real_distribution<float> px(0.0f, float(kWidth));
        std::uniform_real_distribution<float> py(0.0f, float(kHeight));
        for (int i = 0; i < kSpriteCount; ++i) {
            centres.emplace_back(px(random), py(random));
            frames.push_back(i % 16);
        }
    }
    static Rect frameRect(int frame) {
        return Rect(float((frame % 4) * kFrameSize), float((frame / 4) * kFrameSize), kFrameSize, kFrameSize);
    }
};

void BM_RenderTexture500Floor(benchmark::State& state) {
    World* w = world();
    if (w == nullptr) {
        state.SkipWithError("no EGL context");
        return;
    }
    const SpriteLayout layout;
    std::vector<TexturedQuad> quads;
    for (int i = 0; i < kSpriteCount; ++i) {
        // Image rows run top first: the frame's top edge is its smaller v.
        const Rect frame = SpriteLayout::frameRect(layout.frames[size_t(i)]);
        const Vec2& c = layout.centres[size_t(i)];
        const Rect place(c.x - kFrameSize / 2.0f, c.y - kFrameSize / 2.0f, kFrameSize, kFrameSize);
        quads.push_back(quadAt(place, frame.getMinX() / kSheetSize, frame.getMaxX() / kSheetSize,
                               frame.getMinY() / kSheetSize, frame.getMaxY() / kSheetSize));
    }
    const std::vector<uint16_t> indices = quadIndices(kSpriteCount);
    // A frame buffer's rows run bottom first.
    const TexturedQuad screen = quadAt(Rect(0, 0, kWidth, kHeight), 0, 1, 1, 0);
    const uint16_t screenIndices[] = {0, 1, 2, 3, 2, 1};

    GLuint target = 0;
    glGenTextures(1, &target);
    GLStateCache::bindTexture2D(target);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads.size() * sizeof(TexturedQuad)), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (!complete) {
        state.SkipWithError("the frame buffer is incomplete");
    }
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionTextureColorNoMVP);
    auto runFrame = [&] {
        const Clock::time_point start = Clock::now();
        clearScreen();
        GLStateCache::bindVAO(0);
        program->use();
        program->setUniformsForBuiltins(Mat4::IDENTITY);
        GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // The pass into the texture: the window's projection fits it, as it is the window's size.
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        GLStateCache::bindTexture2D(w->sheet->getName());
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(quads.size() * sizeof(TexturedQuad)), quads.data());
        drawQuads(nullptr, indices.data(), kSpriteCount);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The texture on the screen, rows flipped.
        GLStateCache::bindTexture2D(target);
        drawQuads(&screen, screenIndices, 1);
        const Clock::time_point submitted = Clock::now();
        glFinish();
        return std::pair{msSince(start, submitted), msSince(start, Clock::now())};
    };
    runFrames(state, "render-texture", true, runFrame);
    state.SetItemsProcessed(state.iterations() * kSpriteCount);
    glDeleteBuffers(1, &buffer);
    glDeleteFramebuffers(1, &fbo);
    GLStateCache::deleteTexture(target);
}

void BM_RenderTexture500(benchmark::State& state) {
    World* w = world();
    if (w == nullptr) {
        state.SkipWithError("no EGL context");
        return;
    }
    RenderTexture* texture = RenderTexture::create(kWidth, kHeight);
    if (texture == nullptr) {
        state.SkipWithError("no render texture");
        return;
    }
    texture->setPositionXY(kWidth / 2.0f, kHeight / 2.0f);
    texture->setAutoDraw(true);
    texture->setClearFlags(GL_COLOR_BUFFER_BIT);
    texture->setClearColor(ColorRGBAF(0, 0, 0, 0));
    const SpriteLayout layout;
    for (int i = 0; i < kSpriteCount; ++i) {
        Sprite* sprite =
            Sprite::createWithTextureRect(w->sheet, SpriteLayout::frameRect(layout.frames[size_t(i)]));
        // Children sit in the node's space, whose origin is the centre of the surface.
        sprite->setPositionVec(layout.centres[size_t(i)] - Vec2(kWidth / 2.0f, kHeight / 2.0f));
        texture->addChild(sprite);
    }
    w->scene->addChild(texture);
    PoolManager::getInstance()->getCurrentPool()->clear();
    runFrames(state, "render-texture", false, [&] { return sceneFrame(w->scene); });
    state.SetItemsProcessed(state.iterations() * kSpriteCount);
    state.counters["draws"] = double(Director::getInstance()->getRenderer()->getDrawnBatches());
    w->scene->removeChild(texture);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

void BM_InvertedClippingFloor(benchmark::State& state) {
    World* w = world();
    if (w == nullptr) {
        state.SkipWithError("no EGL context");
        return;
    }
    GLProgram* textured =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionTextureColorNoMVP);
    GLProgram* coloured =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionColorNoMVP);
    GLProgram* plain = GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionUColor);
    const GLint plainColour = glGetUniformLocation(plain->getProgram(), "u_color");
    if (plainColour < 0) {
        state.SkipWithError("no u_color in the plain program");
        return;
    }
    const TexturedQuad stencil = quadAt(
        Rect((kWidth - kDiscSize) / 2.0f, (kHeight - kDiscSize) / 2.0f, kDiscSize, kDiscSize), 0, 1, 0, 1);
    const uint16_t quadIndex[] = {0, 1, 2, 3, 2, 1};
    static const GLfloat kClipCorners[] = {-1, -1, 1, -1, 1, 1, -1, 1};
    // The layer's corners and their colour, black at alpha 160, in two arrays as the layer sends them.
    const GLfloat layerCorners[] = {0, 0, 0, kWidth, 0, 0, 0, kHeight, 0, kWidth, kHeight, 0};
    const float a = 160.0f / 255.0f;
    const GLfloat layerColours[] = {0, 0, 0, a, 0, 0, 0, a, 0, 0, 0, a, 0, 0, 0, a};
    auto runFrame = [&] {
        const Clock::time_point start = Clock::now();
        clearScreen();
        GLStateCache::bindVAO(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnable(GL_STENCIL_TEST);
        glStencilMask(1);
        // Inverted: the bit to 1 everywhere, then the stencil clears it.
        glStencilFunc(GL_NEVER, 1, 1);
        glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
        plain->use();
        plain->setUniformsForBuiltins(Mat4::IDENTITY, Mat4::IDENTITY, 0);
        glUniform4f(plainColour, 1, 1, 1, 1);
        GLStateCache::enableVertexAttribs(1u << GLProgram::VERTEX_ATTRIB_POSITION);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, kClipCorners);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        glStencilOp(GL_ZERO, GL_KEEP, GL_KEEP);
        textured->use();
        textured->setUniformsForBuiltins(Mat4::IDENTITY);
        GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        GLStateCache::bindTexture2D(w->disc->getName());
        drawQuads(&stencil, quadIndex, 1);
        // The colour where the bit stayed set.
        glStencilFunc(GL_EQUAL, 1, 1);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        coloured->use();
        coloured->setUniformsForBuiltins(Mat4::IDENTITY);
        GLStateCache::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        GLStateCache::enableVertexAttribs((1u << GLProgram::VERTEX_ATTRIB_POSITION) |
                                          (1u << GLProgram::VERTEX_ATTRIB_COLOR));
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, layerCorners);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, layerColours);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glStencilMask(0xFF);
        glDisable(GL_STENCIL_TEST);
        const Clock::time_point submitted = Clock::now();
        glFinish();
        return std::pair{msSince(start, submitted), msSince(start, Clock::now())};
    };
    runFrames(state, "inverted-clipping", true, runFrame);
}

void BM_InvertedClipping(benchmark::State& state) {
    World* w = world();
    if (w == nullptr) {
        state.SkipWithError("no EGL context");
        return;
    }
    Sprite* disc = Sprite::createWithTexture(w->disc);
    disc->setPositionXY(kWidth / 2.0f, kHeight / 2.0f);
    ClippingNode* clipper = ClippingNode::createWithStencil(disc);
    clipper->setInverted(true);
    clipper->addChild(LayerColor::createWithColor(ColorRGBA(0, 0, 0, 160)));
    w->scene->addChild(clipper);
    PoolManager::getInstance()->getCurrentPool()->clear();
    runFrames(state, "inverted-clipping", false, [&] { return sceneFrame(w->scene); });
    state.counters["draws"] = double(Director::getInstance()->getRenderer()->getDrawnBatches());
    w->scene->removeChild(clipper);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// Each floor runs just before its case, so the case can report the ratio.
BENCHMARK(BM_RenderTexture500Floor)->Iterations(kTimedFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderTexture500)->Iterations(kTimedFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvertedClippingFloor)->Iterations(kTimedFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvertedClipping)->Iterations(kTimedFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
