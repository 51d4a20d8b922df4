// The fixture of the leaf-widget tests: the shared scene on the 64 x 64 surface with touches through the
// view's touch path, flat-colour images written for the test, and counts of drawn pixels.
#pragma once

#include <string>

#include "2d/FontFNT.h"
#include "2d/Scene.h"
#include "SpriteTestSupport.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "support/SurfaceView.h"

namespace tessel::test {

class LeafWidgetTest : public SpriteSceneTest {
protected:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    void SetUp() override {
        SpriteSceneTest::SetUp();
        Director::getInstance()->setOpenGLView(&view);
    }
    void TearDown() override {
        view.resetTouches();
        scene()->removeAllChildren();
        Director::getInstance()->setOpenGLView(nullptr);
        endFrame();
        FontFNT::purgeCachedData(); // bitmap-font descriptions stay cached otherwise
        SpriteSceneTest::TearDown();
    }
    /// A w x h PNG of one colour in the test folder; its path.
    std::string flatImage(const std::string& name, int w, int h, uint32_t rgba) {
        const std::string path = folder.file(name);
        EXPECT_TRUE(writePng(path, SheetImage(w, h, rgba)));
        return path;
    }
    /// The scheduler's frame (per-frame updates and actions) with the fixed delta.
    static void stepFrame() { Director::getInstance()->getScheduler()->update(kFrameSeconds); }
    /// How many pixels of row y, from x0 to x1 (exclusive), are near the colour.
    static int pixelsInRow(int y, uint32_t rgba, int x0 = 0, int x1 = 64) {
        int count = 0;
        for (int x = x0; x < x1; ++x) {
            count += colourNear(pixelAt(x, y), rgba, 8) ? 1 : 0;
        }
        return count;
    }
    /// The same down column x.
    static int pixelsInColumn(int x, uint32_t rgba) {
        int count = 0;
        for (int y = 0; y < 64; ++y) {
            count += colourNear(pixelAt(x, y), rgba, 8) ? 1 : 0;
        }
        return count;
    }

    SurfaceView view;
};

} // namespace tessel::test
