/*
 * Turns raw pixels, decoded images and rendered text into GL textures and keeps what is later
 * asked about them. Images without mipmaps and text are converted to the wanted pixel format where
 * the converter can; these loading paths then end in initWithMipmaps, which checks sizes, replaces
 * the GL name, uploads the levels and resets the describing fields. Premultiplied alpha is among
 * those fields, so callers that know it set it after the upload. The upload also records which
 * blocks of texels are fully opaque, so that isOpaqueIn can answer without the pixels. The GL
 * context must be current for uploads and parameter changes.
 */
#include "renderer/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

#include "base/Configuration.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "platform/Device.h"
#include "platform/FontDefinition.h"
#include "platform/GLCheck.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"

namespace tessel {

// The cap insets recorded for a texture: one for the whole texture, and one per sprite frame of a
// nine-patch sheet (the frame pointer is only a key, never dereferenced).
struct NinePatchInsets {
    // Also the answer for a sprite frame that has no entry of its own.
    Rect capInsetForWholeTexture;
    std::unordered_map<SpriteFrame*, Rect> capInsetForFrame;
};

namespace {

// AUTO lets an image keep its render format and makes text RGBA8888.
Texture2D::PixelFormat s_defaultAlphaPixelFormat = Texture2D::PixelFormat::AUTO;

// --- Pixel conversion ----------------------------------------------------------------------------------
// A source pixel is read into red, green, blue, alpha and luminance; each target format writes what it
// keeps. Luminance of a colour source is its integer luma, of a grey source the grey byte itself.

struct Texel {
    // Channels run from 0 to 255 but are held as unsigned, so lumaOf can multiply and the packed
    // writers can shift without overflow.
    unsigned r, g, b, a, l;
};

unsigned lumaOf(unsigned r, unsigned g, unsigned b) {
    // The weights add up to 1000 and the 500 rounds to nearest: pure red gives 76745 / 1000 = 76,
    // white 255500 / 1000 = 255. Equal channels therefore come back unchanged.
    return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

struct ReadI8 {
    static constexpr int kBytes = 1;
    // A source without an alpha channel reads as fully opaque, here and in ReadRGB888.
    static Texel read(const unsigned char* p) { return {p[0], p[0], p[0], 255, p[0]}; }
};
struct ReadAI88 {
    static constexpr int kBytes = 2;
    static Texel read(const unsigned char* p) { return {p[0], p[0], p[0], p[1], p[0]}; }
};
struct ReadRGB888 {
    static constexpr int kBytes = 3;
    static Texel read(const unsigned char* p) { return {p[0], p[1], p[2], 255, lumaOf(p[0], p[1], p[2])}; }
};
struct ReadRGBA8888 {
    static constexpr int kBytes = 4;
    static Texel read(const unsigned char* p) { return {p[0], p[1], p[2], p[3], lumaOf(p[0], p[1], p[2])}; }
};

// The packed 16-bit formats are stored in host byte order, red in the most significant bits.
void store16(unsigned char* out, unsigned value) {
    const uint16_t packed = static_cast<uint16_t>(value);
    // memcpy writes the two bytes without treating the byte buffer as an array of uint16_t.
    std::memcpy(out, &packed, sizeof(packed));
}

struct WriteRGBA8888 {
    static constexpr int kBytes = 4;
    static void write(const Texel& t, unsigned char* out) {
        out[0] = static_cast<unsigned char>(t.r);
        out[1] = static_cast<unsigned char>(t.g);
        out[2] = static_cast<unsigned char>(t.b);
        out[3] = static_cast<unsigned char>(t.a);
    }
};
struct WriteRGB888 {
    static constexpr int kBytes = 3;
    static void write(const Texel& t, unsigned char* out) {
        out[0] = static_cast<unsigned char>(t.r);
        out[1] = static_cast<unsigned char>(t.g);
        out[2] = static_cast<unsigned char>(t.b);
    }
};
struct WriteRGB565 {
    static constexpr int kBytes = 2;
    static void write(const Texel& t, unsigned char* out) {
        // Each channel keeps its top 5, 6 and 5 bits: red 255, green 128, blue 64 become 31, 32
        // and 8, packed as 0xFC08.
        store16(out, (t.r >> 3) << 11 | (t.g >> 2) << 5 | (t.b >> 3));
    }
};
struct WriteA8 {
    static constexpr int kBytes = 1;
    // Colour is dropped. convertDataToFormat allows this target only for sources that have an
    // alpha channel.
    static void write(const Texel& t, unsigned char* out) { out[0] = static_cast<unsigned char>(t.a); }
};
struct WriteI8 {
    static constexpr int kBytes = 1;
    static void write(const Texel& t, unsigned char* out) { out[0] = static_cast<unsigned char>(t.l); }
};
struct WriteAI88 {
    static constexpr int kBytes = 2;
    static void write(const Texel& t, unsigned char* out) {
        out[0] = static_cast<unsigned char>(t.l);
        out[1] = static_cast<unsigned char>(t.a);
    }
};
struct WriteRGBA4444 {
    static constexpr int kBytes = 2;
    static void write(const Texel& t, unsigned char* out) {
        // Each channel keeps its top four bits, alpha lowest: 255, 128, 64, 255 becomes 0xF84F.
        // noteOpacity relies on alpha sitting in the low four bits.
        store16(out, (t.r >> 4) << 12 | (t.g >> 4) << 8 | (t.b >> 4) << 4 | (t.a >> 4));
    }
};
struct WriteRGB5A1 {
    static constexpr int kBytes = 2;
    static void write(const Texel& t, unsigned char* out) {
        // Alpha shrinks to one bit, the lowest: 128 and above becomes 1, 127 and below becomes 0,
        // so soft edges turn hard.
        store16(out, (t.r >> 3) << 11 | (t.g >> 3) << 6 | (t.b >> 3) << 1 | (t.a >> 7));
    }
};

// One pass over the whole pixels of the source into a new buffer; trailing bytes that make no pixel are
// ignored. False when the buffer cannot be allocated.
template <class Reader, class Writer>
bool convertPixels(const unsigned char* data, int64_t dataLength, unsigned char** outData,
                   int64_t* outDataLength) {
    // Whole-number division drops a partial pixel: 10 bytes of RGB888 make 3 pixels, which take 12
    // bytes as RGBA8888.
    const int64_t pixelCount = dataLength / Reader::kBytes;
    const int64_t outLength = pixelCount * Writer::kBytes;
    // malloc: the caller frees with free, whoever converted.
    auto* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(outLength > 0 ? outLength : 1)));
    // At least one byte is asked for, because malloc(0) may return null and would look like a
    // failure here.
    if (out == nullptr) {
        log("texture: no memory for %lld bytes of converted pixels", static_cast<long long>(outLength));
        return false;
    }
    const unsigned char* in = data;
    unsigned char* o = out;
    for (int64_t i = 0; i < pixelCount; ++i, in += Reader::kBytes, o += Writer::kBytes) {
        Writer::write(Reader::read(in), o);
    }
    *outData = out;
    *outDataLength = outLength;
    return true;
}

using PixelFormat = Texture2D::PixelFormat;

// The targets each source converts to, per the conversion table; false for a pair it leaves alone.
template <class Reader>
bool convertFrom(PixelFormat target, bool allowA8, bool allowI8, bool allowRGB888, bool allowAI88,
                 const unsigned char* data, int64_t dataLength, unsigned char** outData,
                 int64_t* outDataLength, bool* handled) {
    *handled = true;
    // The first four targets are open to every source; the flags decide the others. A refused pair
    // breaks out and returns true with `handled` false, so the caller can tell "left alone" from
    // "out of memory", which is the false result.
    switch (target) {
    case PixelFormat::RGBA8888:
        return convertPixels<Reader, WriteRGBA8888>(data, dataLength, outData, outDataLength);
    case PixelFormat::RGB565:
        return convertPixels<Reader, WriteRGB565>(data, dataLength, outData, outDataLength);
    case PixelFormat::RGBA4444:
        return convertPixels<Reader, WriteRGBA4444>(data, dataLength, outData, outDataLength);
    case PixelFormat::RGB5A1:
        return convertPixels<Reader, WriteRGB5A1>(data, dataLength, outData, outDataLength);
    case PixelFormat::RGB888:
        if (allowRGB888) {
            return convertPixels<Reader, WriteRGB888>(data, dataLength, outData, outDataLength);
        }
        break;
    case PixelFormat::A8:
        if (allowA8) {
            return convertPixels<Reader, WriteA8>(data, dataLength, outData, outDataLength);
        }
        break;
    case PixelFormat::I8:
        if (allowI8) {
            return convertPixels<Reader, WriteI8>(data, dataLength, outData, outDataLength);
        }
        break;
    case PixelFormat::AI88:
        if (allowAI88) {
            return convertPixels<Reader, WriteAI88>(data, dataLength, outData, outDataLength);
        }
        break;
    default:
        break;
    }
    *handled = false;
    return true;
}

// GL starts each row at a multiple of this value, so it must divide the row length: 10 pixels of
// RGB888 make 30 bytes and give 2, 100 make 300 bytes and give 4. Too large a value would make GL
// skip bytes between rows and skew the picture.
int unpackAlignmentFor(int64_t bytesPerRow) {
    if (bytesPerRow % 8 == 0) {
        return 8;
    }
    if (bytesPerRow % 4 == 0) {
        return 4;
    }
    if (bytesPerRow % 2 == 0) {
        return 2;
    }
    return 1;
}

// Drains every pending GL error; returns the first one (GL_NO_ERROR when none was pending).
GLenum takeGLError() {
    GLenum first = GL_NO_ERROR;
    // Bounded: a lost context may keep answering with an error.
    for (int i = 0; i < 16; ++i) {
        // Each glGetError call clears only one recorded error, and several can be waiting, so a
        // single call might leave one for later code to find.
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR) {
            break;
        }
        if (first == GL_NO_ERROR) {
            first = error;
        }
    }
    return first;
}

