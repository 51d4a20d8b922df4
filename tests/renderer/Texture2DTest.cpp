// Textures on the headless context: pixel conversions checked byte by byte, uploads in every plain
// format drawn and read back, filtering, the upload's failure paths, text, cap insets and render states.
#include "renderer/Texture2D.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DrawTestSupport.h"
#include "TextureTestSupport.h"
#include "base/Configuration.h"
#include "base/TextJoin.h"
#include "platform/FontDefinition.h"
#include "platform/Image.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Material.h"
#include "renderer/Pass.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Technique.h"
#include "support/LogCapture.h"

namespace tessel::test {

namespace {

using Format = Texture2D::PixelFormat;
using Bytes = std::vector<uint8_t>;

// A renderer ready to draw.
struct ViewRenderer : Renderer {
    // The view is set up in the constructor, so a local ViewRenderer can take commands at once.
    ViewRenderer() { initGLView(); }
};

// Draws the texture over (0, 0) to (size, size) points with blending off, so the surface receives the
// sampled texel exactly.
void drawTexture(const Texture2D* texture, float size) {
    // A new renderer per call, so no command queued by an earlier draw is rendered again.
    ViewRenderer renderer;
    // White vertices leave the texel as sampled if the shader multiplies it by the vertex colour.
    const TexturedQuad quad = makeQuad(0, 0, size, size, ColorRGBA::WHITE);
    QuadCommand command;
    command.init(0, texture->getName(), texturedState(), BlendFunc::DISABLE, &quad, 1, Mat4(), 0);
    // The command is queued by address and itself points at the quad, so both locals must outlive
    // render().
    renderer.addCommand(&command);
    renderer.render();
}

// GL answers for the bound texture, so the texture is bound first, through the cache to keep cache
// and GL in step. It stays bound afterwards. The value starts at -1, which is no filter or wrap
// mode, so a query that writes nothing fails the caller's comparison.
GLint boundTextureParameter(const Texture2D& texture, GLenum parameter) {
    GLStateCache::bindTexture2D(texture.getName());
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    return value;
}

// The 8-bit value GL samples from an n-bit channel.
unsigned expand(unsigned value, int bits) {
    // Largest value the channel holds: 31 for 5 bits, 63 for 6 bits.
    const unsigned top = (1u << bits) - 1;
    // Adding half the divisor rounds to the nearest value instead of down. For 16 in 5 bits: (16 *
    // 255 + 15) / 31 = 4095 / 31 = 132.
    return (value * 255 + top / 2) / top;
}

// Integer luma with weights in thousandths, the 500 rounding to nearest. The weights add up to
// 1000, so a grey maps to itself. (255, 128, 64) gives (76245 + 75136 + 7296 + 500) / 1000 = 159,
// the value the conversion table expects as well.
unsigned luma(unsigned r, unsigned g, unsigned b) {
    return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

} // namespace

// Puts the default alpha format, a static setting shared by all textures, at AUTO for each test
// and gives the earlier value back afterwards. Tests may therefore change it without restoring it
// themselves.
class Texture2DTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        // Read before the next line overwrites it; TearDown puts this value back.
        _savedDefault = Texture2D::getDefaultAlphaPixelFormat();
        Texture2D::setDefaultAlphaPixelFormat(Format::AUTO);
    }
    void TearDown() override {
        Texture2D::setDefaultAlphaPixelFormat(_savedDefault);
        // Unbinding through the cache keeps it from remembering the name of a texture the test has
        // already destroyed.
        GLStateCache::bindTexture2D(0);
        DrawTest::TearDown();
    }

private:
    Format _savedDefault = Format::AUTO;
};

