// Text bitmaps of Device::getTextureDataForText over the installed fonts (DejaVu and WenQuanYi Micro Hei
// from the package list): sizes, wrapping, alignment, stroke padding, fallbacks and the empty answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Device.h"
#include "platform/FontDefinition.h"
#include "support/LogCapture.h"

namespace tessel {
namespace {

// One render result: the pixels plus the out values of the call. Rows are tightly packed with four
// bytes per pixel and alpha last, which alphaAt, the size check and the colour loops below rely
// on. The -1 starting sizes cannot come from a real bitmap.
struct Bitmap {
    Data data;
    int width = -1;
    int height = -1;
    bool premultiplied = false;

    // The cast makes the whole index size_t arithmetic. In a bitmap 80 wide, pixel (2, 1) has its
    // alpha at byte (1 * 80 + 2) * 4 + 3 = 331. Nothing checks the range, so x and y must lie
    // inside the bitmap.
    uint8_t alphaAt(int x, int y) const {
        return data.getBytes()[(static_cast<size_t>(y) * width + x) * 4 + 3];
    }
};

// Bounds of the pixels with any alpha; empty (minX > maxX) when there is no ink.
struct Ink {
    // The bounds start inverted so that the first inked pixel replaces all four through min and
    // max, with no special case for it.
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    // Testing one bound is enough, because inkOf moves all four together and a real column is
    // never below 0.
    bool any() const { return maxX >= 0; }
};

// The common starting point of the tests: whatever is not set here keeps the FontDefinition
// default, so a test changes just the field it is about.
FontDefinition makeDefinition(const std::string& font = "DejaVu Sans", int size = 20) {
    FontDefinition definition;
    definition.fontName = font;
    definition.fontSize = size;
    return definition;
}

// The out values land in the same Bitmap as the data. If the call answers empty and leaves them
// alone, width and height stay -1 and inkOf then reads no pixel at all.
Bitmap render(const char* text, const FontDefinition& definition,
              Device::TextAlign align = Device::TextAlign::TopLeft) {
    Bitmap bitmap;
    bitmap.data = Device::getTextureDataForText(text, definition, align, bitmap.width, bitmap.height,
                                                bitmap.premultiplied);
    return bitmap;
}

// Any alpha above 0 counts, so faint antialiased edge pixels widen the bounds too. That is why
// several position checks below allow a few pixels of slack.
Ink inkOf(const Bitmap& bitmap) {
    Ink ink;
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            if (bitmap.alphaAt(x, y) != 0) {
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
            }
        }
    }
    return ink;
}

// The sizes come first because memcmp reads as many bytes as the first bitmap has, and the &&
// chain stops before it when they differ. Width and height are compared as well as the byte count,
// since 10x20 and 20x10 have equally many bytes.
bool samePixels(const Bitmap& a, const Bitmap& b) {
    return a.width == b.width && a.height == b.height && a.data.getSize() == b.data.getSize() &&
           std::memcmp(a.data.getBytes(), b.data.getBytes(), static_cast<size_t>(a.data.getSize())) == 0;
}

TEST(DeviceText, OneLineTakesItsMeasuredSizeAndADimensionWidthWrapsIt) {
    const Bitmap oneLine = render("hello wide world", makeDefinition());
    ASSERT_FALSE(oneLine.data.isNull());
    // Four bytes per pixel and no padding at the row ends. The braces widen the width first, so
    // the product is computed in 64 bits.
    EXPECT_EQ(oneLine.data.getSize(), int64_t{oneLine.width} * oneLine.height * 4);
    EXPECT_TRUE(oneLine.premultiplied);
    EXPECT_GT(oneLine.width, 100);
    const int lineHeight = oneLine.height;
    // A range and not an exact number, since the line height comes from the font's own metrics and
    // is not simply the 20 asked for.
    EXPECT_GE(lineHeight, 20);
    EXPECT_LE(lineHeight, 30);

    // Every word fits in 80 pixels, the whole text does not: three lines, the bitmap as wide as the box.
    FontDefinition boxed = makeDefinition();
    // Height 0 leaves that side to the text, so the width alone decides the wrapping.
    boxed.dimensions = Size(80, 0);
    const Bitmap wrapped = render("hello wide world", boxed);
    ASSERT_FALSE(wrapped.data.isNull());
    EXPECT_EQ(wrapped.width, 80);
    // One row of slack, as the height of a block of lines may round differently from three single
    // heights added up.
    EXPECT_NEAR(wrapped.height, 3 * lineHeight, 1);
    EXPECT_LE(inkOf(wrapped).maxX, 79);

    // A hard line break makes a line of its own.
    const Bitmap twoLines = render("hello\nworld", makeDefinition());
    EXPECT_NEAR(twoLines.height, 2 * lineHeight, 1);
    EXPECT_LT(twoLines.width, oneLine.width);
}

