// The basic 3D particle system: a node with a pool of particles, one emitter, a list of affectors and
// one render, run by the Stopped / Running / Paused state machine. Scripted systems derive from it and
// fill the pool; the base has no particles of its own and so never draws.
#pragma once

#include <cstdint>
#include <vector>

#include "2d/Node.h"
#include "base/Types.h"
#include "particle3d/ParticlePool.h"
#include "renderer/BlendProtocol.h"

namespace tessel {

class Particle3DAffector;
class Particle3DEmitter;
class Particle3DRender;

class ParticleSystem3D : public Node, public BlendProtocol {
public:
    enum class State { Stopped = 0, Running = 1, Paused = 2 };

    /// A stopped system without emitter, affectors or render, quota 0. Autoreleased; null when init
    /// fails.
    static ParticleSystem3D* create();

    /// Releases the affectors, the emitter and the render (each forgets this system); the records in
    /// the pool belong to the subclass that made them.
    ~ParticleSystem3D() override;

    /// The render's render with this system, while particles are alive and a render is set.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    /// While Running: for each active particle, oldest first, the emitter's updateEmitter, then each
    /// affector's updateAffector in list order. Nothing in the other states.
    void update(float deltaSeconds) override;

    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override;

    /// Stopped or Paused to Running: tells the render and schedules the per-frame update. Nothing
    /// when already Running.
    virtual void startParticleSystem();
    /// Running or Paused to Stopped: tells the render and unschedules the update. Nothing when Stopped.
    virtual void stopParticleSystem();
    /// Running to Paused; the update stays scheduled but does nothing. Other states stay.
    virtual void pauseParticleSystem();
    /// Paused to Running. Other states stay.
    virtual void resumeParticleSystem();
    /// The particles alive now; 0 in the base, which has none.
    virtual unsigned int getAliveParticleCount() const;

    State getState() const { return _state; }

    /// Adopts the emitter (retained; it is pointed at this system), releasing the old one. Null only
    /// drops the current one; the current emitter again changes nothing.
    void setEmitter(Particle3DEmitter* emitter);
    Particle3DEmitter* getEmitter() const { return _emitter; }

    /// Adopts the render (retained; it is pointed at this system), releasing the old one. Null only
    /// drops the current one; the current render again changes nothing.
    void setRender(Particle3DRender* render);
    Particle3DRender* getRender() const { return _render; }

    /// Appends the affector (retained; pointed at this system). Null and an affector already in the
    /// list are ignored.
    void addAffector(Particle3DAffector* affector);
    /// Releases every affector and empties the list.
    void removeAllAffectors();
    const std::vector<Particle3DAffector*>& getAffectors() const { return _affectors; }

    /// The most particles alive at once (subclasses set their own default).
    void setParticleQuota(unsigned int quota) { _particleQuota = quota; }
    unsigned int getParticleQuota() const { return _particleQuota; }
    /// Particles stay in the system's local space.
    void setKeepLocal(bool keepLocal) { _keepLocal = keepLocal; }
    bool isKeepLocal() const { return _keepLocal; }
    /// A disabled system is neither updated nor drawn by subclasses.
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    ParticlePool& getParticlePool() { return _particlePool; }
    const ParticlePool& getParticlePool() const { return _particlePool; }

protected:
    ParticleSystem3D();

    State _state = State::Stopped;
    Particle3DEmitter* _emitter = nullptr;
    std::vector<Particle3DAffector*> _affectors;
    Particle3DRender* _render = nullptr;
    ParticlePool _particlePool;
    unsigned int _particleQuota = 0;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    bool _keepLocal = false;
    bool _isEnabled = true;
};

} // namespace tessel
