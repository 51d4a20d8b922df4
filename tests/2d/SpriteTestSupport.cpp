/*
 * Builds the sprite tests' input data and runs the scene they draw into. Packed 0xRRGGBBAA pixels
 * are painted into a sheet image and written out as PNG, while a matching property list is
 * assembled from nested XML fragments, innermost values first. Both describe the same frames, so a
 * frame that moves in one has to move in the other. The fixture shares a single running scene
 * across all its tests; each test adds nodes to it, renders, reads pixels back, and leaves the
 * scene and caches empty for the next one.
 */
#include "SpriteTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/TextJoin.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"
#include "support/PngFile.h"

namespace tessel::test {

::testing::AssertionResult sizeIs(const Size& actual, float width, float height) {
    // Equality is exact, with no tolerance, so expected values should be ones a float holds
    // exactly, such as whole pixels or halves.
    if (actual.width == width && actual.height == height) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "size is (" << actual.width << ", " << actual.height
                                         << "), expected (" << width << ", " << height << ")";
}

::testing::AssertionResult rectIs(const Rect& actual, float x, float y, float width, float height) {
    if (actual.origin.x == x && actual.origin.y == y && actual.size.width == width &&
        actual.size.height == height) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "rect is (" << actual.origin.x << ", " << actual.origin.y << ", "
                                         << actual.size.width << ", " << actual.size.height << "), expected ("
                                         << x << ", " << y << ", " << width << ", " << height << ")";
}

uint32_t pixelAt(int x, int y) {
    return readPixels(x, y, 1, 1).at(0, 0);
}

// Alpha is compared like the colour channels. The channels are widened to int so that a difference
// can go negative instead of wrapping: with tolerance 2, 0xFD against 0xFF gives -2 and 2, which
// passes, while 0xFC fails.
bool colourNear(uint32_t actual, uint32_t expected, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((actual >> shift) & 0xFF);
        const int e = int((expected >> shift) & 0xFF);
        if (a - e > tolerance || e - a > tolerance) {
            return false;
        }
    }
    return true;
}

// Nothing is clipped, so the rectangle must lie inside the image. A column past the right edge
// would land at the start of the next row, because at() only computes y * width + x. A zero or
// negative size paints nothing.
void SheetImage::fill(int x, int y, int w, int h, uint32_t rgba) {
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column) {
            at(column, row) = rgba;
        }
    }
}

bool writePng(const std::filesystem::path& path, const SheetImage& image) {
    std::vector<uint8_t> bytes;
    bytes.reserve(image.pixels.size() * 4);
    for (uint32_t rgba : image.pixels) {
        // Shifting fixes the byte order as R, G, B, A whatever the machine's endianness; copying
        // the packed integers directly would reverse it on a little-endian one. 0xFFFFFF80 becomes
        // FF FF FF 80.
        bytes.push_back(uint8_t(rgba >> 24));
        bytes.push_back(uint8_t(rgba >> 16));
        bytes.push_back(uint8_t(rgba >> 8));
        bytes.push_back(uint8_t(rgba));
    }
    return writePngFile(path.string(), image.width, image.height, bytes, PngChannels::Rgba);
}

namespace {

// Works character by character into a new string, so the ampersands it adds are not escaped again:
// "a<b" becomes "a&lt;b". Quotes stay as they are, since the text is placed between tags and not
// in attributes.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::string plistString(const std::string& text) {
    return tessel::joinText("<string>", escaped(text), "</string>");
}

std::string plistInteger(long long value) {
    return tessel::joinText("<integer>", value, "</integer>");
}

std::string plistReal(double value) {
    char text[64];
    // %g keeps six significant digits and drops trailing zeros, so -3.0 is written as "-3" and
    // 1234567 as "1.23457e+06".
    std::snprintf(text, sizeof(text), "%g", value);
    return tessel::joinText("<real>", text, "</real>");
}

std::string plistBool(bool value) {
    return value ? "<true/>" : "<false/>";
}

// The values must already be XML from the other plist functions; escaping them here would destroy
// their tags.
std::string plistArray(const std::vector<std::string>& values) {
    std::string out = "<array>";
    for (const std::string& value : values) {
        out += value;
    }
    return out + "</array>";
}

// Only the keys are escaped; the values are finished XML. Entries keep their given order, and a
// repeated key is written twice.
std::string plistDict(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out = "<dict>";
    for (const auto& [key, value] : entries) {
        out += tessel::joinText("<key>", escaped(key), "</key>", value);
    }
    return out + "</dict>";
}

std::string plistDocument(const std::string& root) {
    return tessel::joinText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                            "<plist version=\"1.0\">",
                            root, "</plist>\n");
}