// The two sides of a box act differently: the width is taken as given and wraps the text, while
// the height is only a minimum. So 300x5 gives a bitmap 300 wide and as high as the measured line.
TEST(DeviceText, DimensionsNeverClipTheMeasuredText) {
    struct Row {
        const char* name;
        Size dimensions;
        int expectedWidth;  // -1: the measured width
        int expectedHeight; // -1: the measured height
    } const rows[] = {
        {"a box lower than the text keeps the text's height", Size(300, 5), 300, -1},
        {"a negative box counts as none", Size(-40, -40), -1, -1},
        {"a larger box gives its size", Size(300, 100), 300, 100},
    };
    const Bitmap measured = render("Hello", makeDefinition());
    ASSERT_FALSE(measured.data.isNull());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FontDefinition definition = makeDefinition();
        definition.dimensions = row.dimensions;
        const Bitmap bitmap = render("Hello", definition);
        ASSERT_FALSE(bitmap.data.isNull());
        // A negative expectation picks the size of the same text rendered without a box, so the
        // table needs no font-dependent numbers.
        EXPECT_EQ(bitmap.width, row.expectedWidth < 0 ? measured.width : row.expectedWidth);
        EXPECT_EQ(bitmap.height, row.expectedHeight < 0 ? measured.height : row.expectedHeight);
    }
    // One word wider than the box breaks between characters rather than overflowing it.
    FontDefinition narrow = makeDefinition();
    narrow.dimensions = Size(30, 0);
    const Bitmap broken = render("Hello", narrow);
    EXPECT_EQ(broken.width, 30);
    // At least two lines prove that the word was broken; the 1 absorbs rounding of the line
    // height.
    EXPECT_GE(broken.height, 2 * measured.height - 1);
}

