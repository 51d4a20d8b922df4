// Scrolling long lists on a 640 x 960 headless surface, dragged through the GL view's touch path by a fixed
// 12 points per frame for 60 frames, lifted, left to glide for 60 frames, then put back at the top; every
// frame is 1/60 s on the scheduler and on the drag-sample clock.
//
// BM_ListView1000: a vertical ListView of 1,000 items, each a 640 x 60 Layout holding an ImageView (one
//   sheet frame) and a Text (DejaVu Sans 20; its atlas filled before timing).
// BM_TableView1000: a 1,000-row TableView showing the same two pieces per cell, cells recycled.
// BM_SpriteFloor: the floor, as many plain sprites as the list draws pieces (one per image, one per text
//   pre-rendered to a texture) under one node moved by the same offsets.
//
// Medians over the timed frames: cpu_ms is touch dispatch, scrolling, the visit with its culling and the
// queuing and submission of the commands, up to before glFinish; frame_ms (the manual time) adds glFinish.
// The list and table cases report ratio_to_floor against the floor, which runs first.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "2d/Label.h"
#include "2d/RenderTexture.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "HeadlessScene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "base/TextJoin.h"
#include "extensions/TableView.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/Text.h"

namespace {

using namespace tessel;
using Clock = std::chrono::steady_clock;

constexpr int kItems = 1000;
constexpr float kItemHeight = 60.0f;
constexpr float kFontSize = 20.0f;
constexpr float kStep = 12.0f;
constexpr int kDragFrames = 60;
constexpr int kGlideFrames = 60;
constexpr int kCycle = kDragFrames + 2 + kGlideFrames; // down, moves, up, glide
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int kTimedFrames = kCycle * 3;
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const Rect kIcon(0, 0, 48, 48);

// The director's view over the headless surface: the touch path and the scissor, no window.
class BenchView : public GLView {
public:
    BenchView() { setFrameSize(float(bench::kSurfaceWidth), float(bench::kSurfaceHeight)); }
    void end() override {}
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
    void touch(int phase, float x, float y) {
        const intptr_t id = 1;
        const float surfaceY = float(bench::kSurfaceHeight) - y;
        switch (phase) {
        case 0:
            handleTouchesBegin(1, &id, &x, &surfaceY);
            break;
        case 1:
            handleTouchesMove(1, &id, &x, &surfaceY);
            break;
        default:
            handleTouchesEnd(1, &id, &x, &surfaceY);
            break;
        }
    }
};

BenchView* benchView() {
    static BenchView* view = [] {
        auto* made = new BenchView();
        Director::getInstance()->setOpenGLView(made);
        return made;
    }();
    return view;
}

int64_t s_sampleMs = 0;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string textOf(int index) {
    return tessel::joinText("Item ", index);
}

Texture2D* sheet() {
    static Texture2D* texture = [] {
        std::vector<unsigned char> pixels(64 * 64 * 4, 255);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = 60;
            pixels[i + 1] = 160;
        }
        auto* image = new Image();
        image->initWithRawData(pixels.data(), int64_t(pixels.size()), 64, 64, 8, false);
        Texture2D* made = Director::getInstance()->getTextureCache()->addImage(image, "/bench/list-sheet");
        image->release();
        SpriteFrameCache::getInstance()->addSpriteFrame(
            SpriteFrame::createWithTexture(made, kIcon, false, Vec2::ZERO, kIcon.size), "list-icon");
        Label* warm = Label::createWithTTF("Item 0123456789", kFont, kFontSize);
        warm->getContentSize();
        warm->retain();
        return made;
    }();
    return texture;
}

// The scheduler's step and the scene drawn, timed from `start`: {cpu, whole}.
std::pair<double, double> stepAndDraw(Clock::time_point start) {
    Director::getInstance()->getScheduler()->update(kFrameSeconds);
    Renderer* renderer = Director::getInstance()->getRenderer();
    renderer->clear();
    renderer->clearDrawStats();
    bench::headlessScene()->render(renderer);
    renderer->render();
    const double cpu = msSince(start);
    glFinish();
    return {cpu, msSince(start)};
}

