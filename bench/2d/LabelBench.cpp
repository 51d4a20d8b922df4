// TTF labels on a 640 x 960 headless surface, one font (DejaVu Sans 16) and one atlas page, beside the
// floor: the same glyph quads written straight into one buffer and drawn with the same label program,
// one glDrawElements per 16,384 quads. Every frame ends with glFinish.
//
// BM_LabelScene / BM_LabelFloor (labels, letters per label, changing): `changing` labels swap between
// two texts of the same glyphs every frame (half of them), the rest keep theirs.
// BM_BMFontLabelScene / BM_BMFontLabelFloor: the same with bitmap-font labels of one generated page
// (62 glyphs of 10 x 14 pixels); the scene's labels go through the renderer's quad batching, the floor
// draws their quads with the batching's program. Medians over the frames:
//   engine_ms: text changes, the scene's visit (layout of the changed labels, culling, queuing) and the
//              renderer's submission, up to glFinish; frame_ms: glClear to glFinish;
//   change_ns_per_glyph (scene only): setString plus the relayout of the changed labels, per glyph.
// BM_FirstRenderCJK (distance field): a fresh atlas renders 500 CJK glyphs of WenQuanYi Micro Hei 24 for
// one label and uploads them; ns_per_glyph is the whole layout divided by 500.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "2d/Camera.h"
#include "2d/FontAtlasCache.h"
#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/SpriteBatchNode.h"
#include "HeadlessScene.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/TextJoin.h"
#include "platform/linux/EglContext.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/RendererCameraHooks.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TexturedVertex.h"
#include "support/PngFile.h"
#include "support/TempFolder.h"

namespace {

using namespace tessel;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = bench::kSurfaceWidth;
constexpr int kHeight = bench::kSurfaceHeight;
constexpr int kTimedFrames = 100;
constexpr int kWarmUpFrames = 5;
constexpr int kQuadsPerDraw = 16384;
constexpr float kFontSize = 16.0f;
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

Scene* scene() {
    return bench::headlessScene();
}

const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The bitmap font: one 512 x 32 page of the alphabet's glyphs, 31 to a row, each a distinct pattern of
// opaque white pixels, and its text description; written once into a temporary folder removed at exit.
class GeneratedBitmapFont {
public:
    static constexpr int kGlyphWidth = 10;
    static constexpr int kGlyphHeight = 14;
    static constexpr int kPageWidth = 512;
    static constexpr int kPageHeight = 32;

