// The overlay of the main menu's two tutorials (kind 0 the treasure boxes, kind 1 the weapons and the
// upgrade). It knows only a step counter, the dialogs of some steps and a pulsing tap ring; the screens
// it points at place the ring and end the steps from their own handlers. Only a tap on the ring reaches
// the screen below. Main thread.
#pragma once

#include "2d/Layer.h"
#include "math/Vec2.h"

namespace mosaic {
class Armature;
}

class GameGuideLayer : public tessel::LayerColor {
public:
    /// Every dialog node of a step carries it.
    static constexpr int kDialogTag = 800;
    /// Side of the square around the ring whose taps pass to the control below, in points.
    static constexpr float kPassSquare = 70.0f;
    /// Longest time the overlay holds the screen between two steps; after it touches pass until the
    /// next tip, so that a tip that never comes cannot freeze the menu. Seconds.
    static constexpr float kHoldSeconds = 2.0f;
    /// Kind 1 shows the dialogs of steps 2, 8 and 10 by themselves this long after the step before.
    static constexpr float kFollowUpSeconds = 0.5f;

    /// The overlay of that kind, made the single instance; autoreleased, null when it cannot be made.
    static GameGuideLayer* create(int kind);
    /// The overlay now running, or null.
    static GameGuideLayer* getInstance();
    /// The running overlay's step ends, or its tip shows; without one a log line says so.
    static void endRunningStep();
    static void tipRunningStep(int tipMode, const tessel::Vec2& world);

    bool initWithKind(int kind);

    /// Shows the current step's tip: mode 1 the ring at a point in world space (only taps on it pass),
    /// mode 0 no ring (any tap ends the step); the step's dialog when it has one. A mode-1 point
    /// outside the visible screen is refused with a log line: the step stays between tips.
    virtual void showGuideTip(int tipMode, const tessel::Vec2& world);
    /// Ends the current step; the last step removes the overlay, a step that follows on by itself
    /// shows its own tip, and any other dispatches "guide_end".
    virtual void guideStepEnd();
    /// The listener's only callback: true claims (and swallows) the touch.
    bool onTouchBegan(tessel::Touch* touch, tessel::Event* event) override;
    /// Removes every child with the tag.
    void removeTagged(int tag);

    int getStep() const { return _step; }
    void setStep(int step) { _step = step; }
    int getKind() const { return _kind; }
    void setKind(int kind) { _kind = kind; }
    int getTipMode() const { return _tipMode; }
    void setTipMode(int tipMode) { _tipMode = tipMode; }

    bool isActive() const { return _active; }
    /// True once the hold between two steps has run out (touches pass).
    bool isLettingTouchesThrough() const { return _lettingThrough; }
    const tessel::Vec2& getTargetPoint() const { return _targetPoint; }
    mosaic::Armature* getRing() const { return _ring; }

protected:
    GameGuideLayer();
    ~GameGuideLayer() override;

private:
    /// Whether the current step of this kind has a dialog, and its y offset.
    bool dialogOffset(float* outOffset) const;
    void addDialog(float offset);
    void startHold();
    void finish();

    int _step = 0;
    int _kind = 0;
    int _tipMode = 0;
    tessel::Vec2 _targetPoint;
    mosaic::Armature* _ring = nullptr;
    bool _active = false;
    bool _lettingThrough = false;
};
