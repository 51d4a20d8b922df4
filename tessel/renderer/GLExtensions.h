// The OES extension entry points the renderer uses (vertex array objects, buffer mapping), resolved
// through the host at first use. Where an extension is missing, callers take the plain ES 2.0 path.
#pragma once

#include <GLES2/gl2.h>

namespace tessel::GLExtensions {

/// Whether vertex array objects can be used: the configuration's survey found the extension
/// (`Configuration::supportsShareableVAO`) and the host resolved all three entry points. Main thread.
bool hasVertexArrayObject();

/// Whether GL_OES_mapbuffer is in the surveyed extension string and its entry points resolved.
bool hasMapBuffer();

/// Whether GL_EXT_map_buffer_range is offered with its entry point, beside hasMapBuffer (its unmap).
bool hasMapBufferRange();

/// glGenVertexArraysOES; fills `outArrays` with zeros when vertex array objects are not usable.
void genVertexArrays(GLsizei count, GLuint* outArrays);

/// glBindVertexArrayOES; nothing when vertex array objects are not usable. Callers bind through
/// GLStateCache::bindVAO, which remembers the binding.
void bindVertexArray(GLuint array);

/// glDeleteVertexArraysOES; nothing when vertex array objects are not usable.
void deleteVertexArrays(GLsizei count, const GLuint* arrays);

/// glMapBufferOES(target, GL_WRITE_ONLY_OES): the mapped store, or null when mapping is not available
/// or fails; then upload with glBufferSubData instead.
void* mapBuffer(GLenum target);

/// glMapBufferRangeEXT: the mapped range, or null when range mapping is not available or fails.
void* mapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access);

/// glUnmapBufferOES (also for a range mapping): false when the store was lost while mapped (upload again) or
/// mapping is unavailable.
bool unmapBuffer(GLenum target);

} // namespace tessel::GLExtensions
