// The base of the renders of 3D particle systems: the GL state block the particles are drawn with and
// the attributes a copy takes along. Subclasses queue the actual drawing.
#pragma once

#include "base/Ref.h"
#include "base/Types.h"
#include "math/Mat4.h"
#include "math/Vec3.h"
#include "renderer/RenderState.h"

namespace tessel {

class ParticleSystem3D;
class Renderer;

class Particle3DRender : public Ref {
public:
    /// Releases the state block.
    ~Particle3DRender() override;

    /// Queues the system's particles for drawing with `transform`. Called from the system's draw while
    /// it has live particles.
    virtual void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system) = 0;
    /// The system started: the particles show.
    virtual void notifyStart();
    /// The system stopped: the particles are hidden.
    virtual void notifyStop();
    /// The system's scale, for renders that size particles by it.
    virtual void notifyRescaled(const Vec3& scale);

    /// Gives `render` this render's state block (both share it from then on; the other's old block is
    /// released) and copies visibility, renderer scale, depth test and depth write. Nothing for null or
    /// this render itself.
    void copyAttributesTo(Particle3DRender* render) const;

    /// Sets the flag and the block's depth test.
    void setDepthTest(bool enabled);
    /// Sets the flag and the block's depth writes.
    void setDepthWrite(bool enabled);
    /// Sets the block's blend factors.
    void setBlendFunc(const BlendFunc& blendFunc);

    /// The system that draws with this render (not retained), or null.
    ParticleSystem3D* getParticleSystem() const { return _particleSystem; }
    void setParticleSystem(ParticleSystem3D* system) { _particleSystem = system; }
    /// Culling off (back faces named), depth test and writes off, blending on, until changed. Null only
    /// when no block could be made.
    RenderState::StateBlock* getStateBlock() const { return _stateBlock; }
    bool isVisible() const { return _isVisible; }
    const Vec3& getRendererScale() const { return _rendererScale; }
    /// The depth-test flag starts true while the block's depth test starts off: the flag is what a copy
    /// takes along, the block is what is drawn with.
    bool isDepthTest() const { return _depthTest; }
    bool isDepthWrite() const { return _depthWrite; }

protected:
    Particle3DRender();

    ParticleSystem3D* _particleSystem = nullptr;
    RenderState::StateBlock* _stateBlock = nullptr;
    bool _isVisible = true;
    Vec3 _rendererScale{1.0f, 1.0f, 1.0f};
    bool _depthTest = true;
    bool _depthWrite = false;
};

} // namespace tessel
