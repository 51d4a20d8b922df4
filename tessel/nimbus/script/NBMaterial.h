// One material of the material scripts: the texture, blending, depth and lighting settings that
// particle renders take by name.
#pragma once

#include <GLES2/gl2.h>

#include <string>

#include "base/Ref.h"
#include "base/Types.h"
#include "math/Vec4.h"

namespace tessel {

class NBMaterial : public Ref {
public:
    /// A new autoreleased material with the defaults below; null when it cannot be allocated.
    static NBMaterial* create();

    ~NBMaterial() override;

    /// The path of the material script the record came from.
    std::string fileName;
    /// The material's name; the key of the material cache.
    std::string name;
    bool lightingEnabled = true;
    Vec4 ambientColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 diffuseColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 specularColor{0.0f, 0.0f, 0.0f, 0.0f};
    Vec4 emissiveColor{0.0f, 0.0f, 0.0f, 0.0f};
    float shininess = 0.0f;
    BlendFunc blendFunc = BlendFunc::DISABLE;
    bool depthTest = true;
    bool depthWrite = true;
    /// The texture's file name as the script writes it.
    std::string textureFile;
    /// GL_CLAMP_TO_EDGE, GL_REPEAT or GL_MIRRORED_REPEAT.
    GLenum wrapMode = GL_CLAMP_TO_EDGE;

protected:
    NBMaterial() = default;
};

} // namespace tessel
