// A command that draws every quad of a texture atlas in one call, with the atlas's texture, a program
// and a blend function. Sprite batch nodes, atlas nodes and labels queue one.
//
// The texture atlas is not part of this library yet: init (which reads the atlas's texture name) and
// the atlas's drawQuads step join it; until then execute applies the material only.
#pragma once

#include <GLES2/gl2.h>

#include "base/Types.h"
#include "math/Mat4.h"
#include "renderer/RenderCommand.h"

namespace tessel {

class GLProgram;
class TextureAtlas;

class BatchCommand : public RenderCommand {
public:
    BatchCommand();
    ~BatchCommand() override;

    /// Makes the program current with its built-ins for the model-view, binds the texture on unit 0 and
    /// sets the blend function. Nothing without a program. Main thread.
    void execute();

    GLuint getTextureID() const { return _textureID; }
    GLProgram* getGLProgram() const { return _shader; }
    const BlendFunc& getBlendType() const { return _blendType; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    const Mat4& getModelView() const { return _modelView; }

protected:
    GLuint _textureID = 0;
    GLProgram* _shader = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    TextureAtlas* _textureAtlas = nullptr;
    Mat4 _modelView;
};

} // namespace tessel
