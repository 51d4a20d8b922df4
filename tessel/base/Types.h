// Small value types passed around the whole engine: the three colour types, blend factor pairs and the
// shared empty string. Sizes and rectangles live in math/.
#pragma once

#include <cstdint>
#include <string>

namespace tessel {

struct ColorRGBA;
struct ColorRGBAF;

/// An opaque colour as three bytes.
struct ColorRGB {
    /// Black.
    constexpr ColorRGB() = default;
    constexpr ColorRGB(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}
    /// The first three bytes; alpha is dropped.
    explicit ColorRGB(const ColorRGBA& color);

    bool operator==(const ColorRGB& other) const;
    bool operator!=(const ColorRGB& other) const;

    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    static const ColorRGB WHITE;
    static const ColorRGB YELLOW;
    static const ColorRGB BLUE;
    static const ColorRGB GREEN;
    static const ColorRGB RED;
    static const ColorRGB MAGENTA;
    static const ColorRGB BLACK;
    static const ColorRGB ORANGE;
    static const ColorRGB GRAY;
};

/// A colour with alpha as four bytes; the vertex colour of all 2D drawing.
struct ColorRGBA {
    /// Transparent black (all four bytes 0).
    constexpr ColorRGBA() = default;
    constexpr ColorRGBA(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
        : r(red), g(green), b(blue), a(alpha) {}
    /// The colour's bytes with alpha 255, so the default ColorRGB gives opaque black.
    explicit ColorRGBA(const ColorRGB& color);
    /// Each byte is the float times 255 truncated toward zero, keeping the low 8 bits: 1.0 gives 255,
    /// 0.999 gives 254 and 2.0 wraps to 254.
    explicit ColorRGBA(const ColorRGBAF& color);

    bool operator==(const ColorRGBA& other) const;
    bool operator!=(const ColorRGBA& other) const;
    /// Compares each float times 255, truncated toward zero and not wrapped, with the byte; so a float
    /// above 1 never matches. Not the same test as ColorRGBAF's comparison with a ColorRGBA.
    bool operator==(const ColorRGBAF& other) const;
    bool operator!=(const ColorRGBAF& other) const;

    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    static const ColorRGBA WHITE;
    static const ColorRGBA YELLOW;
    static const ColorRGBA BLUE;
    static const ColorRGBA GREEN;
    static const ColorRGBA RED;
    static const ColorRGBA MAGENTA;
    static const ColorRGBA BLACK;
    static const ColorRGBA ORANGE;
    static const ColorRGBA GRAY;
};

/// A colour with alpha as four floats, nominally 0 to 1.
struct ColorRGBAF {
    /// All four components 0.
    constexpr ColorRGBAF() = default;
    constexpr ColorRGBAF(float red, float green, float blue, float alpha)
        : r(red), g(green), b(blue), a(alpha) {}
    /// Each byte divided by 255, alpha 1.
    explicit ColorRGBAF(const ColorRGB& color);
    /// Each byte divided by 255.
    explicit ColorRGBAF(const ColorRGBA& color);

