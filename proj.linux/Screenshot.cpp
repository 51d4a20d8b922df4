#include "Screenshot.h"

#include <GLES2/gl2.h>
#include <png.h>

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

bool writeFramePng(const std::string& path, const FramePixels& pixels) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels.width);
    image.height = static_cast<png_uint_32>(pixels.height);
    image.format = PNG_FORMAT_RGBA;
    // A negative stride starts at the last row in memory: GL's bottom row goes last in the file.
    const png_int_32 rowStride = -static_cast<png_int_32>(pixels.width * 4);
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.rgba.data(), rowStride, nullptr)) {
        std::fprintf(stderr, "game: screenshot: cannot write '%s': %s\n", path.c_str(), image.message);
        png_image_free(&image);
        return false;
    }
    return true;
}
