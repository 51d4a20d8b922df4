// Decoding: PNG, JPEG, TIFF and WebP through their libraries; the PVR, PKM, DDS, KTX and TGA containers
// read here, with the software decoders of S3tcDecoder, Etc1Decoder, PvrtcDecoder and TgaLoader.
#include "platform/Image.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <algorithm>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "base/ByteOrder.h"
#include "base/Configuration.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/ZipUtils.h"
#include "platform/Etc1Decoder.h"
#include "platform/FileUtils.h"
#include "platform/PvrtcDecoder.h"
#include "platform/S3tcDecoder.h"
#include "platform/TgaLoader.h"

namespace tessel {

// Stands in for the alpha flag on the version 2 PVR path, which takes none from the file; version
// 3 files carry their own. Relaxed access is enough because no other data is published through
// this flag.
std::atomic<bool> Image::s_pvrImagesHavePremultipliedAlpha{false};

namespace {

// Each length is checked before fields at fixed offsets are read, so a truncated file is refused
// instead of being read past its end. Both PVR versions use the same 52 bytes.
constexpr int64_t kPvrHeaderBytes = 52;
constexpr int64_t kPkmHeaderBytes = 16;
constexpr int64_t kDdsHeaderBytes = 128;
constexpr int64_t kKtxHeaderBytes = 64;
constexpr uint32_t kPvr3Version = 0x03525650; // "PVR" 3, read little-endian

// PVR version 2 pixel types (low byte of the flags word).
const std::unordered_map<uint8_t, PixelFormat>& pvr2Formats() {
    // Built on the first call, which C++ makes safe across threads. A pixel type missing from this
    // table makes initWithPVRv2Data fail, so supporting a new one starts here.
    static const std::unordered_map<uint8_t, PixelFormat> s_map = {
        {0x10, PixelFormat::RGBA4444}, {0x11, PixelFormat::RGB5A1},  {0x12, PixelFormat::RGBA8888},
        {0x13, PixelFormat::RGB565},   {0x15, PixelFormat::RGB888},  {0x16, PixelFormat::I8},
        {0x17, PixelFormat::AI88},     {0x18, PixelFormat::PVRTC2A}, {0x19, PixelFormat::PVRTC4A},
        {0x1A, PixelFormat::BGRA8888}, {0x1B, PixelFormat::A8},
    };
    return s_map;
}

// PVR version 3 pixel formats: channel letters in the low four bytes and their bit counts in the high
// four for plain formats; a format number with zero high bytes for compressed ones.
constexpr uint64_t kPvr3Bgra8888 = 0x0808080861726762ULL;
// The key is the whole 64-bit field, so channel order and bit counts must both match exactly. A
// compressed format added here also needs a size rule in walkPvrLevels, which otherwise treats it
// as plain pixels.
const std::unordered_map<uint64_t, PixelFormat>& pvr3Formats() {
    static const std::unordered_map<uint64_t, PixelFormat> s_map = {
        {kPvr3Bgra8888, PixelFormat::BGRA8888},
        {0x0808080861626772ULL, PixelFormat::RGBA8888},
        {0x0404040461626772ULL, PixelFormat::RGBA4444},
        {0x0105050561626772ULL, PixelFormat::RGB5A1},
        {0x0005060500626772ULL, PixelFormat::RGB565},
        {0x0008080800626772ULL, PixelFormat::RGB888},
        {0x0000000800000061ULL, PixelFormat::A8},
        {0x000000080000006CULL, PixelFormat::I8},
        {0x000008080000616CULL, PixelFormat::AI88},
        {0, PixelFormat::PVRTC2},
        {1, PixelFormat::PVRTC2A},
        {2, PixelFormat::PVRTC4},
        {3, PixelFormat::PVRTC4A},
        {6, PixelFormat::ETC},
    };
    return s_map;
}

// v & (v - 1) clears the lowest set bit: 64 & 63 is 0, while 96 & 95 leaves 64. Zero would pass
// that test, so it is excluded first.
bool isPowerOfTwo(uint32_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

bool isPvrtc(PixelFormat format) {
    return format == PixelFormat::PVRTC2 || format == PixelFormat::PVRTC2A || format == PixelFormat::PVRTC4 ||
           format == PixelFormat::PVRTC4A;
}

// Separates 2-bit from 4-bit PVRTC, which differ in level size and in the mode the software
// decoder has to run.
bool isPvrtc2(PixelFormat format) {
    return format == PixelFormat::PVRTC2 || format == PixelFormat::PVRTC2A;
}

// The encoded sides are the picture's sides padded to whole blocks, so each may exceed its side by
// at most 3: for a width of 5 an encoded 8 passes and 12 does not. The length test comes first
// because the fields run up to byte 15.
bool isValidPkmHeader(const unsigned char* data, int64_t length) {
    if (length < kPkmHeaderBytes || std::memcmp(data, "PKM 10", 6) != 0 || readBigEndian16(data + 6) != 0) {
        return false;
    }
    const int encodedWidth = readBigEndian16(data + 8);
    const int encodedHeight = readBigEndian16(data + 10);
    const int width = readBigEndian16(data + 12);
    const int height = readBigEndian16(data + 14);
    return encodedWidth >= width && encodedWidth < width + 4 && encodedHeight >= height &&
           encodedHeight < height + 4;
}

// Bytes read by the PNG and TIFF callbacks.
struct MemorySource {
    // Borrowed from the caller, so the bytes must outlive the decoder handle that reads through
    // this struct.
    const unsigned char* data;
    int64_t size;
    // Next byte to hand out. The callbacks keep it between 0 and size, so size - offset is never
    // negative.
    int64_t offset;
};

// ---- PNG ----

struct PngContext {
    // libpng receives the same context twice, as error pointer and as read pointer, so both
    // callbacks can reach it.
    MemorySource source;
    const char* name;
};

// libpng expects exactly the requested length and has no return value for a short read. Running
// out of bytes is therefore raised as an error, and png_error does not come back, so the copy
// below is not reached.
void pngReaderCallback(png_structp png, png_bytep out, png_size_t length) {
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    MemorySource& source = context->source;
    if (length > size_t(source.size - source.offset)) {
        png_error(png, "pngReaderCallback failed");
    }
    std::memcpy(out, source.data + source.offset, length);
    source.offset += int64_t(length);
}

// libpng requires that an error handler does not return. The jump lands in the setjmp branch of
// initWithPngData, whose stack frame still holds the context used here.
void pngErrorCallback(png_structp png, png_const_charp message) {
    auto* context = static_cast<PngContext*>(png_get_error_ptr(png));
    log("image: %s: libpng: %s", context->name, message);
    png_longjmp(png, 1);
}

void pngWarningCallback(png_structp, png_const_charp) {
    // Warnings (an unknown chunk, a bad gamma value) do not stop the decode and are not worth a line.
}

// ---- JPEG ----

struct JpegErrorManager {
    // Must stay the first member: libjpeg hands back a pointer to this base, and jpegErrorExit
    // casts it to the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    const char* name;
};

// Replaces libjpeg's default handler, which ends the process. The jump returns to initWithJpgData,
// where the decompressor is destroyed.
void jpegErrorExit(j_common_ptr info) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    char message[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, message);
    log("image: %s: libjpeg: %s", manager->name, message);
    std::longjmp(manager->jump, 1);
}

void jpegOutputMessage(j_common_ptr) {
    // Warnings (corrupt data the library skips over) leave a usable picture: kept quiet.
}

// ---- TIFF ----

tmsize_t tiffMemRead(thandle_t handle, void* buffer, tmsize_t size) {
    // A read near the end is shortened to what remains, and one at the end returns 0, which
    // libtiff sees as a short read. With 10 bytes left a request for 64 yields 10.
    auto* source = static_cast<MemorySource*>(handle);
    if (size <= 0 || source->offset >= source->size) {
        return 0;
    }
    const int64_t count = std::min<int64_t>(size, source->size - source->offset);
    std::memcpy(buffer, source->data + source->offset, size_t(count));
    source->offset += count;
    return tmsize_t(count);
}

// The picture is opened for reading, so nothing is accepted for writing.
tmsize_t tiffMemWrite(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t tiffMemSeek(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<MemorySource*>(handle);
    // The offset is a two's-complement value for relative seeks.
    const int64_t delta = static_cast<int64_t>(offset);
    int64_t target = delta;
    if (whence == SEEK_CUR) {
        target = source->offset + delta;
    } else if (whence == SEEK_END) {
        target = source->size + delta;
    }
    // Seeking exactly to the end is allowed and makes the next read return 0. In a 100-byte
    // source, -8 from the end gives 92, while -101 is refused and leaves the offset unchanged.
    if (target < 0 || target > source->size) {
        return static_cast<toff_t>(-1);
    }
    source->offset = target;
    return static_cast<toff_t>(target);
}

// Nothing to close: the source is a local of initWithTiffData and the bytes belong to its caller.
int tiffMemClose(thandle_t) {
    return 0;
}

toff_t tiffMemSize(thandle_t handle) {
    return static_cast<toff_t>(static_cast<MemorySource*>(handle)->size);
}

// Returning 0 tells libtiff that the source cannot be mapped, so it goes through the read callback
// instead.
int tiffMemMap(thandle_t, void**, toff_t*) {
    return 0;
}

void tiffMemUnmap(thandle_t, void*, toff_t) {}

// userData is the name given to TIFFOpenOptionsSetErrorHandlerExtR. vsnprintf cuts a message
// longer than the buffer and still terminates it.
int tiffErrorHandler(TIFF*, void* userData, const char* module, const char* format, va_list args) {
    char message[512];
    std::vsnprintf(message, sizeof(message), format, args);
    log("image: %s: libtiff: %s: %s", static_cast<const char*>(userData), module ? module : "", message);
    return 1; // handled: the library's global handler stays silent
}

int tiffWarningHandler(TIFF*, void*, const char*, const char*, va_list) {
    return 1; // unknown tags and the like: quiet
}

} // namespace

Image::Image() = default;

Image::~Image() {
    releaseData();
}

// There are two ownership states. When _unpacked is set, each level is its own new[] array and
// _data merely aliases level 0, so freeing _data as well would free it twice. Otherwise _data is
// one malloc block and any level addresses point into it. The fields are reset afterwards, so a
// second call does nothing.
void Image::releaseData() {
    if (_unpacked) {
        for (int i = 0; i < _levelCount; ++i) {
            delete[] _levels[i].address;
        }
    } else {
        std::free(_data);
    }
    _data = nullptr;
    _dataLength = 0;
    _unpacked = false;
    _levelCount = 0;
    std::fill(std::begin(_levels), std::end(_levels), MipmapLevel{});
}

// The pointer may refer to _filePath's own buffer, so _filePath must not change while a decoder's
// error handler still holds it.
const char* Image::logName() const {
    return _filePath.empty() ? "(memory)" : _filePath.c_str();
}

// Resolves the name first and stores the full path, which the log lines of the later decode then
// show. The file's bytes stay alive until the decode returns.
bool Image::initWithImageFile(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    TS_FAIL_IF(files == nullptr, false, "image: no file utilities to read '%s'", path.c_str());
    _filePath = files->fullPathForFilename(path);
    TS_FAIL_IF(_filePath.empty(), false, "image: '%s' not found", path.c_str());
    const Data data = files->getDataFromFile(_filePath);
    TS_FAIL_IF(data.isNull(), false, "image: '%s' is missing or empty", _filePath.c_str());
    return initWithImageData(data.getBytes(), data.getSize());
}

// Does no path lookup, unlike initWithImageFile, so the caller has to pass a path that is already
// resolved.
bool Image::initWithImageFileThreadSafe(const std::string& fullPath) {
    FileUtils* files = FileUtils::getInstance();
    TS_FAIL_IF(files == nullptr, false, "image: no file utilities to read '%s'", fullPath.c_str());
    _filePath = fullPath;
    const Data data = files->getDataFromFile(_filePath);
    TS_FAIL_IF(data.isNull(), false, "image: '%s' is missing or empty", _filePath.c_str());
    return initWithImageData(data.getBytes(), data.getSize());
}

// Common entry for files and memory: unpack an outer archive if there is one, recognise the format
// from the resulting bytes, then run one decoder. The decoders store into the members as they go,
// so the clean-up after a failure belongs here and not in each of them.
bool Image::initWithImageData(const unsigned char* data, int64_t dataLength) {
    TS_ASSERT(_data == nullptr, "Image %s initialised twice: make a new image for each picture", logName());
    TS_FAIL_IF(data == nullptr || dataLength <= 0, false, "image: %s: no bytes to decode", logName());
    releaseData();

    const unsigned char* bytes = data;
    int64_t length = dataLength;
    unsigned char* unpacked = nullptr;
    // The archive wraps a whole picture file, so the format is detected on the unpacked bytes. One
    // layer is removed; an archive inside an archive would reach detectFormat as it is.
    if (ZipUtils::hasTszMagic(data, dataLength) || ZipUtils::hasGzipMagic(data, dataLength)) {
        length = ZipUtils::hasTszMagic(data, dataLength)
                     ? ZipUtils::inflateTszBuffer(data, dataLength, &unpacked)
                     : ZipUtils::inflateMemory(data, dataLength, &unpacked);
        // A buffer may exist even though the length reports failure, so it is freed here; free
        // accepts null for the other case.
        if (unpacked == nullptr || length <= 0) {
            std::free(unpacked);
            log("image: %s: its compressed archive does not unpack", logName());
            return false;
        }
        bytes = unpacked;
    }

    // TGA has no signature in detectFormat, so bytes it does not recognise fall to the default
    // case and are tried as TGA. The type stays UNKNOWN unless that succeeds.
    _fileType = detectFormat(bytes, length);
    bool ok = false;
    switch (_fileType) {
    case Format::PNG:
        ok = initWithPngData(bytes, length);
        break;
    case Format::JPG:
        ok = initWithJpgData(bytes, length);
        break;
    case Format::TIFF:
        ok = initWithTiffData(bytes, length);
        break;
    case Format::WEBP:
        ok = initWithWebpData(bytes, length);
        break;
    case Format::PVR:
        ok = initWithPVRData(bytes, length);
        break;
    case Format::ETC:
        ok = initWithETCData(bytes, length);
        break;
    case Format::S3TC:
        ok = initWithS3TCData(bytes, length);
        break;
    case Format::ATITC:
        ok = initWithATITCData(bytes, length);
        break;
    default:
        ok = initWithTGAData(bytes, length);
        break;
    }
    // The decoders leave their result in memory of its own, so the unpacked archive can go whether
    // or not the decode worked.
    std::free(unpacked);
    if (!ok) {
        // A failed image holds nothing, so no consumer can read a half-filled buffer.
        releaseData();
        _width = 0;
        _height = 0;
    }
    return ok;
}

// The pixels are taken as RGBA8888, and width * height * 4 bytes are copied, so the buffer must
// hold that many: 64 x 32 reads 8192. The length and the second-last argument are not used. Pixels
// held before are released first, so the same image can be filled again.
bool Image::initWithRawData(const unsigned char* data, int64_t, int width, int height, int,
                            bool premultiplied) {
    TS_FAIL_IF(data == nullptr || width <= 0 || height <= 0 || width > kMaxImageDimension ||
                   height > kMaxImageDimension,
               false, "image: raw pixels of %d x %d cannot make an image", width, height);
    releaseData();
    // Widened before multiplying, so the product is formed in 64 bits and not in int.
    const int64_t length = int64_t(width) * height * 4;
    _data = static_cast<unsigned char*>(std::malloc(size_t(length)));
    TS_FAIL_IF(_data == nullptr, false, "image: no memory for %d x %d raw pixels", width, height);
    std::memcpy(_data, data, size_t(length));
    _dataLength = length;
    _width = width;
    _height = height;
    _renderFormat = PixelFormat::RGBA8888;
    _hasPremultipliedAlpha = premultiplied;
    return true;
}

// Each signature test is preceded by a length test that covers the bytes it looks at. The result
// is only a first sorting: the chosen decoder checks its own header again, and UNKNOWN leads to
// the TGA loader.
Image::Format Image::detectFormat(const unsigned char* data, int64_t length) {
    static const unsigned char kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (data == nullptr || length <= 0) {
        return Format::UNKNOWN;
    }
    if (length > 8 && std::memcmp(data, kPngSignature, 8) == 0) {
        return Format::PNG;
    }
    if (length > 4 && data[0] == 0xFF && data[1] == 0xD8) {
        return Format::JPG;
    }
    if (length > 4 && (std::memcmp(data, "II\x2A\x00", 4) == 0 || std::memcmp(data, "MM\x00\x2A", 4) == 0)) {
        return Format::TIFF;
    }
    if (length > 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) {
        return Format::WEBP;
    }
    // Version 2 has its mark at byte 44 and version 3 in the first word. The header length test
    // covers both places.
    if (length >= kPvrHeaderBytes &&
        (std::memcmp(data + 44, "PVR!", 4) == 0 || readLittleEndian32(data) == kPvr3Version)) {
        return Format::PVR;
    }
    if (isValidPkmHeader(data, length)) {
        return Format::ETC;
    }
    // Three letters decide here; whether the blocks are DXT1, DXT3 or DXT5 is settled in
    // initWithS3TCData.
    if (length >= 3 && std::memcmp(data, "DDS", 3) == 0) {
        return Format::S3TC;
    }
    // Any KTX file is sorted as ATITC here. initWithATITCData then refuses those whose internal
    // format is not an ATC one.
    if (length >= 4 && std::memcmp(data + 1, "KTX", 3) == 0) {
        return Format::ATITC;
    }
    return Format::UNKNOWN;
}

// Read at the moment a version 2 PVR file is decoded, so changing it does not alter images already
// loaded.
void Image::setPVRImagesHavePremultipliedAlpha(bool premultiplied) {
    s_pvrImagesHavePremultipliedAlpha.store(premultiplied, std::memory_order_relaxed);
}

// Answers for the pixels as they are held after decoding, not as the file stored them. A format
// without a table entry gives 0.
int Image::getBitPerPixel() const {
    const PixelFormatInfo* info = findPixelFormatInfo(_renderFormat);
    TS_ASSERT(info != nullptr, "getBitPerPixel on an image with render format %d: decode it first",
              int(_renderFormat));
    return info ? info->bitsPerPixel : 0;
}

bool Image::hasAlpha() const {
    const PixelFormatInfo* info = findPixelFormatInfo(_renderFormat);
    TS_ASSERT(info != nullptr, "hasAlpha on an image with render format %d: decode it first",
              int(_renderFormat));
    return info ? info->alpha : false;
}

// A PVRTC picture decoded in software reports on RGBA8888 and so counts as uncompressed, even
// though its file was compressed.
bool Image::isCompressed() const {
    const PixelFormatInfo* info = findPixelFormatInfo(_renderFormat);
    TS_ASSERT(info != nullptr, "isCompressed on an image with render format %d: decode it first",
              int(_renderFormat));
    return info ? info->compressed : false;
}

// The substitutes have to match what walkPvrLevels writes: 4 bytes a pixel for decoded PVRTC and 3
// for decoded ETC1. Changing one side alone would make the upload misread the buffer.
PixelFormat Image::getRenderFormatForDevice(PixelFormat format) {
    Configuration* configuration = Configuration::getInstance();
    if (isPvrtc(format)) {
        return configuration->supportsPVRTC() ? format : PixelFormat::RGBA8888;
    }
    if (format == PixelFormat::ETC) {
        return configuration->supportsETC() ? format : PixelFormat::RGB888;
    }
    return format;
}

// Works in place on 4-byte RGBA pixels, so the caller must have checked the format, and a second
// run would darken the picture again. Multiplying by alpha + 1 and shifting by 8 avoids a division
// and keeps the ends exact: alpha 255 leaves 200 at 200, alpha 127 makes it 200 * 128 / 256 = 100,
// and alpha 0 gives 0.
void Image::premultiplyAlpha() {
    unsigned char* p = _data;
    const int64_t pixels = int64_t(_width) * _height;
    for (int64_t i = 0; i < pixels; ++i, p += 4) {
        const unsigned alphaPlusOne = p[3] + 1u;
        p[0] = static_cast<unsigned char>((p[0] * alphaPlusOne) >> 8);
        p[1] = static_cast<unsigned char>((p[1] * alphaPlusOne) >> 8);
        p[2] = static_cast<unsigned char>((p[2] * alphaPlusOne) >> 8);
    }
    _hasPremultipliedAlpha = true;
}

// ---- PNG ----

bool Image::initWithPngData(const unsigned char* data, int64_t dataLength) {
    TS_FAIL_IF(dataLength < 8 || png_sig_cmp(data, 0, 8) != 0, false, "image: %s: not a PNG", logName());
    // Lives on this stack frame, which covers the whole life of the libpng handle that points to
    // it.
    PngContext context{{data, dataLength, 0}, logName()};
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, pngErrorCallback, pngWarningCallback);
    TS_FAIL_IF(png == nullptr, false, "image: %s: libpng could not start", logName());
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        log("image: %s: libpng could not start", logName());
        return false;
    }
    // Touched after a longjmp, so kept out of registers.
    png_bytep* volatile rows = nullptr;
    // A libpng error raised after this point arrives here, whether it comes from the library or
    // from the png_error calls below. rows is either null or still owned at that time, and free
    // handles both.
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        return false; // the error callback logged the cause; initWithImageData drops _data
    }
    png_set_read_fn(png, &context, pngReaderCallback);
    // Makes png_read_info raise an error for an oversized picture, before any pixel memory is
    // requested.
    png_set_user_limits(png, kMaxImageDimension, kMaxImageDimension);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    int colourType = png_get_color_type(png, info);
    // The transforms from here on bring each input to 8 bits a channel with one to four channels:
    // palettes become RGB, small greys are widened, transparency chunks become an alpha channel
    // and 16-bit samples lose their low byte. They must be requested before png_read_update_info.
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
    }
    if (bitDepth == 16) {
        png_set_strip_16(png);
    }
    if (bitDepth < 8) {
        png_set_packing(png);
    }
    // Lets libpng merge the passes of an interlaced file, so that png_read_image delivers whole
    // rows.
    png_set_interlace_handling(png);
    // Applies the requested transforms to the info struct. Without it the colour type and row
    // length read below would describe the file and not the output.
    png_read_update_info(png, info);

    // Read again because the transforms change it: a palette picture with a transparency chunk is
    // now RGB with alpha and ends up as RGBA8888.
    colourType = png_get_color_type(png, info);
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
        _renderFormat = PixelFormat::I8;
        break;
    case PNG_COLOR_TYPE_RGB:
        _renderFormat = PixelFormat::RGB888;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        _renderFormat = PixelFormat::AI88;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        _renderFormat = PixelFormat::RGBA8888;
        break;
    default:
        png_error(png, "unexpected colour type after the transforms");
    }
    const size_t rowBytes = png_get_rowbytes(png, info);
    _width = int(width);
    _height = int(height);
    // Rows lie back to back without padding: 100 x 50 in RGB888 needs 300 * 50 = 15000 bytes.
    _dataLength = int64_t(rowBytes) * height;
    _data = static_cast<unsigned char*>(std::malloc(size_t(_dataLength)));
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (_data == nullptr || rows == nullptr) {
        png_error(png, "no memory for the pixels");
    }
    // The row pointers all lead into the single _data block, so libpng writes straight into the
    // final buffer.
    for (png_uint_32 i = 0; i < height; ++i) {
        rows[i] = _data + i * rowBytes;
    }
    png_read_image(png, rows);
    // Reads the chunks after the pixels, so a file cut off there still fails. rows may be freed
    // only after this call, because an error inside it goes to the setjmp branch, which frees rows
    // itself.
    png_read_end(png, nullptr);
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);

    // premultiplyAlpha handles 4-byte pixels, so a grey picture with alpha (AI88) keeps its colour
    // unmultiplied and is flagged that way.
    if (_renderFormat == PixelFormat::RGBA8888) {
        premultiplyAlpha();
    } else {
        _hasPremultipliedAlpha = false;
    }
    return true;
}

