// Device's portable part: the density rule, the accelerometer switch and the layout of text bitmaps
// (measuring, wrapping, alignment, stroke padding, premultiplied compositing). Fonts and glyphs come from
// SystemFont, the rest of the host from DeviceHost.
#include "platform/Device.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "base/Log.h"
#include "base/StringUtils.h"
#include "platform/DeviceHost.h"
#include "platform/FontDefinition.h"
#include "platform/SystemFont.h"
#include "platform/ios/TSAccelerometerDispatcher.h"

namespace tessel {

namespace {

// Stands for "no constraint" in the measuring step.
constexpr float kUnconstrained = 2147483647.0f;
// Largest side of a text bitmap: keeps width x height x 4 far inside the sizes Data and the out values
// hold, and well past any texture GL accepts.
constexpr int kMaxBitmapSide = 16384;

struct TextLine {
    size_t begin = 0; // index into the characters
    size_t end = 0;   // one past the last drawn character (trailing spaces excluded)
    float width = 0.0f;
};

bool isBreakSpace(char32_t ch) {
    return ch == U' ' || ch == 0x3000;
}

bool isCJK(char32_t ch) {
    return ch <= 0xFFFF && StringUtils::isCJKUnicode(static_cast<char16_t>(ch));
}

// "Marker Felt.ttf" and "fonts/Marker Felt.ttf" both name the family "Marker Felt".
std::string familyFromFontName(const std::string& name) {
    std::string base = name;
    const size_t slash = base.find_last_of('/');
    if (slash != std::string::npos) {
        base = base.substr(slash + 1);
    }
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        base = base.substr(0, dot);
    }
    return base;
}

std::u32string decodeUtf8(const char* text) {
    const auto* begin = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* end = begin + std::char_traits<char>::length(text);
    std::u32string out(static_cast<size_t>(end - begin), U'\0');
    const uint8_t* source = begin;
    char32_t* target = out.data();
    const StringUtils::ConversionResult result = StringUtils::convertUtf8ToUtf32(
        &source, end, &target, out.data() + out.size(), StringUtils::ConversionFlags::LENIENT);
    if (result != StringUtils::ConversionResult::OK) {
        log("device: text has an ill-formed UTF-8 sequence at byte %d; the rest is dropped",
            static_cast<int>(source - begin));
    }
    out.resize(static_cast<size_t>(target - out.data()));
    // A tab lays out as a space; other control characters have no glyph and are dropped.
    std::u32string kept;
    kept.reserve(out.size());
    for (char32_t ch : out) {
        if (ch == U'\t') {
            kept.push_back(U' ');
        } else if (ch == U'\n' || (ch >= 0x20 && ch != 0x7F)) {
            kept.push_back(ch);
        }
    }
    return kept;
}

// Pen width of [begin, end) with kerning between neighbours.
float runWidth(SystemFont& font, const std::u32string& chars, size_t begin, size_t end) {
    float width = 0.0f;
    char32_t previous = 0;
    for (size_t i = begin; i < end; ++i) {
        width += font.getKerning(previous, chars[i]) + font.getAdvance(chars[i]);
        previous = chars[i];
    }
    return width;
}

TextLine makeLine(SystemFont& font, const std::u32string& chars, size_t begin, size_t end) {
    while (end > begin && isBreakSpace(chars[end - 1])) {
        --end;
    }
    return TextLine{begin, end, runWidth(font, chars, begin, end)};
}

// Word wrapping: lines break at '\n', and a line wider than maxWidth breaks after its last space or next
// to an ideograph; a word longer than the whole width breaks between characters, one at least per line.
// Spaces at a break hang past the width and are not drawn.
std::vector<TextLine> layoutLines(SystemFont& font, const std::u32string& chars, float maxWidth) {
    std::vector<TextLine> lines;
    if (chars.empty()) {
        return lines;
    }
    size_t paragraphBegin = 0;
    while (paragraphBegin <= chars.size()) {
        size_t paragraphEnd = chars.find(U'\n', paragraphBegin);
        if (paragraphEnd == std::u32string::npos) {
            paragraphEnd = chars.size();
        }
        size_t lineBegin = paragraphBegin;
        size_t breakAt = std::u32string::npos; // a break opportunity: a line may end just before it
        float penX = 0.0f;
        char32_t previous = 0;
        for (size_t i = paragraphBegin; i < paragraphEnd; ++i) {
            const char32_t ch = chars[i];
            if (i > lineBegin &&
                ((isBreakSpace(chars[i - 1]) && !isBreakSpace(ch)) || isCJK(ch) || isCJK(chars[i - 1]))) {
                breakAt = i;
            }
            const float advance = font.getKerning(previous, ch) + font.getAdvance(ch);
            if (!isBreakSpace(ch) && penX + advance > maxWidth && i > lineBegin) {
                const size_t cut = (breakAt != std::u32string::npos && breakAt > lineBegin) ? breakAt : i;
                lines.push_back(makeLine(font, chars, lineBegin, cut));
                lineBegin = cut;
                while (lineBegin < i && isBreakSpace(chars[lineBegin])) {
                    ++lineBegin;
                }
                breakAt = std::u32string::npos;
                penX = runWidth(font, chars, lineBegin, i);
                previous = lineBegin < i ? chars[i - 1] : 0;
                --i; // measure this character again on the new line
                continue;
            }
            penX += advance;
            previous = ch;
        }
        lines.push_back(makeLine(font, chars, lineBegin, paragraphEnd));
        if (paragraphEnd == chars.size()) {
            break;
        }
        paragraphBegin = paragraphEnd + 1;
    }
    return lines;
}

// src over dst for one premultiplied pixel whose colour is (r, g, b, a) at coverage c (all 0-255).
void blendOver(uint8_t* dst, const uint8_t rgba[4], uint8_t coverage) {
    if (coverage == 0 || rgba[3] == 0) {
        return;
    }
    const float srcA = (rgba[3] / 255.0f) * (coverage / 255.0f);
    const float keep = 1.0f - srcA;
    for (int c = 0; c < 3; ++c) {
        const float value = rgba[c] * srcA + dst[c] * keep;
        dst[c] = static_cast<uint8_t>(std::lround(std::min(value, 255.0f)));
    }
    const float alpha = 255.0f * srcA + dst[3] * keep;
    dst[3] = static_cast<uint8_t>(std::lround(std::min(alpha, 255.0f)));
}

std::mutex& renderMutex() {
    // Fonts and glyph caches are shared; one text at a time.
    static std::mutex s_mutex;
    return s_mutex;
}

} // namespace

