// What a surface host hands on of the platform's text input while it is on: typed text, the provisional
// text of a composing input method, delete-backward keys and the keyboard's show and hide notices.
#pragma once

#include <cstddef>

#include "math/Rect.h"

namespace tessel {

enum class HostKeyboardNotice { WillShow, DidShow, WillHide, DidHide };

/// Implemented by the GL view's surface; the host calls it on the main thread, from startTextInput,
/// stopTextInput and pollEvents.
class HostTextInputSink {
public:
    virtual ~HostTextInputSink() = default;

    /// Committed text as UTF-8 bytes (a return key is "\n").
    virtual void hostInsertText(const char* utf8, size_t byteLength) = 0;
    /// The composition in progress; an empty text ends it without committing anything.
    virtual void hostSetMarkedText(const char* utf8, size_t byteLength) = 0;
    virtual void hostDeleteBackward() = 0;
    /// The keyboard's frame before and after the change, in points of the surface with y growing
    /// downwards (as the platform reports them), and the animation's length.
    virtual void hostKeyboardNotice(HostKeyboardNotice notice, const Rect& beginInPoints,
                                    const Rect& endInPoints, float durationSeconds) = 0;
};

} // namespace tessel
