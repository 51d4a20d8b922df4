// Layers in a running scene on the headless surface: colour and gradient rectangles read back as pixels,
// touches through the view's touch path, keys and accelerometer samples reaching enabled layers only.
#include "2d/Layer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "SpriteTestSupport.h"
#include "base/Acceleration.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "platform/GLView.h"
#include "platform/ios/TSAccelerometerDispatcher.h"

namespace tessel::test {
namespace {

// Packs a colour with red in the top byte and alpha in the lowest, the form in which the tests
// compare pixels. The drawing tests place colour and gradient layers over opaque blue, render, and
// compare chosen pixels with a blend computed on the CPU. The event tests send taps, keys and
// accelerometer samples to layers that count what reaches them, switching each kind of input on
// and off between sends. Settings that decide which listener is used, and the clear colour, have
// to be in place before the tap or render that depends on them.
uint32_t pack(int r, int g, int b, int a) {
    return uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | uint32_t(a);
}

// (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) of a source colour over an opaque destination.
uint32_t straightAlphaOver(ColorRGBA source, ColorRGBA destination) {
    const float a = float(source.a) / 255.0f;
    // Adding 0.5 before the cut to int rounds to the nearest value. Red with alpha 128 over opaque
    // blue gives red 128 and blue 127. The same factors apply to alpha, so the source alpha counts
    // squared: about 0.252 + 0.498 = 0.75, which is 191 and not 255.
    auto mix = [a](uint8_t s, uint8_t d) { return int(float(s) * a + float(d) * (1.0f - a) + 0.5f); };
    const int alpha = int((a * a + float(destination.a) / 255.0f * (1.0f - a)) * 255.0f + 0.5f);
    return pack(mix(source.r, destination.r), mix(source.g, destination.g), mix(source.b, destination.b),
                alpha);
}

class LayerDrawing : public SpriteSceneTest {
protected:
    // The background every layer is drawn over: opaque blue.
    static constexpr ColorRGBA kBackground{0, 0, 255, 255};
    void renderOverBackground() {
        // The clear colour is GL state that the render uses, so it is set first. It must stay
        // equal to kBackground, from which the tests compute their expected pixels.
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        renderScene();
    }
};

TEST_F(LayerDrawing, ANewLayerIsTheWindowAndItsPositionPlacesItsLowerLeftCorner) {
    Layer* layer = Layer::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(sizeIs(layer->getContentSize(), float(kSurface), float(kSurface)));
    EXPECT_TRUE(rectIs(layer->getBoundingBox(), 0, 0, float(kSurface), float(kSurface)));
    layer->setPositionXY(10, 20);
    // The position is the corner itself. If half the size were taken off as an anchor offset, a 64
    // by 64 layer would have its box at (-22, -12) instead.
    EXPECT_TRUE(rectIs(layer->getBoundingBox(), 10, 20, float(kSurface), float(kSurface)));
    EXPECT_EQ(layer->getDescription(), "<Layer | Tag = -1>");
    layer->setTag(7);
    EXPECT_EQ(layer->getDescription(), "<Layer | Tag = 7>");
}

TEST_F(LayerDrawing, AColourLayerBlendsItsHalfOpaqueRedInsideItsRectangleOnly) {
    const ColorRGBA red(255, 0, 0, 128);
    LayerColor* layer = LayerColor::createWithColorSize(red, 100, 50);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getDescription(), "<LayerColor | Tag = -1>");
    EXPECT_TRUE(sizeIs(layer->getContentSize(), 100, 50));
    EXPECT_EQ(layer->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    // The right half of the 100 x 50 rectangle, its bottom edge 5 pixels up.
    layer->setPositionXY(-50, 5);
    scene()->addChild(layer);
    renderOverBackground();

    const uint32_t blended = straightAlphaOver(red, kBackground);
    const uint32_t background = pack(0, 0, 255, 255);
    // Shifted by (-50, 5), the rectangle covers columns -50 to 49 and rows 5 to 54. The rows below
    // test the last pixel inside and the first one outside at the right, bottom and top edges.
    const struct {
        const char* name;
        int x, y;
        uint32_t expected;
    } rows[] = {
        {"inside", 20, 30, blended},
        {"last column", 49, 30, blended},
        {"first column right of it", 50, 30, background},
        {"bottom row", 20, 5, blended},
        {"row below it", 20, 4, background},
        {"top row", 20, 54, blended},
        {"row above it", 20, 55, background},
        {"left edge of the surface", 0, 5, blended},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const uint32_t actual = pixelAt(row.x, row.y);
        EXPECT_TRUE(colourNear(actual, row.expected, 2)) << std::hex << actual << " vs " << row.expected;
    }
}

TEST_F(LayerDrawing, OpacityAndACascadingParentsOpacityReachAllFourCorners) {
    LayerColor* layer = LayerColor::createWithColorSize(ColorRGBA(255, 0, 0, 255), 64, 64);
    ASSERT_NE(layer, nullptr);
    Node* parent = Node::create();
    parent->addChild(layer);
    scene()->addChild(parent);

    layer->setOpacity(64);
    for (int i = 0; i < 4; ++i) {
        // The corners are read before any render, so the opacity must reach them at once. Only
        // alpha carries it here.
        EXPECT_FLOAT_EQ(layer->getCornerColors()[i].a, 64.0f / 255.0f) << "corner " << i;
    }
    renderOverBackground();
    const uint32_t quarter = straightAlphaOver(ColorRGBA(255, 0, 0, 64), kBackground);
    for (auto [x, y] : {std::pair{1, 1}, {62, 1}, {1, 62}, {62, 62}}) {
        EXPECT_TRUE(colourNear(pixelAt(x, y), quarter, 2))
            << x << ", " << y << ": " << std::hex << pixelAt(x, y);
    }

    // Full own opacity under a cascading parent at half: the displayed opacity is the product.
    layer->setOpacity(255);
    // Without this flag the parent's opacity would not count for the layer. With it, the displayed
    // value is 255 * 128 / 255 = 128, while the layer's own opacity stays 255.
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    EXPECT_EQ(layer->getDisplayedOpacity(), 128);
    renderOverBackground();
    const uint32_t half = straightAlphaOver(ColorRGBA(255, 0, 0, 128), kBackground);
    for (auto [x, y] : {std::pair{1, 1}, {62, 1}, {1, 62}, {62, 62}}) {
        EXPECT_TRUE(colourNear(pixelAt(x, y), half, 2))
            << x << ", " << y << ": " << std::hex << pixelAt(x, y);
    }
}

TEST_F(LayerDrawing, AGradientRunsFromItsStartColourAtTheTopToItsEndColourAtTheBottom) {
    LayerGradient* layer = LayerGradient::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getDescription(), "<LayerGradient | Tag = -1>");
    layer->setStartColor(ColorRGB(255, 0, 0));
    layer->setEndColor(ColorRGB(0, 255, 0));
    // The start colour is the node colour.
    EXPECT_EQ(layer->getColor(), ColorRGB(255, 0, 0));
    scene()->addChild(layer);
    renderOverBackground();