float contentScaleOrOne() {
    const Director* director = Director::getInstanceIfExists();
    // Without a director, points and pixels count as equal.
    return director ? director->getContentScaleFactor() : 1.0f;
}

} // namespace

// --- Life ----------------------------------------------------------------------------------------------

Texture2D::Texture2D() = default;

Texture2D::~Texture2D() {
    TS_SAFE_RELEASE_NULL(_shaderProgram);
    delete _ninePatchInfo;
    _ninePatchInfo = nullptr;
    releaseGLTexture();
}

void Texture2D::releaseGLTexture() {
    // Zeroing the name afterwards makes a second call do nothing, so the destructor can follow a
    // failed upload that already gave the name back.
    if (_name != 0) {
        GLStateCache::deleteTexture(_name);
        _name = 0;
    }
}

void Texture2D::adoptName(GLuint name) {
    // Adopting the name already held must do nothing, or the texture would be deleted while this
    // object still uses it. A different name belongs to this object from here on and is deleted by
    // releaseGLTexture.
    if (name != _name) {
        releaseGLTexture();
        _name = name;
    }
}

// --- Uploads -------------------------------------------------------------------------------------------

bool Texture2D::initWithData(const void* data, int64_t dataLength, PixelFormat pixelFormat, int pixelsWide,
                             int pixelsHigh, const Size& /*contentSize*/) {
    // MipmapLevel holds its length as an int32_t, so a longer buffer would be cut short by the
    // cast below.
    TS_FAIL_IF(dataLength < 0 || dataLength > INT32_MAX, false, "texture: %lld bytes of pixel data",
               static_cast<long long>(dataLength));
    MipmapLevel level;
    // The const is dropped only to fit the field's type; the upload and the opacity scan just read
    // through the pointer.
    level.address = static_cast<unsigned char*>(const_cast<void*>(data));
    level.length = static_cast<int32_t>(dataLength);
    return initWithMipmaps(&level, 1, pixelFormat, pixelsWide, pixelsHigh);
}