int Device::getDPI() {
    static int s_dpi = -1;
    if (s_dpi == -1) {
        const float scale = DeviceHost::getScreenScale();
        float base = 160.0f;
        switch (DeviceHost::getIdiom()) {
        case DeviceHost::Idiom::Pad:
            base = 132.0f;
            break;
        case DeviceHost::Idiom::Phone:
        case DeviceHost::Idiom::Unknown:
            base = 163.0f;
            break;
        case DeviceHost::Idiom::Other:
            break;
        }
        s_dpi = static_cast<int>(scale * base);
    }
    return s_dpi;
}

void Device::setAccelerometerEnabled(bool isEnabled) {
    TSAccelerometerDispatcher::sharedAccelerometerDispatcher()->setAccelerometerEnabled(isEnabled);
}

void Device::setAccelerometerInterval(float intervalSeconds) {
    TSAccelerometerDispatcher::sharedAccelerometerDispatcher()->setAccelerometerInterval(intervalSeconds);
}

void Device::setKeepScreenOn(bool keepScreenOn) {
    DeviceHost::setKeepScreenOn(keepScreenOn);
}

void Device::vibrate(float durationSeconds) {
    DeviceHost::vibrate(durationSeconds);
}

Data Device::getTextureDataForText(const char* text, const FontDefinition& textDefinition, TextAlign align,
                                   int& outWidth, int& outHeight, bool& outHasPremultipliedAlpha) {
    Data result;
    if (text == nullptr) {
        return result;
    }
    std::lock_guard<std::mutex> lock(renderMutex());

    // Negative dimensions count as unconstrained, as 0 does.
    const auto toConstraint = [](float value) {
        return value >= 1.0f ? static_cast<unsigned>(std::min(value, kUnconstrained)) : 0u;
    };
    const unsigned constraintWidth = toConstraint(textDefinition.dimensions.width);
    const unsigned constraintHeight = toConstraint(textDefinition.dimensions.height);

    const std::string family = familyFromFontName(textDefinition.fontName);
    std::unique_ptr<SystemFont> font = SystemFont::create(family, textDefinition.fontSize);
    if (!font) {
        return result;
    }

    const std::u32string chars = decodeUtf8(text);
    const float maxWidth = constraintWidth > 0 ? static_cast<float>(constraintWidth) : kUnconstrained;
    const std::vector<TextLine> lines = layoutLines(*font, chars, maxWidth);
    float widestLine = 0.0f;
    for (const TextLine& line : lines) {
        widestLine = std::max(widestLine, line.width);
    }
    const float lineHeight = font->getLineHeight();
    const auto measuredWidth = static_cast<unsigned>(std::ceil(widestLine));
    const auto measuredHeight =
        static_cast<unsigned>(std::ceil(lineHeight * static_cast<float>(lines.size())));

    const unsigned vertical = static_cast<unsigned>(align) >> 4;
    const unsigned horizontal = static_cast<unsigned>(align) & 0x0F;
    int startY = 0;
    if (constraintHeight > measuredHeight && vertical != 1) {
        const unsigned room = constraintHeight - measuredHeight;
        startY = static_cast<int>(vertical == 3 ? room * 0.5 : (vertical == 2 ? room : 0));
    }

    // A stroke below zero would shrink the bitmap under the text: it pads and draws nothing.
    const bool hasStroke = textDefinition.stroke.enabled && textDefinition.stroke.size > 0.0f;
    // Held below the largest side, so that a huge stroke from a layout fails the size check below.
    const int64_t padding = hasStroke
                                ? static_cast<int64_t>(std::min(std::ceil(double(textDefinition.stroke.size)),
                                                                double(kMaxBitmapSide) + 1.0))
                                : 0;
    const int64_t contentWidth =
        (constraintWidth != 0 && constraintWidth > measuredWidth) ? constraintWidth : measuredWidth;
    const int64_t contentHeight =
        (constraintHeight != 0 && constraintHeight > measuredHeight) ? constraintHeight : measuredHeight;
    const int64_t width64 = contentWidth + 2 * padding;
    const int64_t height64 = contentHeight + 2 * padding;
    if (width64 <= 0 || height64 <= 0) {
        return result; // nothing to draw on: an empty text without dimensions
    }
    if (width64 > kMaxBitmapSide || height64 > kMaxBitmapSide) {
        log("device: text bitmap %lldx%lld is larger than %d on a side", static_cast<long long>(width64),
            static_cast<long long>(height64), kMaxBitmapSide);
        return result;
    }
    const int width = static_cast<int>(width64);
    const int height = static_cast<int>(height64);
    const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);

    auto* pixels = static_cast<unsigned char*>(std::calloc(pixelCount, 4));
    if (pixels == nullptr) {
        log("device: cannot allocate a %dx%d text bitmap", width, height);
        return result;
    }

    // Glyph coverage per pass, then composited: the stroke first, the fill over it.
    std::vector<uint8_t> coverage(pixelCount);
    const auto drawPass = [&](float strokeWidth) {
        std::fill(coverage.begin(), coverage.end(), uint8_t{0});
        const float ascender = font->getAscender();
        for (size_t index = 0; index < lines.size(); ++index) {
            const TextLine& line = lines[index];
            float penX = 0.0f;
            if (horizontal == 2) {
                penX = static_cast<float>(width) - line.width;
            } else if (horizontal == 3) {
                penX = (static_cast<float>(width) - line.width) * 0.5f;
            }
            const float baselineY =
                static_cast<float>(padding + startY) + lineHeight * static_cast<float>(index) + ascender;
            char32_t previous = 0;
            for (size_t i = line.begin; i < line.end; ++i) {
                penX += font->getKerning(previous, chars[i]);
                font->drawGlyph(chars[i], penX, baselineY, strokeWidth, coverage.data(), width, height);
                penX += font->getAdvance(chars[i]);
                previous = chars[i];
            }
        }
    };
    const auto composite = [&](const ColorRGB& color, uint8_t alpha) {
        const uint8_t rgba[4] = {color.r, color.g, color.b, alpha};
        for (size_t i = 0; i < pixelCount; ++i) {
            blendOver(pixels + i * 4, rgba, coverage[i]);
        }
    };
    if (hasStroke) {
        drawPass(textDefinition.stroke.size);
        composite(textDefinition.stroke.color, textDefinition.stroke.alpha);
    }
    drawPass(0.0f);
    composite(textDefinition.fontFillColor, textDefinition.fontAlpha);

    outWidth = width;
    outHeight = height;
    outHasPremultipliedAlpha = true;
    result.fastSet(pixels, static_cast<int64_t>(pixelCount) * 4);
    return result;
}

} // namespace tessel
