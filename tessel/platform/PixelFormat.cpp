/*
 * Keeps one read-only table from engine pixel format to its GL ES 2.0 upload parameters, bit depth
 * and compressed and alpha flags. The lookup function searches that same table, so whether a
 * format has a row also decides whether the lookup finds anything.
 */
#include "platform/PixelFormat.h"

#include <GLES2/gl2.h>

namespace tessel {

namespace {

// The PVRTC and BGRA names come from IMG extensions that not every gl2ext.h carries.
constexpr uint32_t kGlBgra = 0x80E1;
constexpr uint32_t kGlCompressedRgbPvrtc4 = 0x8C00;
constexpr uint32_t kGlCompressedRgbPvrtc2 = 0x8C01;
constexpr uint32_t kGlCompressedRgbaPvrtc4 = 0x8C02;
constexpr uint32_t kGlCompressedRgbaPvrtc2 = 0x8C03;
// Fills both format and type in the compressed rows, since a compressed GL upload takes an
// internal format only.
constexpr uint32_t kNoGlValue = 0xFFFFFFFF;

} // namespace

const PixelFormatInfoMap& getPixelFormatInfoMap() {
    // A function-local static is initialised once even when several threads arrive together, and
    // nothing changes the map afterwards, so references into it stay valid.
    static const PixelFormatInfoMap s_table = {
        {PixelFormat::BGRA8888, {kGlBgra, kGlBgra, GL_UNSIGNED_BYTE, 32, false, true}},
        {PixelFormat::RGBA8888, {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true}},
        {PixelFormat::RGBA4444, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true}},
        {PixelFormat::RGB5A1, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true}},
        {PixelFormat::RGB565, {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false}},
        {PixelFormat::RGB888, {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false}},
        {PixelFormat::A8, {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false}},
        {PixelFormat::I8, {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false}},
        {PixelFormat::AI88, {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true}},
        {PixelFormat::PVRTC2, {kGlCompressedRgbPvrtc2, kNoGlValue, kNoGlValue, 2, true, false}},
        {PixelFormat::PVRTC2A, {kGlCompressedRgbaPvrtc2, kNoGlValue, kNoGlValue, 2, true, true}},
        {PixelFormat::PVRTC4, {kGlCompressedRgbPvrtc4, kNoGlValue, kNoGlValue, 4, true, false}},
        {PixelFormat::PVRTC4A, {kGlCompressedRgbaPvrtc4, kNoGlValue, kNoGlValue, 4, true, true}},
    };
    return s_table;
}

const PixelFormatInfo* findPixelFormatInfo(PixelFormat format) {
    const PixelFormatInfoMap& table = getPixelFormatInfoMap();
    auto it = table.find(format);
    // The pointer aims into the static map, so callers must not free it. NONE and AUTO have no row
    // and also give null.
    return it == table.end() ? nullptr : &it->second;
}

} // namespace tessel