// The argument checks come before releaseGLTexture, so refused arguments leave the current texture
// in place. After that point the old name is gone, and a failed upload leaves the object without a
// texture. The describing fields are written only once every level is up.
bool Texture2D::initWithMipmaps(const MipmapLevel* mipmaps, int mipmapCount, PixelFormat pixelFormat,
                                int pixelsWide, int pixelsHigh) {
    if (mipmaps == nullptr || mipmapCount < 1) {
        return false;
    }
    const PixelFormatInfo* info = findPixelFormatInfo(pixelFormat);
    if (info == nullptr) {
        return false;
    }
    TS_FAIL_IF(pixelsWide < 0 || pixelsHigh < 0, false, "texture: size %d x %d", pixelsWide, pixelsHigh);
    if (info->compressed) {
        // This is a coarse test: it refuses compressed data only when the device has none of these
        // families. A format the device lacks while it has another family shows up as a GL error
        // at the upload.
        const Configuration* configuration = Configuration::getInstance();
        if (!configuration->supportsPVRTC() && !configuration->supportsETC() &&
            !configuration->supportsS3TC() && !configuration->supportsATITC()) {
            return false;
        }
    }

    // GL reads width x height pixels of every uncompressed level from its address: a level shorter than
    // that would be read past its end.
    if (!info->compressed) {
        int64_t width = pixelsWide;
        int64_t height = pixelsHigh;
        for (int i = 0; i < mipmapCount; ++i) {
            // A 64 x 64 level at 16 bits per pixel needs 64 * 64 * 16 / 8 = 8192 bytes. The 64-bit
            // operands keep the product of large sides from overflowing an int.
            const int64_t needed = width * height * info->bitsPerPixel / 8;
            // A null address only reserves the storage (render targets start so): GL reads nothing.
            TS_FAIL_IF(mipmaps[i].address != nullptr && mipmaps[i].length < needed, false,
                       "texture: level %d of %lld x %lld needs %lld bytes, got %d", i,
                       static_cast<long long>(width), static_cast<long long>(height),
                       static_cast<long long>(needed), mipmaps[i].length);
            // Each side halves, rounded down, and stops at 1: 5 x 2 is followed by 2 x 1 and then
            // 1 x 1. The upload loop below must step the same way, or this check would cover other
            // sizes than GL reads.
            width = width > 1 ? width / 2 : 1;
            height = height > 1 ? height / 2 : 1;
        }
    }

    // Rows are tightly packed: take the largest alignment the row length allows, which lets GL copy rows
    // in larger words.
    int alignment = 1;
    // Levels of a mipmapped texture have different row lengths, so an alignment worked out from
    // the first might not fit the rest; 1 fits them all.
    if (mipmapCount == 1 && !info->compressed) {
        const int64_t bytesPerRow = int64_t(pixelsWide) * info->bitsPerPixel / 8;
        alignment = unpackAlignmentFor(bytesPerRow);
    }
    TS_GL_CHECK(glPixelStorei(GL_UNPACK_ALIGNMENT, alignment));

    releaseGLTexture();
    noteContentChanged();
    TS_GL_CHECK(glGenTextures(1, &_name));
    GLStateCache::bindTexture2D(_name);

    const bool mipmapped = mipmapCount > 1;
    GLint minFilter = 0;
    if (mipmapped) {
        // Only a texture with several levels may get a mipmap filter. With a single level larger
        // than 1 x 1 it would make the texture incomplete, and GL ES 2.0 samples such a texture as
        // black.
        minFilter = _antialiasEnabled ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    } else {
        minFilter = _antialiasEnabled ? GL_LINEAR : GL_NEAREST;
    }
    TS_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter));
    TS_GL_CHECK(
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialiasEnabled ? GL_LINEAR : GL_NEAREST));
    // Without an extension, OpenGL ES 2.0 samples textures whose sides are not powers of two only
    // when both directions clamp to the edge.
    TS_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    TS_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));

    // An error left by earlier code is reported here, so it is not taken for one of the upload's.
    if (const GLenum pending = takeGLError(); pending != GL_NO_ERROR) {
        log("OpenGL error 0x%04X in %s %s %d", pending, __FILE__, "initWithMipmaps", __LINE__);
    }

    int width = pixelsWide;
    int height = pixelsHigh;
    for (int i = 0; i < mipmapCount; ++i) {
        const MipmapLevel& level = mipmaps[i];
        if (info->compressed) {
            glCompressedTexImage2D(GL_TEXTURE_2D, i, info->internalFormat, width, height, 0, level.length,
                                   level.address);
        } else {
            glTexImage2D(GL_TEXTURE_2D, i, GLint(info->internalFormat), width, height, 0, info->format,
                         info->type, level.address);
        }
        // Checking after each level lets the log name the one that failed. The errors of earlier
        // code were drained above, so what is found here comes from this upload.
        if (const GLenum error = takeGLError(); error != GL_NO_ERROR) {
            log("texture: %s of level %d (%d x %d, format %d) failed: %s",
                info->compressed ? "glCompressedTexImage2D" : "glTexImage2D", i, width, height,
                static_cast<int>(pixelFormat), glErrorName(error));
            // A half-uploaded texture draws nothing useful; give its name back at once.
            releaseGLTexture();
            return false;
        }
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }

    // Kept in pixels; getContentSize divides by the content scale.
    _contentSize = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    _pixelsWide = pixelsWide;
    _pixelsHigh = pixelsHigh;
    _pixelFormat = pixelFormat;
    noteOpacity(mipmaps[0].address, pixelFormat, pixelsWide, pixelsHigh, mipmapped);
    _maxS = 1.0f;
    _maxT = 1.0f;
    // Raw data is taken as not premultiplied. initWithImage and initWithString set the flag after
    // this returns, and the reset keeps an earlier image's answer from lasting into the next
    // upload.
    _hasPremultipliedAlpha = false;
    _hasMipmaps = mipmapped;

    // A new upload replaces any program set earlier through setGLProgram with the plain position
    // and texture one, or with null when there is no cache.
    GLProgram* program = nullptr;
    if (GLProgramCache* cache = GLProgramCache::getInstance()) {
        program = cache->getGLProgram(GLProgram::kShaderNamePositionTexture);
    }
    setGLProgram(program);
    return true;
}

