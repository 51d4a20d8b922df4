// Software decoding of ETC1 (OES_compressed_ETC1_RGB8_texture) into RGB888 or RGB565 pixels.
#pragma once

#include <cstdint>

namespace tessel {

/// Bytes of an ETC1 image: ((width + 3) / 4) x ((height + 3) / 4) blocks of 8 bytes.
int64_t etc1ImageBytes(int width, int height);

/// Decodes etc1ImageBytes(width, height) bytes into rows of `stride` bytes. bytesPerPixel 3 writes R, G, B;
/// 2 writes RGB 5-6-5, low byte first. Only the width x height pixels are written. Returns 0, or -1 (and
/// writes nothing) for another bytesPerPixel. Any thread.
int decodeETC1Image(const unsigned char* encoded, unsigned char* out, int width, int height,
                    int bytesPerPixel, int stride);

} // namespace tessel