    // Half a pixel in from each edge: within 2 of the pure colours (255 / 64 per row).
    for (int x : {0, 31, 63}) {
        // Colours are sampled at pixel centres. Row 63 lies at 63.5 / 64 of the height, so its red
        // is 253 and its green 2. Row 32 lies just above the middle, with red near 129 and green
        // near 126, hence the tolerance of 3.
        SCOPED_TRACE(x);
        EXPECT_TRUE(colourNear(pixelAt(x, 63), kRed, 3)) << std::hex << pixelAt(x, 63);
        EXPECT_TRUE(colourNear(pixelAt(x, 0), kGreen, 3)) << std::hex << pixelAt(x, 0);
        EXPECT_TRUE(colourNear(pixelAt(x, 32), pack(127, 127, 0, 255), 3)) << std::hex << pixelAt(x, 32);
    }
}

TEST_F(LayerDrawing, AGradientWithoutADirectionShowsItsStartColourFlat) {
    LayerGradient* layer = LayerGradient::create();
    ASSERT_NE(layer, nullptr);
    layer->setStartColor(ColorRGB(255, 0, 0));
    layer->setEndColor(ColorRGB(0, 255, 0));
    layer->setVector(Vec2(0, 0));
    scene()->addChild(layer);
    renderOverBackground();
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {32, 32}}) {
        // An exact comparison works here because the corners share one colour and interpolation
        // has nothing to mix.
        EXPECT_EQ(pixelAt(x, y), kRed) << x << ", " << y;
    }
}