void Texture2D::noteOpacity(const void* data, PixelFormat format, int width, int height, bool mipmapped) {
    // Goes up on every call, even when nothing turns out opaque, so that an answer kept from an
    // earlier version can be recognised as old.
    ++_opacityVersion;
    _allOpaque = false;
    _opaqueBlocks.clear();
    _opaqueBlocksWide = 0;
    // The fields already say that nothing is known to be opaque. That stays the answer for
    // reserved storage, which has no pixels to look at, and for mipmapped textures, whose smaller
    // levels are not scanned.
    if (data == nullptr || mipmapped || width <= 0 || height <= 0) {
        return;
    }
    // The alpha of a texel of the formats that have one: its byte, or its bits (host order).
    int bytesPerTexel = 0;
    auto opaqueAt = [format](const uint8_t* texel) {
        switch (format) {
        case PixelFormat::RGBA8888:
        case PixelFormat::BGRA8888:
            return texel[3] == 0xFF;
        case PixelFormat::AI88:
            return texel[1] == 0xFF;
        case PixelFormat::RGBA4444: {
            uint16_t bits;
            std::memcpy(&bits, texel, sizeof(bits));
            // Alpha is the low four bits, and only 15 counts as opaque: 0x123F passes, 0x123E does
            // not.
            return (bits & 0x000F) == 0x000F;
        }
        case PixelFormat::RGB5A1: {
            uint16_t bits;
            std::memcpy(&bits, texel, sizeof(bits));
            return (bits & 0x0001) != 0;
        }
        default:
            return false;
        }
    };
    switch (format) {
    case PixelFormat::RGB888:
    case PixelFormat::RGB565:
    case PixelFormat::I8:
        // Without an alpha channel the whole texture is opaque, so there is nothing to scan and no
        // block map to keep.
        _allOpaque = true;
        return;
    case PixelFormat::RGBA8888:
    case PixelFormat::BGRA8888:
        bytesPerTexel = 4;
        break;
    case PixelFormat::AI88:
    case PixelFormat::RGBA4444:
    case PixelFormat::RGB5A1:
        bytesPerTexel = 2;
        break;
    default:
        // A8 ends up here with the other formats not listed, so isOpaqueIn answers false for them.
        return;
    }
    // Rounded up, so that a partial block at the right or bottom edge has its own entry: a width
    // of kOpacityBlock + 1 gives two blocks.
    const int blocksWide = (width + kOpacityBlock - 1) / kOpacityBlock;
    const int blocksHigh = (height + kOpacityBlock - 1) / kOpacityBlock;
    // Every block starts as opaque, and a single texel that is not fully opaque clears it for
    // good.
    _opaqueBlocks.assign(size_t(blocksWide) * size_t(blocksHigh), 1);
    _opaqueBlocksWide = blocksWide;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (int y = 0; y < height; ++y) {
        // Rows are read with no padding between them, the same layout that the size check in
        // initWithMipmaps assumes.
        const uint8_t* row = bytes + size_t(y) * size_t(width) * size_t(bytesPerTexel);
        uint8_t* blocks = &_opaqueBlocks[size_t(y / kOpacityBlock) * size_t(blocksWide)];
        for (int x = 0; x < width; ++x) {
            if (!opaqueAt(row + size_t(x) * size_t(bytesPerTexel))) {
                blocks[x / kOpacityBlock] = 0;
            }
        }
    }
}

