// Build tool: draws the two images of the scroll views' bars and writes them, PNG in base64 text, into a
// C++ source file.
//
//   tessel_scroll_bar_images OUT.cpp
//
// The cap is 12 x 6: the upper half of a white disc of radius 6 centred on the middle of its bottom
// edge, its rim anti-aliased by 4 x 4 samples per pixel. The body is 12 x 1 of opaque white, stretched
// by the bar to its length.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "PngEncoder.h"

namespace {

constexpr int kWidth = 12;
constexpr int kCapHeight = 6;
constexpr int kSamples = 4;

std::vector<uint8_t> drawCap() {
    std::vector<uint8_t> rgba(size_t(kWidth) * kCapHeight * 4, 255);
    const float radius = kWidth / 2.0f;
    for (int y = 0; y < kCapHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            int inside = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Rows run top first: the disc's centre is at the bottom edge (y = 6).
                    const float px = float(x) + (float(sx) + 0.5f) / kSamples - radius;
                    const float py = float(kCapHeight) - (float(y) + (float(sy) + 0.5f) / kSamples);
                    inside += px * px + py * py <= radius * radius ? 1 : 0;
                }
            }
            rgba[(size_t(y) * kWidth + size_t(x)) * 4 + 3] = uint8_t(inside * 255 / (kSamples * kSamples));
        }
    }
    return rgba;
}

std::string base64(const std::vector<uint8_t>& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t b0 = bytes[i];
        const uint32_t b1 = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        const uint32_t b2 = i + 2 < bytes.size() ? bytes[i + 2] : 0;
        const uint32_t triple = (b0 << 16) | (b1 << 8) | b2;
        text += kAlphabet[(triple >> 18) & 63];
        text += kAlphabet[(triple >> 12) & 63];
        text += i + 1 < bytes.size() ? kAlphabet[(triple >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? kAlphabet[triple & 63] : '=';
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessel_scroll_bar_images OUT.cpp\n");
        return 2;
    }
    std::vector<uint8_t> cap;
    std::vector<uint8_t> body;
    if (!tessel::tools::encodeRgbaPng(drawCap(), kWidth, kCapHeight, &cap) ||
        !tessel::tools::encodeRgbaPng(std::vector<uint8_t>(size_t(kWidth) * 4, 255), kWidth, 1, &body)) {
        return 1;
    }
    std::ofstream out(argv[1], std::ios::trunc);
    out << "// Written by tools/ScrollBarImages.cpp; do not edit.\n"
        << "#include \"ui/ScrollViewBarImages.h\"\n\n"
        << "namespace tessel::ui {\n\n"
        << "const char* const kScrollBarCapPngBase64 = \"" << base64(cap) << "\";\n"
        << "const char* const kScrollBarBodyPngBase64 = \"" << base64(body) << "\";\n\n"
        << "} // namespace tessel::ui\n";
    if (!out) {
        std::fprintf(stderr, "tessel_scroll_bar_images: cannot write '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