// ---- JPEG ----

bool Image::initWithJpgData(const unsigned char* data, int64_t dataLength) {
    // Zeroed because the setjmp branch may destroy the struct before jpeg_create_decompress has
    // finished; libjpeg skips the release when no memory manager is set.
    jpeg_decompress_struct info{};
    JpegErrorManager errors{};
    // Fills in the default handlers, so the two replacements have to be assigned after it.
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegErrorExit;
    errors.base.output_message = jpegOutputMessage;
    errors.name = logName();
    // Touched after a longjmp, so kept out of registers.
    unsigned char* volatile cmykRow = nullptr;
    // Reached from jpegErrorExit. The pixels allocated so far stay in _data, which
    // initWithImageData releases on failure.
    if (setjmp(errors.jump)) {
        std::free(cmykRow);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(dataLength));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        log("image: %s: JPEG without an image", logName());
        return false;
    }
    // Ink values come out as CMYK and are turned into RGB below; Adobe's files store them inverted.
    const bool isCmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // The output colour space has to be chosen between reading the header and
    // jpeg_start_decompress, which fixes the conversion. Grey pictures stay at one byte a pixel.
    if (info.jpeg_color_space == JCS_GRAYSCALE) {
        info.out_color_space = JCS_GRAYSCALE;
        _renderFormat = PixelFormat::I8;
    } else {
        // libjpeg turns YCCK into CMYK but does not convert CMYK to RGB, so the last step is done
        // row by row below.
        info.out_color_space = isCmyk ? JCS_CMYK : JCS_RGB;
        _renderFormat = PixelFormat::RGB888;
    }
    // Checked before jpeg_start_decompress, so the library does not set up its working buffers for
    // an oversized picture.
    if (info.image_width > unsigned(kMaxImageDimension) || info.image_height > unsigned(kMaxImageDimension)) {
        log("image: %s: JPEG of %u x %u is larger than %d pixels a side", logName(), info.image_width,
            info.image_height, kMaxImageDimension);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    _width = int(info.output_width);
    _height = int(info.output_height);
    _hasPremultipliedAlpha = false;
    // CMYK arrives with 4 components but is stored as RGB, so the buffer is sized for 3. Otherwise
    // the library's own count applies: 1 for grey, 3 for RGB.
    const int components = isCmyk ? 3 : info.output_components;
    const size_t rowBytes = size_t(_width) * size_t(components);
    _dataLength = int64_t(rowBytes) * _height;
    _data = static_cast<unsigned char*>(std::malloc(size_t(_dataLength)));
    if (isCmyk) {
        // Scratch space for one decoded row of 4 inks a pixel; the converted pixels go to _data.
        cmykRow = static_cast<unsigned char*>(std::malloc(size_t(_width) * 4));
    }
    if (_data == nullptr || (isCmyk && cmykRow == nullptr)) {
        std::free(cmykRow);
        jpeg_destroy_decompress(&info);
        log("image: %s: no memory for %d x %d pixels", logName(), _width, _height);
        return false;
    }
    const bool inverted = info.saw_Adobe_marker;
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and picks the row, so
    // the row address has to be taken before the call.
    while (info.output_scanline < info.output_height) {
        unsigned char* row = _data + size_t(info.output_scanline) * rowBytes;
        JSAMPROW target = isCmyk ? cmykRow : row;
        jpeg_read_scanlines(&info, &target, 1);
        if (isCmyk) {
            for (int x = 0; x < _width; ++x) {
                const unsigned char* ink = cmykRow + 4 * x;
                // Both storage forms are brought to amounts of light, where 255 means no ink.
                // Inverted values 200 and 128 give 200 * 128 / 255 = 100; the same colour stored
                // plainly as 55 and 127 is first turned into 200 and 128.
                const unsigned k = inverted ? ink[3] : 255u - ink[3];
                for (int c = 0; c < 3; ++c) {
                    const unsigned amount = inverted ? ink[c] : 255u - ink[c];
                    row[3 * x + c] = static_cast<unsigned char>(amount * k / 255);
                }
            }
        }
    }
    std::free(cmykRow);
    // Not finished: trailing data after the last scan line is of no interest.
    jpeg_destroy_decompress(&info);
    return true;
}