    /// Exact comparison of each component.
    bool operator==(const ColorRGBAF& other) const;
    bool operator!=(const ColorRGBAF& other) const;
    /// Compares each float exactly, without epsilon, with the byte divided by 255 at float precision, so
    /// a colour converted from bytes equals them while the float ORANGE (g 0.5) differs from the byte
    /// ORANGE (g 127).
    bool operator==(const ColorRGBA& other) const;
    bool operator!=(const ColorRGBA& other) const;

    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    static const ColorRGBAF WHITE;
    static const ColorRGBAF YELLOW;
    static const ColorRGBAF BLUE;
    static const ColorRGBAF GREEN;
    static const ColorRGBAF RED;
    static const ColorRGBAF MAGENTA;
    static const ColorRGBAF BLACK;
    static const ColorRGBAF ORANGE;
    static const ColorRGBAF GRAY;
};

// Vertex colours and clear colours are handed to GL as they are laid out here.
static_assert(sizeof(ColorRGB) == 3);
static_assert(sizeof(ColorRGBA) == 4);
static_assert(sizeof(ColorRGBAF) == 16);

// The byte and float forms of ORANGE and GRAY are deliberately not conversions of each other: 127 (not
// 128) against 0.5, and 166 against 0.65. Stored colours depend on these exact values.
inline constexpr ColorRGB ColorRGB::WHITE{255, 255, 255};
inline constexpr ColorRGB ColorRGB::YELLOW{255, 255, 0};
inline constexpr ColorRGB ColorRGB::BLUE{0, 0, 255};
inline constexpr ColorRGB ColorRGB::GREEN{0, 255, 0};
inline constexpr ColorRGB ColorRGB::RED{255, 0, 0};
inline constexpr ColorRGB ColorRGB::MAGENTA{255, 0, 255};
inline constexpr ColorRGB ColorRGB::BLACK{0, 0, 0};
inline constexpr ColorRGB ColorRGB::ORANGE{255, 127, 0};
inline constexpr ColorRGB ColorRGB::GRAY{166, 166, 166};

inline constexpr ColorRGBA ColorRGBA::WHITE{255, 255, 255, 255};
inline constexpr ColorRGBA ColorRGBA::YELLOW{255, 255, 0, 255};
inline constexpr ColorRGBA ColorRGBA::BLUE{0, 0, 255, 255};
inline constexpr ColorRGBA ColorRGBA::GREEN{0, 255, 0, 255};
inline constexpr ColorRGBA ColorRGBA::RED{255, 0, 0, 255};
inline constexpr ColorRGBA ColorRGBA::MAGENTA{255, 0, 255, 255};
inline constexpr ColorRGBA ColorRGBA::BLACK{0, 0, 0, 255};
inline constexpr ColorRGBA ColorRGBA::ORANGE{255, 127, 0, 255};
inline constexpr ColorRGBA ColorRGBA::GRAY{166, 166, 166, 255};

inline constexpr ColorRGBAF ColorRGBAF::WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr ColorRGBAF ColorRGBAF::YELLOW{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr ColorRGBAF ColorRGBAF::BLUE{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr ColorRGBAF ColorRGBAF::GREEN{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr ColorRGBAF ColorRGBAF::RED{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr ColorRGBAF ColorRGBAF::MAGENTA{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr ColorRGBAF ColorRGBAF::BLACK{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr ColorRGBAF ColorRGBAF::ORANGE{1.0f, 0.5f, 0.0f, 1.0f};
inline constexpr ColorRGBAF ColorRGBAF::GRAY{0.65f, 0.65f, 0.65f, 1.0f};

/// GL blend factor values, spelled out because base/ sits below the renderer and includes no GL header.
/// They are the fixed enum values of OpenGL ES 2.0.
inline constexpr uint32_t kGlZero = 0;                  // GL_ZERO
inline constexpr uint32_t kGlOne = 1;                   // GL_ONE
inline constexpr uint32_t kGlSrcAlpha = 0x0302;         // GL_SRC_ALPHA
inline constexpr uint32_t kGlOneMinusSrcAlpha = 0x0303; // GL_ONE_MINUS_SRC_ALPHA

/// A pair of GL blend factors: source, then destination.
struct BlendFunc {
    uint32_t src;
    uint32_t dst;

    bool operator==(const BlendFunc& other) const = default;

    /// No blending: the source replaces the destination.
    static const BlendFunc DISABLE;
    /// For textures whose colours are premultiplied by alpha.
    static const BlendFunc ALPHA_PREMULTIPLIED;
    /// For textures with straight alpha.
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    /// Adds the source, weighted by its alpha, to the destination.
    static const BlendFunc ADDITIVE;
};

inline constexpr BlendFunc BlendFunc::DISABLE{kGlOne, kGlZero};
inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{kGlOne, kGlOneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{kGlSrcAlpha, kGlOneMinusSrcAlpha};
inline constexpr BlendFunc BlendFunc::ADDITIVE{kGlSrcAlpha, kGlOne};

/// The shared empty string that functions returning a string by reference hand out when they have
/// nothing.
extern const std::string EMPTY_STRING;

} // namespace tessel