// Checks each converter against bytes worked out by hand. The first RGBA pixel (255, 128, 64, 255)
// keeps its top four bits per channel in RGBA4444: F, 8, 4, F make 0xF84F, stored as 4F F8. In
// RGB565 it becomes 31, 32, 8, which is 0xFC08, stored as 08 FC. A source without alpha yields
// 255, or all alpha bits set, in a target that has it.
TEST_F(Texture2DTest, ConvertsPixelsByTheConversionTable) {
    // Two pixels per source, picked so that every bit field of the packed targets is exercised; the
    // packed 16-bit results are written as their little-endian bytes.
    const Bytes rgba = {255, 128, 64, 255, 10, 200, 30, 128};
    // The second pixel has the colour of the second RGBA pixel, so both sources must give the same
    // luma, 124.
    const Bytes rgb = {255, 0, 0, 10, 200, 30};
    const Bytes grey = {200, 17};
    // Alpha 128 sets the single alpha bit of RGB5A1 and alpha 0 clears it: the low bytes 0x73 and
    // 0x84 differ in their last bit.
    const Bytes greyAlpha = {200, 128, 17, 0};
    struct Row {
        const char* name;
        Format source;
        Bytes input;
        Format target;
        Bytes expected;
    };
    // The last row holds five bytes of RGB888: one whole pixel and two bytes left over, so just
    // one RGBA pixel comes out.
    const Row rows[] = {
        {"RGBA8888 to RGBA4444", Format::RGBA8888, rgba, Format::RGBA4444, {0x4F, 0xF8, 0x18, 0x0C}},
        {"RGBA8888 to RGB565", Format::RGBA8888, rgba, Format::RGB565, {0x08, 0xFC, 0x43, 0x0E}},
        {"RGBA8888 to RGB5A1", Format::RGBA8888, rgba, Format::RGB5A1, {0x11, 0xFC, 0x47, 0x0E}},
        {"RGBA8888 to RGB888", Format::RGBA8888, rgba, Format::RGB888, {255, 128, 64, 10, 200, 30}},
        {"RGBA8888 to A8", Format::RGBA8888, rgba, Format::A8, {255, 128}},
        {"RGBA8888 to I8", Format::RGBA8888, rgba, Format::I8, {159, 124}},
        {"RGBA8888 to AI88", Format::RGBA8888, rgba, Format::AI88, {159, 255, 124, 128}},
        {"RGB888 to RGBA8888", Format::RGB888, rgb, Format::RGBA8888, {255, 0, 0, 255, 10, 200, 30, 255}},
        {"RGB888 to I8 (luma of pure red is 76)", Format::RGB888, rgb, Format::I8, {76, 124}},
        {"RGB888 to AI88", Format::RGB888, rgb, Format::AI88, {76, 255, 124, 255}},
        {"RGB888 to RGBA4444", Format::RGB888, rgb, Format::RGBA4444, {0x0F, 0xF0, 0x1F, 0x0C}},
        {"RGB888 to RGB5A1", Format::RGB888, rgb, Format::RGB5A1, {0x01, 0xF8, 0x47, 0x0E}},
        {"I8 to AI88", Format::I8, grey, Format::AI88, {200, 255, 17, 255}},
        {"I8 to RGBA8888", Format::I8, grey, Format::RGBA8888, {200, 200, 200, 255, 17, 17, 17, 255}},
        {"I8 to RGB565", Format::I8, grey, Format::RGB565, {0x59, 0xCE, 0x82, 0x10}},
        {"I8 to RGBA4444", Format::I8, grey, Format::RGBA4444, {0xCF, 0xCC, 0x1F, 0x11}},
        {"I8 to RGB5A1", Format::I8, grey, Format::RGB5A1, {0x73, 0xCE, 0x85, 0x10}},
        {"AI88 to RGBA8888", Format::AI88, greyAlpha, Format::RGBA8888, {200, 200, 200, 128, 17, 17, 17, 0}},
        {"AI88 to A8", Format::AI88, greyAlpha, Format::A8, {128, 0}},
        {"AI88 to I8", Format::AI88, greyAlpha, Format::I8, {200, 17}},
        {"AI88 to RGBA4444", Format::AI88, greyAlpha, Format::RGBA4444, {0xC8, 0xCC, 0x10, 0x11}},
        {"AI88 to RGB5A1", Format::AI88, greyAlpha, Format::RGB5A1, {0x73, 0xCE, 0x84, 0x10}},
        {"trailing bytes that make no pixel are ignored",
         Format::RGB888,
         {1, 2, 3, 4, 5},
         Format::RGBA8888,
         {1, 2, 3, 255}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts null, so a conversion that never sets it stops at the ASSERT below instead of
        // being read.
        unsigned char* out = nullptr;
        int64_t outLength = 0;
        const Format result = Texture2D::convertDataToFormat(row.input.data(), int64_t(row.input.size()),
                                                             row.source, row.target, &out, &outLength);
        // The return value names the format the output is really in; reaching the target means a
        // converter ran.
        EXPECT_EQ(result, row.target);
        ASSERT_NE(out, nullptr);
        EXPECT_NE(out, row.input.data()) << "a conversion fills a new buffer";
        EXPECT_EQ(Bytes(out, out + outLength), row.expected);
        // The converted buffer belongs to the caller and is given back with free(), not delete[].
        std::free(out);
    }
}

// Without a converter the call returns the source format and hands back the input pointer and
// length. A caller has to tell this case from a real conversion before freeing the output, since
// here it is the caller's own data.
TEST_F(Texture2DTest, LeavesPixelsAloneForPairsWithoutAConverter) {
    const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Row {
        const char* name;
        Format source;
        Format target;
    };
    const Row rows[] = {
        {"the same format", Format::RGBA8888, Format::RGBA8888},
        {"AUTO", Format::RGBA8888, Format::AUTO},
        {"a BGRA8888 target", Format::RGBA8888, Format::BGRA8888},
        {"an RGB565 source", Format::RGB565, Format::RGBA8888},
        {"I8 has no A8 target", Format::I8, Format::A8},
        {"RGB888 has no A8 target", Format::RGB888, Format::A8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        unsigned char* out = nullptr;
        int64_t outLength = 0;
        EXPECT_EQ(Texture2D::convertDataToFormat(pixels.data(), int64_t(pixels.size()), row.source,
                                                 row.target, &out, &outLength),
                  row.source);
        // The output is the vector's own memory, so unlike in the conversion test it must not be
        // freed.
        EXPECT_EQ(out, pixels.data());
        EXPECT_EQ(outLength, int64_t(pixels.size()));
    }
}

// Uploads one image in eight formats, draws each and compares the surface with texels computed
// here. Expected values follow two steps: the bits lost when the image is converted, then the way
// GL widens the stored channels to RGBA when sampling.
TEST_F(Texture2DTest, UploadsAnImageInEachPlainFormatAndDrawsItsConvertedTexels) {
    // 4 x 4 texels of distinct colours and alphas; drawn at 4 pixels per texel.
    constexpr int kSide = 4;
    Bytes rgba(kSide * kSide * 4);
    // The first eight texels are opaque; the rest have alphas from 88 to 165. These lie on both
    // sides of 128, so the one-bit alpha of RGB5A1 comes out both ways: texel 11 has 121 and gives
    // 0, texel 12 has 132 and gives 1.
    for (int i = 0; i < kSide * kSide; ++i) {
        rgba[i * 4 + 0] = uint8_t(i * 17);
        rgba[i * 4 + 1] = uint8_t(255 - i * 13);
        rgba[i * 4 + 2] = uint8_t((i * 71) % 256);
        rgba[i * 4 + 3] = uint8_t(i < 8 ? 255 : i * 11);
    }
    Image image;
    ASSERT_TRUE(image.initWithRawData(rgba.data(), int64_t(rgba.size()), kSide, kSide, 8, false));

    struct Row {
        Format format;
        unsigned bitsPerPixel;
    };
    const Row rows[] = {{Format::RGBA8888, 32}, {Format::RGB888, 24}, {Format::RGBA4444, 16},
                        {Format::RGB565, 16},   {Format::RGB5A1, 16}, {Format::A8, 8},
                        {Format::I8, 8},        {Format::AI88, 16}};
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.format));
        Texture2D texture;
        ASSERT_TRUE(texture.initWithImage(&image, row.format));
        EXPECT_EQ(texture.getPixelFormat(), row.format);
        EXPECT_EQ(texture.getBitsPerPixelForFormat(), row.bitsPerPixel);
        // Nearest filtering makes each texel a flat 4 x 4 block. Linear filtering would blend
        // neighbours and the exact comparison would fail.
        texture.setAliasTexParameters();
        // Cleared for each format, so a draw that puts nothing down cannot pass on the pixels of
        // the format before.
        glClear(GL_COLOR_BUFFER_BIT);
        drawTexture(&texture, 16);

        RgbaPixels expected = RgbaPixels::filled(16, 16, 0);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // Surface pixel to texel: pixel (10, 6) lies in texel (2, 1), which starts at byte
                // (1 * 4 + 2) * 4 = 24.
                const uint8_t* t = &rgba[((y / 4) * kSide + x / 4) * 4];
                unsigned r = t[0], g = t[1], b = t[2], a = t[3];
                // Taken from the full 8-bit colour, before the cases below change r, g and b.
                const unsigned l = luma(r, g, b);
                switch (row.format) {
                // No alpha is stored, and GL samples a missing alpha as fully opaque.
                case Format::RGB888:
                    a = 255;
                    break;
                // Each channel keeps its top four bits: 128 becomes 8, which is sampled as 136.
                case Format::RGBA4444:
                    r = expand(r >> 4, 4), g = expand(g >> 4, 4), b = expand(b >> 4, 4),
                    a = expand(a >> 4, 4);
                    break;
                // Green has six bits and so loses two, while red and blue lose three.
                case Format::RGB565:
                    r = expand(r >> 3, 5), g = expand(g >> 2, 6), b = expand(b >> 3, 5), a = 255;
                    break;
                // Only the top alpha bit survives, so alpha is sampled as 0 below 128 and as 255
                // from there on.
                case Format::RGB5A1:
                    r = expand(r >> 3, 5), g = expand(g >> 3, 5), b = expand(b >> 3, 5), a = (a >> 7) * 255;
                    break;
                // GL samples an alpha-only texture with black as its colour.
                case Format::A8:
                    r = g = b = 0;
                    break;
                // A luminance texture repeats its one value in red, green and blue and is opaque.
                case Format::I8:
                    r = g = b = l, a = 255;
                    break;
                case Format::AI88:
                    r = g = b = l;
                    break;
                // RGBA8888 loses nothing, so the source texel is expected unchanged.
                default:
                    break;
                }
                uint8_t* p = &expected.bytes[(size_t(y) * 16 + size_t(x)) * 4];
                p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b), p[3] = uint8_t(a);
            }
        }
        EXPECT_TRUE(pixelsMatch(readPixels(0, 0, 16, 16), expected, 1));
    }
}

