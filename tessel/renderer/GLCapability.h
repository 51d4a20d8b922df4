// A GL capability switched on or off by a flag, for the state code that carries the flag.
#pragma once

#include <GLES2/gl2.h>

#include "platform/GLCheck.h"

namespace tessel {

inline void enableOrDisable(GLenum capability, bool enabled) {
    if (enabled) {
        TS_GL_CHECK(glEnable(capability));
    } else {
        TS_GL_CHECK(glDisable(capability));
    }
}

} // namespace tessel
