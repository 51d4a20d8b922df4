// The fixture of the scroll, list and page view tests: the leaf-widget scene with a drag-sample clock the
// test advances, and drags sent through the view's touch path one frame at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "LeafWidgetTest.h"
#include "math/Vec2.h"
#include "ui/ScrollView.h"

namespace tessel::test {

class ScrollViewTestBase : public LeafWidgetTest {
protected:
    void SetUp() override {
        LeafWidgetTest::SetUp();
        nowMs = 1000;
        ui::ScrollView::setSampleClock([this] { return nowMs; });
    }
    void TearDown() override {
        ui::ScrollView::setSampleClock(nullptr);
        LeafWidgetTest::TearDown();
    }

    /// A finger put down at `from`, then moved by each step with `msPerStep` on the sample clock before
    /// it; its last position.
    Vec2 drag(Vec2 from, const std::vector<Vec2>& steps, int64_t msPerStep) {
        view.down(from.x, from.y);
        for (const Vec2& step : steps) {
            nowMs += msPerStep;
            from += step;
            view.move(from.x, from.y);
        }
        return from;
    }
    /// The finger lifted at `at` after `restMs` on the sample clock.
    void lift(Vec2 at, int64_t restMs) {
        nowMs += restMs;
        view.up(at.x, at.y);
    }
    /// n equal steps.
    static std::vector<Vec2> steps(int n, Vec2 step) { return std::vector<Vec2>(size_t(n), step); }

    int64_t nowMs = 0;
};

} // namespace tessel::test
