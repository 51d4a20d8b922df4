// A screen of 500 widgets on a 640 x 960 headless surface beside its floor, the same pictures made of
// plain nodes. The screen: a vertical layout of 25 rows, horizontal and relative layouts in turn, each
// 4 % of the screen high with a nine-slice background from one sheet, holding 19 widgets each: buttons
// with titles, image views and texts, all text in DejaVu Sans 12 (its atlas filled before timing). The
// floor: under plain nodes of the same nesting, one sprite per nine-slice piece and per picture, and
// plain labels with the same strings, made and placed by a hand-written loop.
//
// BM_*ScreenBuild: making the tree, laying it out and drawing the first frame, up to glFinish (the tree
// is removed outside the timing). BM_*ScreenFrame: one more frame of the unchanged tree. The widget
// cases report ratio_to_floor against the floor case of the same kind run just before.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "HeadlessScene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/TextJoin.h"
#include "platform/Image.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/LayoutParameter.h"
#include "ui/Text.h"

namespace {

using namespace tessel;
using Clock = std::chrono::steady_clock;

// 25 rows of 4 % add up to the whole height of the surface, and 25 x 19 cells plus the 25 rows
// themselves give the 500 widgets. Changing this count means changing both 0.04 factors, here and
// in buildWidgetScreen.
constexpr int kRows = 25;
constexpr int kPerRow = 19;
constexpr float kRowHeight = bench::kSurfaceHeight * 0.04f;
// 640 / 19 is about 33.7, so a 16-wide picture leaves room before the next cell. The floor and the
// relative rows both place their columns by this step.
constexpr float kCellWidth = float(bench::kSurfaceWidth) / kPerRow;
constexpr float kFontSize = 12.0f;
constexpr float kInset = 8.0f;
constexpr int kFrames = 50;
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The sheet: "panel" 24 x 24 at (0, 0), "button" 16 x 16 at (24, 0), "icon" 16 x 16 at (40, 0).
const Rect kPanel(0, 0, 24, 24);
const Rect kButton(24, 0, 16, 16);
const Rect kIcon(40, 0, 16, 16);

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Built once, by the first case that gets past its scene check, and the same pointer is handed out
// afterwards. Both cases call it before their timing starts, so the texture, the frames and the
// glyphs cost the measured code nothing.
Texture2D* sheet() {
    static Texture2D* texture = [] {
        std::vector<unsigned char> pixels(64 * 64 * 4, 255);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                unsigned char* p = &pixels[size_t((y * 64 + x) * 4)];
                // The x ranges pick the colours, and alpha stays 255 from the fill: the panel is
                // (90, 60, 40) with a blue edge two pixels wide at its left and top, the button
                // (250, 60, 40), the icon (250, 200, 40).
                p[0] = x < 24 ? 90 : 250;
                p[1] = x >= 40 ? 200 : 60;
                p[2] = x < 24 && (x < 2 || y < 2) ? 255 : 40;
            }
        }
        auto* image = new Image();
        image->initWithRawData(pixels.data(), int64_t(pixels.size()), 64, 64, 8, false);
        Texture2D* made = Director::getInstance()->getTextureCache()->addImage(image, "/bench/ui-sheet");
        image->release();
        SpriteFrameCache* frames = SpriteFrameCache::getInstance();
        // Only the first entry spells out std::pair; it fixes the element type that the braced
        // entries after it are converted to.
        for (const auto& [name, rect] : {std::pair{"panel", kPanel}, {"button", kButton}, {"icon", kIcon}}) {
            frames->addSpriteFrame(SpriteFrame::createWithTexture(made, rect, false, Vec2::ZERO, rect.size),
                                   name);
        }
        // One label of every character used keeps the font's atlas filled and cached for the program.
        Label* warm = Label::createWithTTF("Item 0123456789 OK", kFont, kFontSize);
        warm->getContentSize();
        // This extra reference keeps the label alive when the cases clear the autorelease pool.
        warm->retain();
        return made;
    }();
    return texture;
}

// Row 2, column 3 gives "OK 2"; row 2, column 5 gives "Item 43", from 2 * 19 + 5. The warm-up
// label in sheet() must hold each character these strings can use.
std::string textOf(int row, int column) {
    return column % 3 == 0 ? tessel::joinText("OK ", row) : tessel::joinText("Item ", row * kPerRow + column);
}

// Draws the scene once and returns the milliseconds taken. glFinish blocks until the GL work is
// complete, so the figure covers the drawing and not just the queuing of commands.
double renderFrame() {
    const Clock::time_point start = Clock::now();
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->clear();
    // Resetting the counts for each frame lets frameCase read the batches of the last frame alone.
    renderer->clearDrawStats();
    bench::headlessScene()->render(renderer);
    renderer->render();
    glFinish();
    return msSince(start);
}

// --- The widget screen -------------------------------------------------------------------------------------