TEST(DeviceText, AlignmentCodesPlaceTheInkInTheBox) {
    using A = Device::TextAlign;
    // These split each of the nine alignment codes into a horizontal and a vertical part, so that
    // the two axes can be checked apart.
    enum H { Left, Centre, Right };
    enum V { Top, Middle, Bottom };
    struct Row {
        const char* name;
        A align;
        H h;
        V v;
    } const rows[] = {
        {"top-left", A::TopLeft, Left, Top},
        {"top", A::Top, Centre, Top},
        {"top-right", A::TopRight, Right, Top},
        {"left", A::Left, Left, Middle},
        {"centre", A::Center, Centre, Middle},
        {"right", A::Right, Right, Middle},
        {"bottom-left", A::BottomLeft, Left, Bottom},
        {"bottom", A::Bottom, Centre, Bottom},
        {"bottom-right", A::BottomRight, Right, Bottom},
    };
    const int boxWidth = 200;
    const int boxHeight = 101;
    const Bitmap measured = render("Hi", makeDefinition());
    ASSERT_FALSE(measured.data.isNull());
    // The reference ink for all rows, drawn with render's default TopLeft in the same box. Shifts
    // are measured from it and not from row 0, because a glyph does not start at the very top of
    // its line.
    const Ink topLeft = inkOf(render("Hi", [&] {
        FontDefinition d = makeDefinition();
        d.dimensions = Size(boxWidth, boxHeight);
        return d;
    }()));
    ASSERT_TRUE(topLeft.any());

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FontDefinition definition = makeDefinition();
        definition.dimensions = Size(boxWidth, boxHeight);
        const Bitmap bitmap = render("Hi", definition, row.align);
        // Fatal, because the shifts below mean something only when the bitmap has exactly the size
        // of the reference.
        ASSERT_EQ(bitmap.width, boxWidth);
        ASSERT_EQ(bitmap.height, boxHeight);
        const Ink ink = inkOf(bitmap);
        ASSERT_TRUE(ink.any());

        // Rows move by whole pixels: the text starts (box - text) rows down at the bottom, half that
        // (truncated) in the centre.
        const int room = boxHeight - measured.height;
        const int expectedShift = row.v == Top ? 0 : (row.v == Middle ? room / 2 : room);
        // Top and bottom edge must move by the same amount; if only one did, the text would have
        // been cut or scaled.
        EXPECT_EQ(ink.minY - topLeft.minY, expectedShift);
        EXPECT_EQ(ink.maxY - topLeft.maxY, expectedShift);

        switch (row.h) {
        case Left:
            EXPECT_EQ(ink.minX, topLeft.minX);
            break;
        case Centre:
            // The ink is only roughly centred, since the blank space a glyph has on its left and
            // right need not be equal. Ink from 91 to 107 has its middle at 99, within 4 of the
            // box's 100.
            EXPECT_NEAR((ink.minX + ink.maxX) / 2.0, boxWidth / 2.0, 4.0);
            break;
        case Right:
            // The ink must end at column 196 or later, and the width check after it shows that the
            // text was moved there and not clipped.
            EXPECT_GE(ink.maxX, boxWidth - 4);
            EXPECT_NEAR(ink.maxX - ink.minX, topLeft.maxX - topLeft.minX, 1);
            break;
        }
    }
}

TEST(DeviceText, StrokeGrowsTheBitmapByItsRoundedUpSizeOnEachSide) {
    struct Row {
        const char* name;
        bool enabled;
        float size;
        // Twice the stroke size rounded up: 1.5 becomes 2 on each side, so 4 in all, and 3 gives
        // 6. A disabled, zero or negative stroke adds nothing.
        int growth; // added to each dimension
    } const rows[] = {
        {"off", false, 3.0f, 0},
        {"on, size 0", true, 0.0f, 0},
        {"on, size 1.5", true, 1.5f, 4},
        {"on, size 3", true, 3.0f, 6},
        {"on, a negative size pads nothing", true, -2.0f, 0},
    };
    // The padding is added outside a box too: 150x60 with a stroke of 3 gives 156x66.
    const Size boxes[] = {Size(0, 0), Size(150, 60)};
    for (const Size& box : boxes) {
        FontDefinition plain = makeDefinition();
        plain.dimensions = box;
        const Bitmap reference = render("Ok", plain);
        ASSERT_FALSE(reference.data.isNull());
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (box.width > 0 ? ", in a box" : ""));
            // Copied from the definition of the reference, so any difference in size comes from
            // the stroke alone.
            FontDefinition definition = plain;
            definition.stroke.enabled = row.enabled;
            definition.stroke.size = row.size;
            definition.stroke.color = ColorRGB(255, 0, 0);
            const Bitmap bitmap = render("Ok", definition);
            ASSERT_FALSE(bitmap.data.isNull());
            EXPECT_EQ(bitmap.width, reference.width + row.growth);
            EXPECT_EQ(bitmap.height, reference.height + row.growth);
        }
    }

    // The stroke is drawn in its colour under a white fill: some pixels are stroke only (red), some fill.
    FontDefinition stroked = makeDefinition("DejaVu Sans", 30);
    stroked.stroke.enabled = true;
    stroked.stroke.size = 3.0f;
    stroked.stroke.color = ColorRGB(255, 0, 0);
    const Bitmap bitmap = render("O", stroked);
    ASSERT_FALSE(bitmap.data.isNull());
    int strokeOnly = 0;
    int fill = 0;
    const unsigned char* p = bitmap.data.getBytes();
    for (int64_t i = 0; i < bitmap.data.getSize(); i += 4) {
        // Green tells the two apart: opaque red without green is bare stroke, opaque with full
        // green is the white fill. Blended edge pixels count as neither.
        strokeOnly += (p[i + 3] == 255 && p[i] == 255 && p[i + 1] == 0) ? 1 : 0;
        fill += (p[i + 3] == 255 && p[i + 1] == 255) ? 1 : 0;
    }
    EXPECT_GT(strokeOnly, 20);
    EXPECT_GT(fill, 20);
    // The text starts at x = 0 and `padding` rows down: the stroke padding goes to the right and bottom
    // of a top-left text, and the ink is the stroked glyph.
    const Ink ink = inkOf(bitmap);
    EXPECT_LT(ink.minX, 4);
    // The left side counts the blank columns after the ink: a bitmap 36 wide with its last ink in
    // column 32 has 3.
    EXPECT_GE(bitmap.width - 1 - ink.maxX, 3);
}

