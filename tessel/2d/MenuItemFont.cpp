#include "2d/MenuItemFont.h"

namespace tessel {

namespace {

int s_fontSize = 32;

std::string& fontName() {
    // A function-local string: no static initialisation order to depend on.
    static std::string name = "Marker Felt";
    return name;
}

} // namespace

void MenuItemFont::setFontSize(int size) {
    s_fontSize = size;
}

int MenuItemFont::getFontSize() {
    return s_fontSize;
}

void MenuItemFont::setFontName(const std::string& name) {
    fontName() = name;
}

const std::string& MenuItemFont::getFontName() {
    return fontName();
}

} // namespace tessel
