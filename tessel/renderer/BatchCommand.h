// A command that draws every quad of a texture atlas in one call, with the atlas's texture, a program
// and a blend function. Sprite batch nodes queue one.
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

    /// Takes the atlas's texture name and keeps the program, blend function and atlas (none owned) and a
    /// copy of the matrix.
    void init(float globalOrder, GLProgram* program, const BlendFunc& blendType, TextureAtlas* textureAtlas,
              const Mat4& modelView, uint32_t flags);

    /// Makes the program current with its built-ins for the model-view, binds the texture on unit 0, sets
    /// the blend function and draws every quad of the atlas. Nothing without a program or an atlas. Main
    /// thread.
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
