// One drawing of a 3D mesh: a program state, the binding of the mesh's attributes to it, and the
// fixed-function states of its render state (inherited from its technique and material).
#pragma once

#include "renderer/RenderState.h"

namespace tessel {

class GLProgramState;
class Technique;
class VertexAttribBinding;
struct Mat4;

class Pass : public RenderState {
public:
    /// A new autoreleased pass of the technique (its parent) drawing with the program state (retained).
    /// Null for a null program state.
    static Pass* createWithGLProgramState(Technique* technique, GLProgramState* programState);

    /// Releases the program state and the attribute binding.
    ~Pass() override;

    /// bind(modelView, true).
    void bind(const Mat4& modelView);
    /// Binds the attribute binding when asked and there is one, uses the program with its built-ins for
    /// the model-view, sends its uniforms, then binds the render-state hierarchy. Main thread.
    void bind(const Mat4& modelView, bool bindAttributes);
    /// Puts every changed fixed-function state back to its default and unbinds the attribute binding.
    void unbind();

    GLProgramState* getGLProgramState() const { return _glProgramState; }
    /// Retains the new binding and releases the old one.
    void setVertexAttribBinding(VertexAttribBinding* binding);
    VertexAttribBinding* getVertexAttribBinding() const { return _vertexAttribBinding; }

    /// A new autoreleased pass with this one's render state, a clone of its program state and the same
    /// attribute binding. The caller sets the parent.
    Pass* clone() const;

protected:
    Pass() = default;

    GLProgramState* _glProgramState = nullptr;
    VertexAttribBinding* _vertexAttribBinding = nullptr;
};

} // namespace tessel