// ---- TIFF ----

bool Image::initWithTiffData(const unsigned char* data, int64_t dataLength) {
    // libtiff keeps the address of this local as its handle, so it has to stay in scope until
    // TIFFClose.
    MemorySource source{data, dataLength, 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TS_FAIL_IF(options == nullptr, false, "image: %s: libtiff could not start", logName());
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffErrorHandler, const_cast<char*>(logName()));
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffWarningHandler, nullptr);
    // The file name is just a label for libtiff; the bytes come through the callbacks and the
    // source pointer.
    TIFF* tiff = TIFFClientOpenExt("file.tif", "r", &source, tiffMemRead, tiffMemWrite, tiffMemSeek,
                                   tiffMemClose, tiffMemSize, tiffMemMap, tiffMemUnmap, options);
    // The settings are copied into the handle when it is opened, so the options can be freed
    // whether or not that worked.
    TIFFOpenOptionsFree(options);
    TS_FAIL_IF(tiff == nullptr, false, "image: %s: libtiff cannot open it", logName());

    uint32_t width = 0;
    uint32_t height = 0;
    // The sizes start at 0, so a file without these tags is refused below as empty.
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    if (width == 0 || height == 0 || width > uint32_t(kMaxImageDimension) ||
        height > uint32_t(kMaxImageDimension)) {
        TIFFClose(tiff);
        log("image: %s: TIFF of %u x %u is empty or larger than %d pixels a side", logName(), width, height,
            kMaxImageDimension);
        return false;
    }
    const int64_t pixelCount = int64_t(width) * height;
    // The raster comes from libtiff's allocator and goes back through _TIFFfree, while _data uses
    // malloc because releaseData calls free on it.
    auto* raster = static_cast<uint32_t*>(_TIFFmalloc(tmsize_t(pixelCount * 4)));
    _data = static_cast<unsigned char*>(std::malloc(size_t(pixelCount * 4)));
    if (raster == nullptr || _data == nullptr) {
        _TIFFfree(raster);
        TIFFClose(tiff);
        log("image: %s: no memory for %u x %u pixels", logName(), width, height);
        return false;
    }
    // Stop at the first damaged strip: a picture with holes is a failed read, not a success.
    const int read = TIFFReadRGBAImageOriented(tiff, width, height, raster, ORIENTATION_TOPLEFT, 1);
    // The raster does not depend on the handle, so the file can be closed before the result is
    // examined. That way both outcomes share one close.
    TIFFClose(tiff);
    if (!read) {
        _TIFFfree(raster);
        log("image: %s: libtiff could not read the %u x %u pixels", logName(), width, height);
        return false;
    }
    // The raster holds packed ABGR words (red in the low byte), already multiplied by alpha.
    for (int64_t i = 0; i < pixelCount; ++i) {
        // The macros take channels out of the word by shifting, so the result does not depend on
        // the machine's byte order: 0x80402010 gives red 0x10, green 0x20, blue 0x40 and alpha
        // 0x80.
        const uint32_t pixel = raster[i];
        _data[4 * i + 0] = static_cast<unsigned char>(TIFFGetR(pixel));
        _data[4 * i + 1] = static_cast<unsigned char>(TIFFGetG(pixel));
        _data[4 * i + 2] = static_cast<unsigned char>(TIFFGetB(pixel));
        _data[4 * i + 3] = static_cast<unsigned char>(TIFFGetA(pixel));
    }
    _TIFFfree(raster);
    _width = int(width);
    _height = int(height);
    _dataLength = pixelCount * 4;
    _renderFormat = PixelFormat::RGBA8888;
    _hasPremultipliedAlpha = true;
    return true;
}