ui::Widget* makeWidget(int row, int column) {
    const std::string text = textOf(row, column);
    // Over 19 columns this makes 7 buttons, 6 image views and 6 texts. buildPlainScreen repeats
    // the same column % 3 choice, and the two must stay in step for the ratio to mean anything.
    switch (column % 3) {
    case 0: {
        ui::Button* button =
            ui::Button::createWithTextures("button", "", "", ui::Widget::TextureResType::PLIST);
        button->setTitleFontName(kFont);
        button->setTitleFontSize(kFontSize);
        button->setTitleText(text);
        return button;
    }
    case 1:
        return ui::ImageView::create("icon", ui::Widget::TextureResType::PLIST);
    default:
        return ui::Text::create(text, kFont, kFontSize);
    }
}

ui::Layout* buildWidgetScreen() {
    ui::Layout* root = ui::Layout::create();
    root->setLayoutType(ui::Layout::Type::VERTICAL);
    root->setContentSize(Size(bench::kSurfaceWidth, bench::kSurfaceHeight));
    for (int r = 0; r < kRows; ++r) {
        ui::Layout* row = ui::Layout::create();
        // Even rows are horizontal and odd rows relative: 13 of one and 12 of the other.
        const bool relative = r % 2 == 1;
        row->setLayoutType(relative ? ui::Layout::Type::RELATIVE : ui::Layout::Type::HORIZONTAL);
        row->setSizeType(ui::Widget::SizeType::PERCENT);
        row->setSizePercent(Vec2(1.0f, 0.04f));
        row->setBackGroundImageScale9Enabled(true);
        row->setBackGroundImage("panel", ui::Widget::TextureResType::PLIST);
        // Insets of 8 on the 24 x 24 panel make its centre the middle 8 x 8, the same cut as
        // ninePieces makes.
        row->setBackGroundImageCapInsets(Rect(kInset, kInset, kInset, kInset));
        for (int c = 0; c < kPerRow; ++c) {
            ui::Widget* widget = makeWidget(r, c);
            if (relative) {
                auto* parameter = ui::RelativeLayoutParameter::create();
                // Each widget is aligned to the same spot at the row's left edge, so the left
                // margin alone spreads them out: column 3 starts at about 101. Without it they
                // would lie on top of each other.
                parameter->setAlign(ui::RelativeLayoutParameter::RelativeAlign::PARENT_LEFT_CENTER_VERTICAL);
                ui::Margin margin;
                margin.left = float(c) * kCellWidth;
                parameter->setMargin(margin);
                widget->setLayoutParameter(parameter);
            }
            row->addChild(widget);
        }
        root->addChild(row);
    }
    bench::headlessScene()->addChild(root);
    return root;
}

// --- The floor ---------------------------------------------------------------------------------------------

Sprite* pieceOf(const Rect& frame, float x, float y, float w, float h, const Rect& piece, Node* parent) {
    // The piece is given relative to its frame, so the frame's origin is added to find it on the
    // sheet: (0, 0) within the button becomes (24, 0).
    Sprite* sprite = Sprite::createWithTextureRect(sheet(), Rect(frame.origin.x + piece.origin.x,
                                                                 frame.origin.y + piece.origin.y,
                                                                 piece.size.width, piece.size.height));
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPositionXY(x, y);
    // Scaling from the source size to the wanted size: the panel's 8-wide middle over 624 units
    // gets a factor of 78, while a corner gets 1.
    sprite->setScaleXY(w / piece.size.width, h / piece.size.height);
    parent->addChild(sprite);
    return sprite;
}

// The nine pieces of the panel frame stretched over w x h, corners unscaled.
void ninePieces(float w, float h, Node* parent) {
    const float in = kInset;
    // 24 - 2 * 8 leaves 8 for the stretched middle. The target w and h must both exceed 16, or the
    // middle sizes below reach zero or turn negative.
    const float mid = kPanel.size.width - 2 * in;
    const float xs[3] = {0, in, w - in};
    const float ws[3] = {in, w - 2 * in, in};
    const float ys[3] = {h - in, in, 0}; // top row first, as the picture's rows
    const float hs[3] = {in, h - 2 * in, in};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Picture rows count down from the top while node y grows upward, which is why ys
            // starts at h - in. For row 0, column 2 the source is (16, 0, 8, 8), placed at (632,
            // 30.4) in a 640 x 38.4 row.
            const Rect piece(column == 0   ? 0
                             : column == 1 ? in
                                           : in + mid,
                             row == 0   ? 0
                             : row == 1 ? in
                                        : in + mid,
                             column == 1 ? mid : in, row == 1 ? mid : in);
            pieceOf(kPanel, xs[column], ys[row], ws[column], hs[row], piece, parent);
        }
    }
}

