/*
 * Builds a cube-map texture from six image files in two phases: every face is decoded, checked and
 * converted in client memory first, then all six are uploaded to one new GL name. The factory
 * allocates the object and runs init, which keeps the faces in a local array whose destructors
 * free images and converted pixels on every way out. On success the GL name passes to the
 * Texture2D base. Later parameter changes bind the cube on unit 0, and both the upload and those
 * changes end with no cube map bound there.
 */
#include "renderer/TextureCube.h"

#include <cstdlib>
#include <new>

#include "base/Log.h"
#include "base/Macros.h"
#include "platform/FileUtils.h"
#include "platform/GLCheck.h"
#include "platform/Image.h"
#include "renderer/GLStateCache.h"

namespace tessel {

namespace {

constexpr int kFaceCount = 6;
// Same order as init's parameters and the GL face targets, so one index selects the path, the name
// in a log line and the upload target.
const char* const kFaceNames[kFaceCount] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};

// One decoded face and the pixels to upload: the image's own, or a converted copy it owns.
struct Face {
    Image* image = nullptr;
    unsigned char* pixels = nullptr;
    // Set only when conversion returned a buffer other than the image's own; the image's own
    // pixels must not be freed here, since the image still owns them.
    bool ownsPixels = false;

    ~Face() {
        if (ownsPixels) {
            std::free(pixels);
        }
        TS_SAFE_RELEASE(image);
    }
};

// Decodes one face; null (logged) when it is missing or does not decode.
Image* loadFace(const std::string& path, const char* faceName) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files != nullptr ? files->fullPathForFilename(path) : std::string();
    // Without file utilities the path is empty, and that test comes first, so a null pointer is
    // not dereferenced.
    TS_FAIL_IF(fullPath.empty() || !files->isFileExist(fullPath), nullptr,
               "texturecube: face %s '%s' not found", faceName, path.c_str());
    auto* image = new (std::nothrow) Image();
    TS_FAIL_IF(image == nullptr, nullptr, "texturecube: out of memory for face %s '%s'", faceName,
               path.c_str());
    if (!image->initWithImageFile(fullPath)) {
        // The reference from new has no other holder yet, so it must be dropped here.
        image->release();
        log("texturecube: face %s '%s' does not decode", faceName, path.c_str());
        return nullptr;
    }
    return image;
}

} // namespace

// Runs init before the cube enters the autorelease pool. A refused cube is released directly
// instead, so its one reference is given up once on either path.
TextureCube* TextureCube::create(const std::string& positiveX, const std::string& negativeX,
                                 const std::string& positiveY, const std::string& negativeY,
                                 const std::string& positiveZ, const std::string& negativeZ) {
    auto* cube = new (std::nothrow) TextureCube();
    if (cube != nullptr && cube->init(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ)) {
        cube->autorelease();
        return cube;
    }
    TS_SAFE_RELEASE(cube);
    return nullptr;
}

// Gives the path list one empty entry per face even before init.
TextureCube::TextureCube() : _imagePaths(kFaceCount) {}

// Texture2D deletes the cube map with its name.
TextureCube::~TextureCube() = default;

