// A command drawing one Primitive of vertex data with a texture, program state and blend function.
#pragma once

#include <GLES2/gl2.h>

#include "base/Types.h"
#include "math/Mat4.h"
#include "renderer/RenderCommand.h"

namespace tessel {

class GLProgramState;
class Primitive;
class Renderer;

class PrimitiveCommand : public RenderCommand {
public:
    PrimitiveCommand();
    ~PrimitiveCommand() override;

    /// RenderCommand::init, then stores the texture, program state and primitive (none retained: they
    /// must live until the frame is drawn), the blend function and a copy of the matrix.
    void init(float globalOrder, GLuint textureId, GLProgramState* programState, const BlendFunc& blendFunc,
              Primitive* primitive, const Mat4& modelView, uint32_t flags);

    /// Binds the texture on unit 0, sets the blend function, applies the program state, draws the
    /// primitive and counts one draw call and the primitive's count on `renderer` (when not null).
    /// Nothing without a primitive or a program state. Main thread.
    void execute(Renderer* renderer) const;

    GLuint getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _programState; }
    const BlendFunc& getBlendType() const { return _blendType; }
    Primitive* getPrimitive() const { return _primitive; }
    const Mat4& getModelView() const { return _modelView; }

protected:
    GLuint _textureID = 0;
    GLProgramState* _programState = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    Primitive* _primitive = nullptr;
    Mat4 _modelView;
};

} // namespace tessel
