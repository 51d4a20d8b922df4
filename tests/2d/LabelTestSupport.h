// The fixture of the label tests that draw: labels placed in the running scene by their bottom-left
// corner, and a tear-down that checks every font atlas went back to the cache.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "2d/FontAtlasCache.h"
#include "2d/FontFNT.h"
#include "2d/Label.h"
#include "2d/Scene.h"
#include "SpriteTestSupport.h"

namespace tessel::test {

/// The smallest box around the pixels that pass a test; empty when none does.
struct PixelBox {
    int left = kSurface, bottom = kSurface, right = -1, top = -1;
    bool empty() const { return right < left; }
};

inline PixelBox boxOf(const RgbaPixels& pixels, const std::function<bool(uint32_t)>& test) {
    PixelBox box;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            if (test(pixels.at(x, y))) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.bottom = std::min(box.bottom, y);
                box.top = std::max(box.top, y);
            }
        }
    }
    return box;
}

class LabelSceneTest : public SpriteSceneTest {
protected:
    void TearDown() override {
        if (scene() != nullptr) {
            scene()->removeAllChildren();
        }
        endFrame();
        EXPECT_EQ(FontAtlasCache::getCount(), 0u);
        FontFNT::purgeCachedData();
        SpriteSceneTest::TearDown();
    }
    /// The label with its bottom-left corner at (x, y) in the running scene; null stays null (failed).
    static Label* place(Label* label, float x, float y) {
        EXPECT_NE(label, nullptr);
        if (label != nullptr) {
            label->setAnchorPoint(Vec2(0, 0));
            label->setPositionXY(x, y);
            scene()->addChild(label);
        }
        return label;
    }
};

} // namespace tessel::test
