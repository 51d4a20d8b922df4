/*
 * Pins the values and conversions of the byte and float color types, the blend factor constants
 * and the shared empty string. Colors are checked from the named constants through construction
 * and conversion to comparison. Float to byte conversion truncates, and byte to float divides by
 * 255, so the tests spell out where the two directions agree and where they don't.
 */
#include "base/Types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tessel {
namespace {

// Expected components are plain ints, so a failed comparison prints them as numbers.
struct Rgb {
    int r, g, b;
};
struct Rgbf {
    float r, g, b;
};

// The byte and float forms of a constant are listed separately because they are not always
// conversions of each other: GRAY is 166 in bytes, but 0.65 as a float converts to 165.
TEST(Colors, NamedConstantsHoldTheirComponentsInAllThreeTypes) {
    const struct {
        const char* name;
        ColorRGB rgb;
        ColorRGBA rgba;
        ColorRGBAF rgbaf;
        Rgb bytes;
        Rgbf floats;
    } rows[] = {
        {"WHITE", ColorRGB::WHITE, ColorRGBA::WHITE, ColorRGBAF::WHITE, {255, 255, 255}, {1, 1, 1}},
        {"YELLOW", ColorRGB::YELLOW, ColorRGBA::YELLOW, ColorRGBAF::YELLOW, {255, 255, 0}, {1, 1, 0}},
        {"GREEN", ColorRGB::GREEN, ColorRGBA::GREEN, ColorRGBAF::GREEN, {0, 255, 0}, {0, 1, 0}},
        {"BLUE", ColorRGB::BLUE, ColorRGBA::BLUE, ColorRGBAF::BLUE, {0, 0, 255}, {0, 0, 1}},
        {"RED", ColorRGB::RED, ColorRGBA::RED, ColorRGBAF::RED, {255, 0, 0}, {1, 0, 0}},
        {"MAGENTA", ColorRGB::MAGENTA, ColorRGBA::MAGENTA, ColorRGBAF::MAGENTA, {255, 0, 255}, {1, 0, 1}},
        {"BLACK", ColorRGB::BLACK, ColorRGBA::BLACK, ColorRGBAF::BLACK, {0, 0, 0}, {0, 0, 0}},
        {"ORANGE", ColorRGB::ORANGE, ColorRGBA::ORANGE, ColorRGBAF::ORANGE, {255, 127, 0}, {1, 0.5f, 0}},
        {"GRAY", ColorRGB::GRAY, ColorRGBA::GRAY, ColorRGBAF::GRAY, {166, 166, 166}, {0.65f, 0.65f, 0.65f}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.rgb.r, row.bytes.r);
        EXPECT_EQ(row.rgb.g, row.bytes.g);
        EXPECT_EQ(row.rgb.b, row.bytes.b);
        EXPECT_EQ(row.rgba, ColorRGBA(row.bytes.r, row.bytes.g, row.bytes.b, 255));
        // Exact comparison works here because both sides come from the same float literals, with
        // no arithmetic between them.
        EXPECT_EQ(row.rgbaf.r, row.floats.r);
        EXPECT_EQ(row.rgbaf.g, row.floats.g);
        EXPECT_EQ(row.rgbaf.b, row.floats.b);
        EXPECT_EQ(row.rgbaf.a, 1.0f);
        // A color without alpha becomes opaque, which matches the 255 that the named RGBA
        // constants carry.
        EXPECT_EQ(ColorRGBA(row.rgb), row.rgba);
    }
}

// Default construction clears all four components, alpha included. ColorRGB has no alpha to pass
// on, so converting even a default one fills in full opacity, and the two results differ in alpha
// alone.
TEST(Colors, DefaultRgbaIsTransparentWhileRgbaFromDefaultRgbIsOpaque) {
    const ColorRGBA transparent;
    EXPECT_EQ(transparent, ColorRGBA(0, 0, 0, 0));
    EXPECT_EQ(ColorRGBA(ColorRGB()), ColorRGBA(0, 0, 0, 255));
    EXPECT_NE(transparent, ColorRGBA(ColorRGB()));

    const ColorRGBAF zero;
    EXPECT_EQ(zero, ColorRGBAF(0, 0, 0, 0));
    EXPECT_EQ(ColorRGBAF(ColorRGB()), ColorRGBAF(0, 0, 0, 1));
}

TEST(Colors, RgbFromRgbaDropsAlphaAndComparesAllThreeBytes) {
    // Alpha 0 on the input shows that the color is neither scaled by alpha nor cleared when alpha
    // is dropped.
    EXPECT_EQ(ColorRGB(ColorRGBA(10, 20, 30, 0)), ColorRGB(10, 20, 30));
    EXPECT_NE(ColorRGB(10, 20, 30), ColorRGB(10, 20, 31));
    EXPECT_NE(ColorRGB(10, 20, 30), ColorRGB(11, 20, 30));
    EXPECT_NE(ColorRGBA(10, 20, 30, 40), ColorRGBA(10, 20, 30, 41));
}

// Each component is multiplied by 255, truncated toward zero to an int and cut to its low byte. So
// 0.999 gives 254.7 and then 254, and 1.5 gives 382, which is 126 after taking off 256. A negative
// wraps the same way: -0.5 gives -127 and then 129, while -0.001 truncates to 0. The saturated
// ints end in the bytes 255 at the top and 0 at the bottom.
TEST(Colors, FloatToByteTruncatesAndKeepsTheLowEightBits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        ColorRGBAF input;
        ColorRGBA expected;
    } rows[] = {
        {"orange", {1.0f, 0.5f, 0.0f, 1.0f}, {255, 127, 0, 255}},
        {"just below one truncates", {0.999f, 0.65f, 0.0039f, 0.004f}, {254, 165, 0, 1}},
        {"above one wraps", {2.0f, 1.5f, 1.2f, 1.0f}, {254, 126, 50, 255}},
        {"negative wraps", {-0.5f, -1.0f, -0.001f, 0.0f}, {129, 1, 0, 0}},
        // Out-of-range input stays defined: NaN gives 0, a huge value saturates at the int range.
        {"nan and huge", {nan, 1e30f, -1e30f, 0.0f}, {0, 255, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ColorRGBA converted(row.input);
        EXPECT_EQ(converted.r, row.expected.r);
        EXPECT_EQ(converted.g, row.expected.g);
        EXPECT_EQ(converted.b, row.expected.b);
        EXPECT_EQ(converted.a, row.expected.a);
    }
}

TEST(Colors, ByteAndFloatComparisonsAreAsymmetric) {
    // The byte side truncates the float (0.5 * 255 -> 127); the float side divides the byte (127/255).
    EXPECT_TRUE(ColorRGBA::ORANGE == ColorRGBAF::ORANGE);
    EXPECT_FALSE(ColorRGBA::ORANGE != ColorRGBAF::ORANGE);
    EXPECT_FALSE(ColorRGBAF::ORANGE == ColorRGBA::ORANGE);
    EXPECT_TRUE(ColorRGBAF::ORANGE != ColorRGBA::ORANGE);

    // 0.65 * 255 truncates to 165, not 166: the gray constants differ both ways.
    EXPECT_FALSE(ColorRGBA::GRAY == ColorRGBAF::GRAY);
    EXPECT_FALSE(ColorRGBAF::GRAY == ColorRGBA::GRAY);

    // At 1.0 both directions are exact, 1.0 * 255 = 255 and 255 / 255 = 1.0, so the order of the
    // operands makes no difference.
    EXPECT_TRUE(ColorRGBA::WHITE == ColorRGBAF::WHITE);
    EXPECT_TRUE(ColorRGBAF::WHITE == ColorRGBA::WHITE);

    // No wrap in the comparison: 2.0 converts to 254 but does not compare equal to it.
    const ColorRGBAF bright(2.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(ColorRGBA(bright).r, 254);
    EXPECT_FALSE(ColorRGBA(bright) == bright);
}

// Guards the round trip against rounding: if v / 255 * 255 came out slightly below v for some
// byte, truncation would turn it into v - 1.
TEST(Colors, ByteToFloatAndBackIsExactForEveryByte) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int v = 0; v < 256; ++v) {
        SCOPED_TRACE(v);
        const auto byte = static_cast<uint8_t>(v);
        const ColorRGBA bytes(byte, byte, byte, byte);
        const ColorRGBAF floats(bytes);
        // Allows a few units in the last place, whereas the comparisons below must hold exactly.
        EXPECT_FLOAT_EQ(floats.r, static_cast<float>(v) / 255.0f);
        EXPECT_TRUE(floats == bytes);
        EXPECT_TRUE(bytes == floats);
        EXPECT_EQ(ColorRGBA(floats), bytes);
        EXPECT_EQ(ColorRGBAF(ColorRGB(byte, byte, byte)), ColorRGBAF(floats.r, floats.g, floats.b, 1.0f));
    }
}

TEST(BlendFunc, ConstantsHoldTheGlFactors) {
    // GL_ZERO 0, GL_ONE 1, GL_SRC_ALPHA 0x0302, GL_ONE_MINUS_SRC_ALPHA 0x0303.
    const struct {
        const char* name;
        BlendFunc blend;
        uint32_t src;
        uint32_t dst;
    } rows[] = {
        {"DISABLE", BlendFunc::DISABLE, 1, 0},
        {"ALPHA_PREMULTIPLIED", BlendFunc::ALPHA_PREMULTIPLIED, 1, 0x0303},
        {"ALPHA_NON_PREMULTIPLIED", BlendFunc::ALPHA_NON_PREMULTIPLIED, 0x0302, 0x0303},
        {"ADDITIVE", BlendFunc::ADDITIVE, 0x0302, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.blend.src, row.src);
        EXPECT_EQ(row.blend.dst, row.dst);
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        EXPECT_EQ(row.blend, (BlendFunc{row.src, row.dst}));
    }
    // These two share the destination factor and differ only in the source, 1 against 0x0302, so
    // the comparison has to look at src.
    EXPECT_NE(BlendFunc::ALPHA_PREMULTIPLIED, BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

TEST(EmptyString, IsEmpty) {
    EXPECT_TRUE(EMPTY_STRING.empty());
}

} // namespace
} // namespace tessel
