// One frame of N sprite-like quad commands (one quad each, own model-view) queued, sorted, batched and
// drawn by the renderer, with one texture and with four textures interleaved, beside the floor of the
// same vertices written straight into one buffer and drawn with one glDrawElements call. Every frame
// ends with glFinish, so queued GL work is paid inside the frame; quads are 2 x 2 pixels on a 64 x 64
// pbuffer so that fill stays small beside the submission cost. With four textures interleaved quad by
// quad, keeping the order leaves one draw call per quad; that case reads against the same floor.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/Configuration.h"
#include "base/Director.h"
#include "math/Mat4.h"
#include "platform/linux/EglContext.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"
#include "renderer/TexturedVertex.h"

namespace {

using namespace tessel;

constexpr int kSurfaceSize = 64;

// The context, the programs and the projection, made once for the whole run.
bool setUpGl() {
    static bool ready = [] {
        static EglContext context;
        if (!context.initHeadless(kSurfaceSize, kSurfaceSize)) {
            return false;
        }
        Director* director = Director::getInstance();
        Configuration::getInstance()->gatherGPUInfo();
        GLProgramCache::getInstance();
        Mat4 projection;
        Mat4::createOrthographicOffCenter(0, kSurfaceSize, 0, kSurfaceSize, -1024, 1024, &projection);
        director->loadMatrix(MatrixStackType::Projection, projection);
        glViewport(0, 0, kSurfaceSize, kSurfaceSize);
        glDisable(GL_DEPTH_TEST);
        return true;
    }();
    return ready;
}

GLuint makeTexture(uint32_t rgba) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    GLStateCache::bindTexture2D(texture);
    const uint8_t bytes[4] = {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

// N 2 x 2 quads in local space, each placed by its own model-view on a grid over the surface.
struct Sprites {
    explicit Sprites(int count) : quads(size_t(count)), modelViews(size_t(count)) {
        for (int i = 0; i < count; ++i) {
            TexturedQuad& q = quads[size_t(i)];
            const ColorRGBA white = ColorRGBA::WHITE;
            q.tl = {Vec3(0, 2, 0), white, Vec2(0, 1)};
            q.bl = {Vec3(0, 0, 0), white, Vec2(0, 0)};
            q.tr = {Vec3(2, 2, 0), white, Vec2(1, 1)};
            q.br = {Vec3(2, 0, 0), white, Vec2(1, 0)};
            Mat4::createTranslation(float(i % 31) * 2, float((i / 31) % 31) * 2, 0, &modelViews[size_t(i)]);
        }
    }
    std::vector<TexturedQuad> quads;
    std::vector<Mat4> modelViews;
};

void rendererFrame(benchmark::State& state, int textureCount) {
    if (!setUpGl()) {
        state.SkipWithError("no EGL context");
        return;
    }
    const int count = int(state.range(0));
    Sprites sprites(count);
    std::vector<GLuint> textures;
    for (int t = 0; t < textureCount; ++t) {
        textures.push_back(makeTexture(0xFFFFFFFFu - uint32_t(t) * 0x20202000u));
    }
    GLProgramState* programState =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderNamePositionTextureColorNoMVP);
    auto renderer = std::make_unique<Renderer>();
    renderer->initGLView();
    std::vector<QuadCommand> commands(static_cast<size_t>(count));

    auto frame = [&] {
        for (int i = 0; i < count; ++i) {
            QuadCommand& command = commands[size_t(i)];
            command.init(0, textures[size_t(i % textureCount)], programState, BlendFunc::ALPHA_PREMULTIPLIED,
                         &sprites.quads[size_t(i)], 1, sprites.modelViews[size_t(i)], 0);
            renderer->addCommand(&command);
        }
        renderer->clearDrawStats();
        renderer->render();
        glFinish();
    };
    frame(); // untimed: first uploads and program set-up
    for (auto _ : state) {
        frame();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["draws"] = double(renderer->getDrawnBatches());
    state.counters["vertices"] = double(renderer->getDrawnVertices());
    for (GLuint texture : textures) {
        GLStateCache::deleteTexture(texture);
    }
}

void BM_Renderer_QuadsOneTexture(benchmark::State& state) {
    rendererFrame(state, 1);
}

void BM_Renderer_QuadsFourTexturesInterleaved(benchmark::State& state) {
    rendererFrame(state, 4);
}

// The floor: the frame's vertices, already in place, copied into one orphaned buffer and drawn with one
// glDrawElements of 32-bit indices, with the same program, texture and blending.
void BM_QuadFloor_OneDraw(benchmark::State& state) {
    if (!setUpGl()) {
        state.SkipWithError("no EGL context");
        return;
    }
    const int count = int(state.range(0));
    Sprites sprites(count);
    std::vector<TexturedVertex> vertices(size_t(count) * 4);
    for (int i = 0; i < count; ++i) {
        const TexturedVertex* corners = &sprites.quads[size_t(i)].tl;
        for (int k = 0; k < 4; ++k) {
            TexturedVertex v = corners[k];
            sprites.modelViews[size_t(i)].transformPoint(&v.vertices);
            vertices[size_t(i) * 4 + size_t(k)] = v;
        }
    }
    std::vector<uint32_t> indices;
    for (uint32_t q = 0; q < uint32_t(count); ++q) {
        for (uint32_t index : {0u, 1u, 2u, 3u, 2u, 1u}) {
            indices.push_back(q * 4 + index);
        }
    }
    GLuint texture = makeTexture(0xFFFFFFFFu);
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionTextureColorNoMVP);
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    const size_t bytes = vertices.size() * sizeof(TexturedVertex);

    auto frame = [&] {
        program->use();
        program->setUniformsForBuiltins(Mat4());
        GLStateCache::bindTexture2D(texture);
        GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), nullptr, GL_DYNAMIC_DRAW);
        void* mapped = GLExtensions::mapBuffer(GL_ARRAY_BUFFER);
        if (mapped != nullptr) {
            std::memcpy(mapped, vertices.data(), bytes);
            GLExtensions::unmapBuffer(GL_ARRAY_BUFFER);
        } else {
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices.data());
        }
        GLStateCache::enableVertexAttribs(7);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(0));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<void*>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(16));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_INT, nullptr);
        glFinish();
    };
    frame();
    for (auto _ : state) {
        frame();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["draws"] = 1;
    state.counters["vertices"] = double(indices.size());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, buffers);
    GLStateCache::enableVertexAttribs(0);
    GLStateCache::deleteTexture(texture);
}

} // namespace

BENCHMARK(BM_QuadFloor_OneDraw)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Renderer_QuadsOneTexture)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Renderer_QuadsFourTexturesInterleaved)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