bool writeText(const std::filesystem::path& path, const std::string& text) {
    // Binary mode keeps line endings exactly as given on every platform. If the file cannot be
    // opened, the write does nothing and the result is false.
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

// --- The quadrant sheet --------------------------------------------------------------------------------

SheetImage QuadrantSheet::image() {
    // The sheet starts out as kClear, so whatever no frame covers stays fully transparent.
    SheetImage sheet(kSize, kSize);
    // "upright": four 4 x 4 quadrants.
    sheet.fill(0, 0, 4, 4, kRed);
    sheet.fill(4, 0, 4, 4, kGreen);
    sheet.fill(0, 4, 4, 4, kBlue);
    sheet.fill(4, 4, 4, 4, kYellow);
    // The 8 x 4 picture: quadrants of 4 x 2.
    auto picture = [](int ux, int uy) {
        // Takes upright picture coordinates, ux from 0 to 7 and uy from 0 to 3, with y down.
        if (uy < 2) {
            return ux < 4 ? kRed : kGreen;
        }
        return ux < 4 ? kBlue : kYellow;
    };
    // "rotated": stored turned 90 degrees clockwise, so the picture's top row is the stored right column.
    for (int sy = 0; sy < 8; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
            // The stored column picks the picture row, counted from the right, and the stored row
            // picks the picture column. Stored (3, 0) reads picture (0, 0), red; stored (3, 7)
            // reads (7, 0), green; stored (0, 0) reads (0, 3), blue.
            sheet.at(16 + sx, sy) = picture(sy, 3 - sx);
        }
    }
    // "trimmed": upright.
    for (int uy = 0; uy < 4; ++uy) {
        for (int ux = 0; ux < 8; ++ux) {
            sheet.at(ux, 8 + uy) = picture(ux, uy);
        }
    }
    sheet.fill(8, 8, 4, 4, kWhite);
    sheet.fill(12, 8, 4, 4, 0xFFFFFF80);
    return sheet;
}

namespace {

// Width and height are those of the upright picture even when it is stored rotated: "rotated.png"
// says 8 x 4 although it covers 4 x 8 pixels of the sheet.
struct FrameSpec {
    const char* name;
    int x, y, width, height;
    bool rotated;
    int offsetX, offsetY;
    int untrimmedWidth, untrimmedHeight;
};

const FrameSpec kFrames[] = {
    {"upright.png", 0, 0, 8, 8, false, 0, 0, 8, 8},      {"rotated.png", 16, 0, 8, 4, true, 0, 0, 8, 4},
    {"trimmed.png", 0, 8, 8, 4, false, 2, -3, 16, 16},   {"white.png", 8, 8, 4, 4, false, 0, 0, 4, 4},
    {"translucent.png", 12, 8, 4, 4, false, 0, 0, 4, 4},
};

std::string rectText(int x, int y, int w, int h) {
    return tessel::joinText("{{", x, ",", y, "},{", w, ",", h, "}}");
}

std::string pairText(int a, int b) {
    return tessel::joinText("{", a, ",", b, "}");
}

} // namespace

// Walks the frame table and writes each frame with the keys of the requested format, then adds the
// metadata. Any format other than 0, 1 or 2 takes the last layout. Formats 0 and 1 list four
// frames, the others five.
std::string QuadrantSheet::plist(int format, const std::string& textureFileName) {
    std::vector<std::pair<std::string, std::string>> frames;
    for (const FrameSpec& f : kFrames) {
        // Formats 0 and 1 cannot say that a frame is rotated.
        if (f.rotated && format < 2) {
            continue;
        }
        std::vector<std::pair<std::string, std::string>> entries;
        switch (format) {
        case 0:
            // Integers and reals are mixed, so a reader has to accept both kinds of number. Only
            // the width is negated: "upright.png" gives -8 and 8.
            entries = {{"x", plistInteger(f.x)},
                       {"y", plistReal(f.y)},
                       {"width", plistInteger(f.width)},
                       {"height", plistInteger(f.height)},
                       {"offsetX", plistReal(f.offsetX)},
                       {"offsetY", plistReal(f.offsetY)},
                       // Some tools write the original size negated.
                       {"originalWidth", plistInteger(-f.untrimmedWidth)},
                       {"originalHeight", plistInteger(f.untrimmedHeight)}};
            break;
        case 1:
        case 2:
            entries = {{"frame", plistString(rectText(f.x, f.y, f.width, f.height))},
                       {"offset", plistString(pairText(f.offsetX, f.offsetY))},
                       {"sourceSize", plistString(pairText(f.untrimmedWidth, f.untrimmedHeight))}};
            if (format == 2) {
                entries.emplace_back("rotated", plistBool(f.rotated));
            }
            break;
        default:
            // The size inside "textureRect" is not read: "spriteSize" gives it.
            entries = {{"textureRect", plistString(rectText(f.x, f.y, 99, 99))},
                       {"spriteSize", plistString(pairText(f.width, f.height))},
                       {"textureRotated", plistBool(f.rotated)},
                       {"spriteOffset", plistString(pairText(f.offsetX, f.offsetY))},
                       {"spriteSourceSize", plistString(pairText(f.untrimmedWidth, f.untrimmedHeight))}};
            // The name is a char pointer, so it is turned into a string to compare the text and
            // not the address.
            if (std::string(f.name) == "upright.png") {
                entries.emplace_back("aliases", plistArray({plistString("upright-alias")}));
            }
            if (std::string(f.name) == "white.png") {
                // The triangle over the upper left half: (0, 0), (4, 0), (0, 4) with y down.
                entries.emplace_back("vertices", plistString("0 0 4 0 0 4"));
                // These are the same three corners in sheet pixels, each moved by the frame's
                // origin (8, 8): (4, 0) becomes (12, 8).
                entries.emplace_back("verticesUV", plistString("8 8 12 8 8 12"));
                entries.emplace_back("triangles", plistString("0 1 2"));
            }
            break;
        }
        frames.emplace_back(f.name, plistDict(entries));
    }
    std::vector<std::pair<std::string, std::string>> metadata = {
        {"format", plistInteger(format)}, {"size", plistString(pairText(kSize, kSize))}};
    // An empty name leaves the key out altogether instead of writing an empty string.
    if (!textureFileName.empty()) {
        metadata.emplace_back("textureFileName", plistString(textureFileName));
    }
    return plistDocument(plistDict({{"frames", plistDict(frames)}, {"metadata", plistDict(metadata)}}));
}

