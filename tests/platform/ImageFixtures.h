// Image files made at run time for the image tests and benchmarks: PNG, JPEG, TIFF and WebP written
// with their libraries, archives with zlib, and little helpers for the hand-written containers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessel::test {

using Bytes = std::vector<unsigned char>;

/// A PNG of the given libpng colour type and bit depth; `samples` holds the packed rows as libpng
/// expects them. palette (RGB triples) and transparency (alpha per palette entry) are optional.
Bytes encodePng(int width, int height, int colourType, int bitDepth, const Bytes& rows,
                const Bytes& palette = {}, const Bytes& transparency = {});

/// A baseline JPEG; components 1 (greyscale), 3 (RGB) or 4 (CMYK, written with an Adobe marker).
Bytes encodeJpeg(int width, int height, int components, const Bytes& pixels, int quality);

/// An uncompressed TIFF with 8-bit samples; 4 samples carry associated (premultiplied) alpha. Rows are
/// stored in strips of rowsPerStrip rows (0: one strip).
Bytes encodeTiff(int width, int height, int samplesPerPixel, const Bytes& pixels, int rowsPerStrip = 0);

/// A lossless WebP of RGBA pixels.
Bytes encodeWebpLossless(int width, int height, const Bytes& rgba);

/// The bytes as a gzip stream.
Bytes gzipBytes(const Bytes& plain);

/// The bytes as a "TSZ!" archive, or an enciphered "TSZp" one (using ZipUtils' own cipher, which is
/// its own inverse, with the key currently set).
Bytes tszBytes(const Bytes& plain, bool enciphered);

void putLittleEndian16(Bytes& b, size_t at, uint32_t v);
void putLittleEndian32(Bytes& b, size_t at, uint32_t v);
void putLittleEndian64(Bytes& b, size_t at, uint64_t v);
void putBigEndian16(Bytes& b, size_t at, uint32_t v);

/// A file's bytes as text, for the file tests.
std::string asString(const Bytes& bytes);

} // namespace tessel::test
