// The fixture of the label tests that draw: labels placed in the running scene by their bottom-left
// corner, and a tear-down that checks every font atlas went back to the cache.
#pragma once

#include <gtest/gtest.h>

#include "2d/FontAtlasCache.h"
#include "2d/FontFNT.h"
#include "2d/Label.h"
#include "2d/Scene.h"
#include "SpriteTestSupport.h"

namespace tessel::test {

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