// True is a promise, while false only means "not known to be opaque": a texture that was never
// scanned, or was partly updated since, also gives false.
bool Texture2D::isOpaqueIn(const Rect& pixels) const {
    if (_allOpaque) {
        return true;
    }
    if (_opaqueBlocks.empty() || _opaqueBlocksWide <= 0) {
        return false;
    }
    // The texel around the rectangle, within the texture (clamped at its edges, as it is sampled).
    const int left = std::max(0, int(std::floor(pixels.origin.x)) - 1);
    const int top = std::max(0, int(std::floor(pixels.origin.y)) - 1);
    // The rectangle's end is exclusive, so its ceiling is already the first texel past it. With x
    // 10 and width 20, texels 9 to 30 are tested although 10 to 29 are covered, because linear
    // filtering can blend in the neighbours.
    const int right = std::min(_pixelsWide - 1, int(std::ceil(pixels.origin.x + pixels.size.width)));
    const int bottom = std::min(_pixelsHigh - 1, int(std::ceil(pixels.origin.y + pixels.size.height)));
    // Happens for a rectangle that lies wholly outside the texture, where there is no texel to
    // vouch for.
    if (right < left || bottom < top) {
        return false;
    }
    for (int by = top / kOpacityBlock; by <= bottom / kOpacityBlock; ++by) {
        for (int bx = left / kOpacityBlock; bx <= right / kOpacityBlock; ++bx) {
            // Blocks count as a whole, so a translucent texel outside the rectangle but in a block
            // it touches gives false too.
            if (_opaqueBlocks[size_t(by) * size_t(_opaqueBlocksWide) + size_t(bx)] == 0) {
                return false;
            }
        }
    }
    return true;
}

bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height) {
    // glTexSubImage2D only changes storage that exists, so there must be a texture already.
    if (_name == 0) {
        return false;
    }
    const PixelFormatInfo* info = findPixelFormatInfo(_pixelFormat);
    // The stored pixel format supplies GL's format and type. The data must already be in that
    // format, since nothing is converted here.
    TS_FAIL_IF(info == nullptr || info->compressed, false, "texture: %u cannot be updated in format %d",
               _name, static_cast<int>(_pixelFormat));
    noteContentChanged();
    // A format without alpha stays opaque whatever is written, so _allOpaque is kept. Only a block
    // map can go stale, and the version moves only when one is dropped.
    if (!_allOpaque && !_opaqueBlocks.empty()) {
        // Not worked out again for a part: nothing is known to be opaque any more.
        _opaqueBlocks.clear();
        ++_opacityVersion;
    }
    GLStateCache::bindTexture2D(_name);
    TS_GL_CHECK(
        glTexSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, info->format, info->type, data));
    return true;
}

bool Texture2D::initWithImage(Image* image) {
    return initWithImage(image, getDefaultAlphaPixelFormat());
}

bool Texture2D::initWithImage(Image* image, PixelFormat format) {
    TS_FAIL_IF(image == nullptr, false, "texture: no image to upload");
    const char* name = image->getFilePath().empty() ? "(memory)" : image->getFilePath().c_str();
    TS_FAIL_IF(image->getData() == nullptr && image->getNumberOfMipmaps() < 2, false,
               "texture: image '%s' holds no pixels", name);
    // Checked before the conversion, so an image that is too large costs no copy.
    const int maxTextureSize = Configuration::getInstance()->getMaxTextureSize();
    TS_FAIL_IF(image->getWidth() > maxTextureSize || image->getHeight() > maxTextureSize, false,
               "texture: '%s' is %dx%d, above GL_MAX_TEXTURE_SIZE %d", name, image->getWidth(),
               image->getHeight(), maxTextureSize);

    const PixelFormat renderFormat = image->getRenderFormat();
    // NONE and AUTO both mean "as decoded", which makes the conversion below hand the data back
    // untouched.
    const PixelFormat wanted =
        (format == PixelFormat::NONE || format == PixelFormat::AUTO) ? renderFormat : format;
    const int width = image->getWidth();
    const int height = image->getHeight();

    if (image->getNumberOfMipmaps() > 1) {
        // Levels go up as decoded; a mipmapped image keeps premultiplied alpha false.
        return initWithMipmaps(image->getMipmaps(), image->getNumberOfMipmaps(), renderFormat, width, height);
    }
    // Compressed blocks cannot go through the pixel converter, so the wanted format is ignored and
    // the data goes up as it is.
    if (image->isCompressed()) {
        return initWithData(image->getData(), image->getDataLen(), renderFormat, width, height,
                            Size(float(width), float(height)));
    }

    unsigned char* converted = nullptr;
    int64_t convertedLength = 0;
    // The returned format can differ from the wanted one: a pair the converter does not support
    // keeps the source format. The upload must use the returned one, or GL would misread the
    // bytes.
    const PixelFormat uploaded = convertDataToFormat(image->getData(), image->getDataLen(), renderFormat,
                                                     wanted, &converted, &convertedLength);
    // The image was checked for pixels above, so null here means that the buffer could not be
    // allocated.
    if (converted == nullptr) {
        return false;
    }
    const bool ok =
        initWithData(converted, convertedLength, uploaded, width, height, Size(float(width), float(height)));
    // With no conversion the pointer is still the image's own data, which is not ours to free. A
    // converted buffer can go at once, because GL has copied the pixels by the time the upload
    // returns.
    if (converted != image->getData()) {
        std::free(converted);
    }
    if (ok) {
        // Has to come after the upload, which clears the flag.
        _hasPremultipliedAlpha = image->hasPremultipliedAlpha();
    }
    return ok;
}