// ---- WebP ----

bool Image::initWithWebpData(const unsigned char* data, int64_t dataLength) {
    WebPDecoderConfig config;
    TS_FAIL_IF(!WebPInitDecoderConfig(&config), false, "image: %s: libwebp could not start", logName());
    // Reads just the header, so the size can be checked before any pixel memory is requested.
    const VP8StatusCode features = WebPGetFeatures(data, size_t(dataLength), &config.input);
    TS_FAIL_IF(features != VP8_STATUS_OK, false, "image: %s: not a readable WebP (status %d)", logName(),
               int(features));
    const int width = config.input.width;
    const int height = config.input.height;
    TS_FAIL_IF(width <= 0 || height <= 0 || width > kMaxImageDimension || height > kMaxImageDimension, false,
               "image: %s: WebP of %d x %d is empty or too large", logName(), width, height);
    _width = width;
    _height = height;
    // Four bytes a pixel even for a picture without alpha, because the output mode is RGBA in
    // either case.
    _dataLength = int64_t(width) * 4 * height;
    _data = static_cast<unsigned char*>(std::malloc(size_t(_dataLength)));
    TS_FAIL_IF(_data == nullptr, false, "image: %s: no memory for %d x %d pixels", logName(), width, height);
    _renderFormat = PixelFormat::RGBA8888;
    // MODE_RGBA delivers colour that is not multiplied by alpha; libwebp has a separate mode for
    // multiplied output. The flag and the mode below must be changed together.
    _hasPremultipliedAlpha = false;
    config.output.colorspace = MODE_RGBA;
    // libwebp decodes straight into _data. The stride and total size must describe that block
    // exactly, since the library relies on them for its bounds.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = _data;
    config.output.u.RGBA.stride = width * 4;
    config.output.u.RGBA.size = size_t(_dataLength);
    const VP8StatusCode status = WebPDecode(data, size_t(dataLength), &config);
    // Frees what libwebp allocated itself and leaves external memory alone, so _data survives this
    // call.
    WebPFreeDecBuffer(&config.output);
    TS_FAIL_IF(status != VP8_STATUS_OK, false, "image: %s: WebP does not decode (status %d)", logName(),
               int(status));
    return true;
}

