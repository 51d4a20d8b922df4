// Moves a progress bar from its percent at start to a target percent: a plain loading bar (kind 0) or
// a QxSlidBar with its marker (kind 1); any other kind updates nothing.
#pragma once

#include "2d/ActionInterval.h"

namespace tessel::ui {
class LoadingBar;
}

class QxProgressTo : public tessel::ActionInterval {
public:
    static QxProgressTo* create(int barKind, float durationSeconds, float targetPercent);

    /// The same kind, duration and target.
    QxProgressTo* clone() const override;
    /// Reads the bar's percent; a target of another kind than the bar kind needs is logged and left alone.
    void startWithTarget(tessel::Node* target) override;
    void update(float time) override;

protected:
    QxProgressTo() = default;
    bool init(int barKind, float durationSeconds, float targetPercent);

private:
    int _barKind = 0;
    float _targetPercent = 0.0f;
    float _startPercent = 0.0f;
    tessel::ui::LoadingBar* _bar = nullptr; // the target, when of the right kind
};

/// The bar a progress action of the kind may drive, or null (logged) when the target is not one.
tessel::ui::LoadingBar* progressBarOf(tessel::Node* target, int barKind, const char* actionName);
/// Sets the percent as the kind does: kind 1 through QxSlidBar (marker too), kind 0 plainly.
void applyProgress(tessel::ui::LoadingBar* bar, int barKind, float percent);
