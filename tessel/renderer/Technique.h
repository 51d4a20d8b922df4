// A way of drawing a 3D mesh: the passes that each draw it once, under the render state the technique
// inherits from its material.
#pragma once

#include <string>

#include "base/RefVector.h"
#include "renderer/RenderState.h"

namespace tessel {

class GLProgramState;
class Material;
class Pass;

class Technique : public RenderState {
public:
    /// A new autoreleased technique of the material (its parent) with one pass drawing with the program
    /// state. Null when the pass cannot be made (a null program state).
    static Technique* createWithGLProgramState(Material* material, GLProgramState* programState);

    /// Releases every pass.
    ~Technique() override;

    /// Appends the pass (retained). Null is ignored.
    void addPass(Pass* pass);
    /// The pass at the index, or null past the end.
    Pass* getPassByIndex(size_t index) const;
    size_t getPassCount() const { return _passes.size(); }
    const RefVector<Pass*>& getPasses() const { return _passes; }

    /// A copy of the name.
    std::string getName() const { return _name; }

    /// A new autoreleased technique with the same name and render state and a clone of every pass, in
    /// order, each with the new technique as its parent. The caller sets the parent.
    Technique* clone() const;

protected:
    Technique() = default;

    RefVector<Pass*> _passes;
};

} // namespace tessel
