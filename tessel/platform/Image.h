// A decoded picture: plain pixels in one of the engine's pixel formats, or the mipmap levels of a
// compressed texture. Recognises its format from the bytes; textures are made from it elsewhere.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "platform/PixelFormat.h"

namespace tessel {

/// One mipmap level: its bytes and their count.
struct MipmapLevel {
    unsigned char* address = nullptr;
    int32_t length = 0;
};

/// Made empty, initialised once by one of the init operations, read and released. One thread at a time:
/// the texture loader thread decodes, then hands the image to the main thread.
class Image : public Ref {
public:
    enum class Format {
        JPG = 0,
        PNG = 1,
        TIFF = 2,
        WEBP = 3,
        PVR = 4,
        ETC = 5,
        S3TC = 6,
        ATITC = 7,
        TGA = 8,
        UNKNOWN = 10
    };

    /// Slots of the level table; a container that declares more levels is refused.
    static constexpr int kMaxMipmapLevels = 16;
    /// The largest width or height decoded: larger than any GL ES texture, and small enough that
    /// width x height x 4 stays within 32 bits.
    static constexpr int kMaxImageDimension = 16384;

    /// No data, 0 x 0, UNKNOWN, render format NONE, no levels, premultiplied alpha true, no path.
    Image();
    ~Image() override;

    /// Resolves the name with FileUtils::fullPathForFilename, keeps the full path and decodes the file.
    /// False (logged) for a missing, empty or undecodable file. Main thread.
    bool initWithImageFile(const std::string& path);

    /// The same for a full path, which is kept as given; for the texture loader thread.
    bool initWithImageFileThreadSafe(const std::string& fullPath);

    /// Unpacks a TSZ archive or gzip stream if the bytes are one, detects the format and decodes it.
    /// False, with a log line naming the cause, for anything it cannot decode. The bytes are not kept.
    bool initWithImageData(const unsigned char* data, int64_t dataLength);

    /// Copies width x height 32-bit RGBA pixels (dataLength and bitsPerComponent are not used; the
    /// source must hold width x height x 4 bytes). Render format RGBA8888, file type UNKNOWN.
    /// False for a size of 0 or less, above kMaxImageDimension, or when memory runs out.
    bool initWithRawData(const unsigned char* data, int64_t dataLength, int width, int height,
                         int bitsPerComponent, bool premultiplied);

    /// The container or codec the bytes hold, from their first bytes only.
    static Format detectFormat(const unsigned char* data, int64_t dataLength);

    /// Whether PVR version 2 files carry premultiplied colours (their header does not say). Set once
    /// at start-up; read by the loader thread.
    static void setPVRImagesHavePremultipliedAlpha(bool premultiplied);

    /// Bits per pixel, alpha and compressed flags of the render format. Only for a decoded image, whose
    /// render format is in the pixel-format table.
    int getBitPerPixel() const;
    bool hasAlpha() const;
    bool isCompressed() const;

    /// The pixels of a plain image, or level 0 and its followers of a mipmapped one; owned by the image.
    unsigned char* getData() const { return _data; }
    int64_t getDataLen() const { return _dataLength; }
    Format getFileType() const { return _fileType; }
    PixelFormat getRenderFormat() const { return _renderFormat; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    /// Filled level slots; 0 for plain pixels, which live in getData() alone.
    int getNumberOfMipmaps() const { return _levelCount; }
    const MipmapLevel* getMipmaps() const { return _levels; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    /// The full path read, empty for an image made from memory.
    const std::string& getFilePath() const { return _filePath; }

private:
    bool initWithPngData(const unsigned char* data, int64_t dataLength);
    bool initWithJpgData(const unsigned char* data, int64_t dataLength);
    bool initWithTiffData(const unsigned char* data, int64_t dataLength);
    bool initWithWebpData(const unsigned char* data, int64_t dataLength);
    bool initWithPVRData(const unsigned char* data, int64_t dataLength);
    bool initWithPVRv2Data(const unsigned char* data, int64_t dataLength);
    bool initWithPVRv3Data(const unsigned char* data, int64_t dataLength);
    bool initWithETCData(const unsigned char* data, int64_t dataLength);
    bool initWithS3TCData(const unsigned char* data, int64_t dataLength);
    bool initWithATITCData(const unsigned char* data, int64_t dataLength);
    bool initWithTGAData(const unsigned char* data, int64_t dataLength);

    // Walks the levels of a PVR payload held in _data, decoding PVRTC and ETC levels in software when
    // the GPU cannot take them.
    bool walkPvrLevels(PixelFormat packedFormat, int bitsPerPixel, int levelCount, bool untilDataEnds);
    // Decodes `levelCount` levels of 4 x 4 blocks (S3TC or ATITC) into one RGBA8888 buffer.
    template <typename DecodeLevel>
    bool decodeBlockLevels(const unsigned char* blocks, int64_t blockBytes, int levelCount, int blockSize,
                           int64_t sizeWordBytes, DecodeLevel decodeLevel);
    void premultiplyAlpha();
    void releaseData();
    // The name the log lines use: the path, or "(memory)".
    const char* logName() const;

    static PixelFormat getRenderFormatForDevice(PixelFormat format);

    unsigned char* _data = nullptr;
    int64_t _dataLength = 0;
    int _width = 0;
    int _height = 0;
    // True when the levels were decoded into buffers of their own (new[]): the level table owns them and
    // _data points at level 0; otherwise _data is a malloc'd buffer and the levels point into it.
    bool _unpacked = false;
    Format _fileType = Format::UNKNOWN;
    PixelFormat _renderFormat = PixelFormat::NONE;
    MipmapLevel _levels[kMaxMipmapLevels];
    int _levelCount = 0;
    bool _hasPremultipliedAlpha = true;
    std::string _filePath;

    static std::atomic<bool> s_pvrImagesHavePremultipliedAlpha;
};

} // namespace tessel
