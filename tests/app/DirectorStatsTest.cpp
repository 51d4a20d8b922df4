// The director's statistics display on a headless GL view: three labels over the built-in digits image
// at the bottom left of the visible area, read back from the surface glyph by glyph; the count labels
// change only with the counts; a new design resolution rebuilds the labels with their texts. Time comes
// from a fake clock.
#include "base/Director.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "2d/LabelAtlas.h"
#include "2d/Scene.h"
#include "base/EventDispatcher.h"
#include "base/StatsDigitsImage.h"
#include "platform/GLSurfaceHost.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "platform/ios/GLViewImpl.h"
#include "platform/ios/TSEAGLView.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/GlTestContext.h"
#include "support/TesselTest.h"

namespace tessel {
namespace {

constexpr int kViewWidth = 192;
constexpr int kViewHeight = 80;
// The labels' rows: 22 points apart (content scale 1).
constexpr int kRowSpacing = 22;
constexpr int64_t kFrameMicroseconds = 16667;
constexpr int64_t kDrawMicroseconds = 2000;
constexpr const char* kGlyphs = " ./0123456789:GLacelrstv";

// The glyphs of the built-in image, to read the labels back from the surface and to draw what they should
// look like.
class Glyphs {
public:
    Glyphs() {
        _image = new Image();
        _ok = _image->initWithImageData(kStatsDigitsPng, int64_t(kStatsDigitsPngLength)) &&
              _image->getRenderFormat() == PixelFormat::RGBA8888;
    }
    ~Glyphs() { _image->release(); }
    bool ok() const { return _ok; }
    // Coverage (0 to 255) of the glyph of `c` at (x, y) of its cell, y counted from the cell's bottom.
    int alpha(char c, int x, int y) const {
        const int cell = static_cast<unsigned char>(c) - kStatsDigitsFirstChar;
        const int column = cell * kStatsDigitsItemWidth + x;
        const int row = kStatsDigitsItemHeight - 1 - y;
        return _image->getData()[(size_t(row) * size_t(_image->getWidth()) + size_t(column)) * 4 + 3];
    }

private:
    Image* _image = nullptr;
    bool _ok = false;
};

// Red channel of the read-back surface: the glyphs are white over black, so it is their coverage.
int inkAt(const test::RgbaPixels& pixels, int x, int y) {
    if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) {
        return 0;
    }
    return int(pixels.at(x, y) >> 24);
}

// The text of the label whose bottom-left corner is at (x0, y0) in pixels, drawn `scale` pixels per image
// pixel: each cell is matched against every glyph over the band of its row, and the closest wins.
std::string readRow(const test::RgbaPixels& pixels, const Glyphs& glyphs, int x0, int y0, int scale) {
    std::string text;
    const int cellWidth = kStatsDigitsItemWidth * scale;
    for (int cellX = x0; cellX + cellWidth <= pixels.width; cellX += cellWidth) {
        char best = '?';
        long bestDistance = -1;
        for (const char* c = kGlyphs; *c; ++c) {
            long distance = 0;
            for (int y = 0; y < kRowSpacing * scale; ++y) {
                for (int x = 0; x < cellWidth; ++x) {
                    distance +=
                        std::abs(inkAt(pixels, cellX + x, y0 + y) - glyphs.alpha(*c, x / scale, y / scale));
                }
            }
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = *c;
            }
        }
        text += best;
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

class DirectorStatsTest : public test::TesselTest {
protected:
    void SetUp() override {
        // A director of a GL view of its own: whatever an earlier test left goes first, with its caches.
        if (Director* old = Director::getInstanceIfExists()) {
            old->purgeDirector();
        }
        TesselTest::SetUp();
        director = Director::getInstance();
        std::unique_ptr<TSEAGLView> surface = TSEAGLView::viewWithFrame(
            createGLSurfaceHost("egl-headless"), Rect(0, 0, kViewWidth, kViewHeight),
            TSEAGLView::kEAGLColorFormatRGBA8, 0x88F0);
        ASSERT_NE(surface, nullptr);
        view = GLViewImpl::createWithEAGLView(std::move(surface));
        ASSERT_NE(view, nullptr);
        director->setOpenGLView(view);
        // Each frame reads the clock at its start and, for the seconds per frame, after its swap: the
        // second read is 2 ms later.
        director->setTimeSource([this](int64_t* outMicroseconds) {
            *outMicroseconds = nowMicroseconds + (readsThisFrame++ > 0 ? kDrawMicroseconds : 0);
            return true;
        });
        director->setDisplayStats(true);
        ASSERT_TRUE(glyphs.ok());
    }
    void TearDown() override {
        if (Director* live = Director::getInstanceIfExists()) {
            live->purgeDirector();
        }
        endFrame();
        TesselTest::TearDown();
    }
    void runFrames(int count) {
        for (int i = 0; i < count; ++i) {
            nowMicroseconds += kFrameMicroseconds;
            readsThisFrame = 0;
            director->mainLoop();
        }
    }
    // A node in the scene that costs one draw call of two quads and leaves next to no ink: all but
    // transparent (a fully transparent one is left out of the drawing).
    LabelAtlas* addInvisibleDrawing(Scene* scene) {
        auto* image = new Image();
        EXPECT_TRUE(image->initWithImageData(kStatsDigitsPng, int64_t(kStatsDigitsPngLength)));
        Texture2D* texture = director->getTextureCache()->addImage(image, "test-digits");
        image->release();
        LabelAtlas* label = LabelAtlas::create();
        EXPECT_TRUE(label->initWithString("00", texture, 12, 32, '.'));
        label->setOpacity(1);
        label->setPositionXY(100, 40);
        scene->addChild(label);
        return label;
    }
    test::RgbaPixels readFrame() const { return test::readPixels(0, 0, kViewWidth, kViewHeight); }
    struct Texts {
        std::string fps, calls, vertices;
    };
    Texts readTexts(const test::RgbaPixels& pixels, int x0 = 0, int scale = 1) const {
        return {readRow(pixels, glyphs, x0, 0, scale),
                readRow(pixels, glyphs, x0, kRowSpacing * scale, scale),
                readRow(pixels, glyphs, x0, 2 * kRowSpacing * scale, scale)};
    }
    // Every pixel of the surface against the three texts drawn at (0, 0), (0, s) and (0, 2s): the labels'
    // ink where it belongs and none anywhere else.
    ::testing::AssertionResult showsOnly(const test::RgbaPixels& pixels, const Texts& texts) const {
        const std::string* rows[] = {&texts.fps, &texts.calls, &texts.vertices};
        for (int y = 0; y < pixels.height; ++y) {
            for (int x = 0; x < pixels.width; ++x) {
                int expected = 0;
                const int row = y / kRowSpacing;
                const int cell = x / kStatsDigitsItemWidth;
                if (row < 3 && cell < int(rows[row]->size())) {
                    expected =
                        glyphs.alpha((*rows[row])[size_t(cell)], x % kStatsDigitsItemWidth, y % kRowSpacing);
                }
                // The 3D projection's eye distance puts the window a fraction of a pixel off the grid.
                if (std::abs(inkAt(pixels, x, y) - expected) > 64) {
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") has ink "
                                                         << inkAt(pixels, x, y) << ", expected " << expected;
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    Director* director = nullptr;
    GLViewImpl* view = nullptr;
    Glyphs glyphs;
    int64_t nowMicroseconds = 100 * 1000000LL;
    int readsThisFrame = 0;
};

TEST_F(DirectorStatsTest, ShowsFrameRateDrawCallsAndVerticesInThreeRowsAtTheBottomLeft) {
    Scene* scene = Scene::create();
    addInvisibleDrawing(scene);
    director->runWithScene(scene);
    runFrames(30);

    const test::RgbaPixels pixels = readFrame();
    const Texts texts = readTexts(pixels);
    // Frames start 1/60 s apart and take 2 ms from their start to after the swap.
    EXPECT_TRUE(std::regex_match(texts.fps, std::regex(R"(\d\d\.\d / 0\.002)"))) << texts.fps;
    const double fps = std::atof(texts.fps.c_str());
    EXPECT_GT(fps, 55.0);
    EXPECT_LT(fps, 65.0);
    // The scene's one quad command of two quads; the labels' own drawing is not counted.
    EXPECT_EQ(texts.calls, "GL calls:     1");
    EXPECT_EQ(texts.vertices, "GL verts:    12");
    EXPECT_TRUE(showsOnly(pixels, texts));

    // The digits went up as RGBA4444; the configured format is back for every other texture.
    Texture2D* digits = director->getTextureCache()->getTextureForKey("/ts_fps_images");
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->getPixelFormat(), Texture2D::PixelFormat::RGBA4444);
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), Texture2D::PixelFormat::RGBA8888);
}

TEST_F(DirectorStatsTest, TheCountLabelsChangeOnlyWhenTheCountsDo) {
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    runFrames(5);
    // An empty scene draws nothing: the counts stay at 0, the value shown last, so the first texts stay.
    Texts texts = readTexts(readFrame());
    EXPECT_EQ(texts.calls, "000");
    EXPECT_EQ(texts.vertices, "00000");

    LabelAtlas* drawing = addInvisibleDrawing(scene);
    runFrames(2);
    texts = readTexts(readFrame());
    EXPECT_EQ(texts.calls, "GL calls:     1");
    EXPECT_EQ(texts.vertices, "GL verts:    12");

    drawing->removeFromParent();
    runFrames(2);
    texts = readTexts(readFrame());
    EXPECT_EQ(texts.calls, "GL calls:     0");
    EXPECT_EQ(texts.vertices, "GL verts:     0");
    EXPECT_TRUE(showsOnly(readFrame(), texts));

    // Switched off, nothing is drawn and nothing changes.
    director->setDisplayStats(false);
    runFrames(1);
    EXPECT_TRUE(showsOnly(readFrame(), Texts{}));
}

TEST_F(DirectorStatsTest, ANewDesignResolutionRebuildsTheLabelsAtTheVisibleOriginWithTheirTexts) {
    Scene* scene = Scene::create();
    addInvisibleDrawing(scene);
    director->runWithScene(scene);
    runFrames(10);
    Texture2D* before = director->getTextureCache()->getTextureForKey("/ts_fps_images");
    ASSERT_NE(before, nullptr);
    // Kept alive, so that the rebuilt texture cannot take its address.
    before->retain();

    // Covering the 192 x 80 screen with a 192 x 40 design scales it by 2 and cuts its sides: the visible
    // area starts at x = 48 in the design, which is the screen's left edge.
    view->setDesignResolutionSize(192, 40, ResolutionPolicy::COVER);
    EXPECT_EQ(director->getVisibleOrigin().x, 48.0f);
    runFrames(1);
    Texture2D* after = director->getTextureCache()->getTextureForKey("/ts_fps_images");
    EXPECT_NE(after, nullptr);
    EXPECT_NE(after, before) << "the digits texture was not made again";
    before->release();

    // Twice the size from the screen's left edge. The counts have not changed since the rebuild, so the
    // count label shows the text carried over; the right edge cuts the frame rate after 8 characters and
    // the vertex label lies above the screen.
    const Texts texts = readTexts(readFrame(), 0, 2);
    EXPECT_EQ(texts.calls, "GL calls");
    EXPECT_TRUE(std::regex_match(texts.fps, std::regex(R"(\d\d\.\d / 0)"))) << texts.fps;
}

} // namespace
} // namespace tessel
