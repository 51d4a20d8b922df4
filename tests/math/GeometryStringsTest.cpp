/*
 * Runs tables of well-formed and malformed strings through the parsers of points, sizes and
 * rectangles. Those parsers have no error result: malformed text reads as zeros, the same as a
 * genuine zero value. splitBracedPair, tested on its own, does report failure through its return
 * value.
 */
#include "math/GeometryStrings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessel {
namespace {

TEST(GeometryStrings, ReadsPointsAndSizes) {
    // Text before the opening brace and after the closing one is ignored. A wrong number of parts,
    // an empty part or a stray brace makes both values 0, not just the bad one: "{1,}" loses its
    // 1.
    const struct {
        const char* text;
        float x;
        float y;
    } rows[] = {
        {"{3.5,-2}", 3.5f, -2.0f},
        {"{10, 20}", 10.0f, 20.0f},
        {"  {1,2} tail", 1.0f, 2.0f},
        {"{0.12345678,7}", 0.1234567f, 7.0f}, // truncatedAtof keeps seven fraction digits
        {"{a,b}", 0.0f, 0.0f},                // parts that are not numbers read as 0
        {"{1,2,3}", 0.0f, 0.0f},
        {"{,2}", 0.0f, 0.0f},
        {"{1,}", 0.0f, 0.0f},
        {"{1,,2}", 0.0f, 0.0f},
        {"{}", 0.0f, 0.0f},
        {"{1}", 0.0f, 0.0f},
        {"1,2", 0.0f, 0.0f},
        {"}1,2{", 0.0f, 0.0f},
        {"{{1,2}", 0.0f, 0.0f},
        {"{1,2", 0.0f, 0.0f},
        {"", 0.0f, 0.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const Vec2 point = PointFromString(row.text);
        // EXPECT_FLOAT_EQ forgives four float steps. The truncated 0.1234567 and the full
        // 0.12345678 are about ten apart, so the row with eight digits does tell them apart.
        EXPECT_FLOAT_EQ(point.x, row.x);
        EXPECT_FLOAT_EQ(point.y, row.y);
        const Size size = SizeFromString(row.text);
        EXPECT_FLOAT_EQ(size.width, row.x);
        EXPECT_FLOAT_EQ(size.height, row.y);
    }
}

TEST(GeometryStrings, SplitsOnlyOneBracedPair) {
    // Starts with an old entry, which a successful split must replace and not append to.
    std::vector<std::string> parts{"stale"};
    EXPECT_TRUE(splitBracedPair("{ 4 ,x}", &parts));
    // The parts come back as written, with their spaces, and need not be numbers; making sense of
    // them is left to the caller.
    EXPECT_EQ(parts, (std::vector<std::string>{" 4 ", "x"}));
    EXPECT_FALSE(splitBracedPair("{1,2,3}", &parts));
    EXPECT_TRUE(parts.empty()) << "a failed split empties the list";
    EXPECT_FALSE(splitBracedPair("", &parts));
    EXPECT_TRUE(parts.empty());
}

TEST(GeometryStrings, ReadsRectangles) {
    // Spaces after the commas are accepted. A fault in either half gives the whole zero rectangle:
    // "{{1},{3,4}}" does not keep its good size.
    const struct {
        const char* text;
        Rect expected;
    } rows[] = {
        {"{{10,20},{30,40}}", Rect(10, 20, 30, 40)},
        {"{{10, 20}, {30, 40}}", Rect(10, 20, 30, 40)},
        {"{{-1.5,2},{0,0.25}}", Rect(-1.5f, 2, 0, 0.25f)},
        {"{{1,2},{3,4}} trailing", Rect(1, 2, 3, 4)},
        {"{{1,2},{3,4}", Rect::ZERO},    // no third closing brace
        {"{{1,2},{3,4,5}}", Rect::ZERO}, // size with three parts
        {"{{1},{3,4}}", Rect::ZERO},     // point with one part
        {"{{1,2}{3,4}}", Rect::ZERO},    // no comma after the point
        {"{1,2},{3,4}}", Rect::ZERO},    // point text holds no brace pair after the first "{"
        {"}}}{", Rect::ZERO},            // the "{" after the third "}"
        {"{{,2},{3,4}}", Rect::ZERO},
        {"", Rect::ZERO},
        {"10,20,30,40", Rect::ZERO},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const Rect rect = RectFromString(row.text);
        EXPECT_FLOAT_EQ(rect.origin.x, row.expected.origin.x);
        EXPECT_FLOAT_EQ(rect.origin.y, row.expected.origin.y);
        EXPECT_FLOAT_EQ(rect.size.width, row.expected.size.width);
        EXPECT_FLOAT_EQ(rect.size.height, row.expected.size.height);
    }
}

} // namespace
} // namespace tessel
