// The base of the Nimbus renders: the basic particle render with a type word, the parent-rotation flag
// the technique reads, and the life-cycle hooks the technique calls. Subclasses queue the drawing.
#pragma once

#include <string>

#include "particle3d/Particle3DRender.h"

namespace tessel {

class NBParticle3D;

class NBRender : public Particle3DRender {
public:
    /// The technique prepares itself. The base does nothing.
    virtual void prepare();
    /// The technique is unprepared. The base does nothing.
    virtual void unPrepare();
    /// Once per live particle and frame, after the affectors; `firstParticle` for the first of the frame.
    /// The base does nothing.
    virtual void updateRender(NBParticle3D* particle, float deltaTime, bool firstParticle);
    /// A new render of the same kind with these attributes, autoreleased.
    virtual NBRender* clone() = 0;

    /// The basic render's attributes (the state block is shared, retained), then the type word. The
    /// parent-rotation flag belongs to each kind and is not copied.
    void copyAttributesTo(NBRender* render) const;

    /// When false, a technique that keeps no particles local under a parent that does turns its
    /// particles with the parent's rotation.
    bool isIgnoreParentRotation() const { return _ignoreParentRotation; }
    /// The script block's type word ("Billboard", "Beam"...); empty for a render made in code.
    const std::string& getRenderType() const { return _renderType; }
    void setRenderType(const std::string& type) { _renderType = type; }

protected:
    explicit NBRender(bool ignoreParentRotation) : _ignoreParentRotation(ignoreParentRotation) {}

    bool _ignoreParentRotation;
    std::string _renderType;
};

} // namespace tessel
