/*
 * Builds a PNG in memory from RGBA8 pixels. encodeRgbaPng lays out the rows with their filter
 * bytes and compresses them in one go, then putChunk appends the header, data and end chunks after
 * the signature. Compression comes before the first write to the output, so a zlib failure leaves
 * that vector as it was.
 */
#include "PngEncoder.h"

#include <zlib.h>

#include <cstdio>

namespace tessel::tools {

namespace {

void putBigEndian32(std::vector<uint8_t>* out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out->push_back(uint8_t(value >> shift));
    }
}

// The length counts the data alone, but the CRC covers type and data, hence the position taken
// after the length is written.
void putChunk(std::vector<uint8_t>* png, const char* type, const std::vector<uint8_t>& data) {
    putBigEndian32(png, uint32_t(data.size()));
    const size_t typeAt = png->size();
    png->insert(png->end(), type, type + 4);
    png->insert(png->end(), data.begin(), data.end());
    const uLong crc = crc32(0L, png->data() + typeAt, uInt(4 + data.size()));
    putBigEndian32(png, uint32_t(crc));
}

} // namespace

bool encodeRgbaPng(const std::vector<uint8_t>& rgba, int width, int height, std::vector<uint8_t>* outPng) {
    // Filter type 0 (none) on every row: the images are tiny or mostly empty and deflate well as they are.
    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (size_t(width) * 4 + 1));
    for (int y = 0; y < height; ++y) {
        // Every row starts with its filter byte, so a row 2 pixels wide takes 9 bytes.
        raw.push_back(0);
        const uint8_t* row = rgba.data() + size_t(y) * size_t(width) * 4;
        raw.insert(raw.end(), row, row + size_t(width) * 4);
    }
    uLongf packedLength = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedLength);
    if (compress2(packed.data(), &packedLength, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
        std::fprintf(stderr, "png: zlib could not compress a %d x %d image\n", width, height);
        return false;
    }
    // compressBound gave an upper limit; compress2 has stored the real length, and the unused tail
    // must not reach the chunk.
    packed.resize(packedLength);

    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    outPng->assign(kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    putBigEndian32(&header, uint32_t(width));
    putBigEndian32(&header, uint32_t(height));
    // 8 bits per channel, colour type 6 (RGBA), deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    putChunk(outPng, "IHDR", header);
    putChunk(outPng, "IDAT", packed);
    putChunk(outPng, "IEND", {});
    return true;
}

} // namespace tessel::tools
