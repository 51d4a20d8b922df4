// The glyph strip of the director's statistics labels: a PNG held in the program, drawn at build time
// from base/StatsDigits.font (see tools/DigitsImage.cpp). White glyphs with coverage in alpha.
#pragma once

#include <cstddef>

namespace tessel {

/// Layout of the strip: cells of kStatsDigitsItemWidth x kStatsDigitsItemHeight pixels in one row, the
/// first for the character kStatsDigitsFirstChar, one per character code up to 'v'.
constexpr int kStatsDigitsItemWidth = 12;
constexpr int kStatsDigitsItemHeight = 32;
constexpr int kStatsDigitsFirstChar = '.';

/// The PNG file's bytes and their count.
extern const unsigned char kStatsDigitsPng[];
extern const size_t kStatsDigitsPngLength;

} // namespace tessel
