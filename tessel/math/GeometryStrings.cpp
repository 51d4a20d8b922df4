/*
 * Reads braced text by searching for braces and commas, so text before the first opening brace or
 * after the matched closing one is ignored. The point and size readers call splitBracedPair once;
 * the rectangle reader strips the outer braces and calls it on each half. The split checks only
 * the shape, and the content of the parts is left to the number reader.
 */
#include "math/GeometryStrings.h"

#include "base/Utils.h"

namespace tessel {

namespace {

float parseFloat(const std::string& text) {
    return static_cast<float>(truncatedAtof(text.c_str()));
}

} // namespace

bool splitBracedPair(const std::string& text, std::vector<std::string>* outParts) {
    outParts->clear();
    if (text.empty()) {
        return false;
    }
    const size_t open = text.find('{');
    const size_t close = text.find('}');
    if (open == std::string::npos || close == std::string::npos || open > close) {
        return false;
    }
    // For "{3,4}" open is 0 and close is 4, so three characters from position 1 are taken: "3,4".
    const std::string content = text.substr(open + 1, close - open - 1);
    if (content.empty() || content.find('{') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    for (;;) {
        // The tail after the last comma is kept even when empty, so "1," gives two parts with the
        // second empty and "1,2,3" gives three; the test after the loop rejects both.
        const size_t comma = content.find(',', start);
        outParts->push_back(
            content.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    if (outParts->size() != 2 || (*outParts)[0].empty() || (*outParts)[1].empty()) {
        outParts->clear();
        return false;
    }
    return true;
}

Vec2 PointFromString(const std::string& text) {
    std::vector<std::string> parts;
    if (!splitBracedPair(text, &parts)) {
        return Vec2(0.0f, 0.0f);
    }
    return Vec2(parseFloat(parts[0]), parseFloat(parts[1]));
}

Size SizeFromString(const std::string& text) {
    std::vector<std::string> parts;
    if (!splitBracedPair(text, &parts)) {
        return Size(0.0f, 0.0f);
    }
    return Size(parseFloat(parts[0]), parseFloat(parts[1]));
}

Rect RectFromString(const std::string& text) {
    if (text.empty()) {
        return Rect::ZERO;
    }
    const size_t open = text.find('{');
    size_t close = text.find('}');
    // Moves on to the third closing brace, the one that ends the outer pair; with fewer than
    // three, close becomes npos and the result is the zero rectangle.
    for (int i = 0; i < 2 && close != std::string::npos; ++i) {
        close = text.find('}', close + 1);
    }
    if (open == std::string::npos || close == std::string::npos || open > close) {
        return Rect::ZERO;
    }
    const std::string content = text.substr(open + 1, close - open - 1);
    const size_t pointEnd = content.find('}');
    if (pointEnd == std::string::npos) {
        return Rect::ZERO;
    }
    // The search starts at the point's closing brace because an earlier comma belongs to the
    // point: in "{1,2},{3,4}" pointEnd is 4 and the dividing comma is at 5.
    const size_t comma = content.find(',', pointEnd);
    if (comma == std::string::npos) {
        return Rect::ZERO;
    }
    std::vector<std::string> point;
    std::vector<std::string> size;
    if (!splitBracedPair(content.substr(0, comma), &point) ||
        !splitBracedPair(content.substr(comma + 1), &size)) {
        return Rect::ZERO;
    }
    return Rect(parseFloat(point[0]), parseFloat(point[1]), parseFloat(size[0]), parseFloat(size[1]));
}

} // namespace tessel