TEST_F(LayerDrawing, ADiagonalGradientGivesEachCornerItsShareOfTheStartColour) {
    LayerGradient* layer = LayerGradient::create();
    ASSERT_NE(layer, nullptr);
    layer->setStartColor(ColorRGB(255, 0, 0));
    layer->setEndColor(ColorRGB(0, 255, 0));
    // From the lower left to the upper right; compression leaves a diagonal unit vector as it is.
    layer->setVector(Vec2(3, 3));
    // Corners (0, 0), (w, 0), (0, h), (w, h): start, half, half, end.
    const float startShare[4] = {1.0f, 0.5f, 0.5f, 0.0f};
    // Red runs into green, so at each corner the green part is whatever the start colour leaves: a
    // share of 0.5 gives 0.5 of both.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(layer->getCornerColors()[i].r, startShare[i], 1e-5f);
        EXPECT_NEAR(layer->getCornerColors()[i].g, 1.0f - startShare[i], 1e-5f);
        EXPECT_NEAR(layer->getCornerColors()[i].a, 1.0f, 1e-5f);
    }
    scene()->addChild(layer);
    renderOverBackground();
    EXPECT_TRUE(colourNear(pixelAt(0, 0), kRed, 6)) << std::hex << pixelAt(0, 0);
    EXPECT_TRUE(colourNear(pixelAt(63, 63), kGreen, 6)) << std::hex << pixelAt(63, 63);
    // The other two corners lie on the line where the shares are equal: the centre (63.5, 0.5) is
    // halfway along the diagonal, so red and green are both about 127.
    EXPECT_TRUE(colourNear(pixelAt(63, 0), pack(127, 127, 0, 255), 3)) << std::hex << pixelAt(63, 0);
    EXPECT_TRUE(colourNear(pixelAt(0, 63), pack(127, 127, 0, 255), 3)) << std::hex << pixelAt(0, 63);
}

// --- Events --------------------------------------------------------------------------------------------

// A layer that counts what reaches it.
class RecordingLayer : public Layer {
public:
    static RecordingLayer* create() {
        auto* layer = new RecordingLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    bool onTouchBegan(Touch*, Event*) override {
        // Returning true claims the touch. Only a claimed touch can be swallowed, and only then
        // does its end reach this layer.
        ++oneByOneBegan;
        return true;
    }
    void onTouchEnded(Touch*, Event*) override { ++oneByOneEnded; }
    void onTouchesBegan(const std::vector<Touch*>& touches, Event*) override {
        // This counts touches and not calls, so one call with two touches would add 2.
        allAtOnceBegan += int(touches.size());
    }
    void onKeyPressed(EventKeyboard::KeyCode key, Event*) override { pressed.push_back(key); }
    void onKeyReleased(EventKeyboard::KeyCode key, Event*) override { released.push_back(key); }
    void onAcceleration(Acceleration* acceleration, Event*) override { samples.push_back(acceleration->x); }

    int oneByOneBegan = 0;
    int oneByOneEnded = 0;
    int allAtOnceBegan = 0;
    std::vector<EventKeyboard::KeyCode> pressed;
    std::vector<EventKeyboard::KeyCode> released;
    std::vector<double> samples;
};

// The platform part of a view: the touch path and nothing else.
class TouchView : public GLView {
public:
    TouchView() { setFrameSize(float(kSurface), float(kSurface)); }
    void end() override {}
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}

    // Begins and ends one touch at (10, 10), a point inside the window-sized layers whichever way
    // y runs. The tests pass a new id for each tap, so no tap can be taken for an earlier touch.
    void tap(intptr_t id) {
        const float x = 10.0f;
        const float y = 10.0f;
        handleTouchesBegin(1, &id, &x, &y);
        handleTouchesEnd(1, &id, &x, &y);
    }
};

class LayerEvents : public SpriteSceneTest {
protected:
    void SetUp() override {
        SpriteSceneTest::SetUp();
        Director::getInstance()->getEventDispatcher()->setEnabled(true);
    }
    void TearDown() override {
        view.resetTouches();
        SpriteSceneTest::TearDown();
    }
    RecordingLayer* addLayer() {
        RecordingLayer* layer = RecordingLayer::create();
        scene()->addChild(layer);
        return layer;
    }
    static void dispatch(Event* event) {
        Director::getInstance()->getEventDispatcher()->dispatchEvent(event);
    }

    TouchView view;
};

TEST_F(LayerEvents, TheUpperOfTwoOneByOneLayersSwallowsTheTouchUnlessToldNotTo) {
    RecordingLayer* lower = addLayer();
    // Both layers have the same z order, so the one added later lies on top and is asked first.
    RecordingLayer* upper = addLayer();
    for (RecordingLayer* layer : {lower, upper}) {
        // The mode is chosen before touches are enabled, so the first listener created is already
        // a one-by-one listener.
        layer->setTouchMode(Layer::TouchMode::ONE_BY_ONE);
        layer->setTouchEnabled(true);
    }
    view.tap(1);
    EXPECT_EQ(upper->oneByOneBegan, 1);
    EXPECT_EQ(upper->oneByOneEnded, 1);
    EXPECT_EQ(lower->oneByOneBegan, 0) << "the upper layer swallows by default";

    // The change is made while touches are enabled and must hold for the very next tap, which then
    // reaches both layers.
    upper->setSwallowsTouches(false);
    view.tap(2);
    EXPECT_EQ(upper->oneByOneBegan, 2);
    EXPECT_EQ(lower->oneByOneBegan, 1);
    EXPECT_EQ(lower->oneByOneEnded, 1);
}

