#include "platform/GLCheck.h"

#include <cstring>

#include "base/Log.h"

namespace tessel {

namespace {

// glGetError keeps one flag per kind of error, so a handful of reads empties it; the bound guards
// against a driver that keeps answering (a lost context).
constexpr int kMaxErrorsRead = 16;

} // namespace

const char* glErrorName(GLenum error) {
    switch (error) {
    case GL_NO_ERROR:
        return "GL_NO_ERROR";
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "GL_INVALID_FRAMEBUFFER_OPERATION";
    default:
        return "unknown GL error";
    }
}

int logGLErrors(const char* callText, const char* file, int line) {
    int count = 0;
    for (GLenum error = glGetError(); error != GL_NO_ERROR && count < kMaxErrorsRead; error = glGetError()) {
        const char* paren = std::strchr(callText, '(');
        int nameLength =
            paren != nullptr ? static_cast<int>(paren - callText) : static_cast<int>(std::strlen(callText));
        const char* slash = std::strrchr(file, '/');
        log("%.*s: %s (%s:%d)", nameLength, callText, glErrorName(error), slash != nullptr ? slash + 1 : file,
            line);
        ++count;
    }
    return count;
}

} // namespace tessel
