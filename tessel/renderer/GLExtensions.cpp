/*
 * Guards the optional GL calls for vertex array objects and buffer mapping behind availability
 * checks. The addresses sit in one function-local table filled on first use, and the has...
 * queries combine them with the extension survey held by Configuration. The wrappers ask the
 * matching query before they call through a pointer, so an unavailable extension gives zeros,
 * null, false or no call instead of a jump through a null pointer.
 */
#include "renderer/GLExtensions.h"

#include <GLES2/gl2ext.h>

#include "base/Configuration.h"
#include "platform/GLProcAddress.h"

namespace tessel::GLExtensions {

namespace {

// A member stays null when the lookup gives no address; the has... queries test for that.
struct EntryPoints {
    PFNGLGENVERTEXARRAYSOESPROC genVertexArrays = nullptr;
    PFNGLBINDVERTEXARRAYOESPROC bindVertexArray = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArrays = nullptr;
    PFNGLMAPBUFFEROESPROC mapBuffer = nullptr;
    PFNGLUNMAPBUFFEROESPROC unmapBuffer = nullptr;
    PFNGLMAPBUFFERRANGEEXTPROC mapBufferRange = nullptr;
};

template <typename Function> Function resolve(const char* name) {
    return reinterpret_cast<Function>(getGLProcAddress(name));
}

// Resolved once: EGL's addresses do not depend on the context that is current.
const EntryPoints& entryPoints() {
    // An address that is null at the first call stays null for the rest of the process, since the
    // table is not filled again.
    static const EntryPoints s_entryPoints = [] {
        EntryPoints points;
        points.genVertexArrays = resolve<PFNGLGENVERTEXARRAYSOESPROC>("glGenVertexArraysOES");
        points.bindVertexArray = resolve<PFNGLBINDVERTEXARRAYOESPROC>("glBindVertexArrayOES");
        points.deleteVertexArrays = resolve<PFNGLDELETEVERTEXARRAYSOESPROC>("glDeleteVertexArraysOES");
        points.mapBuffer = resolve<PFNGLMAPBUFFEROESPROC>("glMapBufferOES");
        points.unmapBuffer = resolve<PFNGLUNMAPBUFFEROESPROC>("glUnmapBufferOES");
        points.mapBufferRange = resolve<PFNGLMAPBUFFERRANGEEXTPROC>("glMapBufferRangeEXT");
        return points;
    }();
    return s_entryPoints;
}

} // namespace

// Both tests are needed: EGL may return a non-null address for a function the current context does
// not support. One missing entry point turns the whole group off.
bool hasVertexArrayObject() {
    const EntryPoints& points = entryPoints();
    return Configuration::getInstance()->supportsShareableVAO() && points.genVertexArrays != nullptr &&
           points.bindVertexArray != nullptr && points.deleteVertexArrays != nullptr;
}

bool hasMapBuffer() {
    const EntryPoints& points = entryPoints();
    return Configuration::getInstance()->hasGLExtension("GL_OES_mapbuffer") && points.mapBuffer != nullptr &&
           points.unmapBuffer != nullptr;
}

bool hasMapBufferRange() {
    return hasMapBuffer() && Configuration::getInstance()->hasGLExtension("GL_EXT_map_buffer_range") &&
           entryPoints().mapBufferRange != nullptr;
}

void genVertexArrays(GLsizei count, GLuint* outArrays) {
    if (!hasVertexArrayObject()) {
        for (GLsizei i = 0; i < count; ++i) {
            // Name 0 is GL's default vertex array, so it tells the caller that no object was made.
            outArrays[i] = 0;
        }
        return;
    }
    entryPoints().genVertexArrays(count, outArrays);
}

void bindVertexArray(GLuint array) {
    if (hasVertexArrayObject()) {
        entryPoints().bindVertexArray(array);
    }
}

void deleteVertexArrays(GLsizei count, const GLuint* arrays) {
    if (hasVertexArrayObject()) {
        entryPoints().deleteVertexArrays(count, arrays);
    }
}

void* mapBuffer(GLenum target) {
    if (!hasMapBuffer()) {
        return nullptr;
    }
    return entryPoints().mapBuffer(target, GL_WRITE_ONLY_OES);
}

void* mapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access) {
    if (!hasMapBufferRange()) {
        return nullptr;
    }
    return entryPoints().mapBufferRange(target, offset, length, access);
}

bool unmapBuffer(GLenum target) {
    if (!hasMapBuffer()) {
        return false;
    }
    return entryPoints().unmapBuffer(target) == GL_TRUE;
}

} // namespace tessel::GLExtensions