    static const std::string& path() {
        static GeneratedBitmapFont font;
        return font._fnt;
    }

private:
    GeneratedBitmapFont() {
        std::vector<uint8_t> pixels(size_t(kPageWidth) * kPageHeight * 4, 0);
        std::string chars;
        for (size_t i = 0; i < kAlphabet.size(); ++i) {
            const int x0 = int(i % 31) * (kGlyphWidth + 2);
            const int y0 = int(i / 31) * (kGlyphHeight + 2);
            for (int y = 0; y < kGlyphHeight; ++y) {
                for (int x = 0; x < kGlyphWidth; ++x) {
                    if ((x * 7 + y * 3 + int(i)) % 5 != 0) {
                        uint8_t* p = &pixels[(size_t(y0 + y) * kPageWidth + size_t(x0 + x)) * 4];
                        p[0] = p[1] = p[2] = p[3] = 255;
                    }
                }
            }
            chars += tessel::joinText("char id=", int(kAlphabet[i]), " x=", x0, " y=", y0,
                                      " width=", kGlyphWidth, " height=", kGlyphHeight,
                                      " xoffset=0 yoffset=1 xadvance=", kGlyphWidth + 1, " page=0 chnl=15\n");
        }
        const std::string page = _folder.file("page.png");
        _fnt = _folder.file("bench.fnt");
        std::FILE* file = std::fopen(_fnt.c_str(), "wb");
        if (!test::writePngFile(page, kPageWidth, kPageHeight, pixels, true) || file == nullptr) {
            std::fprintf(stderr, "label bench: cannot write the bitmap font into '%s'\n",
                         _folder.path().c_str());
            if (file != nullptr) {
                std::fclose(file);
            }
            return;
        }
        const std::string text = tessel::joinText(
            "info face=\"Bench\" size=14\ncommon lineHeight=16 base=13 scaleW=", kPageWidth,
            " scaleH=", kPageHeight, " pages=1\npage id=0 file=\"page.png\"\nchars count=", kAlphabet.size(),
            "\n", chars);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    test::TempFolder _folder{"tessel-bmfont-bench"};
    std::string _fnt;
};

Label* makeTTFLabel(const std::string& text) {
    return Label::createWithTTF(text, kFont, kFontSize);
}

Label* makeBitmapFontLabel(const std::string& text) {
    Label* label = Label::create();
    if (!label->setBMFontFilePath(GeneratedBitmapFont::path())) {
        return nullptr;
    }
    label->setString(text);
    return label;
}

using MakeLabel = Label* (*)(const std::string& text);

double msSince(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// Two texts per label of the same length from one alphabet: a change never needs a new glyph.
struct Texts {
    Texts(int labels, int letters) {
        const std::string& alphabet = kAlphabet;
        std::mt19937 random(20261215);
        std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
        for (int i = 0; i < labels * 2; ++i) {
            std::string text;
            for (int c = 0; c < letters; ++c) {
                text += alphabet[pick(random)];
            }
            (i % 2 == 0 ? first : second).push_back(text);
        }
        std::uniform_real_distribution<float> px(0.0f, kWidth - 200.0f);
        std::uniform_real_distribution<float> py(0.0f, kHeight - 20.0f);
        for (int i = 0; i < labels; ++i) {
            x.push_back(px(random));
            y.push_back(py(random));
        }
    }
    std::vector<std::string> first, second;
    std::vector<float> x, y;
};

void report(benchmark::State& state, const std::vector<double>& engine, const std::vector<double>& frame,
            double glyphs, double draws) {
    state.counters["engine_ms"] = bench::median(engine);
    state.counters["frame_ms"] = bench::median(frame);
    state.counters["engine_min_ms"] = engine.empty() ? 0.0 : *std::min_element(engine.begin(), engine.end());
    state.counters["frame_min_ms"] = frame.empty() ? 0.0 : *std::min_element(frame.begin(), frame.end());
    state.counters["glyphs"] = glyphs;
    state.counters["draws"] = draws;
}

// args: labels, letters per label, changing (half the labels change their text each frame)
void runLabelScene(benchmark::State& state, MakeLabel makeLabel) {
    Scene* s = scene();
    if (s == nullptr) {
        state.SkipWithError("no EGL context");
        return;
    }
    const int count = int(state.range(0));
    const int letters = int(state.range(1));
    const bool changing = state.range(2) != 0;
    Texts texts(count, letters);
    std::vector<Label*> labels;
    for (int i = 0; i < count; ++i) {
        Label* label = makeLabel(texts.first[size_t(i)]);
        if (label == nullptr) {
            state.SkipWithError("no font");
            return;
        }
        label->setAnchorPoint(Vec2(0, 0));
        label->setPositionXY(texts.x[size_t(i)], texts.y[size_t(i)]);
        label->setString(texts.second[size_t(i)]);
        label->getContentSize();
        s->addChild(label);
        labels.push_back(label);
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
    Renderer* renderer = Director::getInstance()->getRenderer();
    std::vector<double> engine, frame, change;
    int frameNumber = 0;
    auto runFrame = [&] {
        const Clock::time_point start = Clock::now();
        renderer->clear();
        double changeMs = 0;
        if (changing) {
            const Clock::time_point before = Clock::now();
            const auto& texts1 = (frameNumber % 2 == 0) ? texts.first : texts.second;
            for (size_t i = 0; i < labels.size(); i += 2) {
                labels[i]->setString(texts1[i]);
                labels[i]->getContentSize();
            }
            changeMs = msSince(before, Clock::now());
        }
        ++frameNumber;
        renderer->clearDrawStats();
        s->render(renderer);
        renderer->render();
        const Clock::time_point submitted = Clock::now();
        glFinish();
        return std::tuple{msSince(start, submitted), msSince(start, Clock::now()), changeMs};
    };
    for (int i = 0; i < kWarmUpFrames; ++i) {
        runFrame();
    }
    for (auto _ : state) {
        const auto [engineMs, frameMs, changeMs] = runFrame();
        engine.push_back(engineMs);
        frame.push_back(frameMs);
        change.push_back(changeMs);
        state.SetIterationTime(frameMs / 1e3);
    }
    report(state, engine, frame, double(count) * letters, double(renderer->getDrawnBatches()));
    if (changing) {
        state.counters["change_ns_per_glyph"] = bench::median(change) * 1e6 / (double(count / 2) * letters);
    }
    s->removeAllChildren();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// The floor: every label's quads of both texts taken once from the labels' page atlases; per frame the
// current text's quads, moved to the label's position, are written into one array, copied into one
// buffer and drawn with the labels' program (the label program with its text colour, or the batching's
// program for bitmap fonts), the page texture and the labels' blending.
void runLabelFloor(benchmark::State& state, MakeLabel makeLabel, const char* programName) {
    Scene* s = scene();
    if (s == nullptr) {
        state.SkipWithError("no EGL context");
        return;
    }
    const int count = int(state.range(0));
    const int letters = int(state.range(1));
    const bool changing = state.range(2) != 0;
    Texts texts(count, letters);
    std::vector<std::vector<TexturedQuad>> first(static_cast<size_t>(count));
    std::vector<std::vector<TexturedQuad>> second(static_cast<size_t>(count));
    GLuint pageName = 0;
    BlendFunc blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    for (int i = 0; i < count; ++i) {
        Label* label = makeLabel(texts.first[size_t(i)]);
        if (label == nullptr) {
            state.SkipWithError("no font");
            return;
        }
        for (auto* target : {&first[size_t(i)], &second[size_t(i)]}) {
            label->setString(target == &first[size_t(i)] ? texts.first[size_t(i)] : texts.second[size_t(i)]);
            label->getContentSize();
            TextureAtlas* page = label->getPageBatchNodes().at(0)->getTextureAtlas();
            target->assign(page->getQuads(), page->getQuads() + page->getTotalQuads());
            pageName = page->getTexture()->getName();
        }
        blend = label->getBlendFunc();
    }
    std::vector<TexturedQuad> quads(size_t(count) * size_t(letters));
    std::vector<uint16_t> indices;
    for (uint16_t q = 0; q < kQuadsPerDraw; ++q) {
        for (uint16_t index : {0, 1, 2, 3, 2, 1}) {
            indices.push_back(uint16_t(q * 4 + index));
        }
    }
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(programName);
    const GLint textColor = program->getUniformLocation("u_textColor");
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads.size() * sizeof(TexturedQuad)), nullptr, GL_DYNAMIC_DRAW);
    double draws = 0;
    std::vector<double> engine, frame;
    int frameNumber = 0;
    auto runFrame = [&] {
        const Clock::time_point start = Clock::now();
        glClear(GL_COLOR_BUFFER_BIT);
        size_t used = 0;
        for (size_t i = 0; i < size_t(count); ++i) {
            const bool swapped = changing && i % 2 == 0 ? frameNumber % 2 == 0 : false;
            const std::vector<TexturedQuad>& source = swapped ? first[i] : second[i];
            const float dx = texts.x[i];
            const float dy = texts.y[i];
            for (const TexturedQuad& q : source) {
                TexturedQuad& out = quads[used++];
                out = q;
                for (TexturedVertex* v : {&out.tl, &out.bl, &out.tr, &out.br}) {
                    v->vertices.x += dx;
                    v->vertices.y += dy;
                }
            }
        }
        ++frameNumber;
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        program->use();
        program->setUniformsForBuiltins(Mat4::IDENTITY);
        if (textColor >= 0) {
            program->setUniformLocationWith4f(textColor, 1, 1, 1, 1);
        }
        GLStateCache::bindTexture2D(pageName);
        GLStateCache::blendFunc(blend.src, blend.dst);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(used * sizeof(TexturedQuad)), quads.data());
        GLStateCache::enableVertexAttribs(7);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        draws = 0;
        for (size_t firstQuad = 0; firstQuad < used; firstQuad += kQuadsPerDraw) {
            const size_t n = std::min<size_t>(kQuadsPerDraw, used - firstQuad);
            const size_t offset = firstQuad * sizeof(TexturedQuad);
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
    bench::timeFrames(state, kWarmUpFrames, runFrame, &engine, &frame);
    report(state, engine, frame, double(count) * letters, draws);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, buffers);
    GLStateCache::enableVertexAttribs(0);
    PoolManager::getInstance()->getCurrentPool()->clear();
}

void labelCases(benchmark::internal::Benchmark* b) {
    b->Args({1000, 32, 1})->Args({1000, 10, 0});
    b->ArgNames({"labels", "letters", "changing"})
        ->Iterations(kTimedFrames)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void BM_LabelScene(benchmark::State& state) {
    runLabelScene(state, makeTTFLabel);
}
void BM_LabelFloor(benchmark::State& state) {
    runLabelFloor(state, makeTTFLabel, GLProgram::kShaderNameLabelNormal);
}
void BM_BMFontLabelScene(benchmark::State& state) {
    runLabelScene(state, makeBitmapFontLabel);
}
void BM_BMFontLabelFloor(benchmark::State& state) {
    runLabelFloor(state, makeBitmapFontLabel, GLProgram::kShaderNamePositionTextureColorNoMVP);
}

BENCHMARK(BM_LabelScene)->Apply(labelCases);
BENCHMARK(BM_LabelFloor)->Apply(labelCases);
BENCHMARK(BM_BMFontLabelScene)->Apply(labelCases);
BENCHMARK(BM_BMFontLabelFloor)->Apply(labelCases);

// arg: distance field
void BM_FirstRenderCJK(benchmark::State& state) {
    if (scene() == nullptr) {
        state.SkipWithError("no EGL context");
        return;
    }
    constexpr int kGlyphs = 500;
    std::string text;
    for (char32_t ch = 0x4E00; ch < 0x4E00 + kGlyphs; ++ch) {
        text += char(0xE0 | (ch >> 12));
        text += char(0x80 | ((ch >> 6) & 0x3F));
        text += char(0x80 | (ch & 0x3F));
    }
    TTFConfig config;
    config.fontFilePath = kCjkFont;
    config.fontSize = 24;
    config.distanceFieldEnabled = state.range(0) != 0;
    std::vector<double> times;
    for (auto _ : state) {
        // No label holds the atlas between iterations: each starts from an empty one.
        const Clock::time_point start = Clock::now();
        Label* label = Label::create();
        label->setTTFConfig(config);
        label->setString(text);
        label->getContentSize();
        glFinish();
        const double ms = msSince(start, Clock::now());
        times.push_back(ms);
        state.SetIterationTime(ms / 1e3);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.counters["ns_per_glyph"] = bench::median(times) * 1e6 / kGlyphs;
    state.counters["atlases_left"] = double(FontAtlasCache::getCount());
}

BENCHMARK(BM_FirstRenderCJK)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("df")
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