// Covers who decides the upload format: a format given by the caller, the default alpha format, or
// the image itself.
TEST_F(Texture2DTest, TakesTheImageFormatPremultipliedFlagAndDefaultFormat) {
    ScratchFolder folder("texture2d");
    const Bytes rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    ASSERT_TRUE(writePngFile(folder.file("rgb.png"), 3, 1, rgb, false));
    Image png;
    ASSERT_TRUE(png.initWithImageFile(folder.file("rgb.png")));
    ASSERT_EQ(png.getRenderFormat(), Format::RGB888);

    Texture2D automatic;
    // No format is passed, so the default applies; SetUp made that AUTO, which defers to the
    // image.
    ASSERT_TRUE(automatic.initWithImage(&png));
    EXPECT_EQ(automatic.getPixelFormat(), Format::RGB888) << "AUTO uploads the decoded format";
    EXPECT_EQ(automatic.getBitsPerPixelForFormat(), 24u);
    EXPECT_FALSE(automatic.hasPremultipliedAlpha()) << "an RGB PNG is not premultiplied";

    const Bytes rgba = {255, 128, 64, 255};
    Image raw;
    // The last argument marks the pixels as premultiplied, the flag the texture is expected to
    // report below.
    ASSERT_TRUE(raw.initWithRawData(rgba.data(), 4, 1, 1, 8, true));
    // Changes the static default for the textures that follow; TearDown restores it.
    Texture2D::setDefaultAlphaPixelFormat(Format::RGBA4444);
    Texture2D byDefault;
    ASSERT_TRUE(byDefault.initWithImage(&raw));
    EXPECT_EQ(byDefault.getPixelFormat(), Format::RGBA4444);
    EXPECT_TRUE(byDefault.hasPremultipliedAlpha()) << "the image's flag is passed on";
    Texture2D none;
    // The default is still RGBA4444 here, so getting RGBA8888 shows that NONE bypasses the
    // default.
    ASSERT_TRUE(none.initWithImage(&raw, Format::NONE));
    EXPECT_EQ(none.getPixelFormat(), Format::RGBA8888) << "NONE takes the image's format";
}

