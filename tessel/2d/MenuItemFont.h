// The process-wide defaults of text menu items: a font size and a font name. There is no text item
// class; screens set these before building their menus and the values are kept for them. Main thread.
#pragma once

#include <string>

namespace tessel {

class MenuItemFont {
public:
    MenuItemFont() = delete;

    /// The default size in points; 32 until set.
    static void setFontSize(int size);
    static int getFontSize();
    /// The default font name; "Marker Felt" until set.
    static void setFontName(const std::string& name);
    static const std::string& getFontName();
};

} // namespace tessel
