/*
 * Tags the base event as Focus and keeps both widget pointers untouched.
 */
#include "base/EventFocus.h"

namespace tessel {

EventFocus::EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)
    : Event(Type::Focus), _widgetGetFocus(widgetGetFocus), _widgetLoseFocus(widgetLoseFocus) {}

} // namespace tessel