// GL accepts alignments of 1, 2, 4 and 8 and assumes that each row is padded to a multiple of the
// one set. For tightly packed pixels it must therefore divide the row's byte count, or GL would
// read the rows after the first from the wrong offsets.
TEST_F(Texture2DTest, PicksTheLargestUnpackAlignmentTheRowAllows) {
    struct Row {
        Format format;
        int width;
        GLint alignment;
    };
    // Row sizes in bytes are 9, 12, 8, 2, 12 and 5; the largest alignment dividing each gives 1,
    // 4, 8, 2, 4 and 1.
    const Row rows[] = {{Format::RGB888, 3, 1}, {Format::RGB888, 4, 4}, {Format::RGBA8888, 2, 8},
                        {Format::RGB565, 1, 2}, {Format::A8, 12, 4},    {Format::A8, 5, 1}};
    // Longer than the longest row, 12 bytes. Data beyond what the level needs is accepted.
    const Bytes pixels(64, 0x7F);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(static_cast<int>(row.format)) + " x " + std::to_string(row.width));
        Texture2D texture;
        ASSERT_TRUE(
            texture.initWithData(pixels.data(), int64_t(pixels.size()), row.format, row.width, 1, Size()));
        // Reads the pixel-store setting that the upload left in the context.
        EXPECT_EQ(glInteger(GL_UNPACK_ALIGNMENT), row.alignment);
    }
}

