/*
 * Counts an integer up or down in a text widget over the action's duration. init settles a format
 * that is fit for exactly one int, startWithTarget checks the widget against the text kind and
 * shows the start value, and update passes each blended value to show. show relies on both earlier
 * checks: it formats and casts without testing again.
 */
#include "widgets/QxTextNumTo.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/Log.h"
#include "ui/Text.h"
#include "ui/TextAtlas.h"

QxTextNumTo* QxTextNumTo::create(int startValue, int endValue, const std::string& format, int textKind,
                                 float durationSeconds) {
    auto* action = new (std::nothrow) QxTextNumTo();
    if (action == nullptr || !action->init(startValue, endValue, format, textKind, durationSeconds)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool QxTextNumTo::init(int startValue, int endValue, const std::string& format, int textKind,
                       float durationSeconds) {
    _startValue = startValue;
    _endValue = endValue;
    _textKind = textKind;
    _format = format;
    // Checked once here because show hands the format to snprintf with a single int; a second
    // conversion or a "%s" would read an argument that was not passed.
    if (!isOneIntFormat(format)) {
        tessel::log("qxtextnumto: format '%s' is not one integer; \"%%d\" is used", format.c_str());
        _format = "%d";
    }
    return initWithDuration(durationSeconds);
}

// Walks the format in printf's order: flags, width, precision, conversion letter. "%05d" passes as
// flag 0, width 5 and d, while "%ld" and "%*d" stop at a character that is neither d nor i and are
// refused.
bool QxTextNumTo::isOneIntFormat(const std::string& format) {
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            continue;
        }
        ++i;
        if (i < format.size() && format[i] == '%') {
            continue; // a literal percent sign
        }
        while (i < format.size() && std::strchr("-+ #0", format[i]) != nullptr) {
            ++i;
        }
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            ++i;
        }
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
                ++i;
            }
        }
        // No '*', no length modifier: exactly an int.
        if (i >= format.size() || std::strchr("di", format[i]) == nullptr) {
            // A lone '%' at the end of the string also lands here, as no letter follows it.
            return false;
        }
        ++conversions;
    }
    // "coins" has no conversion and "%d/%d" has two, so both are refused; "x%i%%" has one and
    // passes.
    return conversions == 1;
}

void QxTextNumTo::startWithTarget(tessel::Node* target) {
    ActionInterval::startWithTarget(target);
    const bool fits = _textKind != 0 ? dynamic_cast<tessel::ui::Text*>(target) != nullptr
                                     : dynamic_cast<tessel::ui::TextAtlas*>(target) != nullptr;
    // A misfit leaves null here, which turns later updates into no-ops.
    _text = fits ? target : nullptr;
    TS_FAIL_IF(_text == nullptr, , "qxtextnumto: the target is not a %s",
               _textKind != 0 ? "Text" : "TextAtlas");
    show(_startValue);
}

void QxTextNumTo::update(float time) {
    const float value = float(_startValue) + float(_endValue - _startValue) * time;
    // From 10 to 20, time 0.55 gives about 15.5, shown as 15; from 0 to -5, time 0.5 gives -2.5,
    // shown as -2.
    show(static_cast<int>(value));
}

void QxTextNumTo::show(int value) {
    if (_text == nullptr) {
        return;
    }
    char text[128];
    // snprintf cuts the text at 127 characters plus the terminator, so a large width in the format
    // cannot overrun the buffer.
    std::snprintf(text, sizeof(text), _format.c_str(), value);
    if (_textKind != 0) {
        static_cast<tessel::ui::Text*>(_text)->setString(text);
    } else {
        static_cast<tessel::ui::TextAtlas*>(_text)->setString(text);
    }
}
