/*
 * Encodes raw samples held in memory into complete image files or archives and returns them as
 * byte vectors, so that decoders can be checked against known pixels. TIFF takes a detour through
 * a temporary file; the other formats are built in memory. The encoders share no state of their
 * own, but an enciphered archive depends on the key held by ZipUtils. The PNG encoder returns an
 * empty vector when libpng reports an error, the TIFF encoder when its temporary file cannot be
 * made or opened.
 */
#include "ImageFixtures.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/ZipUtils.h"

namespace tessel::test {

namespace {

// Appends each piece libpng hands over to the vector registered as its I/O pointer.
void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory needs no flushing, but with a null function libpng would use its own flush, which treats
// the I/O pointer as a FILE.
void pngFlush(png_structp) {}

} // namespace

Bytes encodePng(int width, int height, int colourType, int bitDepth, const Bytes& rows, const Bytes& palette,
                const Bytes& transparency) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No error callback was given, so libpng reports a fatal error by jumping back here, and the
    // partial output is dropped.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colours;
    // Nine palette bytes give three entries, at i = 0, 3 and 6; one or two bytes left over are
    // ignored.
    for (size_t i = 0; i + 2 < palette.size(); i += 3) {
        colours.push_back({palette[i], palette[i + 1], palette[i + 2]});
    }
    if (!colours.empty()) {
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
    }
    if (!transparency.empty()) {
        png_set_tRNS(png, info, transparency.data(), int(transparency.size()), nullptr);
    }
    png_write_info(png, info);
    // PNG stores 16-bit samples high byte first: the pair 0x34, 0x10 is written as 0x10, 0x34.
    if (bitDepth == 16) {
        png_set_swap(png); // the caller's 16-bit samples are little-endian
    }
    // Dividing the total gives the packed row length at any bit depth: 2 bytes over 2 rows of
    // 2-bit grey is 1 byte a row. The height must not be 0.
    const size_t rowBytes = rows.size() / size_t(height);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(rows.data() + size_t(y) * rowBytes));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes encodeJpeg(int width, int height, int components, const Bytes& pixels, int quality) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates and grows the memory itself and leaves freeing it to
    // the caller.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : (components == 4 ? JCS_CMYK : JCS_RGB);
    jpeg_set_defaults(&info);
    if (components == 4) {
        // Stores the four inks without conversion. This call resets the marker flag, so the flag
        // is set after it.
        jpeg_set_colorspace(&info, JCS_CMYK);
        info.write_Adobe_marker = TRUE;
    }
    jpeg_set_quality(&info, quality, TRUE);
    // Full-resolution chroma keeps small test patterns close to their source.
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(pixels.data() + size_t(info.next_scanline) * size_t(width * components));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The final pointer and size are known only after jpeg_finish_compress; the buffer outlives
    // the compressor.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Bytes encodeTiff(int width, int height, int samplesPerPixel, const Bytes& pixels, int rowsPerStrip) {
    char path[] = "/tmp/tessel-tiff-XXXXXX";
    // mkstemp creates the file to reserve a unique name; libtiff then opens it by path, so the
    // descriptor is not needed.
    const int fd = ::mkstemp(path);
    if (fd < 0) {
        return {};
    }
    ::close(fd);
    TIFF* tiff = TIFFOpen(path, "w");
    if (tiff == nullptr) {
        ::unlink(path);
        return {};
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samplesPerPixel));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(rowsPerStrip > 0 ? rowsPerStrip : height));
    if (samplesPerPixel == 4) {
        const uint16_t extra[1] = {EXTRASAMPLE_ASSOCALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    for (int y = 0; y < height; ++y) {
        TIFFWriteScanline(
            tiff, const_cast<unsigned char*>(pixels.data() + size_t(y) * size_t(width * samplesPerPixel)),
            uint32_t(y), 0);
    }
    // Closing writes out the directory, so the file is read back only after this.
    TIFFClose(tiff);
    std::ifstream in(path, std::ios::binary);
    Bytes out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ::unlink(path);
    return out;
}

Bytes encodeWebpLossless(int width, int height, const Bytes& rgba) {
    uint8_t* output = nullptr;
    // A failed encode returns size 0, which gives an empty vector.
    const size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &output);
    Bytes out(output, output + size);
    WebPFree(output);
    return out;
}

Bytes gzipBytes(const Bytes& plain) {
    z_stream stream{};
    // A window value of 31 is 15 bits plus 16, which asks zlib for a gzip header and trailer.
    deflateInit2(&stream, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the parameters set above and leaves room to finish in one deflate call.
    Bytes out(deflateBound(&stream, plain.size()) + 64);
    stream.next_in = const_cast<Bytef*>(plain.data());
    stream.avail_in = uInt(plain.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The layout is a 4-byte tag, 8 zero bytes, the unpacked length big-endian at byte 12, and the
// zlib stream from byte 16. A length of 300 is stored as 00 00 01 2C.
Bytes tszBytes(const Bytes& plain, bool enciphered) {
    Bytes archive(16, 0);
    std::memcpy(archive.data(), enciphered ? "TSZp" : "TSZ!", 4);
    const uint32_t length = uint32_t(plain.size());
    for (int i = 0; i < 4; ++i) {
        archive[12 + i] = static_cast<unsigned char>(length >> (24 - 8 * i));
    }
    uLongf packedSize = compressBound(uLong(plain.size()));
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, plain.data(), uLong(plain.size()));
    archive.insert(archive.end(), packed.begin(), packed.begin() + long(packedSize));
    if (enciphered) {
        // The cipher covers whole words from byte 12 on, so the length field is included. For 103
        // bytes that is 91 / 4 = 22 words, and the last 3 bytes stay plain.
        const size_t wordCount = (archive.size() - 12) / 4;
        std::vector<uint32_t> words(wordCount);
        std::memcpy(words.data(), archive.data() + 12, wordCount * 4); // little-endian host
        ZipUtils::decipherTszWords(words.data(), int64_t(wordCount));
        std::memcpy(archive.data() + 12, words.data(), wordCount * 4);
    }
    return archive;
}

void putLittleEndian16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}

void putLittleEndian32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }
}

// Low half first, so the eight bytes run from least to most significant.
void putLittleEndian64(Bytes& b, size_t at, uint64_t v) {
    putLittleEndian32(b, at, uint32_t(v));
    putLittleEndian32(b, at + 4, uint32_t(v >> 32));
}

void putBigEndian16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<unsigned char>(v >> 8);
    b[at + 1] = static_cast<unsigned char>(v);
}

std::string asString(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

} // namespace tessel::test
