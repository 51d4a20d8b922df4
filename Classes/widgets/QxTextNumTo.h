// Counts a number shown in a text widget (text kind non-zero: ui::Text; zero: ui::TextAtlas) from one
// value to another, through a printf format of one integer.
#pragma once

#include <string>

#include "2d/ActionInterval.h"

class QxTextNumTo : public tessel::ActionInterval {
public:
    /// A format that is not exactly one integer conversion ("%d", "%03d", "x%i%%", ...) is logged and
    /// replaced by "%d", so no other argument is ever read.
    static QxTextNumTo* create(int startValue, int endValue, const std::string& format, int textKind,
                               float durationSeconds);

    /// Shows the start value; a target that is not of the text kind is logged and left alone.
    void startWithTarget(tessel::Node* target) override;
    /// Shows start + (end - start) x t, truncated toward zero.
    void update(float time) override;

    /// Whether the format takes exactly one int argument and nothing else.
    static bool isOneIntFormat(const std::string& format);

protected:
    QxTextNumTo() = default;
    bool init(int startValue, int endValue, const std::string& format, int textKind, float durationSeconds);

private:
    void show(int value);

    int _endValue = 0;
    int _startValue = 0;
    int _textKind = 0;
    std::string _format;
    tessel::Node* _text = nullptr; // the target, when of the right kind
};
