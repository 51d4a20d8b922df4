// TTF labels on a 640 x 960 headless surface, one font (DejaVu Sans 16) and one atlas page, beside the
// floor: the same glyph quads written straight into one buffer and drawn with the same label program,
// one glDrawElements per 16,384 quads. Every frame ends with glFinish.
//
// BM_LabelScene / BM_LabelFloor (labels, letters per label, changing): `changing` labels swap between
// two texts of the same glyphs every frame (half of them), the rest keep theirs.
// BM_BMFontLabelScene / BM_BMFontLabelFloor: the same with bitmap-font labels of one generated page
// (62 glyphs of 10 x 14 pixels); the scene's labels go through the renderer's quad batching, the floor
// draws their quads with the batching's program. BM_LabelsAgainstFloor / BM_BMFontLabelsAgainstFloor run
// the two side by side in one process, in alternating blocks of frames, and report the ratios (labels
// over floor) of each block pair, since a shared machine drifts more between runs than the two differ.
// Medians over the frames:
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

// The labels in the scene, drawn by the scene's visit and the renderer. args: labels, letters per label,
// changing (half the labels change their text each frame).
class LabelSceneFrames {
public:
    LabelSceneFrames(const benchmark::State& state, MakeLabel makeLabel)
        : _changing(state.range(2) != 0), _letters(int(state.range(1))),
          _texts(int(state.range(0)), int(state.range(1))) {
        _scene = scene();
        if (_scene == nullptr) {
            _error = "no EGL context";
            return;
        }
        for (size_t i = 0; i < _texts.first.size(); ++i) {
            Label* label = makeLabel(_texts.first[i]);
            if (label == nullptr) {
                _error = "no font";
                return;
            }
            label->setAnchorPoint(Vec2(0, 0));
            label->setPositionXY(_texts.x[i], _texts.y[i]);
            label->setString(_texts.second[i]);
            label->getContentSize();
            _scene->addChild(label);
            _labels.push_back(label);
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    ~LabelSceneFrames() {
        for (Label* label : _labels) {
            label->removeFromParent();
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    LabelSceneFrames(const LabelSceneFrames&) = delete;
    LabelSceneFrames& operator=(const LabelSceneFrames&) = delete;

    const char* error() const { return _error; }
    double glyphs() const { return double(_labels.size()) * _letters; }
    double draws() const { return double(Director::getInstance()->getRenderer()->getDrawnBatches()); }
    const std::vector<double>& changeMs() const { return _change; }
    double changedGlyphs() const { return double(_labels.size() / 2) * _letters; }

    /// {engine ms, frame ms}; the text changes' time goes to changeMs().
    std::pair<double, double> frame() {
        Renderer* renderer = Director::getInstance()->getRenderer();
        const Clock::time_point start = Clock::now();
        renderer->clear();
        if (_changing) {
            const Clock::time_point before = Clock::now();
            const auto& texts = (_frameNumber % 2 == 0) ? _texts.first : _texts.second;
            for (size_t i = 0; i < _labels.size(); i += 2) {
                _labels[i]->setString(texts[i]);
                _labels[i]->getContentSize();
            }
            _change.push_back(msSince(before, Clock::now()));
        }
        ++_frameNumber;
        renderer->clearDrawStats();
        _scene->render(renderer);
        renderer->render();
        const Clock::time_point submitted = Clock::now();
        glFinish();
        return {msSince(start, submitted), msSince(start, Clock::now())};
    }

private:
    bool _changing;
    int _letters;
    Texts _texts;
    Scene* _scene = nullptr;
    std::vector<Label*> _labels;
    std::vector<double> _change;
    const char* _error = nullptr;
    int _frameNumber = 0;
};

// The floor: every label's quads of both texts taken once from the labels' page atlases; per frame the
// current text's quads, moved to the label's position, are written into one array, copied into one
// buffer and drawn with the labels' program (the label program with its text colour, or the batching's
// program for bitmap fonts), the page texture and the labels' blending.
class LabelFloorFrames {
public:
    LabelFloorFrames(const benchmark::State& state, MakeLabel makeLabel, const char* programName)
        : _changing(state.range(2) != 0), _texts(int(state.range(0)), int(state.range(1))) {
        if (scene() == nullptr) {
            _error = "no EGL context";
            return;
        }
        const size_t count = _texts.first.size();
        _first.resize(count);
        _second.resize(count);
        for (size_t i = 0; i < count; ++i) {
            Label* label = makeLabel(_texts.first[i]);
            if (label == nullptr) {
                _error = "no font";
                return;
            }
            // Held for the run: the page texture the floor draws with is the labels' atlas's.
            label->retain();
            _labels.push_back(label);
            for (auto* target : {&_first[i], &_second[i]}) {
                label->setString(target == &_first[i] ? _texts.first[i] : _texts.second[i]);
                label->getContentSize();
                TextureAtlas* page = label->getPageBatchNodes().at(0)->getTextureAtlas();
                target->assign(page->getQuads(), page->getQuads() + page->getTotalQuads());
                _pageName = page->getTexture()->getName();
            }
            _blend = label->getBlendFunc();
        }
        _quads.resize(count * size_t(state.range(1)));
        std::vector<uint16_t> indices;
        for (uint16_t q = 0; q < kQuadsPerDraw; ++q) {
            for (uint16_t index : {0, 1, 2, 3, 2, 1}) {
                indices.push_back(uint16_t(q * 4 + index));
            }
        }
        _program = GLProgramCache::getInstance()->getGLProgram(programName);
        _textColor = _program->getUniformLocation("u_textColor");
        glGenBuffers(2, _buffers);
        GLStateCache::bindVAO(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, _buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_quads.size() * sizeof(TexturedQuad)), nullptr,
                     GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    ~LabelFloorFrames() {
        if (_buffers[0] != 0) {
            glDeleteBuffers(2, _buffers);
        }
        GLStateCache::enableVertexAttribs(0);
        for (Label* label : _labels) {
            label->release();
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    LabelFloorFrames(const LabelFloorFrames&) = delete;
    LabelFloorFrames& operator=(const LabelFloorFrames&) = delete;

    const char* error() const { return _error; }
    double glyphs() const { return double(_quads.size()); }
    double draws() const { return _draws; }

    /// {engine ms, frame ms}.
    std::pair<double, double> frame() {
        const Clock::time_point start = Clock::now();
        glClear(GL_COLOR_BUFFER_BIT);
        size_t used = 0;
        for (size_t i = 0; i < _first.size(); ++i) {
            const bool swapped = _changing && i % 2 == 0 ? _frameNumber % 2 == 0 : false;
            const std::vector<TexturedQuad>& source = swapped ? _first[i] : _second[i];
            const float dx = _texts.x[i];
            const float dy = _texts.y[i];
            for (const TexturedQuad& q : source) {
                TexturedQuad& out = _quads[used++];
                out = q;
                for (TexturedVertex* v : {&out.tl, &out.bl, &out.tr, &out.br}) {
                    v->vertices.x += dx;
                    v->vertices.y += dy;
                }
            }
        }
        ++_frameNumber;
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        _program->use();
        _program->setUniformsForBuiltins(Mat4::IDENTITY);
        if (_textColor >= 0) {
            _program->setUniformLocationWith4f(_textColor, 1, 1, 1, 1);
        }
        GLStateCache::bindTexture2D(_pageName);
        GLStateCache::blendFunc(_blend.src, _blend.dst);
        glBindBuffer(GL_ARRAY_BUFFER, _buffers[0]);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(used * sizeof(TexturedQuad)), _quads.data());
        GLStateCache::enableVertexAttribs(7);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffers[1]);
        _draws = 0;
        for (size_t firstQuad = 0; firstQuad < used; firstQuad += kQuadsPerDraw) {
            const size_t n = std::min<size_t>(kQuadsPerDraw, used - firstQuad);
            const size_t offset = firstQuad * sizeof(TexturedQuad);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(offset));
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<void*>(offset + 12));
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(offset + 16));
            glDrawElements(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_SHORT, nullptr);
            ++_draws;
        }
        // The renderer's own draws find no buffer of the floor's bound.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        const Clock::time_point submitted = Clock::now();
        glFinish();
        return {msSince(start, submitted), msSince(start, Clock::now())};
    }

private:
    bool _changing;
    Texts _texts;
    std::vector<Label*> _labels;
    std::vector<std::vector<TexturedQuad>> _first, _second;
    std::vector<TexturedQuad> _quads;
    GLuint _pageName = 0;
    BlendFunc _blend = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    GLProgram* _program = nullptr;
    GLint _textColor = -1;
    GLuint _buffers[2] = {0, 0};
    double _draws = 0;
    const char* _error = nullptr;
    int _frameNumber = 0;
};

template <class Frames> void runFrames(benchmark::State& state, Frames& frames) {
    if (frames.error() != nullptr) {
        state.SkipWithError(frames.error());
        return;
    }
    std::vector<double> engine, frame;
    bench::timeFrames(
        state, kWarmUpFrames, [&] { return frames.frame(); }, &engine, &frame);
    report(state, engine, frame, frames.glyphs(), frames.draws());
}

void runLabelScene(benchmark::State& state, MakeLabel makeLabel) {
    LabelSceneFrames labels(state, makeLabel);
    runFrames(state, labels);
    if (labels.error() == nullptr && !labels.changeMs().empty()) {
        state.counters["change_ns_per_glyph"] =
            bench::median(labels.changeMs()) * 1e6 / labels.changedGlyphs();
    }
}

void runLabelFloor(benchmark::State& state, MakeLabel makeLabel, const char* programName) {
    LabelFloorFrames floor(state, makeLabel, programName);
    runFrames(state, floor);
}

// Frames a block of the side-by-side run lets settle (the first follow the other side's frames, whose
// work has just replaced this side's in the caches) and times.
constexpr int kBlockSettleFrames = 2;
constexpr int kBlockTimedFrames = 10;
constexpr int kBlockPairs = 20;

// The labels and their floor side by side in one process: one iteration is a block pair, the two sides
// in an order that turns from pair to pair; the counters are medians over the pairs of each side's
// engine and frame time and of the two ratios, a pair's blocks having run on the same machine at once.
void runLabelsAgainstFloor(benchmark::State& state, MakeLabel makeLabel, const char* programName) {
    LabelSceneFrames labels(state, makeLabel);
    LabelFloorFrames floor(state, makeLabel, programName);
    const char* error = labels.error() != nullptr ? labels.error() : floor.error();
    if (error != nullptr) {
        state.SkipWithError(error);
        return;
    }
    std::vector<double> engine[2], frame[2], engineRatio, frameRatio;
    // The floor's blocks leave the scene, which holds only the labels, undrawn.
    auto block = [&](int side) {
        const auto timed =
            side == 0
                ? bench::blockOfFrames(kBlockSettleFrames, kBlockTimedFrames, [&] { return labels.frame(); })
                : bench::blockOfFrames(kBlockSettleFrames, kBlockTimedFrames, [&] { return floor.frame(); });
        std::vector<double> engineMs, frameMs;
        for (const auto& [e, f] : timed) {
            engineMs.push_back(e);
            frameMs.push_back(f);
        }
        engine[side].push_back(bench::median(engineMs));
        frame[side].push_back(bench::median(frameMs));
    };
    int pair = 0;
    for (auto _ : state) {
        const int first = pair++ % 2;
        block(first);
        block(1 - first);
        engineRatio.push_back(engine[0].back() / engine[1].back());
        frameRatio.push_back(frame[0].back() / frame[1].back());
        state.SetIterationTime((frame[0].back() + frame[1].back()) * kBlockTimedFrames / 1e3);
    }
    state.counters["labels_frame_ms"] = bench::median(frame[0]);
    state.counters["floor_frame_ms"] = bench::median(frame[1]);
    state.counters["labels_engine_ms"] = bench::median(engine[0]);
    state.counters["floor_engine_ms"] = bench::median(engine[1]);
    state.counters["frame_ratio"] = bench::median(frameRatio);
    state.counters["engine_ratio"] = bench::median(engineRatio);
    state.counters["labels_draws"] = labels.draws();
    state.counters["floor_draws"] = floor.draws();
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

void pairedLabelCases(benchmark::internal::Benchmark* b) {
    b->Args({1000, 32, 1})->Args({1000, 10, 0});
    b->ArgNames({"labels", "letters", "changing"})
        ->Iterations(kBlockPairs)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void BM_LabelsAgainstFloor(benchmark::State& state) {
    runLabelsAgainstFloor(state, makeTTFLabel, GLProgram::kShaderNameLabelNormal);
}
void BM_BMFontLabelsAgainstFloor(benchmark::State& state) {
    runLabelsAgainstFloor(state, makeBitmapFontLabel, GLProgram::kShaderNamePositionTextureColorNoMVP);
}

BENCHMARK(BM_LabelsAgainstFloor)->Apply(pairedLabelCases);
BENCHMARK(BM_BMFontLabelsAgainstFloor)->Apply(pairedLabelCases);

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