bool TextureCube::init(const std::string& positiveX, const std::string& negativeX,
                       const std::string& positiveY, const std::string& negativeY,
                       const std::string& positiveZ, const std::string& negativeZ) {
    _imagePaths = {positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ};

    // Every face is checked before GL sees any: a refused cube makes no GL texture.
    Face faces[kFaceCount];
    bool anyAlpha = false;
    for (int i = 0; i < kFaceCount; ++i) {
        const std::string& path = _imagePaths[size_t(i)];
        faces[i].image = loadFace(path, kFaceNames[i]);
        Image* image = faces[i].image;
        // Leaving here also frees the faces decoded so far, through their destructors.
        if (image == nullptr) {
            return false;
        }
        TS_FAIL_IF(image->isCompressed() || image->getNumberOfMipmaps() > 1, false,
                   "texturecube: face %s '%s' is compressed or mipmapped; faces must be plain pixels",
                   kFaceNames[i], path.c_str());
        TS_FAIL_IF(image->getWidth() != image->getHeight(), false,
                   "texturecube: face %s '%s' is %d x %d; cube faces are square", kFaceNames[i], path.c_str(),
                   image->getWidth(), image->getHeight());
        // For i = 0 this is the face just loaded, which matches itself. After a 512 x 512 +X face,
        // a 256 x 256 -X face is refused.
        const Image* first = faces[0].image;
        TS_FAIL_IF(image->getWidth() != first->getWidth(), false,
                   "texturecube: face %s '%s' is %d x %d, face +X is %d x %d", kFaceNames[i], path.c_str(),
                   image->getWidth(), image->getHeight(), first->getWidth(), first->getHeight());
        // A single face with alpha switches all six to four bytes per pixel.
        anyAlpha = anyAlpha || image->hasAlpha();
    }
    const int size = faces[0].image->getWidth();
    GLint maxSize = 0;
    TS_GL_CHECK(glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &maxSize));
    // A limit left at 0 by the query counts as unknown, and the size is then not checked.
    TS_FAIL_IF(maxSize > 0 && size > maxSize, false,
               "texturecube: faces of %d x %d are above GL_MAX_CUBE_MAP_TEXTURE_SIZE %d ('%s')", size, size,
               maxSize, positiveX.c_str());

    // GL completes a cube only when its faces share one format.
    const PixelFormat format = anyAlpha ? PixelFormat::RGBA8888 : PixelFormat::RGB888;
    const int64_t bytesPerPixel = anyAlpha ? 4 : 3;
    // Worked out in 64 bits: 512 x 512 RGB takes 786,432 bytes, but 32768 x 32768 RGBA takes
    // 4,294,967,296, more than 32 bits hold.
    const int64_t faceBytes = int64_t(size) * size * bytesPerPixel;
    for (int i = 0; i < kFaceCount; ++i) {
        Face& face = faces[i];
        Image* image = face.image;
        unsigned char* converted = nullptr;
        int64_t convertedLength = 0;
        const PixelFormat result =
            Texture2D::convertDataToFormat(image->getData(), image->getDataLen(), image->getRenderFormat(),
                                           format, &converted, &convertedLength);
        face.pixels = converted;
        // Ownership is recorded before the two checks below, so a converted copy is freed even
        // when they refuse the face.
        face.ownsPixels = converted != nullptr && converted != image->getData();
        TS_FAIL_IF(result != format || converted == nullptr, false,
                   "texturecube: face %s '%s' has pixel format %d, which cannot become %s", kFaceNames[i],
                   _imagePaths[size_t(i)].c_str(), static_cast<int>(image->getRenderFormat()),
                   anyAlpha ? "RGBA8888" : "RGB888");
        // glTexImage2D gets no buffer length and would read past the end of a short one. Extra
        // bytes are tolerated and not read.
        TS_FAIL_IF(convertedLength < faceBytes, false,
                   "texturecube: face %s '%s' holds %lld bytes, %lld expected", kFaceNames[i],
                   _imagePaths[size_t(i)].c_str(), static_cast<long long>(convertedLength),
                   static_cast<long long>(faceBytes));
    }

    GLuint name = 0;
    TS_GL_CHECK(glGenTextures(1, &name));
    GLStateCache::bindTextureN(0, name, GL_TEXTURE_CUBE_MAP);
    // Rows of RGB faces are not padded to 4 bytes.
    TS_GL_CHECK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    const GLenum glFormat = anyAlpha ? GL_RGBA : GL_RGB;
    for (int i = 0; i < kFaceCount; ++i) {
        // The six face targets are consecutive enum values, so i = 3 uploads to
        // GL_TEXTURE_CUBE_MAP_NEGATIVE_Y.
        TS_GL_CHECK(glTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i), 0, GLint(glFormat), size, size,
                                 0, glFormat, GL_UNSIGNED_BYTE, faces[i].pixels));
    }
    // Only level 0 is uploaded, while GL's default minifying filter samples mipmaps; without this
    // line the cube would be incomplete.
    TS_GL_CHECK(glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    TS_GL_CHECK(glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    TS_GL_CHECK(glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    TS_GL_CHECK(glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));

    // The name goes to the base only after every face is uploaded; no check between glGenTextures
    // and here returns early, so the name cannot be lost on the way.
    adoptName(name);
    GLStateCache::bindTextureN(0, 0, GL_TEXTURE_CUBE_MAP);
    return true;
}

// GL stores these parameters in the bound texture object, hence the bind first. A minifying filter
// that uses mipmaps would make the cube incomplete, as init uploads level 0 only.
void TextureCube::setTexParameters(const TexParameters& texParameters) {
    TS_FAIL_IF(getName() == 0, , "texturecube: parameters for a cube that was never made");
    GLStateCache::bindTextureN(0, getName(), GL_TEXTURE_CUBE_MAP);
    TS_GL_CHECK(glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GLint(texParameters.minFilter)));
    TS_GL_CHECK(glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GLint(texParameters.magFilter)));
    TS_GL_CHECK(glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GLint(texParameters.wrapS)));
    TS_GL_CHECK(glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GLint(texParameters.wrapT)));
    GLStateCache::bindTextureN(0, 0, GL_TEXTURE_CUBE_MAP);
}

} // namespace tessel
