#include "Screenshot.h"

#include <GLES2/gl2.h>
#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/GLView.h"

bool readFramePixels(const tessel::GLView& view, FramePixels* outPixels) {
    const tessel::Size& frame = view.getFrameSize();
    const float scale = view.getContentScaleFactor();
    const int width = static_cast<int>(std::lround(frame.width * scale));
    const int height = static_cast<int>(std::lround(frame.height * scale));
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "game: screenshot: the view is %d x %d pixels\n", width, height);
        return false;
    }
    outPixels->width = width;
    outPixels->height = height;
    outPixels->rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Rows of any width arrive packed.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, outPixels->rgba.data());
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        std::fprintf(stderr, "game: screenshot: glReadPixels of %d x %d failed with GL error 0x%04X\n", width,
                     height, static_cast<unsigned>(error));
        return false;
    }
    return true;
}

namespace {

// Beside the target, so that the rename stays on one file system.
std::string temporaryPathFor(const std::string& path) {
    return path + ".tmp." + std::to_string(::getpid());
}

// Whether this process may replace entries of other users in a sticky folder (CAP_FOWNER in its
// effective set, as root usually has).
bool mayReplaceOthersEntries() {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (!status) {
        return ::geteuid() == 0;
    }
    char line[256];
    unsigned long long effective = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof(line), status)) {
        found = std::sscanf(line, "CapEff: %llx", &effective) == 1;
    }
    std::fclose(status);
    constexpr unsigned kCapFowner = 3;
    return found ? ((effective >> kCapFowner) & 1) != 0 : ::geteuid() == 0;
}

// The folder part of the path, "." for a bare name.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool canCreateScreenshot(const std::string& path, std::string* outWhy) {
    const std::string temporary = temporaryPathFor(path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        *outWhy = std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(temporary.c_str());
    // A folder of that name would take the temporary file but refuse the rename.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        *outWhy = "it is a folder";
        return false;
    }
    // In a sticky folder (/tmp) only the owner of an entry or of the folder may replace the entry: the
    // temporary file is made, but its rename over a file of another user fails at the end of the run.
    struct stat target {};
    struct stat folder {};
    const uid_t self = ::geteuid();
    if (::lstat(path.c_str(), &target) == 0 && target.st_uid != self &&
        ::stat(folderOf(path).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
        folder.st_uid != self && !mayReplaceOthersEntries()) {
        *outWhy = "it belongs to another user in a sticky folder, so it cannot be replaced";
        return false;
    }
    return true;
}

bool writeFramePng(const std::string& path, const FramePixels& pixels) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels.width);
    image.height = static_cast<png_uint_32>(pixels.height);
    image.format = PNG_FORMAT_RGBA;
    // A negative stride starts at the last row in memory: GL's bottom row goes last in the file.
    const png_int_32 rowStride = -static_cast<png_int_32>(pixels.width * 4);
    // Written whole under a temporary name, then renamed: a reader never sees half a picture, and a
    // failed write leaves the old file.
    const std::string temporary = temporaryPathFor(path);
    if (!png_image_write_to_file(&image, temporary.c_str(), 0, pixels.rgba.data(), rowStride, nullptr)) {
        std::fprintf(stderr, "game: screenshot: cannot write '%s': %s\n", path.c_str(), image.message);
        png_image_free(&image);
        ::unlink(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "game: screenshot: cannot rename '%s' to '%s': %s\n", temporary.c_str(),
                     path.c_str(), std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}