TEST(DeviceText, PixelsArePremultipliedByTheFillAlpha) {
    FontDefinition definition = makeDefinition();
    definition.fontFillColor = ColorRGB(255, 128, 0);
    definition.fontAlpha = 128;
    const Bitmap bitmap = render("Wave", definition);
    ASSERT_FALSE(bitmap.data.isNull());
    EXPECT_TRUE(bitmap.premultiplied);
    const unsigned char* p = bitmap.data.getBytes();
    int maxAlpha = 0;
    for (int64_t i = 0; i < bitmap.data.getSize(); i += 4) {
        // A premultiplied channel can never exceed its alpha, so this holds for antialiased edges
        // as well as for solid pixels.
        ASSERT_LE(p[i], p[i + 3]);
        ASSERT_LE(p[i + 1], p[i + 3]);
        ASSERT_EQ(p[i + 2], 0);
        maxAlpha = std::max<int>(maxAlpha, p[i + 3]);
        // Full coverage at alpha 128 scales 255 to 128, and 128 to 128 * 128 / 255 = 64.
        if (p[i + 3] == 128) {
            EXPECT_EQ(p[i], 128);
            EXPECT_EQ(p[i + 1], 64);
        }
    }
    // Also guards the branch in the loop: without a pixel at exactly 128 its two colour checks
    // would never have run.
    EXPECT_EQ(maxAlpha, 128);
}

TEST(DeviceText, FontsAreFoundByFamilyWithFallbacks) {
    const Bitmap sans = render("Family", makeDefinition("DejaVu Sans"));
    const Bitmap serif = render("Family", makeDefinition("DejaVu Serif"));
    const Bitmap path = render("Family", makeDefinition("fonts/DejaVu Serif.ttf"));
    const Bitmap unknown = render("Family", makeDefinition("No Such Family 7f3a"));
    const Bitmap unnamed = render("Family", makeDefinition(""));
    // Null bitmaps are ruled out first, because samePixels reads the bytes of both sides.
    for (const Bitmap* bitmap : {&sans, &serif, &path, &unknown, &unnamed}) {
        ASSERT_FALSE(bitmap->data.isNull());
    }
    // Shows that the family changes the pixels at all; otherwise the equalities that follow would
    // prove nothing.
    EXPECT_FALSE(samePixels(sans, serif));
    EXPECT_TRUE(samePixels(serif, path)) << "a path names the family by its base name";
    EXPECT_TRUE(samePixels(unknown, unnamed)) << "an unknown family takes the default sans font";
    // Two blank bitmaps would be equal too, so the fallback must also have drawn something.
    EXPECT_TRUE(inkOf(unknown).any());
}