// --- Scene fixture -----------------------------------------------------------------------------------

namespace {

// Stays null when there is no GL context, which is why TearDown checks it.
Scene* s_scene = nullptr;

} // namespace

// Runs once for each test suite using the fixture, so the null check on the scene keeps the
// director's setup to a single time. Without a GL context it stops before any GL work.
void SpriteSceneTest::SetUpTestSuite() {
    // Made once for the process, before any leak count starts.
    Director* director = Director::getInstance();
    if (GlTestContext::get() == nullptr) {
        return;
    }
    Configuration::getInstance()->gatherGPUInfo();
    GLProgramCache::getInstance();
    if (s_scene == nullptr) {
        director->setWinSize(
            Size(float(GlTestContext::kWidthInPixels), float(GlTestContext::kHeightInPixels)));
        director->setProjection(Director::Projection::TwoD);
        Camera::setDefaultViewport(0, 0, float(GlTestContext::kWidthInPixels),
                                   float(GlTestContext::kHeightInPixels));
        director->getRenderer()->initGLView();
        s_scene = Scene::create();
        s_scene->getDefaultCamera()->setBackgroundBrush(nullptr);
        director->runWithScene(s_scene);
        // Makes the scene the running one at once, without a pass of the main loop.
        director->setNextScene();
        // Drains what the setup left in the pool, so that it is not released in the middle of a
        // test. This has to follow the handover to the director, which keeps the scene alive from
        // then on.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

void SpriteSceneTest::SetUp() {
    GlTest::SetUp();
    // A fatal assertion in the base method only returns from that method, so it must be checked
    // here before GL is touched.
    if (HasFatalFailure()) {
        return;
    }
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
}

// Goes from users to resources: nodes first, then the caches behind them, and the base teardown
// last, while GL objects can still be released. It also runs after a failed SetUp, hence the null
// checks.
void SpriteSceneTest::TearDown() {
    if (s_scene != nullptr) {
        s_scene->removeAllChildren();
    }
    endFrame();
    SpriteFrameCache::destroyInstance();
    if (TextureCache* cache = Director::getInstance()->getTextureCache()) {
        cache->removeAllTextures();
    }
    GLProgramStateCache::destroyInstance();
    GLStateCache::useProgram(0);
    GlTest::TearDown();
}

Scene* SpriteSceneTest::scene() {
    return s_scene;
}

Renderer* SpriteSceneTest::renderer() {
    return Director::getInstance()->getRenderer();
}

// Needs the scene to exist. The counters are reset before drawing and read only after the final
// render call has drawn what was still queued, so the result covers this frame alone.
uint64_t SpriteSceneTest::renderScene() {
    Renderer* r = renderer();
    glClear(GL_COLOR_BUFFER_BIT);
    r->clearDrawStats();
    s_scene->render(r);
    r->render();
    return r->getDrawnBatches();
}

Texture2D* SpriteSceneTest::loadSheetTexture(const SheetImage& image, const std::string& name) {
    const std::string path = folder.file(name);
    // A failed write is recorded but does not stop the test, so the load is still attempted and
    // the caller should check the result. TearDown empties the texture cache, so the pointer
    // should not be kept beyond the test.
    EXPECT_TRUE(writePng(path, image));
    return Director::getInstance()->getTextureCache()->addImage(path);
}

} // namespace tessel::test
