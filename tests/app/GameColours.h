// The colours the tests of the game's program look for in its pictures (the headless run's screenshots
// and the window's), each a test of one pixel's red, green and blue.
#pragma once

#include <cstdlib>

namespace tessel::test {

/// Within `within` of the colour in each channel.
inline bool near(int r, int g, int b, int cr, int cg, int cb, int within = 30) {
    return std::abs(r - cr) < within && std::abs(g - cg) < within && std::abs(b - cb) < within;
}
/// The gold-yellow of the title's letters, the coin and the digits of the top bar.
inline bool goldYellow(int r, int g, int b) {
    return r > 200 && g > 150 && b < 110;
}
/// The red of the party's marker pin on the world map.
inline bool markerRed(int r, int g, int b) {
    return r > 180 && g < 90 && b < 80;
}
/// The brown ground of the fight field.
inline bool groundBrown(int r, int g, int b) {
    return r > 90 && r < 150 && g > 60 && g < 110 && b < 70;
}
/// A lesson's brown panel in the board tutorial.
inline bool lessonBrown(int r, int g, int b) {
    return near(r, g, b, 150, 100, 55);
}

} // namespace tessel::test