Texture2D::PixelFormat Texture2D::convertDataToFormat(const unsigned char* data, int64_t dataLength,
                                                      PixelFormat sourceFormat, PixelFormat format,
                                                      unsigned char** outData, int64_t* outDataLength) {
    *outData = const_cast<unsigned char*>(data);
    *outDataLength = dataLength;
    // The outputs already point at the source, so these cases copy nothing. The caller must
    // compare the returned pointer with its own before freeing it.
    if (format == sourceFormat || format == PixelFormat::AUTO || data == nullptr || dataLength <= 0) {
        return sourceFormat;
    }
    bool handled = false;
    bool ok = true;
    // The flags stand for A8, I8, RGB888 and AI88, in that order. Each source turns off its own
    // format, which was dealt with above, and A8 when it has no alpha: I8 can become RGB888 or
    // AI88, while RGBA8888 can become all four.
    switch (sourceFormat) {
    case PixelFormat::I8:
        ok = convertFrom<ReadI8>(format, false, false, true, true, data, dataLength, outData, outDataLength,
                                 &handled);
        break;
    case PixelFormat::AI88:
        ok = convertFrom<ReadAI88>(format, true, true, true, false, data, dataLength, outData, outDataLength,
                                   &handled);
        break;
    case PixelFormat::RGB888:
        ok = convertFrom<ReadRGB888>(format, false, true, false, true, data, dataLength, outData,
                                     outDataLength, &handled);
        break;
    case PixelFormat::RGBA8888:
        ok = convertFrom<ReadRGBA8888>(format, true, true, true, true, data, dataLength, outData,
                                       outDataLength, &handled);
        break;
    default:
        break;
    }
    // Running out of memory is told by null data and NONE. An unsupported pair is no failure: it
    // returns the source pointer with the source format.
    if (!ok) {
        *outData = nullptr;
        *outDataLength = 0;
        return PixelFormat::NONE;
    }
    return handled ? format : sourceFormat;
}

bool Texture2D::initWithString(const char* text, const FontDefinition& textDefinition) {
    if (text == nullptr || text[0] == '\0') {
        return false;
    }
    // High nibble vertical (1 top, 3 centre, 2 bottom), low nibble horizontal (1 left, 3 centre, 2 right).
    unsigned vertical = 0;
    switch (textDefinition.vertAlignment) {
    case TextVAlignment::Top:
        vertical = 0x10;
        break;
    case TextVAlignment::Center:
        vertical = 0x30;
        break;
    case TextVAlignment::Bottom:
        vertical = 0x20;
        break;
    default:
        log("texture: vertical text alignment %d is unknown", static_cast<int>(textDefinition.vertAlignment));
        return false;
    }
    // Right is what remains: an alignment other than Left or Center gets it without a message,
    // whereas an unknown vertical one is refused. Centred both ways, the two halves join as 0x30 |
    // 0x3 = 0x33.
    unsigned horizontal = 0x2;
    if (textDefinition.alignment == TextHAlignment::Left) {
        horizontal = 0x1;
    } else if (textDefinition.alignment == TextHAlignment::Center) {
        horizontal = 0x3;
    }
    const auto align = static_cast<Device::TextAlign>(vertical | horizontal);

    // The text is drawn in pixels, so the sizes given in points are multiplied by the same scale
    // that getContentSize later divides by.
    const float scale = contentScaleOrOne();
    FontDefinition scaled = textDefinition;
    // The font size is a whole number, so the product is cut towards zero: 15 at scale 1.5 is 22.5
    // and becomes 22.
    scaled.fontSize = static_cast<int>(static_cast<float>(textDefinition.fontSize) * scale);
    scaled.dimensions =
        Size(textDefinition.dimensions.width * scale, textDefinition.dimensions.height * scale);
    scaled.stroke.size = textDefinition.stroke.size * scale;
    // Only the copy loses its shadow; the caller's definition stays as it was.
    scaled.shadow.enabled = false;

    int width = 0;
    int height = 0;
    bool premultiplied = false;
    Data bitmap = Device::getTextureDataForText(text, scaled, align, width, height, premultiplied);
    if (bitmap.isNull()) {
        return false;
    }
    // Four bytes per pixel, because the bitmap is read as RGBA8888 below. A longer bitmap is
    // accepted and only this many bytes are used; a shorter one would be read past its end.
    const int64_t length = int64_t(width) * int64_t(height) * 4;
    TS_FAIL_IF(width <= 0 || height <= 0 || bitmap.getSize() < length, false,
               "texture: text bitmap of %d x %d holds %lld bytes", width, height,
               static_cast<long long>(bitmap.getSize()));

    PixelFormat format = getDefaultAlphaPixelFormat();
    if (format == PixelFormat::AUTO) {
        format = PixelFormat::RGBA8888;
    }
    unsigned char* pixels = nullptr;
    int64_t pixelsLength = 0;
    // Without a conversion `pixels` points into `bitmap`, which therefore has to stay alive until
    // the upload is done.
    const PixelFormat uploaded =
        convertDataToFormat(bitmap.getBytes(), length, PixelFormat::RGBA8888, format, &pixels, &pixelsLength);
    if (pixels == nullptr) {
        return false;
    }
    const bool ok =
        initWithData(pixels, pixelsLength, uploaded, width, height, Size(float(width), float(height)));
    // Only a converted buffer came from malloc; otherwise the bytes belong to `bitmap`, which
    // frees them itself.
    if (pixels != bitmap.getBytes()) {
        std::free(pixels);
    }
    if (ok) {
        _hasPremultipliedAlpha = premultiplied;
    }
    return ok;
}

