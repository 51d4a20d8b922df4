// A generated bitmap font for the font and label tests: a 32 x 16 page of three distinct shapes and the
// same description written as text and as binary ".fnt".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SpriteTestSupport.h"
#include "base/TextJoin.h"

namespace tessel::test {

/// 'A' a red 8 x 8 square at (0, 0), 'B' a green 4 x 8 bar at (8, 0), 'C' a blue 8 x 4 bar at (16, 0);
/// the lower half of the page repeats them in yellow, white and magenta (the offset font's glyphs).
struct ShapeFont {
    static constexpr int kLineHeight = 10;
    static constexpr int kKerningAB = -2;

    struct Glyph {
        uint32_t id;
        int x, y, width, height, xOffset, yOffset, xAdvance;
    };
    static std::vector<Glyph> glyphs() {
        return {{'A', 0, 0, 8, 8, 0, 1, 10},
                {'B', 8, 0, 4, 8, 1, 1, 6},
                {'C', 16, 0, 8, 4, 0, 3, 9},
                {' ', 0, 0, 0, 0, 0, 0, 5}};
    }

    static SheetImage page() {
        SheetImage image(32, 16);
        image.fill(0, 0, 8, 8, kRed);
        image.fill(8, 0, 4, 8, kGreen);
        image.fill(16, 0, 8, 4, kBlue);
        image.fill(0, 8, 8, 8, kYellow);
        image.fill(8, 8, 4, 8, kWhite);
        image.fill(16, 8, 8, 4, kMagenta);
        return image;
    }

    static std::string text(const std::string& pageName) {
        std::string out = "info face=\"Shapes\" size=8 padding=1,2,3,4 spacing=1,1\n";
        out += tessel::joinText("common lineHeight=", kLineHeight, " base=8 scaleW=32 scaleH=16 pages=1\n");
        out += tessel::joinText("page id=0 file=\"", pageName, "\"\n");
        out += tessel::joinText("chars count=", glyphs().size(), "\n");
        for (const Glyph& g : glyphs()) {
            out += tessel::joinText("char id=", g.id, " x=", g.x, " y=", g.y, " width=", g.width,
                                    " height=", g.height, " xoffset=", g.xOffset, " yoffset=", g.yOffset,
                                    " xadvance=", g.xAdvance, " page=0 chnl=15\n");
        }
        out += "kernings count=1\n";
        out += tessel::joinText("kerning first=65 second=66 amount=", kKerningAB, "\n");
        return out;
    }

    static void put16(std::string* out, int value) {
        out->push_back(char(value & 0xFF));
        out->push_back(char((value >> 8) & 0xFF));
    }
    static void put32(std::string* out, uint32_t value) {
        put16(out, int(value & 0xFFFF));
        put16(out, int(value >> 16));
    }
    static void block(std::string* out, int type, const std::string& data) {
        out->push_back(char(type));
        put32(out, uint32_t(data.size()));
        *out += data;
    }

    static std::string binary(const std::string& pageName) {
        std::string out = tessel::joinText("BMF", char(3));
        // info: font size, bits, charset, stretchH, aa, padding top/right/bottom/left, spacing, outline, name
        std::string info;
        put16(&info, 8);
        info += std::string("\0\0", 2);
        put16(&info, 100);
        info += std::string(1, '\1');
        info += std::string{char(1), char(2), char(3), char(4)};
        info += std::string{char(1), char(1), char(0)};
        info += std::string("Shapes\0", 7);
        block(&out, 1, info);
        std::string common;
        put16(&common, kLineHeight);
        put16(&common, 8);
        put16(&common, 32);
        put16(&common, 16);
        put16(&common, 1);
        common += std::string(5, '\0');
        block(&out, 2, common);
        block(&out, 3, pageName + std::string(1, '\0'));
        std::string chars;
        for (const Glyph& g : glyphs()) {
            put32(&chars, g.id);
            put16(&chars, g.x);
            put16(&chars, g.y);
            put16(&chars, g.width);
            put16(&chars, g.height);
            put16(&chars, g.xOffset);
            put16(&chars, g.yOffset);
            put16(&chars, g.xAdvance);
            chars += std::string{char(0), char(15)};
        }
        block(&out, 4, chars);
        std::string kerning;
        put32(&kerning, 'A');
        put32(&kerning, 'B');
        put16(&kerning, kKerningAB);
        block(&out, 5, kerning);
        return out;
    }
};

} // namespace tessel::test
