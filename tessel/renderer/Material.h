// How a 3D mesh is drawn: a list of techniques, one of them current, under the material's render state.
// The 3D module makes materials from a program state; no material files are read.
#pragma once

#include <string>

#include "base/RefVector.h"
#include "renderer/RenderState.h"

namespace tessel {

class GLProgramState;
class Node;
class Technique;

class Material : public RenderState {
public:
    /// A new autoreleased material with one technique of one pass drawing with the program state; null
    /// when the technique cannot be made (a null program state).
    static Material* createWithGLStateProgram(GLProgramState* programState);

    /// Releases every technique.
    ~Material() override;

    /// Makes a technique of the program state, appends it and makes it current; false when it cannot be
    /// made.
    bool initWithGLProgramState(GLProgramState* programState);

    /// The technique that draws: the first one made, or the one set last.
    Technique* getTechnique() const { return _currentTechnique; }
    /// The first technique whose name equals `name` exactly, or null.
    Technique* getTechniqueByName(const std::string& name) const;
    Technique* getTechniqueByIndex(size_t index) const;
    size_t getTechniqueCount() const { return _techniques.size(); }
    const RefVector<Technique*>& getTechniques() const { return _techniques; }
    /// Appends the technique (retained) and makes this material its parent; the first one becomes
    /// current. Null is ignored.
    void addTechnique(Technique* technique);
    /// Makes the technique of that name current; nothing when there is none.
    void setTechnique(const std::string& name);

    /// The node the material draws for (not retained); nothing in the engine sets one yet.
    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }

    /// A new autoreleased material with this one's render state (not its name) and a clone of every
    /// technique; the clone's current technique is its first one named like this one's current.
    virtual Material* clone() const;

protected:
    Material() = default;

    /// Appends a clone of every technique to `copy` (made its parent) and makes current the clone named
    /// like this material's current technique. Subclasses' clones share it.
    void cloneTechniquesInto(Material* copy) const;

    RefVector<Technique*> _techniques;
    Technique* _currentTechnique = nullptr;
    Node* _target = nullptr;
};

} // namespace tessel