// --- Parameters ----------------------------------------------------------------------------------------

void Texture2D::setTexParameters(const TexParameters& texParameters) {
    noteContentChanged();
    // glTexParameteri acts on whichever texture is bound, so the bind has to come first.
    GLStateCache::bindTexture2D(_name);
    TS_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(texParameters.minFilter)));
    TS_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(texParameters.magFilter)));
    TS_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(texParameters.wrapS)));
    TS_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(texParameters.wrapT)));
}

void Texture2D::setAliasTexParameters() {
    if (!_antialiasEnabled) {
        return;
    }
    // The choice is stored even while there is no texture; initWithMipmaps reads it when it picks
    // the filters of the next upload.
    _antialiasEnabled = false;
    if (_name == 0) {
        return;
    }
    noteContentChanged();
    GLStateCache::bindTexture2D(_name);
    // A mipmapped texture needs a mipmap filter here too, or GL would sample the first level alone
    // and ignore the smaller ones.
    TS_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                                _hasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST));
    TS_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
}

// The mirror of setAliasTexParameters: it returns early when the flag is already set, so repeated
// calls cost no GL work.
void Texture2D::setAntiAliasTexParameters() {
    if (_antialiasEnabled) {
        return;
    }
    _antialiasEnabled = true;
    if (_name == 0) {
        return;
    }
    noteContentChanged();
    GLStateCache::bindTexture2D(_name);
    TS_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                                _hasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR));
    TS_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
}

// --- Queries -------------------------------------------------------------------------------------------

Size Texture2D::getContentSize() const {
    const float scale = contentScaleOrOne();
    // Pixels to points: a texture 200 pixels wide at a content scale of 2 reports 100. The scale
    // is read on each call, so the result follows a later change of it.
    return Size(_contentSize.width / scale, _contentSize.height / scale);
}

void Texture2D::setGLProgram(GLProgram* program) {
    // Retaining first matters when the same program is set again: releasing first could destroy it
    // before it is stored. Null is allowed and just drops the old program.
    TS_SAFE_RETAIN(program);
    TS_SAFE_RELEASE(_shaderProgram);
    _shaderProgram = program;
}

unsigned int Texture2D::getBitsPerPixelForFormat() const {
    return getBitsPerPixelForFormat(_pixelFormat);
}

unsigned int Texture2D::getBitsPerPixelForFormat(PixelFormat format) {
    const PixelFormatInfo* info = findPixelFormatInfo(format);
    // A format without an entry gives 0, so a caller that divides by the result has to check it.
    return info ? static_cast<unsigned int>(info->bitsPerPixel) : 0u;
}

const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap() {
    return ::tessel::getPixelFormatInfoMap();
}

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) {
    // Read when an image or text is loaded, so textures that already exist keep their format.
    s_defaultAlphaPixelFormat = format;
}

Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() {
    return s_defaultAlphaPixelFormat;
}

// --- Nine-patch insets ---------------------------------------------------------------------------------

void Texture2D::addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets) {
    // Made on first use and deleted by the destructor; a null pointer means that no insets were
    // ever recorded.
    if (_ninePatchInfo == nullptr) {
        _ninePatchInfo = new NinePatchInsets();
    }
    if (spriteFrame == nullptr) {
        _ninePatchInfo->capInsetForWholeTexture = capInsets;
    } else {
        // Adding the same frame again replaces its earlier insets.
        _ninePatchInfo->capInsetForFrame[spriteFrame] = capInsets;
    }
}

const Rect& Texture2D::getSpriteFrameCapInset(SpriteFrame* spriteFrame) const {
    TS_ASSERT(_ninePatchInfo != nullptr,
              "getSpriteFrameCapInset without nine-patch info: test isContain9PatchInfo");
    // Gives a defined answer if execution goes on past the assert.
    if (_ninePatchInfo == nullptr) {
        return Rect::ZERO;
    }
    // A null frame asks for the whole texture's insets, and a frame that was never added falls
    // back to them too. The result refers into the stored data, so it must not be used after the
    // texture is destroyed.
    if (spriteFrame != nullptr) {
        auto it = _ninePatchInfo->capInsetForFrame.find(spriteFrame);
        if (it != _ninePatchInfo->capInsetForFrame.end()) {
            return it->second;
        }
    }
    return _ninePatchInfo->capInsetForWholeTexture;
}

std::string Texture2D::getDescription() const {
    char text[128];
    // snprintf stops at the buffer's size and always ends the text with a zero, so a longer
    // description would be cut, not overrun.
    std::snprintf(text, sizeof(text),
                  "<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>", _name,
                  static_cast<long>(_pixelsWide), static_cast<long>(_pixelsHigh), _maxS, _maxT);
    return text;
}

} // namespace tessel
