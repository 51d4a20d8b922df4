// Sent by the widget focus logic whenever the focused widget changes; no listener type receives it.
#pragma once

#include "base/Event.h"

namespace tessel {

namespace ui {
class Widget;
}

class EventFocus : public Event {
public:
    /// Note the order: the widget losing focus first, then the one gaining it. Either may be null;
    /// neither is retained.
    EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus);

    ui::Widget* getWidgetGetFocus() const { return _widgetGetFocus; }
    ui::Widget* getWidgetLoseFocus() const { return _widgetLoseFocus; }

private:
    ui::Widget* _widgetGetFocus;
    ui::Widget* _widgetLoseFocus;
};

} // namespace tessel