// One frame of the script: the touch of the frame, the scheduler's step, the scene drawn. {cpu, whole}.
template <typename Reset> std::pair<double, double> scriptedFrame(int frame, Reset reset) {
    const int phase = frame % kCycle;
    BenchView* view = benchView();
    const Clock::time_point start = Clock::now();
    s_sampleMs += 16;
    const float x = 320.0f;
    if (phase == 0) {
        reset();
        view->touch(0, x, 100.0f);
    } else if (phase <= kDragFrames) {
        view->touch(1, x, 100.0f + kStep * float(phase));
    } else if (phase == kDragFrames + 1) {
        view->touch(2, x, 100.0f + kStep * float(kDragFrames));
    }
    return stepAndDraw(start);
}

// The container offsets the list took, frame by frame, replayed by the floor.
std::vector<float> s_listOffsets;
double s_floorCpuMs = 0;
double s_floorFrameMs = 0;

template <typename Frame> void report(benchmark::State& state, Frame frame, bool isFloor) {
    std::vector<double> cpu;
    std::vector<double> whole;
    int n = 0;
    bench::timeFrames(
        state, kCycle, [&] { return frame(n++); }, &cpu, &whole);
    const double cpuMedian = bench::median(cpu);
    const double frameMedian = bench::median(whole);
    state.counters["cpu_ms"] = cpuMedian;
    state.counters["frame_ms"] = frameMedian;
    state.counters["draws"] = double(Director::getInstance()->getRenderer()->getDrawnBatches());
    if (isFloor) {
        s_floorCpuMs = cpuMedian;
        s_floorFrameMs = frameMedian;
    } else if (s_floorCpuMs > 0) {
        state.counters["cpu_ratio_to_floor"] = cpuMedian / s_floorCpuMs;
        state.counters["frame_ratio_to_floor"] = frameMedian / s_floorFrameMs;
    }
}

// --- The list ----------------------------------------------------------------------------------------------

ui::ListView* buildList() {
    ui::ListView* list = ui::ListView::create();
    list->setContentSize(Size(bench::kSurfaceWidth, bench::kSurfaceHeight));
    list->setScrollBarEnabled(false);
    for (int i = 0; i < kItems; ++i) {
        ui::Layout* item = ui::Layout::create();
        item->setContentSize(Size(bench::kSurfaceWidth, kItemHeight));
        ui::ImageView* icon = ui::ImageView::create("list-icon", ui::Widget::TextureResType::PLIST);
        icon->setPositionXY(40, kItemHeight / 2);
        item->addChild(icon);
        ui::Text* text = ui::Text::create(textOf(i), kFont, kFontSize);
        text->setPositionXY(200, kItemHeight / 2);
        item->addChild(text);
        list->pushBackCustomItem(item);
    }
    bench::headlessScene()->addChild(list);
    return list;
}

// --- The table ---------------------------------------------------------------------------------------------

class Cells : public extension::TableViewDataSource {
public:
    Size cellSizeForTable(extension::TableView*) override { return Size(bench::kSurfaceWidth, kItemHeight); }
    extension::TableViewCell* tableCellAtIndex(extension::TableView* table, int64_t index) override {
        extension::TableViewCell* cell = table->dequeueCell();
        if (cell == nullptr) {
            cell = extension::TableViewCell::create();
            Sprite* icon = Sprite::createWithSpriteFrameName("list-icon");
            icon->setPositionXY(40, kItemHeight / 2);
            cell->addChildWithTag(icon, 0, 1);
            Label* text = Label::createWithTTF("", kFont, kFontSize);
            text->setPositionXY(200, kItemHeight / 2);
            cell->addChildWithTag(text, 0, 2);
        }
        static_cast<Label*>(cell->getChildByTag(2))->setString(textOf(int(index)));
        return cell;
    }
    int64_t numberOfCellsInTableView(extension::TableView*) override { return kItems; }
};

// --- The floor ---------------------------------------------------------------------------------------------