// ---- PVR ----

bool Image::initWithPVRData(const unsigned char* data, int64_t dataLength) {
    // The version 2 mark is tested first; whatever lacks it goes to the version 3 reader, which
    // verifies its own version word.
    if (dataLength >= kPvrHeaderBytes && std::memcmp(data + 44, "PVR!", 4) == 0) {
        return initWithPVRv2Data(data, dataLength);
    }
    return initWithPVRv3Data(data, dataLength);
}

// Expects _data to hold the packed levels back to back, with _dataLength, _width and _height set.
// Version 2 files are walked until the data ends, version 3 files for a given number of levels.
// Results are gathered in a local array and copied to the members only when the whole walk has
// succeeded.
bool Image::walkPvrLevels(PixelFormat packedFormat, int bitsPerPixel, int levelCount, bool untilDataEnds) {
    Configuration* configuration = Configuration::getInstance();
    const bool pvrtc = isPvrtc(packedFormat);
    const bool decodePvrtc = pvrtc && !configuration->supportsPVRTC();
    const bool decodeEtc = packedFormat == PixelFormat::ETC;
    const int64_t available = _dataLength;
    int width = _width;
    int height = _height;
    int64_t offset = 0;
    MipmapLevel levels[kMaxMipmapLevels];
    int count = 0;
    bool unpacked = false;
    const char* failure = nullptr;

    // One of the two end rules applies for the entire walk; levelCount is ignored when the data's
    // end decides.
    while (untilDataEnds ? offset < available : count < levelCount) {
        // Tested before a level is written, so the fixed-size array cannot overflow, however many
        // small levels the data would still yield.
        if (count == kMaxMipmapLevels) {
            failure = "has more than 16 levels";
            break;
        }
        // PVRTC levels are at least 2 x 2 blocks and ETC1 levels whole 4 x 4 blocks; plain levels are
        // stored at their exact size.
        int64_t levelBytes = 0;
        if (pvrtc) {
            levelBytes = pvrtcLevelBytes(width, height, isPvrtc2(packedFormat));
        } else if (decodeEtc) {
            levelBytes = etc1ImageBytes(width, height);
        } else {
            levelBytes = int64_t(width) * height * bitsPerPixel / 8;
        }
        // Compared with what remains, so a level that is cut short is refused before a decoder
        // reads it.
        if (levelBytes > available - offset) {
            failure = "ends inside a level";
            break;
        }
        const unsigned char* packed = _data + offset;
        // The choice depends on the format and the device alone, so it is the same at each level.
        // Either all levels get an array of their own or none does, which is why a single
        // _unpacked flag is enough for releaseData.
        if (decodePvrtc || decodeEtc) {
            const int64_t bytesPerPixel = decodeEtc ? 3 : 4;
            const int64_t decodedBytes = int64_t(width) * height * bytesPerPixel;
            // Allocated with new[] to match the delete[] in releaseData. The nothrow form turns a
            // lack of memory into a failed load, not an exception.
            auto* decoded = new (std::nothrow) unsigned char[size_t(decodedBytes)];
            if (decoded == nullptr) {
                failure = "needs more memory than there is";
                break;
            }
            // The two decoders report success differently: the ETC1 one returns 0, the PVRTC one
            // returns true.
            const bool ok = decodeEtc ? decodeETC1Image(packed, decoded, width, height, 3, width * 3) == 0
                                      : decodePVRTC(packed, width, height, decoded, isPvrtc2(packedFormat));
            if (!ok) {
                delete[] decoded;
                failure = "has a level the software decoder refuses (PVRTC sides must be powers of two)";
                break;
            }
            levels[count] = {decoded, int32_t(decodedBytes)};
            unpacked = true;
        } else {
            // Not a copy: the level points into _data and stays valid as long as that block does.
            levels[count] = {_data + offset, int32_t(levelBytes)};
        }
        ++count;
        offset += levelBytes;
        // Each side is halved but does not drop below 1: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x
        // 1.
        width = std::max(width >> 1, 1);
        height = std::max(height >> 1, 1);
    }
    if (failure == nullptr && count == 0) {
        failure = "holds no level";
    }
    if (failure != nullptr) {
        // The level that failed was not counted and has already been deleted, so this frees just
        // the finished ones. The packed _data stays for initWithImageData to release.
        if (unpacked) {
            for (int i = 0; i < count; ++i) {
                delete[] levels[i].address;
            }
        }
        log("image: %s: PVR of %d x %d %s", logName(), _width, _height, failure);
        return false;
    }
    std::copy(levels, levels + count, _levels);
    _levelCount = count;
    // The packed copy is no longer needed once each level has its own array. From here _data
    // aliases level 0 and _dataLength covers that level alone, whereas without decoding it covers
    // the packed levels together.
    if (unpacked) {
        std::free(_data);
        _data = _levels[0].address;
        _dataLength = _levels[0].length;
        _unpacked = true;
    }
    return true;
}

