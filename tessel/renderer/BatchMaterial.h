// What a quad or triangles command draws with: its texture, blend function and program state, as they
// were when it was queued. The renderer keeps one for each run of commands queued with the same
// material, so a command queued twice in a frame with two materials draws each time with its own.
#pragma once

#include <GLES2/gl2.h>

#include "base/Types.h"

namespace tessel {

class GLProgramState;
struct Mat4;

struct BatchMaterial {
    GLProgramState* programState = nullptr;
    GLuint textureId = 0;
    BlendFunc blend = BlendFunc::DISABLE;
    /// Triangles commands apply the program state's own vertex attributes too; quad commands leave the
    /// batch's attributes alone.
    bool appliesAttributes = false;

    /// Asked for every queued command, of a material just made field by field: the fields are compared
    /// out of their order in memory, since the compiler would otherwise read neighbours as one wider
    /// word before the narrower stores of them have landed, which stalls the load.
    bool sameAs(const BatchMaterial& other) const {
        return appliesAttributes == other.appliesAttributes && textureId == other.textureId &&
               programState == other.programState && blend.dst == other.blend.dst &&
               blend.src == other.blend.src;
    }

    /// Binds the texture on unit 0, sets the blend function and applies the program state with its
    /// built-ins for `modelView`. Main thread.
    void use(const Mat4& modelView) const;
};

} // namespace tessel