TEST(DeviceText, CharactersTheFontLacksComeFromAFontThatHasThem) {
    // DejaVu has no ideographs: without a fallback both would draw the same missing-glyph box.
    const Bitmap ni = render("你", makeDefinition());
    const Bitmap hao = render("好", makeDefinition());
    const Bitmap mixed = render("Hi 你好", makeDefinition());
    ASSERT_FALSE(ni.data.isNull());
    ASSERT_FALSE(hao.data.isNull());
    EXPECT_TRUE(inkOf(ni).any());
    EXPECT_FALSE(samePixels(ni, hao));
    // Fails if the ideographs are dropped from a mixed text. The 2 pixels allow for rounding
    // between texts measured separately.
    EXPECT_GT(mixed.width, render("Hi ", makeDefinition()).width + ni.width - 2);

    // Ideographs break lines between themselves, with no spaces.
    FontDefinition boxed = makeDefinition();
    boxed.dimensions = Size(50, 0);
    const Bitmap wrapped = render("你好你好你好", boxed);
    EXPECT_EQ(wrapped.width, 50);
    EXPECT_GE(wrapped.height, 2 * ni.height - 1);
}

TEST(DeviceText, NothingToRenderAnswersEmptyAndLeavesTheOutValues) {
    struct Row {
        const char* name;
        const char* text;
        int fontSize;
        Size dimensions;
        // For a silent row the capture must hold no line at all, not merely lack a certain one.
        const char* logLine; // null: silent
        float strokeSize = 0.0f;
    } const rows[] = {
        {"null text", nullptr, 20, Size(50, 20), nullptr},
        {"empty text without dimensions", "", 20, Size(0, 0), nullptr},
        {"font size 0", "Hi", 0, Size(0, 0), "font size 0"},
        {"a box too large to allocate", "Hi", 20, Size(100000, 100000), "larger than"},
        // A stroke from a layout file twice as wide as an int holds.
        {"a stroke too wide to allocate", "Hi", 20, Size(0, 0), "larger than", 1.7e9f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new capture per row, so a line logged by one row cannot satisfy the next.
        test::LogCapture capture;
        FontDefinition definition = makeDefinition("DejaVu Sans", row.fontSize);
        definition.dimensions = row.dimensions;
        // Rows that omit the stroke get size 0 and no stroke. For the last row the padding of both
        // sides is 2 * 1.7e9 = 3.4e9, past the int limit of 2147483647.
        definition.stroke.enabled = row.strokeSize > 0.0f;
        definition.stroke.size = row.strokeSize;
        int width = -7;
        int height = -7;
        bool premultiplied = false;
        // Called directly and not through render, so that the out values start at -7 and any write
        // to them shows.
        const Data data = Device::getTextureDataForText(row.text, definition, Device::TextAlign::Center,
                                                        width, height, premultiplied);
        EXPECT_TRUE(data.isNull());
        EXPECT_EQ(width, -7);
        EXPECT_EQ(height, -7);
        EXPECT_FALSE(premultiplied);
        if (row.logLine != nullptr) {
            EXPECT_TRUE(capture.sawLineContaining(row.logLine));
        } else {
            EXPECT_TRUE(capture.takeLines().empty());
        }
    }

    // Ill-formed UTF-8 keeps what comes before the bad byte, with a log line.
    {
        test::LogCapture capture;
        // 0xff can never occur in UTF-8. It follows 'H' and 'i', so its zero-based offset is the 2
        // in the log line.
        EXPECT_TRUE(samePixels(render("Hi\xff\xfe there", makeDefinition()), render("Hi", makeDefinition())));
        EXPECT_TRUE(capture.sawLineContaining("device: text has an ill-formed UTF-8 sequence at byte 2"));
    }

    // An empty text in a box is a transparent bitmap of the box.
    FontDefinition boxed = makeDefinition();
    boxed.dimensions = Size(30, 12);
    // The same text without dimensions gives null data above; the box is what makes a bitmap here.
    const Bitmap blank = render("", boxed);
    ASSERT_FALSE(blank.data.isNull());
    EXPECT_EQ(blank.width, 30);
    EXPECT_EQ(blank.height, 12);
    EXPECT_FALSE(inkOf(blank).any());
}

} // namespace
} // namespace tessel
