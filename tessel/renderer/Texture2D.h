// One GL ES 2D texture and what the engine knows about it: pixel format, size, premultiplied alpha,
// mipmaps, filtering, the program that draws it plainly and its nine-patch cap insets. The pixel formats
// and their GL table live in platform/PixelFormat.h; the texture names them as its own.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "platform/Image.h"
#include "platform/PixelFormat.h"

namespace tessel {

class GLProgram;
class SpriteFrame;
struct FontDefinition;
struct NinePatchInsets;

/// Made empty, then initialised by one of the init operations; initialising again replaces the GL
/// texture. Every operation calls GL and runs on the main thread, except the pixel-format table, the
/// default format and convertDataToFormat, which any thread may use.
class Texture2D : public Ref {
public:
    using PixelFormat = ::tessel::PixelFormat;
    using PixelFormatInfo = ::tessel::PixelFormatInfo;
    using PixelFormatInfoMap = ::tessel::PixelFormatInfoMap;

    /// GL filter and wrap values, in the order setTexParameters applies them.
    struct TexParameters {
        GLuint minFilter;
        GLuint magFilter;
        GLuint wrapS;
        GLuint wrapT;
    };

    /// Format AUTO, 0 x 0, no GL name, no program, antialiased, no nine-patch info.
    Texture2D();
    /// Deletes the GL name (through the state cache) and the nine-patch info; releases the program.
    ~Texture2D() override;

    /// initWithMipmaps with the one level (data, dataLength). contentSize is not used: the content size
    /// is the size in pixels.
    bool initWithData(const void* data, int64_t dataLength, PixelFormat pixelFormat, int pixelsWide,
                      int pixelsHigh, const Size& contentSize);

    /// Uploads the levels, level 0 first, each half the size of the one before (never below 1). False
    /// for no level, a format without a table row, a compressed format the GPU takes none of, or a
    /// level GL refused (logged; the texture is then left without a GL name).
    bool initWithMipmaps(const MipmapLevel* mipmaps, int mipmapCount, PixelFormat pixelFormat, int pixelsWide,
                         int pixelsHigh);

    /// Replaces a rectangle of level 0 with pixels in the texture's own format. False without a GL name.
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);

    /// initWithImage in the default alpha pixel format.
    bool initWithImage(Image* image);

    /// Uploads a decoded image, converting plain pixels to `format` (NONE or AUTO: the image's own
    /// format); mipmapped and compressed images go up as they are. False for a null image, one larger
    /// than Configuration::getMaxTextureSize, or an upload GL refused.
    bool initWithImage(Image* image, PixelFormat format);

    /// Renders the text with the platform's text renderer (Device::getTextureDataForText) at the
    /// director's content scale and uploads it in the default alpha pixel format (AUTO: RGBA8888).
    /// False for null or empty text, an unknown vertical alignment, a failed rendering or upload.
    bool initWithString(const char* text, const FontDefinition& textDefinition);

    /// Converts whole pixels of `data` (format `sourceFormat`) to `format`; returns the resulting format.
    /// When nothing converts (same format, AUTO, an unhandled pair) *outData is `data` itself and the
    /// source format is returned; otherwise *outData is a new buffer from malloc the caller frees.
    /// Null on *outData with NONE returned when that buffer cannot be allocated.
    static PixelFormat convertDataToFormat(const unsigned char* data, int64_t dataLength,
                                           PixelFormat sourceFormat, PixelFormat format,
                                           unsigned char** outData, int64_t* outDataLength);

    /// Binds the texture and sets min filter, mag filter, wrap S and wrap T in that order.
    void setTexParameters(const TexParameters& texParameters);
    /// Nearest filtering (GL_NEAREST_MIPMAP_NEAREST with mipmaps); remembered for the next upload.
    void setAliasTexParameters();
    /// Linear filtering (GL_LINEAR_MIPMAP_NEAREST with mipmaps); remembered for the next upload.
    void setAntiAliasTexParameters();
    bool isAntialiased() const { return _antialiasEnabled; }

    /// The content size in points: pixels divided by the director's content scale factor.
    Size getContentSize() const;
    const Size& getContentSizeInPixels() const { return _contentSize; }

