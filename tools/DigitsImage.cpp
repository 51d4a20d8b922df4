// Build tool: draws the glyph strip of the director's statistics labels from a text bitmap font and
// writes it as a PNG (white glyphs, coverage in alpha), embedded in a C++ source file.
//
//   tessel_digits_image FONT OUT.cpp [OUT.png]
//
// The font file holds its layout ("cell W H", "first C", "last C", "scale N", "origin X Y"), then one
// "glyph C" block per drawn character: rows of '#' (ink) and '.' (clear), ended by "end". C is the
// character itself, or "space". Characters without a block get an empty cell. '#' starts a comment
// only at the start of a line outside a glyph block.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "PngEncoder.h"

namespace {

// The cell size and origin are in pixels of the finished strip, while glyph rows are in font dots
// that `scale` enlarges. The zero sizes and the -1 characters mean "not given" and are turned down
// by readFont.
struct Font {
    int cellWidth = 0;
    int cellHeight = 0;
    int first = -1;
    int last = -1;
    int scale = 1;
    int originX = 0;
    int originY = 0;
    // Keyed by character code, rows top first. Rows of one glyph may differ in length.
    std::map<int, std::vector<std::string>> glyphs;
};

// Returns false so that a caller can report and give up in one statement.
bool fail(const std::string& message) {
    std::fprintf(stderr, "tessel_digits_image: %s\n", message.c_str());
    return false;
}

// The cast through unsigned char keeps codes from 0 to 255, so none can be mistaken for the -1
// that marks an unset character or "no open glyph".
bool parseCharacter(const std::string& word, int* outCharacter) {
    if (word == "space") {
        *outCharacter = ' ';
        return true;
    }
    if (word.size() != 1) {
        return false;
    }
    *outCharacter = static_cast<unsigned char>(word[0]);
    return true;
}

// Reads line by line with `glyph` as the state: -1 between blocks, otherwise the code of the block
// being read. Layout checks wait until the whole file is read, so the keys may come in any order.
bool readFont(const std::string& path, Font* font) {
    std::ifstream in(path);
    if (!in) {
        return fail("cannot read '" + path + "'");
    }
    std::string line;
    int lineNumber = 0;
    int glyph = -1;
    std::vector<std::string> rows;
    // Captures by reference, so each message carries the line number current at the time of the
    // call.
    const auto where = [&] { return path + ":" + std::to_string(lineNumber) + ": "; };
    while (std::getline(in, line)) {
        ++lineNumber;
        // Must come before the comment test below: inside a block a line starting with '#' is a
        // row of ink.
        if (glyph >= 0) {
            if (line == "end") {
                font->glyphs[glyph] = rows;
                glyph = -1;
                rows.clear();
            } else if (line.find_first_not_of("#.") != std::string::npos || line.empty()) {
                return fail(where() + "a glyph row holds only '#' and '.'");
            } else {
                rows.push_back(line);
            }
            continue;
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        std::string key;
        words >> key;
        std::string a;
        if (key == "cell") {
            words >> font->cellWidth >> font->cellHeight;
        } else if (key == "scale") {
            words >> font->scale;
        } else if (key == "origin") {
            words >> font->originX >> font->originY;
        } else if (key == "first" || key == "last" || key == "glyph") {
            words >> a;
            int character = 0;
            // A missing word arrives here as an empty string and is refused as well.
            if (!parseCharacter(a, &character)) {
                return fail(where() + "'" + a + "' is not one character or \"space\"");
            }
            if (key == "first") {
                font->first = character;
            } else if (key == "last") {
                font->last = character;
            } else {
                // Storing a second block would silently replace the first one in the map.
                if (font->glyphs.count(character)) {
                    return fail(where() + "a second glyph for '" + a + "'");
                }
                glyph = character;
            }
        } else {
            return fail(where() + "unknown key '" + key + "'");
        }
        // Catches missing or non-numeric values for every key above. Reaching the end of the line
        // right after a number does not count as a failure, and further words on the line are
        // ignored.
        if (words.fail()) {
            return fail(where() + "bad values for '" + key + "'");
        }
    }
    if (glyph >= 0) {
        return fail(path + ": the last glyph has no \"end\"");
    }
    // The defaults make a missing "cell", "first" or "last" fail here; "scale" may be left out, as
    // it starts at 1. drawStrip relies on this for a strip of at least one cell.
    if (font->cellWidth <= 0 || font->cellHeight <= 0 || font->scale <= 0 || font->first < 0 ||
        font->last < font->first) {
        return fail(path + ": needs a cell size, a scale, and first <= last");
    }
    for (const auto& [character, glyphRows] : font->glyphs) {
        // drawStrip finds a cell by subtracting `first`, so a character outside the range would
        // land outside the strip.
        if (character < font->first || character > font->last) {
            return fail(path + ": glyph '" + std::string(1, char(character)) + "' lies outside first..last");
        }
        for (const std::string& row : glyphRows) {
            // Checks the right and bottom edges at drawn size: with origin 1 and scale 2, a row of
            // 5 dots ends at 1 + 5 * 2 = 11, so the cell must be at least 11 wide.
            if (font->originX + int(row.size()) * font->scale > font->cellWidth ||
                font->originY + int(glyphRows.size()) * font->scale > font->cellHeight) {
                return fail(path + ": glyph '" + std::string(1, char(character)) + "' does not fit its cell");
            }
        }
    }
    return true;
}

// Straight RGBA, top row first: white everywhere, alpha 255 on ink.
std::vector<uint8_t> drawStrip(const Font& font, int* outWidth, int* outHeight) {
    // Both ends count: '0' to '9' gives 57 - 48 + 1 = 10 cells. Characters without a glyph keep
    // their place, so a cell's index is always the character minus `first`.
    const int cells = font.last - font.first + 1;
    const int width = cells * font.cellWidth;
    const int height = font.cellHeight;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
    // Only colour is filled, alpha stays 0. Clear pixels are white too, so smoothing between
    // neighbours brings in no dark fringe.
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
    }
    for (const auto& [character, rows] : font.glyphs) {
        const int cellX = (character - font.first) * font.cellWidth;
        for (size_t row = 0; row < rows.size(); ++row) {
            for (size_t column = 0; column < rows[row].size(); ++column) {
                if (rows[row][column] != '#') {
                    continue;
                }
                // Each ink dot becomes a block of scale x scale pixels: with scale 2 and origin 1,
                // column 3 covers x 7 and 8 of its cell.
                for (int dy = 0; dy < font.scale; ++dy) {
                    for (int dx = 0; dx < font.scale; ++dx) {
                        const int x = cellX + font.originX + int(column) * font.scale + dx;
                        const int y = font.originY + int(row) * font.scale + dy;
                        pixels[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] = 255;
                    }
                }
            }
        }
    }
    *outWidth = width;
    *outHeight = height;
    return pixels;
}

// Writes the PNG as a byte array with its length. The static_assert in the generated text makes
// the build stop when the font's layout and the constants in StatsDigitsImage.h no longer agree,
// so both must change together.
bool writeSource(const std::string& path, const std::string& fontName, const Font& font,
                 const std::vector<uint8_t>& png) {
    std::ofstream out(path, std::ios::trunc);
    if (!out) {
        return fail("cannot write '" + path + "'");
    }
    out << "// Generated by tessel_digits_image from " << fontName << ": edit the font, not this file.\n"
        << "#include \"base/StatsDigitsImage.h\"\n\n"
        << "namespace tessel {\n\n"
        << "static_assert(kStatsDigitsItemWidth == " << font.cellWidth
        << " && kStatsDigitsItemHeight == " << font.cellHeight
        << " && kStatsDigitsFirstChar == " << font.first
        << ", \"the font's layout differs from StatsDigitsImage.h\");\n\n"
        << "const unsigned char kStatsDigitsPng[] = {";
    for (size_t i = 0; i < png.size(); ++i) {
        // Starts a new line every 16 bytes. The cast to unsigned matters: a uint8_t would be
        // streamed as a character, not as a number.
        out << (i % 16 == 0 ? "\n    " : " ") << unsigned(png[i]) << ",";
    }
    out << "\n};\n\nconst size_t kStatsDigitsPngLength = sizeof(kStatsDigitsPng);\n\n} // namespace tessel\n";
    return bool(out);
}

// Keeps the directory out of the generated header line, so the output does not depend on where the
// font was read from. A path without '/' comes back whole.
std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Exits with 2 for a wrong argument count, 1 when a step fails and 0 on success.
int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: tessel_digits_image FONT OUT.cpp [OUT.png]\n");
        return 2;
    }
    Font font;
    if (!readFont(argv[1], &font)) {
        return 1;
    }
    int width = 0;
    int height = 0;
    const std::vector<uint8_t> rgba = drawStrip(font, &width, &height);
    std::vector<uint8_t> png;
    // Encoding comes first, so when it fails the existing output source has not been opened or
    // truncated.
    if (!tessel::tools::encodeRgbaPng(rgba, width, height, &png) ||
        !writeSource(argv[2], baseName(argv[1]), font, png)) {
        return 1;
    }
    // The optional file gets the same bytes that were embedded. Binary mode keeps newline
    // translation from altering them.
    if (argc == 4) {
        std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        if (!out) {
            fail(std::string("cannot write '") + argv[3] + "'");
            return 1;
        }
    }
    return 0;
}
