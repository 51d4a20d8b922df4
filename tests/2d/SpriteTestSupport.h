// Shared pieces of the sprite tests: generated sheet images (PNG through libpng) and property lists
// (XML text), and a fixture that draws a running scene on the 64 x 64 headless surface.
#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "math/Rect.h"
#include "renderer/RendererCameraHooks.h"
#include "support/GlTestContext.h"
#include "support/TempFolder.h"

namespace tessel {
class Renderer;
class Scene;
class Texture2D;
} // namespace tessel

namespace tessel::test {

/// The headless surface's side in pixels.
constexpr int kSurface = GlTestContext::kWidthInPixels;

constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kGreen = 0x00FF00FF;
constexpr uint32_t kBlue = 0x0000FFFF;
constexpr uint32_t kYellow = 0xFFFF00FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kMagenta = 0xFF00FFFF;

/// Exact comparisons with the values in the failure message (Size and Rect have no operator==).
::testing::AssertionResult sizeIs(const Size& actual, float width, float height);
::testing::AssertionResult rectIs(const Rect& actual, float x, float y, float width, float height);

/// The surface's pixel at (x, y) from the bottom left, as 0xRRGGBBAA.
uint32_t pixelAt(int x, int y);
/// Whether every channel of the two packed colours differs by at most `tolerance`.
bool colourNear(uint32_t actual, uint32_t expected, int tolerance);

/// RGBA pixels, top row first, packed 0xRRGGBBAA.
struct SheetImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    SheetImage(int w, int h, uint32_t fill = kClear) : width(w), height(h), pixels(size_t(w * h), fill) {}
    void fill(int x, int y, int w, int h, uint32_t rgba);
    uint32_t& at(int x, int y) { return pixels[size_t(y * width + x)]; }
};

/// Writes the image as an 8-bit RGBA PNG; false when libpng fails.
bool writePng(const std::filesystem::path& path, const SheetImage& image);

// Property-list XML built from fragments: each function returns the XML of one value.
std::string plistString(const std::string& text);
std::string plistInteger(long long value);
std::string plistReal(double value);
std::string plistBool(bool value);
std::string plistArray(const std::vector<std::string>& values);
std::string plistDict(const std::vector<std::pair<std::string, std::string>>& entries);
/// The whole document around a root value.
std::string plistDocument(const std::string& root);
bool writeText(const std::filesystem::path& path, const std::string& text);

/// The generated test sheet: a 32 x 32 image whose frames carry a colour per quadrant, so that flips,
/// rotations and trims show in the pixels.
///  - "upright": (0, 0, 8, 8), red top left, green top right, blue bottom left, yellow bottom right.
///  - "rotated": an 8 x 4 picture of the same quadrants stored turned 90 degrees clockwise at (16, 0),
///    taking 4 x 8 pixels of the sheet.
///  - "trimmed": the same 8 x 4 picture at (0, 8), trimmed out of a 16 x 16 box, its centre (2, -3)
///    pixels from the box's centre.
///  - "white": (8, 8, 4, 4) opaque white.
///  - "translucent": (12, 8, 4, 4) white at alpha 128.
struct QuadrantSheet {
    static constexpr int kSize = 32;
    static SheetImage image();
    /// The sheet's property list in the format (0 to 3); format 3 also gives "upright" the alias
    /// "upright-alias" and "white" a polygon (the triangle over its upper left half).
    static std::string plist(int format, const std::string& textureFileName);
};

/// The scene graph's camera hooks with the visible rectangle of the headless surface: the director has
/// no GL view in the tests, so its visible size is zero.
class SurfaceCameraHooks : public RendererCameraHooks {
public:
    SurfaceCameraHooks() : _previous(RendererCameraHooks::get()) { RendererCameraHooks::install(this); }
    ~SurfaceCameraHooks() override { RendererCameraHooks::install(_previous); }
    bool getVisitingCameraDepth(const Mat4& transform, float* outDepth) const override {
        return _previous->getVisitingCameraDepth(transform, outDepth);
    }
    bool isVisitingDefaultCamera() const override { return _previous->isVisitingDefaultCamera(); }
    Vec2 projectWithVisitingCamera(const Vec3& worldPoint) const override {
        return _previous->projectWithVisitingCamera(worldPoint);
    }
    Rect getVisibleRect() const override {
        return Rect(0, 0, float(GlTestContext::kWidthInPixels), float(GlTestContext::kHeightInPixels));
    }
    // The camera works its world rectangle out from getVisibleRect above.
    const Rect* getVisibleRectInWorld() const override { return _previous->getVisibleRectInWorld(); }

private:
    RendererCameraHooks* _previous;
};

/// GL tests with a scene running in the director, sized to the surface (one point per pixel), and the
/// director's renderer ready to draw. Each test ends with the scene emptied and the texture, frame and
/// program-state caches dropped, so their objects count as no leak.
class SpriteSceneTest : public GlTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    /// Renders the running scene as the director's frame does (draw counters cleared first) and returns
    /// the number of draw calls.
    uint64_t renderScene();

    static Scene* scene();
    static Renderer* renderer();
    /// The texture of a sheet image written to the temporary folder, loaded through the texture cache.
    Texture2D* loadSheetTexture(const SheetImage& image, const std::string& name);

    TempFolder folder;

private:
    SurfaceCameraHooks _hooks;
};

} // namespace tessel::test