    PixelFormat getPixelFormat() const { return _pixelFormat; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    /// The GL texture name; 0 while there is none.
    GLuint getName() const { return _name; }
    /// Texture-coordinate extent of the content: 1 after an upload.
    float getMaxS() const { return _maxS; }
    void setMaxS(float maxS) { _maxS = maxS; }
    float getMaxT() const { return _maxT; }
    void setMaxT(float maxT) { _maxT = maxT; }
    bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }
    bool hasMipmaps() const { return _hasMipmaps; }

    /// Whether every texel of the rectangle (in pixels from the top-left of the uploaded data, as
    /// texture coordinates run) and of a texel around it, which linear filtering reads too, is fully
    /// opaque. Known for a texture uploaded from plain pixels without mipmaps (any texel of a format
    /// without alpha, and 8 x 8 blocks of the formats with alpha); false for any other, and once the
    /// pixels are updated in place.
    bool isOpaqueIn(const Rect& pixels) const;
    /// Changes whenever what isOpaqueIn answers may have (an upload, an update).
    uint32_t getOpacityVersion() const { return _opacityVersion; }

    /// The program for plain drawing ("ShaderPositionTexture" after an upload). The setter retains the
    /// new program and releases the old one.
    void setGLProgram(GLProgram* program);
    GLProgram* getGLProgram() const { return _shaderProgram; }

    /// Bits per pixel of the texture's format: 0 for NONE and AUTO.
    unsigned int getBitsPerPixelForFormat() const;
    /// Bits per pixel of any format: 0 for formats without a table row.
    static unsigned int getBitsPerPixelForFormat(PixelFormat format);

    /// The 13 formats that can become textures, with their GL values. Any thread.
    static const PixelFormatInfoMap& getPixelFormatInfoMap();

    /// A count that grows whenever the pixels of any texture may have changed (an upload, an update, a
    /// change of filtering, a texture drawn into), so that what was drawn from textures before can be
    /// known to be drawn the same now when the count is the same. Main thread.
    static uint64_t getContentGeneration() { return s_contentGeneration; }
    /// Counts one such change; returns the new count.
    static uint64_t noteContentChanged() { return ++s_contentGeneration; }

    /// The format images are converted to when no format is asked for; AUTO at start.
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();

    /// Records a cap inset: for the whole texture when `spriteFrame` is null, else for that frame (the
    /// pointer is only a key). Creates the nine-patch info on first use.
    void addSpriteFrameCapInset(SpriteFrame* spriteFrame, const Rect& capInsets);
    /// Whether any cap inset was recorded.
    bool isContain9PatchInfo() const { return _ninePatchInfo != nullptr; }
    /// The frame's cap inset when it has one, else the whole texture's. Only when isContain9PatchInfo().
    const Rect& getSpriteFrameCapInset(SpriteFrame* spriteFrame) const;

    /// "<Texture2D | Name = 1 | Dimensions = 64 x 32 | Coordinates = (1.00, 1.00)>"
    virtual std::string getDescription() const;

protected:
    /// Takes `name` as this texture's GL name (a cube map's, say), deleting the one held before; the
    /// destructor deletes it like any other.
    void adoptName(GLuint name);

private:
    // Deletes the current GL name, if any, through the state cache.
    void releaseGLTexture();
    // Records which blocks of the level's pixels are opaque (nothing for null data or mipmaps).
    void noteOpacity(const void* data, PixelFormat format, int width, int height, bool mipmapped);

    static inline uint64_t s_contentGeneration = 0;

    static constexpr int kOpacityBlock = 8;
    // Formats without alpha: every texel opaque.
    bool _allOpaque = false;
    // One byte per kOpacityBlock-square block, row-major from the top-left: 1 when all its texels are
    // opaque. Empty when unknown.
    std::vector<uint8_t> _opaqueBlocks;
    int _opaqueBlocksWide = 0;
    uint32_t _opacityVersion = 0;
    PixelFormat _pixelFormat = PixelFormat::AUTO;
    int _pixelsWide = 0;
    int _pixelsHigh = 0;
    GLuint _name = 0;
    float _maxS = 0.0f;
    float _maxT = 0.0f;
    Size _contentSize;
    bool _hasPremultipliedAlpha = false;
    bool _hasMipmaps = false;
    GLProgram* _shaderProgram = nullptr;
    bool _antialiasEnabled = true;
    NinePatchInsets* _ninePatchInfo = nullptr;
};

} // namespace tessel
