// Screens of the game on the real bundle, headless: one director view over an off-screen surface for
// the whole test program (160 pixels wide: four design points a pixel), the director stepped at a fixed
// 1/60 s, touches through the view's touch slots as the window host sends them, pixels read back. Each
// test gets a fresh writable folder, fresh game managers, empty game hooks and a fixed random seed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "2d/Node.h"
#include "math/Vec2.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace tessel {
class GLViewImpl;
class Node;
class Scene;
} // namespace tessel

class ScreenTest : public ::testing::Test {
protected:
    static constexpr float kPixelsWide = 160.0f;
    static constexpr float kPointsPerPixel = 640.0f / kPixelsWide;
    static constexpr uint32_t kSeed = 20161106;

    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    /// Sizes the view so that the visible rectangle is 640 points wide and `top` high, and sets the
    /// game's design resolution (640 x 960, fixed width). Pixels read back are those of a 960-point
    /// screen only (the surface keeps its size).
    void setVisibleTop(float top);
    /// Makes the scene the running one (through the director's scene switch) and steps a frame.
    void show(tessel::Scene* scene);
    /// One frame of 1/60 s (the scheduler, actions, the draw, the autorelease pool).
    void step(int frames = 1);
    /// Steps frames until the condition holds; false after `maxFrames` (a bound against a hang). Gives
    /// the texture loader's thread a moment between frames.
    bool stepUntil(const std::function<bool()>& condition, int maxFrames = 2000);
    /// A finger down and up at a design point, as the host sends them.
    void tap(float x, float y);
    void touchDown(float x, float y);
    void touchUp(float x, float y);
    /// The pixel the last frame drew under a design point of a 960-point screen, 0xRRGGBBAA.
    uint32_t pixelAt(float x, float y);
    /// The running scene's first child of the class, or null.
    template <class T> static T* runningChild() { return firstChildOf<T>(runningScene()); }
    template <class T> static T* firstChildOf(tessel::Node* parent) {
        if (!parent) {
            return nullptr;
        }
        for (tessel::Node* child : parent->getChildren()) {
            if (T* typed = dynamic_cast<T*>(child)) {
                return typed;
            }
        }
        return nullptr;
    }
    static tessel::Scene* runningScene();
    /// The point of the node's anchor in the running scene's space.
    static tessel::Vec2 worldPosition(tessel::Node* node);
    /// Whether the sprite or image view shows the frame of that name in the sprite-frame cache (false
    /// for a null node or a frame the cache lacks).
    static bool shows(tessel::Node* node, const std::string& frameName);
    /// The bundle folder (ends in "/").
    static std::string bundle();
    /// Uses a bundle mirrored from the real one (mirrorFolder) without the entries named (paths inside
    /// the bundle), so that a test can take folders or files away. Call before anything is loaded.
    void useBundleWithout(const std::vector<std::string>& leftOut);
    /// Uses a bundle mirrored from the real one in which the named files (paths inside the bundle) hold
    /// the test's own bytes instead, so that a test can damage single files. Call before they are read.
    void useBundleReplacing(const std::vector<std::pair<std::string, std::string>>& files);
    /// Whether each text is in some line logged since the last look (consumes the lines); the texts
    /// not seen are named in the failure.
    ::testing::AssertionResult loggedAll(const std::vector<std::string>& texts);
    /// The bytes of a file of the real bundle, empty when there is none.
    static std::string bundleFile(const std::string& path);

    tessel::test::TempFolder _scratch{"game-screens"};
    std::string _writable;
    tessel::test::LogCapture _log;
    static tessel::GLViewImpl* s_view;
};