bool Image::initWithPVRv2Data(const unsigned char* data, int64_t dataLength) {
    TS_FAIL_IF(dataLength < kPvrHeaderBytes || std::memcmp(data + 44, "PVR!", 4) != 0, false,
               "image: %s: not a PVR version 2 file", logName());
    Configuration* configuration = Configuration::getInstance();
    _hasPremultipliedAlpha = s_pvrImagesHavePremultipliedAlpha.load(std::memory_order_relaxed);
    // The header stores height before width.
    const uint32_t height = readLittleEndian32(data + 4);
    const uint32_t width = readLittleEndian32(data + 8);
    const uint8_t pixelType = static_cast<uint8_t>(readLittleEndian32(data + 16) & 0xFF);
    const uint32_t levelDataBytes = readLittleEndian32(data + 20);
    TS_FAIL_IF(width == 0 || height == 0 || width > uint32_t(kMaxImageDimension) ||
                   height > uint32_t(kMaxImageDimension),
               false, "image: %s: PVR of %u x %u is empty or too large", logName(), width, height);
    // Devices without support for other sizes need both sides to be powers of two: 256 x 128
    // passes, 256 x 100 does not.
    TS_FAIL_IF(!configuration->supportsNPOT() && (!isPowerOfTwo(width) || !isPowerOfTwo(height)), false,
               "image: %s: PVR of %u x %u needs power-of-two sides on this GPU", logName(), width, height);
    auto mapped = pvr2Formats().find(pixelType);
    TS_FAIL_IF(mapped == pvr2Formats().end(), false, "image: %s: PVR pixel type 0x%02X is not supported",
               logName(), unsigned(pixelType));
    const PixelFormat packedFormat = mapped->second;
    TS_FAIL_IF(packedFormat == PixelFormat::BGRA8888 && !configuration->supportsBGRA8888(), false,
               "image: %s: BGRA8888 PVR needs the BGRA8888 texture extension", logName());
    // Two formats are followed from here: the packed one gives the size of the stored levels, the
    // render one describes the pixels the image ends up with. They differ when the device cannot
    // take the packed form.
    const PixelFormat renderFormat = getRenderFormatForDevice(packedFormat);
    const PixelFormatInfo* renderInfo = findPixelFormatInfo(renderFormat);
    const PixelFormatInfo* packedInfo = findPixelFormatInfo(packedFormat);
    TS_FAIL_IF(renderInfo == nullptr || packedInfo == nullptr, false,
               "image: %s: PVR pixel type 0x%02X has no texture format", logName(), unsigned(pixelType));
    // Compared in 64 bits, so a header value near the 32-bit limit does not turn negative. Bytes
    // after the declared level data are ignored.
    TS_FAIL_IF(int64_t(levelDataBytes) > dataLength - kPvrHeaderBytes, false,
               "image: %s: PVR header says %u bytes of levels, %lld are present", logName(), levelDataBytes,
               static_cast<long long>(dataLength - kPvrHeaderBytes));

    _renderFormat = renderFormat;
    _width = int(width);
    _height = int(height);
    _dataLength = levelDataBytes;
    // At least 1 byte is requested because malloc(0) may return null, which would be reported as a
    // lack of memory. Empty level data instead fails in walkPvrLevels as holding no level.
    _data = static_cast<unsigned char*>(std::malloc(std::max<size_t>(levelDataBytes, 1)));
    TS_FAIL_IF(_data == nullptr, false, "image: %s: no memory for %u bytes of PVR levels", logName(),
               levelDataBytes);
    std::memcpy(_data, data + kPvrHeaderBytes, levelDataBytes);
    return walkPvrLevels(packedFormat, packedInfo->bitsPerPixel, 0, true);
}

bool Image::initWithPVRv3Data(const unsigned char* data, int64_t dataLength) {
    TS_FAIL_IF(dataLength < kPvrHeaderBytes || readLittleEndian32(data) != kPvr3Version, false,
               "image: %s: not a PVR version 3 file", logName());
    Configuration* configuration = Configuration::getInstance();
    // Unlike version 2, the premultiplied flag comes from the file itself, out of this word.
    const uint32_t flags = readLittleEndian32(data + 4);
    const uint64_t pixelFormat = readLittleEndian64(data + 8);
    const uint32_t height = readLittleEndian32(data + 24);
    const uint32_t width = readLittleEndian32(data + 28);
    const uint32_t mipmapCount = readLittleEndian32(data + 44);
    const uint32_t metadataBytes = readLittleEndian32(data + 48);

    auto mapped = pvr3Formats().find(pixelFormat);
    TS_FAIL_IF(mapped == pvr3Formats().end(), false, "image: %s: PVR pixel format 0x%016llX is not supported",
               logName(), static_cast<unsigned long long>(pixelFormat));
    const PixelFormat packedFormat = mapped->second;
    TS_FAIL_IF(packedFormat == PixelFormat::BGRA8888 && !configuration->supportsBGRA8888(), false,
               "image: %s: BGRA8888 PVR needs the BGRA8888 texture extension", logName());
    const PixelFormat renderFormat = getRenderFormatForDevice(packedFormat);
    TS_FAIL_IF(findPixelFormatInfo(renderFormat) == nullptr, false,
               "image: %s: PVR pixel format 0x%016llX has no texture format", logName(),
               static_cast<unsigned long long>(pixelFormat));
    TS_FAIL_IF(width == 0 || height == 0 || width > uint32_t(kMaxImageDimension) ||
                   height > uint32_t(kMaxImageDimension),
               false, "image: %s: PVR of %u x %u is empty or too large", logName(), width, height);
    // Limits the count before it is converted to int and used to walk the levels.
    TS_FAIL_IF(mipmapCount > uint32_t(kMaxMipmapLevels), false,
               "image: %s: PVR declares %u levels, at most %d", logName(), mipmapCount, kMaxMipmapLevels);
    // The metadata lies between the header and the levels. This test keeps the byte count computed
    // below from going negative.
    TS_FAIL_IF(int64_t(metadataBytes) > dataLength - kPvrHeaderBytes, false,
               "image: %s: PVR metadata of %u bytes runs past the file", logName(), metadataBytes);

    // Bits per pixel of the stored data: PVRTC 2 or 4, ETC1 4, plain formats from the table.
    int bitsPerPixel = 4;
    // Matters for plain formats only: walkPvrLevels sizes PVRTC and ETC1 levels by their blocks
    // and does not read this value.
    if (isPvrtc2(packedFormat)) {
        bitsPerPixel = 2;
    } else if (const PixelFormatInfo* packedInfo = findPixelFormatInfo(packedFormat)) {
        bitsPerPixel = packedInfo->bitsPerPixel;
    }
    _hasPremultipliedAlpha = (flags & 0x02) != 0;
    _renderFormat = renderFormat;
    _width = int(width);
    _height = int(height);
    // Everything after the metadata counts as level data: a 1000-byte file with 16 bytes of
    // metadata leaves 1000 - 52 - 16 = 932.
    const int64_t levelBytes = dataLength - kPvrHeaderBytes - metadataBytes;
    _dataLength = levelBytes;
    _data = static_cast<unsigned char*>(std::malloc(size_t(std::max<int64_t>(levelBytes, 1))));
    TS_FAIL_IF(_data == nullptr, false, "image: %s: no memory for %lld bytes of PVR levels", logName(),
               static_cast<long long>(levelBytes));
    std::memcpy(_data, data + kPvrHeaderBytes + metadataBytes, size_t(levelBytes));
    // A count of 0 is not a valid PVR file; it is read as the single level it must hold.
    return walkPvrLevels(packedFormat, bitsPerPixel, int(std::max<uint32_t>(mipmapCount, 1)), false);
}

