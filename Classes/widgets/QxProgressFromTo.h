// Moves a progress bar from a given start percent to an end percent, whatever the bar showed before;
// the bar kinds are QxProgressTo's.
#pragma once

#include "2d/ActionInterval.h"

namespace tessel::ui {
class LoadingBar;
}

class QxProgressFromTo : public tessel::ActionInterval {
public:
    static QxProgressFromTo* create(int barKind, float durationSeconds, float startPercent, float endPercent);

    QxProgressFromTo* clone() const override;
    /// From the end back to the start, on a plain loading bar (kind 0) whatever this action's kind.
    QxProgressFromTo* reverse() const override;
    /// A target of another kind than the bar kind needs is logged and left alone.
    void startWithTarget(tessel::Node* target) override;
    void update(float time) override;

protected:
    QxProgressFromTo() = default;
    bool init(int barKind, float durationSeconds, float startPercent, float endPercent);

private:
    int _barKind = 0;
    float _endPercent = 0.0f;
    float _startPercent = 0.0f;
    tessel::ui::LoadingBar* _bar = nullptr;
};
