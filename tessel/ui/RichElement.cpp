/*
 * Makes a text run without throwing on failed allocation and leaves it to the autorelease pool, so
 * a caller that wants to keep it must retain it.
 */
#include "ui/RichElement.h"

#include <new>

namespace tessel::ui {

RichElementText* RichElementText::create(int tag, const ColorRGB& color, uint8_t opacity,
                                         const std::string& text, const std::string& fontName,
                                         float fontSize) {
    auto* element = new (std::nothrow) RichElementText(tag, color, opacity, text, fontName, fontSize);
    if (element != nullptr) {
        element->autorelease();
    }
    return element;
}

} // namespace tessel::ui
