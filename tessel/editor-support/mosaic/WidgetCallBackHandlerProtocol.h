// What a node class of the game implements to hand the layout loader callbacks by the names the editor
// gave its widgets: once such a node is built, the widgets that follow it in its file bind to it.
#pragma once

#include <string>

#include "ui/Widget.h"

namespace mosaic {

class WidgetCallBackHandlerProtocol {
public:
    virtual ~WidgetCallBackHandlerProtocol() = default;

    /// The callback of that name, or an empty function when the handler has none.
    virtual tessel::ui::Widget::TouchCallback onLocateTouchCallback(const std::string& callBackName) = 0;
    virtual tessel::ui::Widget::ClickCallback onLocateClickCallback(const std::string& callBackName) = 0;
    virtual tessel::ui::Widget::EventCallback onLocateEventCallback(const std::string& callBackName) = 0;
};

} // namespace mosaic