TEST_F(LayerEvents, SwitchingTheTouchModeWhileEnabledReplacesTheListener) {
    RecordingLayer* layer = addLayer();
    EXPECT_EQ(layer->getTouchMode(), Layer::TouchMode::ALL_AT_ONCE);
    layer->setTouchEnabled(true);
    ASSERT_NE(dynamic_cast<EventListenerTouchAllAtOnce*>(layer->getTouchListener()), nullptr);
    view.tap(1);
    EXPECT_EQ(layer->allAtOnceBegan, 1);
    EXPECT_EQ(layer->oneByOneBegan, 0);

    layer->setTouchMode(Layer::TouchMode::ONE_BY_ONE);
    // The switch replaces the listener object, so the pointer has to be fetched again; the one
    // checked earlier must not be used any more. The new listener starts with swallowing on.
    auto* oneByOne = dynamic_cast<EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(oneByOne, nullptr);
    EXPECT_TRUE(oneByOne->isSwallowTouches());
    view.tap(2);
    EXPECT_EQ(layer->allAtOnceBegan, 1) << "the all-at-once listener is gone";
    EXPECT_EQ(layer->oneByOneBegan, 1);

    layer->setTouchMode(Layer::TouchMode::ALL_AT_ONCE);
    // Switching back must leave just one listener active: a forgotten one-by-one listener would
    // raise its count to 2 here.
    view.tap(3);
    EXPECT_EQ(layer->allAtOnceBegan, 2);
    EXPECT_EQ(layer->oneByOneBegan, 1);

    layer->setTouchEnabled(false);
    EXPECT_EQ(layer->getTouchListener(), nullptr);
    view.tap(4);
    EXPECT_EQ(layer->allAtOnceBegan, 2);
}

TEST_F(LayerEvents, KeysReachAnEnabledLayerAndNotAfterDisabling) {
    RecordingLayer* layer = addLayer();
    EventKeyboard press(EventKeyboard::KeyCode::Enter, true);
    EventKeyboard release(EventKeyboard::KeyCode::Enter, false);
    dispatch(&press);
    EXPECT_TRUE(layer->pressed.empty()) << "not enabled yet";

    layer->setKeyboardEnabled(true);
    // Keyboard and keypad are two names for one switch. It is set through one and read through the
    // other, here and again when it is turned off.
    EXPECT_TRUE(layer->isKeypadEnabled());
    dispatch(&press);
    dispatch(&release);
    EXPECT_EQ(layer->pressed, std::vector{EventKeyboard::KeyCode::Enter});
    EXPECT_EQ(layer->released, std::vector{EventKeyboard::KeyCode::Enter});

    layer->setKeypadEnabled(false);
    EXPECT_FALSE(layer->isKeyboardEnabled());
    dispatch(&press);
    // The press was sent three times, before, during and after the layer was enabled, and only the
    // middle one was recorded.
    EXPECT_EQ(layer->pressed.size(), 1u);
}

TEST_F(LayerEvents, AccelerometerSamplesReachTheLayerOnlyWhileItIsEnabled) {
    TSAccelerometerDispatcher* accelerometer = TSAccelerometerDispatcher::sharedAccelerometerDispatcher();
    RecordingLayer* layer = addLayer();
    Acceleration sample;
    sample.x = 0.25;
    // The return value tells whether the sample was taken, so a switched-off accelerometer can be
    // told apart from a layer that ignores it.
    EXPECT_FALSE(accelerometer->accelerometer(sample)) << "the accelerometer starts switched off";

    layer->setAccelerometerEnabled(true);
    EXPECT_TRUE(accelerometer->isAccelerometerEnabled());
    layer->setAccelerometerInterval(0.1f);
    EXPECT_FLOAT_EQ(accelerometer->getAccelerometerInterval(), 0.1f);
    EXPECT_TRUE(accelerometer->accelerometer(sample));
    EXPECT_EQ(layer->samples, std::vector{0.25});

    layer->setAccelerometerEnabled(false);
    EXPECT_FALSE(accelerometer->isAccelerometerEnabled());
    EXPECT_FALSE(accelerometer->accelerometer(sample));
    EXPECT_EQ(layer->samples.size(), 1u);
    // The dispatcher is one shared object that outlives the test, so the interval of 0.1 would
    // carry over into later tests. The checks above are EXPECTs, which do not leave the test
    // early, so a failed one does not skip this line.
    accelerometer->setAccelerometerInterval(TSAccelerometerDispatcher::kDefaultIntervalSeconds);
}

} // namespace
} // namespace tessel::test
