// The menu tutorial's overlay for tests: made, it is the running overlay (of the kind and step the
// test sets) and tells the test the tips and step ends the screens give it instead of showing them.
// Not on the screen; released by the test. Main thread only.
#pragma once

#include <functional>

#include "guide/GameGuideLayer.h"
#include "math/Vec2.h"

class RecordingGuide : public GameGuideLayer {
public:
    RecordingGuide() = default;
    void showGuideTip(int tipMode, const tessel::Vec2& world) override {
        if (onTip) {
            onTip(tipMode, world);
        }
    }
    void guideStepEnd() override {
        if (onStepEnd) {
            onStepEnd();
        }
    }

    std::function<void(int tipMode, const tessel::Vec2& world)> onTip;
    std::function<void()> onStepEnd;
};
