// Software decoding of the 4 x 4 block formats that share the S3TC block layout: S3TC (DXT1, DXT3,
// DXT5) and AMD's ATITC. Output is RGBA8888, 4 bytes per pixel, rows of width pixels with no padding.
#pragma once

#include <cstdint>

namespace tessel {

enum class S3tcKind { DXT1 = 1, DXT3 = 3, DXT5 = 5 };
enum class AtitcKind { RGB = 1, ExplicitAlpha = 3, InterpolatedAlpha = 5 };

/// Bytes of one encoded level: ((width + 3) / 4) x ((height + 3) / 4) blocks of 8 (DXT1, ATC RGB) or 16
/// bytes. 0 for a side of 0 or less.
int64_t blockCompressedLevelBytes(int width, int height, int blockBytes);

/// Decodes one S3TC level of blockCompressedLevelBytes(width, height, 8 or 16) bytes into
/// width x height x 4 bytes. Edge blocks of sizes that are not multiples of 4 are clipped. Any thread.
void decodeS3TC(const unsigned char* encoded, unsigned char* out, int width, int height, S3tcKind kind);

/// Decodes one ATITC level, laid out as for decodeS3TC. Any thread.
void decodeATITC(const unsigned char* encoded, unsigned char* out, int width, int height, AtitcKind kind);

} // namespace tessel
