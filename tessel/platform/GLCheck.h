// Debug checks of GL calls. TS_GL_CHECK(glTexImage2D(...)) runs the call and, while asserts are compiled
// in, logs every error it left as "glTexImage2D: GL_INVALID_VALUE (Texture2D.cpp:120)".
#pragma once

#include <GLES2/gl2.h>

namespace tessel {

/// The name of a glGetError code, "GL_INVALID_VALUE"; "unknown GL error" for codes ES 2.0 does not define.
const char* glErrorName(GLenum error);

/// Reads glGetError until it reports no error and logs each one with the function named in callText
/// (its text up to the first parenthesis) and the file and line. Returns how many errors it read.
/// Needs a current context; main thread only, as every GL call.
int logGLErrors(const char* callText, const char* file, int line);

} // namespace tessel

// Both forms are statements, so code that compiles in one build compiles in the other.
#if defined(TESSEL_NO_ASSERTS)
#define TS_GL_CHECK(call)                                                                                    \
    do {                                                                                                     \
        call;                                                                                                \
    } while (0)
#else
#define TS_GL_CHECK(call)                                                                                    \
    do {                                                                                                     \
        call;                                                                                                \
        ::tessel::logGLErrors(#call, __FILE__, __LINE__);                                                    \
    } while (0)
#endif