// ---- ETC1 in a PKM file ----

bool Image::initWithETCData(const unsigned char* data, int64_t dataLength) {
    TS_FAIL_IF(!isValidPkmHeader(data, dataLength), false, "image: %s: not a valid PKM header", logName());
    // These are the picture's own sides, not the padded ones at bytes 8 and 10, so the padding
    // does not show up in the image.
    const int width = readBigEndian16(data + 12);
    const int height = readBigEndian16(data + 14);
    TS_FAIL_IF(width == 0 || height == 0, false, "image: %s: PKM of %d x %d is empty", logName(), width,
               height);
    // No upload path takes raw ETC1 data: it is always decoded here.
    TS_FAIL_IF(Configuration::getInstance()->supportsETC(), false,
               "image: %s: ETC1 textures cannot be uploaded as they are", logName());
    // Counts whole 4 x 4 blocks of 8 bytes: a 5 x 5 picture takes 2 x 2 blocks and so 32 bytes.
    const int64_t blockBytes = etc1ImageBytes(width, height);
    TS_FAIL_IF(blockBytes > dataLength - kPkmHeaderBytes, false,
               "image: %s: PKM of %d x %d needs %lld bytes, has %lld", logName(), width, height,
               static_cast<long long>(blockBytes), static_cast<long long>(dataLength - kPkmHeaderBytes));
    _width = width;
    _height = height;
    _dataLength = int64_t(width) * height * 3;
    _data = static_cast<unsigned char*>(std::malloc(size_t(_dataLength)));
    TS_FAIL_IF(_data == nullptr, false, "image: %s: no memory for %d x %d pixels", logName(), width, height);
    decodeETC1Image(data + kPkmHeaderBytes, _data, width, height, 3, width * 3);
    _renderFormat = PixelFormat::RGB888;
    _hasPremultipliedAlpha = false;
    return true;
}

// ---- S3TC in DDS, ATITC in KTX ----

template <typename DecodeLevel>
bool Image::decodeBlockLevels(const unsigned char* blocks, int64_t blockBytes, int levelCount, int blockSize,
                              int64_t sizeWordBytes, DecodeLevel decodeLevel) {
    // Expects _width and _height to be set already. The limit also protects the fixed-size arrays
    // filled below.
    TS_FAIL_IF(levelCount > kMaxMipmapLevels, false, "image: %s: declares %d levels, at most %d", logName(),
               levelCount, kMaxMipmapLevels);
    // First pass: every level's blocks must be present, and the decoded total is known.
    struct Level {
        int width, height;
        // Where the level starts in the compressed input and in the decoded output block.
        int64_t encodedOffset, decodedOffset;
    };
    Level levels[kMaxMipmapLevels];
    int count = 0;
    int64_t encodedOffset = 0;
    int64_t decodedBytes = 0;
    // Ends at the declared count, or earlier once both sides have reached 0: 8 x 2 gives 8 x 2, 4
    // x 1, 2 x 1 and 1 x 1, so a larger count is cut to 4 levels.
    for (int width = _width, height = _height; count < levelCount && (width > 0 || height > 0);
         width >>= 1, height >>= 1) {
        const int w = std::max(width, 1);
        const int h = std::max(height, 1);
        const int64_t encoded = blockCompressedLevelBytes(w, h, blockSize);
        // Checked for each level before the output is allocated, so a truncated file costs no
        // pixel memory and no decoder runs past the input.
        TS_FAIL_IF(encoded > blockBytes - encodedOffset, false,
                   "image: %s: level %d of %d x %d needs %lld bytes, %lld remain", logName(), count, w, h,
                   static_cast<long long>(encoded), static_cast<long long>(blockBytes - encodedOffset));
        levels[count++] = {w, h, encodedOffset, decodedBytes};
        // KTX puts a size word in front of each level, so the step to the next one includes it;
        // DDS passes 0. The word before the first level is skipped by the caller.
        encodedOffset += encoded + sizeWordBytes;
        // Decoded levels are packed one after another at 4 bytes a pixel: 8 x 8 with three levels
        // starts them at 0, 256 and 320 and needs 336 bytes.
        decodedBytes += int64_t(w) * h * 4;
    }
    // Zero-filled: a decoder leaves nothing unwritten, but a level it cannot read stays transparent.
    _data = static_cast<unsigned char*>(std::calloc(size_t(decodedBytes), 1));
    TS_FAIL_IF(_data == nullptr, false, "image: %s: no memory for %lld decoded bytes", logName(),
               static_cast<long long>(decodedBytes));
    _dataLength = decodedBytes;
    for (int i = 0; i < count; ++i) {
        unsigned char* out = _data + levels[i].decodedOffset;
        decodeLevel(blocks + levels[i].encodedOffset, out, levels[i].width, levels[i].height);
        // The levels point into the one _data block, so _unpacked stays false and releaseData
        // frees them with a single free.
        _levels[i] = {out, int32_t(int64_t(levels[i].width) * levels[i].height * 4)};
    }
    _levelCount = count;
    _renderFormat = PixelFormat::RGBA8888;
    _hasPremultipliedAlpha = false;
    return true;
}