TEST_F(Texture2DTest, DescribesItselfAndKnowsItsSizesAndProgram) {
    const Bytes pixels(8 * 2 * 4, 0);
    Texture2D texture;
    EXPECT_TRUE(texture.isAntialiased()) << "a new texture filters linearly";
    EXPECT_EQ(texture.getDescription(),
              "<Texture2D | Name = 0 | Dimensions = 0 x 0 | Coordinates = (0.00, 0.00)>");
    EXPECT_EQ(texture.getBitsPerPixelForFormat(), 0u) << "AUTO has no bits";
    ASSERT_TRUE(
        texture.initWithData(pixels.data(), int64_t(pixels.size()), Format::RGBA8888, 8, 2, Size(1, 1)));
    // GL never hands out 0 as a texture name, so a nonzero name shows that one was generated.
    EXPECT_NE(texture.getName(), 0u);
    EXPECT_EQ(texture.getDescription(),
              tessel::joinText("<Texture2D | Name = ", texture.getName(),
                               " | Dimensions = 8 x 2 | Coordinates = (1.00, 1.00)>"));
    EXPECT_EQ(texture.getContentSizeInPixels().width, 8.0f) << "the content-size argument is not used";
    EXPECT_EQ(texture.getContentSize().height, 2.0f);
    EXPECT_FALSE(texture.hasMipmaps());
    EXPECT_EQ(texture.getGLProgram(),
              GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderNamePositionTexture));
    EXPECT_EQ(Texture2D::getPixelFormatInfoMap().size(), 13u);
    // Compares addresses, not contents, so two equal tables would fail.
    EXPECT_EQ(&Texture2D::getPixelFormatInfoMap(), &getPixelFormatInfoMap()) << "one table, not a copy";
}