// Every text pre-rendered once into one texture, 8 columns of 80 x 30 cells.
Texture2D* textSheet() {
    static RenderTexture* target = [] {
        RenderTexture* made = RenderTexture::create(640, 3780);
        made->retain();
        made->beginWithClear(0, 0, 0, 0);
        for (int i = 0; i < kItems; ++i) {
            Label* label = Label::createWithTTF(textOf(i), kFont, kFontSize);
            label->setAnchorPoint(Vec2::ZERO);
            label->setPositionXY(float(i % 8) * 80.0f, float(i / 8) * 30.0f);
            label->visitDefault();
        }
        made->end();
        Director::getInstance()->getRenderer()->render();
        PoolManager::getInstance()->getCurrentPool()->clear();
        return made;
    }();
    return target->getTexture();
}

Node* buildFloor() {
    Texture2D* texts = textSheet(); // first: making it empties the autorelease pool
    Node* root = Node::create();
    const float sheetHeight = texts->getContentSize().height;
    for (int i = 0; i < kItems; ++i) {
        const float y = float(kItems - 1 - i) * kItemHeight + kItemHeight / 2;
        Sprite* icon = Sprite::createWithTextureRect(sheet(), kIcon);
        icon->setPositionXY(40, y);
        root->addChild(icon);
        // The render texture's rows run bottom-up: its cell (column, row) starts row x 30 from the bottom.
        const Rect cell(float(i % 8) * 80.0f, sheetHeight - float(i / 8 + 1) * 30.0f, 80, 30);
        Sprite* text = Sprite::createWithTextureRect(texts, cell);
        text->setFlippedY(true);
        text->setPositionXY(200, y);
        root->addChild(text);
    }
    bench::headlessScene()->addChild(root);
    return root;
}

// --- Cases -------------------------------------------------------------------------------------------------

bool ready(benchmark::State& state) {
    if (bench::headlessScene() == nullptr) {
        state.SkipWithError("no EGL context");
        return false;
    }
    benchView();
    sheet();
    ui::ScrollView::setSampleClock([] { return s_sampleMs; });
    return true;
}

void BM_ListView1000(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    ui::ListView* list = buildList();
    list->jumpToTop();
    PoolManager::getInstance()->getCurrentPool()->clear();
    s_listOffsets.clear();
    report(
        state,
        [&](int frame) {
            const auto times = scriptedFrame(frame, [&] { list->jumpToTop(); });
            s_listOffsets.push_back(list->getInnerContainerPosition().y);
            return times;
        },
        false);
    list->removeFromParent();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

void BM_TableView1000(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    Cells cells;
    extension::TableView* table =
        extension::TableView::create(&cells, Size(bench::kSurfaceWidth, bench::kSurfaceHeight));
    table->setVerticalFillOrder(extension::TableView::VerticalFillOrder::TOP_DOWN);
    bench::headlessScene()->addChild(table);
    table->reloadData();
    const Vec2 top = table->getContentOffset();
    PoolManager::getInstance()->getCurrentPool()->clear();
    report(
        state, [&](int frame) { return scriptedFrame(frame, [&] { table->setContentOffset(top); }); }, false);
    table->removeFromParent();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

void BM_SpriteFloor(benchmark::State& state) {
    if (!ready(state)) {
        return;
    }
    // The list's offsets of one run, recorded untimed, give the floor its path.
    if (s_listOffsets.empty()) {
        ui::ListView* list = buildList();
        list->jumpToTop();
        for (int frame = 0; frame < kCycle; ++frame) {
            scriptedFrame(frame, [&] { list->jumpToTop(); });
            s_listOffsets.push_back(list->getInnerContainerPosition().y);
        }
        list->removeFromParent();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    Node* root = buildFloor();
    PoolManager::getInstance()->getCurrentPool()->clear();
    report(
        state,
        [&](int frame) {
            const Clock::time_point start = Clock::now();
            root->setPositionXY(0, s_listOffsets[size_t(frame) % s_listOffsets.size()]);
            return stepAndDraw(start);
        },
        true);
    root->removeFromParent();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// The floor first: the others divide by it.
BENCHMARK(BM_SpriteFloor)->UseManualTime()->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListView1000)->UseManualTime()->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableView1000)->UseManualTime()->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond);

} // namespace
