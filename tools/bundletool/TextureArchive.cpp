/*
 * Turns an image file into a compressed texture archive in three layers: the decoded pixels become
 * a PVR file, zlib packs that file behind a TSZ header, and the result is optionally enciphered.
 * Each step hands the next a byte vector, and an empty one means failure. Enciphering depends on
 * the key parts held by ZipUtils, which must be set beforehand.
 */
#include "TextureArchive.h"

#include <fstream>
#include <sstream>

#include <zlib.h>

#include "base/Log.h"
#include "base/ZipUtils.h"
#include "platform/Image.h"

namespace bundletool {

namespace {

constexpr uint32_t kPvr3Version = 0x03525650;          // "PVR" 3, little-endian
constexpr uint32_t kPvr3Premultiplied = 0x02;          // header flag
constexpr uint64_t kPvr3Rgba8888 = 0x0808080861626772; // channels 'r' 'g' 'b' 'a', 8 bits each
// Thirteen 32-bit fields, the thirteen putLittle32 calls in makePvr3.
constexpr size_t kPvr3HeaderBytes = 52;

void putLittle32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(v >> (8 * i)));
    }
}

// The TSZ header is big-endian, unlike the PVR header inside the payload.
void putBig32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

} // namespace

// The pixel pointer carries no length: the caller must supply width x height x 4 bytes in rows
// without padding.
std::vector<uint8_t> makePvr3(const uint8_t* premultipliedRgba, int width, int height) {
    std::vector<uint8_t> out;
    out.reserve(kPvr3HeaderBytes + size_t(width) * size_t(height) * 4);
    putLittle32(out, kPvr3Version);
    putLittle32(out, kPvr3Premultiplied);
    // The low word goes first, so its bytes come out as 'r', 'g', 'b', 'a', followed by the four
    // bit counts.
    putLittle32(out, uint32_t(kPvr3Rgba8888));
    putLittle32(out, uint32_t(kPvr3Rgba8888 >> 32));
    putLittle32(out, 0); // colour space: linear
    putLittle32(out, 0); // channel type: unsigned byte, normalised
    // Height comes before width in this header.
    putLittle32(out, uint32_t(height));
    putLittle32(out, uint32_t(width));
    putLittle32(out, 1); // depth
    putLittle32(out, 1); // surfaces
    putLittle32(out, 1); // faces
    putLittle32(out, 1); // mipmap levels
    putLittle32(out, 0); // metadata bytes
    out.insert(out.end(), premultipliedRgba, premultipliedRgba + size_t(width) * size_t(height) * 4);
    return out;
}

std::vector<uint8_t> makeTszArchive(const std::vector<uint8_t>& payload, bool encipher) {
    // The worst-case packed size, so compress2 has enough room. The variable is also an output:
    // after the call it holds the real length, which the resize below uses.
    uLongf packedLength = compressBound(uLong(payload.size()));
    // The packed data is written straight behind the space kept for the header. The code below
    // fills bytes 0 to 15, so kTszHeaderBytes must be at least 16.
    std::vector<uint8_t> out(size_t(tessel::ZipUtils::kTszHeaderBytes) + packedLength);
    const int status = compress2(out.data() + tessel::ZipUtils::kTszHeaderBytes, &packedLength,
                                 payload.data(), uLong(payload.size()), Z_BEST_COMPRESSION);
    if (status != Z_OK) {
        tessel::log("bundletool: zlib cannot pack %zu bytes (status %d)", payload.size(), status);
        return {};
    }
    out.resize(size_t(tessel::ZipUtils::kTszHeaderBytes) + packedLength);
    out[0] = 'T';
    out[1] = 'S';
    out[2] = 'Z';
    out[3] = encipher ? 'p' : '!';
    putBig32(&out[4], 0); // compression type 0 (zlib), version 0
    putBig32(&out[8], 0); // reserved
    // The unpacked size lies at byte 12, where the enciphered range starts, so it has to be in
    // place before enciphering.
    putBig32(&out[12], uint32_t(payload.size()));
    if (encipher) {
        // Everything from byte 12 on, in little-endian words; the cipher is its own inverse.
        const size_t wordCount = (out.size() - 12) / 4;
        // Whole words only: an archive of 1003 bytes has 991 from byte 12 on, which makes 247
        // words and leaves the last 3 bytes as zlib wrote them.
        std::vector<uint32_t> words(wordCount);
        for (size_t i = 0; i < wordCount; ++i) {
            const uint8_t* p = &out[12 + 4 * i];
            // Assembled by shifts, so the result does not depend on the host's byte order.
            words[i] =
                uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        }
        tessel::ZipUtils::decipherTszWords(words.data(), int64_t(wordCount));
        for (size_t i = 0; i < wordCount; ++i) {
            uint8_t* p = &out[12 + 4 * i];
            for (int b = 0; b < 4; ++b) {
                p[b] = uint8_t(words[i] >> (8 * b));
            }
        }
    }
    return out;
}

std::vector<uint8_t> makeTextureArchive(const std::string& imagePath, bool encipher) {
    std::ifstream in(imagePath, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    if (!in || data.empty()) {
        tessel::log("bundletool: texture '%s' cannot be read", imagePath.c_str());
        return {};
    }
    // The image is reference counted and released at the single exit below; a return added in
    // between would leak it.
    auto* image = new tessel::Image();
    std::vector<uint8_t> result;
    if (!image->initWithImageData(reinterpret_cast<const unsigned char*>(data.data()),
                                  int64_t(data.size()))) {
        tessel::log("bundletool: texture '%s' is not an image the engine decodes", imagePath.c_str());
    } else if (image->getRenderFormat() == tessel::PixelFormat::RGBA8888 && image->hasPremultipliedAlpha()) {
        result = makeTszArchive(makePvr3(image->getData(), image->getWidth(), image->getHeight()), encipher);
    } else if (image->getRenderFormat() == tessel::PixelFormat::RGB888) {
        // Opaque: premultiplied as it stands.
        const size_t pixels = size_t(image->getWidth()) * size_t(image->getHeight());
        std::vector<uint8_t> rgba(pixels * 4);
        for (size_t i = 0; i < pixels; ++i) {
            // Widens 3 bytes to 4: pixel 2 is read from bytes 6 to 8 and written to bytes 8 to 11.
            rgba[4 * i] = image->getData()[3 * i];
            rgba[4 * i + 1] = image->getData()[3 * i + 1];
            rgba[4 * i + 2] = image->getData()[3 * i + 2];
            rgba[4 * i + 3] = 255;
        }
        result = makeTszArchive(makePvr3(rgba.data(), image->getWidth(), image->getHeight()), encipher);
    } else {
        tessel::log("bundletool: texture '%s' is neither RGBA nor RGB", imagePath.c_str());
    }
    image->release();
    return result;
}

} // namespace bundletool