// Filtering is a flag on the texture that outlives uploads. Before there is a GL name a change is
// kept for the next upload; afterwards it reaches GL at once.
TEST_F(Texture2DTest, SwitchesFilteringNowOrForTheNextUpload) {
    // Holds both mipmap levels in a row: 64 bytes for 4 x 4 texels, then 16 bytes for 2 x 2.
    const Bytes pixels(4 * 4 * 4 + 2 * 2 * 4, 0);
    Texture2D texture;
    texture.setAliasTexParameters();
    EXPECT_EQ(texture.getName(), 0u) << "without a GL name only the flag changes";
    ASSERT_TRUE(texture.initWithData(pixels.data(), 64, Format::RGBA8888, 4, 4, Size()));
    EXPECT_EQ(boundTextureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST)
        << "the next upload is aliased";
    EXPECT_EQ(boundTextureParameter(texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(boundTextureParameter(texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);

    MipmapLevel levels[2];
    levels[0].address = const_cast<uint8_t*>(pixels.data());
    levels[0].length = 64;
    levels[1].address = const_cast<uint8_t*>(pixels.data()) + 64;
    levels[1].length = 16;
    // The alias flag set before the first upload still holds. With mipmaps the min filter becomes
    // its mipmap variant; GL has no such variant for the mag filter.
    ASSERT_TRUE(texture.initWithMipmaps(levels, 2, Format::RGBA8888, 4, 4));
    EXPECT_TRUE(texture.hasMipmaps());
    EXPECT_EQ(boundTextureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_NEAREST);
    texture.setAntiAliasTexParameters();
    EXPECT_EQ(boundTextureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(boundTextureParameter(texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);

    // The fields are min filter, mag filter, wrap S and wrap T. An explicit min filter is passed
    // on as given, even though the texture has mipmaps. The 4 x 4 size matters for repeating:
    // OpenGL ES 2 samples a repeating texture properly only if its sides are powers of two.
    texture.setTexParameters({GL_NEAREST, GL_LINEAR, GL_REPEAT, GL_MIRRORED_REPEAT});
    EXPECT_EQ(boundTextureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(boundTextureParameter(texture, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(boundTextureParameter(texture, GL_TEXTURE_WRAP_T), GL_MIRRORED_REPEAT);
}

TEST_F(Texture2DTest, AGLErrorInsideTheTextureCodeNamesTheCallAndItsFile) {
    const Bytes pixels(4 * 4 * 4, 0);
    Texture2D texture;
    ASSERT_TRUE(texture.initWithData(pixels.data(), 64, Format::RGBA8888, 4, 4, Size()));
    // Starts after the upload, so the captured lines come from the setTexParameters call alone.
    LogCapture capture;
    // GL_REPEAT is no filter: GL_INVALID_ENUM for the min-filter call only.
    texture.setTexParameters({GL_REPEAT, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE});
    const auto lines = capture.takeLines();
#if defined(TESSEL_NO_ASSERTS)
    EXPECT_TRUE(lines.empty());
    // Reading the error also clears it, so it does not leak into later checks.
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM)) << "without asserts the error is left for the caller";
#else
    // The other three parameters are valid, so exactly one line is expected.
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 matches only at the start of the line, making this a prefix test. The
    // source line number after the colon is left open, so edits to the texture code do not break
    // it.
    EXPECT_EQ(lines[0].rfind("glTexParameteri: GL_INVALID_ENUM (Texture2D.cpp:", 0), 0u) << lines[0];
    // The logging check has already taken the error off GL.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
#endif
}

TEST_F(Texture2DTest, UpdatesARectangleOfLevelZero) {
    Texture2D empty;
    const uint32_t white = 0xFFFFFFFF;
    EXPECT_FALSE(empty.updateWithData(&white, 0, 0, 1, 1)) << "no GL name, nothing to update";

    // Alpha is 0 too, so an untouched texel reads as 0x00000000.
    const Bytes black(4 * 4 * 4, 0);
    Texture2D texture;
    ASSERT_TRUE(texture.initWithData(black.data(), int64_t(black.size()), Format::RGBA8888, 4, 4, Size()));
    texture.setAliasTexParameters();
    const Bytes red = {255, 0, 0, 255, 255, 0, 0, 255};
    // The arguments are x, y, width and height: two texels starting at (2, 1), which matches the
    // eight bytes above.
    ASSERT_TRUE(texture.updateWithData(red.data(), 2, 1, 2, 1));
    drawTexture(&texture, 16);
    // Each texel covers 4 x 4 pixels, so pixel (10, 6) is texel (10 / 4, 6 / 4) = (2, 1).
    EXPECT_EQ(pixelAt(10, 6), 0xFF0000FFu) << "texel (2, 1)";
    EXPECT_EQ(pixelAt(14, 6), 0xFF0000FFu) << "texel (3, 1)";
    EXPECT_EQ(pixelAt(6, 6), 0x00000000u) << "texel (1, 1) keeps its pixels";
    EXPECT_EQ(pixelAt(10, 10), 0x00000000u) << "texel (2, 2) keeps its pixels";
}

TEST_F(Texture2DTest, AFailedUploadReportsFalseAndLeavesNoGLName) {
    const GLint maxSize = glInteger(GL_MAX_TEXTURE_SIZE);
    ASSERT_GT(maxSize, 0);
    // One texel wider than the GPU allows, yet fully backed by memory. The length check passes and
    // it is GL that refuses the upload.
    const Bytes row(size_t(maxSize + 1) * 4, 0);
    const Bytes small(4 * 4, 0);
    Texture2D texture;
    // A good upload first, so that the failure meets a texture that already has a GL name and
    // sizes.
    ASSERT_TRUE(texture.initWithData(small.data(), int64_t(small.size()), Format::RGBA8888, 2, 2, Size()));
    LogCapture capture;
    EXPECT_FALSE(
        texture.initWithData(row.data(), int64_t(row.size()), Format::RGBA8888, maxSize + 1, 1, Size()));
    EXPECT_TRUE(capture.sawLineContaining("glTexImage2D of level 0"));
    EXPECT_EQ(texture.getName(), 0u) << "the refused texture's name is given back";
    EXPECT_EQ(texture.getPixelsWide(), 2) << "the fields of the last good upload stay";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the error was taken";
}

TEST_F(Texture2DTest, RefusesInputItCannotUpload) {
    const Bytes pixels(64, 0);
    struct Row {
        const char* name;
        Format format;
        int64_t length;
        int width;
        const char* logged; // null: refused silently, as a format without a row is
    };
    // The width serves as the height too: the first row needs 2 * 2 * 4 = 16 bytes and is one
    // short.
    const Row rows[] = {
        {"pixel data shorter than the level", Format::RGBA8888, 15, 2, "needs 16 bytes, got 15"},
        // 65536 x 65536 x 4 bytes wraps to 0 in 32 bits, which would let GL read far past the buffer.
        {"a level whose size overflows 32 bits", Format::RGBA8888, 64, 65536, "needs 17179869184 bytes"},
        {"a format without a table row (ETC)", Format::ETC, 8, 4, nullptr},
        {"AUTO", Format::AUTO, 64, 4, nullptr},
        {"a compressed format the GPU takes none of", Format::PVRTC4, 8, 4, nullptr},
    };
    const Configuration* configuration = Configuration::getInstance();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Where the GPU can take PVRTC or ATITC data the refusal is not certain, so the row is
        // skipped there.
        if (row.format == Format::PVRTC4 &&
            (configuration->supportsPVRTC() || configuration->supportsATITC())) {
            continue;
        }
        // A new capture for each row, so a message from an earlier row cannot satisfy this one.
        LogCapture capture;
        Texture2D texture;
        EXPECT_FALSE(
            texture.initWithData(pixels.data(), row.length, row.format, row.width, row.width, Size()));
        EXPECT_EQ(texture.getName(), 0u);
        // Rows without a message check only the refusal; they do not assert that the log is empty.
        if (row.logged) {
            EXPECT_TRUE(capture.sawLineContaining(row.logged));
        }
    }
    LogCapture capture;
    Texture2D texture;
    EXPECT_FALSE(texture.initWithImage(nullptr));
    EXPECT_TRUE(capture.sawLineContaining("texture: no image"));
    Image empty;
    EXPECT_FALSE(texture.initWithImage(&empty)) << "an image that decoded nothing";
}

TEST_F(Texture2DTest, RendersTextInTheDefaultFormat) {
    FontDefinition definition;
    definition.fontName = "DejaVu Sans";
    definition.fontSize = 16;
    definition.alignment = TextHAlignment::Left;
    definition.vertAlignment = TextVAlignment::Center;

    Texture2D texture;
    ASSERT_TRUE(texture.initWithString("Hi", definition));
    EXPECT_GT(texture.getPixelsWide(), 0);
    EXPECT_GT(texture.getPixelsHigh(), 0);
    EXPECT_EQ(texture.getPixelFormat(), Format::RGBA8888) << "AUTO renders as RGBA8888";

    // Affects textures made from here on; the one rendered above keeps its format.
    Texture2D::setDefaultAlphaPixelFormat(Format::RGBA4444);
    Texture2D converted;
    ASSERT_TRUE(converted.initWithString("Hi", definition));
    EXPECT_EQ(converted.getPixelFormat(), Format::RGBA4444);

    Texture2D refused;
    EXPECT_FALSE(refused.initWithString("", definition));
    EXPECT_FALSE(refused.initWithString(nullptr, definition));
    // Only a cast can pass this value. The same text and font rendered above, so the alignment
    // alone causes the refusal.
    definition.vertAlignment = static_cast<TextVAlignment>(3);
    LogCapture capture;
    EXPECT_FALSE(refused.initWithString("Hi", definition));
    EXPECT_TRUE(capture.sawLineContaining("vertical text alignment 3"));
    // None of the three refusals left a GL name behind.
    EXPECT_EQ(refused.getName(), 0u);
}

// Cap insets need no upload: the texture here never gets a GL name. Lookup tries the frame's own
// entry first and falls back to the whole-texture inset.
TEST_F(Texture2DTest, KeepsAWholeTextureCapInsetAndOnePerFrame) {
    Texture2D texture;
    EXPECT_FALSE(texture.isContain9PatchInfo());
    auto* frameA = reinterpret_cast<SpriteFrame*>(0x10); // keys only, never dereferenced
    auto* frameB = reinterpret_cast<SpriteFrame*>(0x20);
    // Adding a frame's inset creates the nine-patch data while the whole-texture inset is still
    // zero, which is what frameB gets below.
    texture.addSpriteFrameCapInset(frameA, Rect(1, 2, 3, 4));
    ASSERT_TRUE(texture.isContain9PatchInfo());
    EXPECT_TRUE(texture.getSpriteFrameCapInset(frameB).equals(Rect::ZERO)) << "no whole-texture inset yet";
    // A null frame stands for the whole texture.
    texture.addSpriteFrameCapInset(nullptr, Rect(5, 6, 7, 8));
    texture.addSpriteFrameCapInset(frameA, Rect(9, 9, 9, 9));
    EXPECT_TRUE(texture.getSpriteFrameCapInset(frameA).equals(Rect(9, 9, 9, 9))) << "replaced";
    EXPECT_TRUE(texture.getSpriteFrameCapInset(frameB).equals(Rect(5, 6, 7, 8))) << "frame without an entry";
    EXPECT_TRUE(texture.getSpriteFrameCapInset(nullptr).equals(Rect(5, 6, 7, 8)));
}

TEST_F(Texture2DTest, ARenderStateHoldsBindsAndSharesItsTexture) {
    const Bytes pixels(4, 0);
    // On the heap because it is reference counted: the test holds the first reference and releases
    // it at the end.
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(pixels.data(), 4, Format::RGBA8888, 1, 1, Size()));
    GLProgramState* state = GLProgramState::create(texture->getGLProgram());
    Material* material = Material::createWithGLStateProgram(state);
    ASSERT_NE(material, nullptr);
    material->setTexture(texture);
    // One reference from the test and one from the material.
    EXPECT_EQ(texture->getReferenceCount(), 2u);
    Material* clone = material->clone();
    EXPECT_EQ(clone->getTexture(), texture);
    EXPECT_EQ(texture->getReferenceCount(), 3u) << "a clone holds the texture too";

    Pass* pass = material->getTechnique()->getPassByIndex(0);
    // A name that differs from the texture's, so the binding read below tells which of the two the
    // pass used.
    pass->setTextureName(99);
    pass->setTexture(texture);
    // Clears the binding first, so finding the texture bound afterwards can only be the work of
    // pass->bind().
    GLStateCache::bindTexture2D(0);
    pass->bind(Mat4(), false);
    EXPECT_EQ(glInteger(GL_TEXTURE_BINDING_2D), GLint(texture->getName()))
        << "the texture wins over the name";
    pass->unbind();
    // Pass and material each drop their reference when their texture is set to null.
    pass->setTexture(nullptr);
    material->setTexture(nullptr);
    // The references left are the test's own and the clone's.
    EXPECT_EQ(texture->getReferenceCount(), 2u);
    texture->release();
}

} // namespace tessel::test
