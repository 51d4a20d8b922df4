// The fixture of the game widget tests: the running scene on the 64 x 64 headless surface with a view
// on the director (touches go through GLView::handleTouches*), a temporary resource folder, a scratch
// user-defaults store, and the sound engine on OpenAL-soft's loopback device, so that a click is heard.
#pragma once

#include <cstdint>
#include <string>

#include "SpriteTestSupport.h"
#include "support/LogCapture.h"
#include "support/SurfaceView.h"

namespace tessel::test {

class WidgetSceneTest : public SpriteSceneTest {
protected:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    /// Makes the process-wide objects the widgets reach first (the layout loader and its readers)
    /// before any test counts live objects.
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    /// One frame of the scheduler (actions and timers) at the fixed frame time.
    static void frame(float seconds = kFrameSeconds);
    /// Frames until `seconds` have passed.
    static void frames(float seconds);

    /// Whether a click sound has played since the last call: renders the loopback device.
    bool heardClick();

    /// A sprite frame of the named size in one colour, in the sprite-frame cache.
    void addFrame(const std::string& name, int width, int height, uint32_t rgba = kWhite);
    /// A char map of `count` characters of the item size, written under the resource folder.
    void writeCharMap(const std::string& file, int itemWidth, int itemHeight, int count);
    /// An opaque image file under the resource folder.
    void writeImage(const std::string& file, int width, int height, uint32_t rgba = kWhite);
    /// Bytes written to a file under the resource folder.
    void writeFile(const std::string& file, const void* bytes, size_t size);

    SurfaceView view;
    LogCapture log;
};

} // namespace tessel::test