Node* buildPlainScreen() {
    Node* root = Node::create();
    root->setContentSize(Size(bench::kSurfaceWidth, bench::kSurfaceHeight));
    for (int r = 0; r < kRows; ++r) {
        Node* row = Node::create();
        row->setContentSize(Size(bench::kSurfaceWidth, kRowHeight));
        // Row 0 goes to the top at 960 - 38.4 = 921.6, and row 24 ends at 0.
        row->setPositionXY(0, bench::kSurfaceHeight - float(r + 1) * kRowHeight);
        // The background goes in before the cells so that they are drawn over it.
        ninePieces(bench::kSurfaceWidth, kRowHeight, row);
        for (int c = 0; c < kPerRow; ++c) {
            const float x = float(c) * kCellWidth;
            // (38.4 - 16) / 2 = 11.2 centres a 16-high picture in the row.
            const float y = (kRowHeight - 16.0f) / 2.0f;
            if (c % 3 == 2) {
                Label* label = Label::createWithTTF(textOf(r, c), kFont, kFontSize);
                label->setAnchorPoint(Vec2::ZERO);
                label->setPositionXY(x, y);
                row->addChild(label);
                continue;
            }
            const Rect& frame = c % 3 == 0 ? kButton : kIcon;
            pieceOf(frame, x, y, 16, 16, Rect(Vec2::ZERO, frame.size), row);
            if (c % 3 == 0) {
                Label* title = Label::createWithTTF(textOf(r, c), kFont, kFontSize);
                // Half of 16 each way puts the title at the middle of its button picture.
                title->setPositionXY(x + 8, y + 8);
                row->addChild(title);
            }
        }
        root->addChild(row);
    }
    bench::headlessScene()->addChild(root);
    return root;
}

// --- Cases -------------------------------------------------------------------------------------------------

double s_floorBuildMs = 0;
// Zero means the floor case has not run, for instance when a filter left it out; the widget case
// then reports no ratio.
double s_floorFrameMs = 0;

// A null floorMs marks the floor case, which stores its median for the widget case; otherwise the
// median is divided by the stored one. Build may return any pointer that converts to Node*.
template <typename Build> void buildCase(benchmark::State& state, Build build, double* floorMs) {
    if (bench::headlessScene() == nullptr) {
        state.SkipWithError("no EGL context");
        return;
    }
    sheet();
    std::vector<double> times;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        Node* root = build();
        // The returned time is ignored, because the clock started before build() and must cover
        // both steps.
        renderFrame();
        const double ms = msSince(start);
        times.push_back(ms);
        // The library expects seconds, so 2.5 ms is passed as 0.0025.
        state.SetIterationTime(ms / 1e3);
        root->removeFromParent();
        // Objects waiting in the autorelease pool are let go here, after the time was taken, so
        // they don't pile up over the iterations.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    const double median = bench::median(times);
    state.counters["build_and_first_frame_ms"] = median;
    if (floorMs == nullptr) {
        s_floorBuildMs = median;
    } else if (*floorMs > 0) {
        state.counters["ratio_to_floor"] = median / *floorMs;
    }
}

template <typename Build> void frameCase(benchmark::State& state, Build build, double* floorMs) {
    if (bench::headlessScene() == nullptr) {
        state.SkipWithError("no EGL context");
        return;
    }
    sheet();
    Node* root = build();
    // Clears what building left in the pool before any frame is timed. The tree survives because
    // the scene holds it, which also keeps root valid until it is removed at the end.
    PoolManager::getInstance()->getCurrentPool()->clear();
    std::vector<double> engine;
    std::vector<double> times;
    bench::timeFrames(
        state, 5,
        [] {
            const double ms = renderFrame();
            // One figure fills both halves of the pair; only times is read afterwards.
            return std::pair{ms, ms};
        },
        &engine, &times);
    const double median = bench::median(times);
    state.counters["frame_ms"] = median;
    state.counters["draws"] = double(Director::getInstance()->getRenderer()->getDrawnBatches());
    if (floorMs == nullptr) {
        s_floorFrameMs = median;
    } else if (*floorMs > 0) {
        state.counters["ratio_to_floor"] = median / *floorMs;
    }
    root->removeFromParent();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

void BM_PlainScreenBuild(benchmark::State& state) {
    buildCase(state, buildPlainScreen, nullptr);
}
void BM_WidgetScreenBuild(benchmark::State& state) {
    // The address is passed so that the floor is read when this case finishes, not when it is
    // registered.
    buildCase(state, buildWidgetScreen, &s_floorBuildMs);
}
void BM_PlainScreenFrame(benchmark::State& state) {
    frameCase(state, buildPlainScreen, nullptr);
}
void BM_WidgetScreenFrame(benchmark::State& state) {
    frameCase(state, buildWidgetScreen, &s_floorFrameMs);
}

// Floors first: each widget case divides by the floor measured just before it.
BENCHMARK(BM_PlainScreenBuild)->UseManualTime()->Iterations(kFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WidgetScreenBuild)->UseManualTime()->Iterations(kFrames)->Unit(benchmark::kMillisecond);
// 50 * 4 gives 200 frames, against 50 builds.
BENCHMARK(BM_PlainScreenFrame)->UseManualTime()->Iterations(kFrames * 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WidgetScreenFrame)->UseManualTime()->Iterations(kFrames * 4)->Unit(benchmark::kMillisecond);

} // namespace