bool Image::initWithS3TCData(const unsigned char* data, int64_t dataLength) {
    TS_FAIL_IF(dataLength < kDdsHeaderBytes, false, "image: %s: DDS of %lld bytes is shorter than its header",
               logName(), static_cast<long long>(dataLength));
    // As in version 2 PVR, height comes before width in this header.
    const uint32_t height = readLittleEndian32(data + 12);
    const uint32_t width = readLittleEndian32(data + 16);
    const uint32_t mipmapCount = readLittleEndian32(data + 28);
    const unsigned char* fourCc = data + 84;
    // The kind also fixes the block size passed on below: 8 bytes for DXT1, 16 for the two kinds
    // that store alpha separately.
    S3tcKind kind;
    if (std::memcmp(fourCc, "DXT1", 4) == 0) {
        kind = S3tcKind::DXT1;
    } else if (std::memcmp(fourCc, "DXT3", 4) == 0) {
        kind = S3tcKind::DXT3;
    } else if (std::memcmp(fourCc, "DXT5", 4) == 0) {
        kind = S3tcKind::DXT5;
    } else {
        log("image: %s: DDS pixel format %02X%02X%02X%02X is not DXT1, DXT3 or DXT5", logName(), fourCc[0],
            fourCc[1], fourCc[2], fourCc[3]);
        return false;
    }
    TS_FAIL_IF(width == 0 || height == 0 || width > uint32_t(kMaxImageDimension) ||
                   height > uint32_t(kMaxImageDimension),
               false, "image: %s: DDS of %u x %u is empty or too large", logName(), width, height);
    // Tested while still unsigned, because a huge value could become negative as an int and slip
    // past the limit in decodeBlockLevels.
    TS_FAIL_IF(mipmapCount > uint32_t(kMaxMipmapLevels), false,
               "image: %s: DDS declares %u levels, at most %d", logName(), mipmapCount, kMaxMipmapLevels);
    _width = int(width);
    _height = int(height);
    // The GPU never takes S3TC here (Configuration::supportsS3TC is false): decoded in software.
    return decodeBlockLevels(data + kDdsHeaderBytes, dataLength - kDdsHeaderBytes,
                             int(std::max<uint32_t>(mipmapCount, 1)), kind == S3tcKind::DXT1 ? 8 : 16, 0,
                             [kind](const unsigned char* blocks, unsigned char* out, int w, int h) {
                                 // The kind is captured here because decodeBlockLevels passes only
                                 // the blocks, the output and the level's size.
                                 decodeS3TC(blocks, out, w, h, kind);
                             });
}

bool Image::initWithATITCData(const unsigned char* data, int64_t dataLength) {
    TS_FAIL_IF(dataLength < kKtxHeaderBytes, false, "image: %s: KTX of %lld bytes is shorter than its header",
               logName(), static_cast<long long>(dataLength));
    const uint32_t internalFormat = readLittleEndian32(data + 28);
    const uint32_t width = readLittleEndian32(data + 36);
    const uint32_t height = readLittleEndian32(data + 40);
    const uint32_t mipmapCount = readLittleEndian32(data + 56);
    const uint32_t keyValueBytes = readLittleEndian32(data + 60);
    AtitcKind kind;
    // Holds for the two kinds with separate alpha data; the RGB case lowers it to 8.
    int blockSize = 16;
    switch (internalFormat) {
    case 0x87EE:
        kind = AtitcKind::InterpolatedAlpha;
        break;
    case 0x8C93:
        kind = AtitcKind::ExplicitAlpha;
        break;
    case 0x8C92:
        kind = AtitcKind::RGB;
        blockSize = 8;
        break;
    default:
        log("image: %s: KTX internal format 0x%04X is not an ATC format", logName(), internalFormat);
        return false;
    }
    TS_FAIL_IF(width == 0 || height == 0 || width > uint32_t(kMaxImageDimension) ||
                   height > uint32_t(kMaxImageDimension),
               false, "image: %s: KTX of %u x %u is empty or too large", logName(), width, height);
    TS_FAIL_IF(mipmapCount > uint32_t(kMaxMipmapLevels), false,
               "image: %s: KTX declares %u levels, at most %d", logName(), mipmapCount, kMaxMipmapLevels);
    // The first level's blocks follow the key/value data and that level's size word.
    const int64_t blocksStart = kKtxHeaderBytes + int64_t(keyValueBytes) + 4;
    // With 20 bytes of key/value data the blocks start at 64 + 20 + 4 = 88. The sum is formed in
    // 64 bits, so a huge length field cannot wrap round to a small offset.
    TS_FAIL_IF(blocksStart > dataLength, false,
               "image: %s: KTX key/value data of %u bytes runs past the file", logName(), keyValueBytes);
    _width = int(width);
    _height = int(height);
    // No texture format takes ATC data as it is, so it is always decoded here.
    return decodeBlockLevels(data + blocksStart, dataLength - blocksStart,
                             int(std::max<uint32_t>(mipmapCount, 1)), blockSize, 4,
                             [kind](const unsigned char* blocks, unsigned char* out, int w, int h) {
                                 decodeATITC(blocks, out, w, h, kind);
                             });
}

// ---- TGA ----

bool Image::initWithTGAData(const unsigned char* data, int64_t dataLength) {
    // Last resort for bytes without a known signature, so failing here usually means an unknown
    // format. The returned struct has to go back through freeTga on each path, including those
    // where its status reports an error.
    TgaImage* tga = loadTgaFromMemory(data, dataLength);
    TS_FAIL_IF(tga == nullptr, false, "image: %s: no memory to read it as TGA", logName());
    if (tga->status != kTgaOk) {
        log("image: %s: unknown format, and not a readable TGA (status %d)", logName(), int(tga->status));
        freeTga(tga);
        return false;
    }
    PixelFormat format = PixelFormat::NONE;
    // Types 2 and 10 are TGA's true-colour pictures, raw and run-length coded, and type 3 is raw
    // grey. Other combinations leave the format at NONE and are refused below.
    if (tga->type == 2 || tga->type == 10) {
        format = tga->pixelDepth == 32   ? PixelFormat::RGBA8888
                 : tga->pixelDepth == 24 ? PixelFormat::RGB888
                 : tga->pixelDepth == 16 ? PixelFormat::RGB5A1
                                         : PixelFormat::NONE;
    } else if (tga->type == 3 && tga->pixelDepth == 8) {
        format = PixelFormat::I8;
    }
    if (format == PixelFormat::NONE || tga->width == 0 || tga->height == 0 ||
        tga->width > kMaxImageDimension || tga->height > kMaxImageDimension) {
        log("image: %s: TGA type %u of %u bits, %u x %u, is not supported", logName(), unsigned(tga->type),
            unsigned(tga->pixelDepth), unsigned(tga->width), unsigned(tga->height));
        freeTga(tga);
        return false;
    }
    _width = tga->width;
    _height = tga->height;
    _dataLength = int64_t(_width) * _height * tga->pixelDepth / 8;
    // Ownership of the pixels moves to the image. Clearing the loader's pointer keeps freeTga from
    // releasing them, and releaseData later calls free on them, so the loader has to allocate with
    // malloc.
    _data = tga->pixels;
    tga->pixels = nullptr;
    if (format == PixelFormat::RGB5A1) {
        // TGA stores A1 R5 G5 B5 from the top bit; the texture format wants R5 G5 B5 A1. Without
        // attribute bits the alpha bit means nothing and the pixel is opaque.
        const bool hasAlphaBit = tga->alphaBits != 0;
        for (int64_t i = 0; i < _dataLength; i += 2) {
            // Words are stored low byte first. Full red with the alpha bit set is 0xFC00 and
            // becomes (0x7C00 << 1) | 1 = 0xF801, which has red in the top five bits and alpha in
            // the lowest.
            const unsigned word = _data[i] | (_data[i + 1] << 8);
            const unsigned alpha = hasAlphaBit ? (word >> 15) : 1u;
            const unsigned converted = ((word & 0x7FFF) << 1) | alpha;
            _data[i] = static_cast<unsigned char>(converted);
            _data[i + 1] = static_cast<unsigned char>(converted >> 8);
        }
    }
    freeTga(tga);
    // Set only now, so a picture that fails to load as TGA keeps the type UNKNOWN from
    // detectFormat.
    _fileType = Format::TGA;
    _renderFormat = format;
    _hasPremultipliedAlpha = false;
    return true;
}

} // namespace tessel
