// The node of a Nimbus particle effect, in two roles: the system made for a script, which holds its
// techniques as child nodes, and each technique, which owns emitters, affectors, observers, behaviour
// templates, one render and the particle pools, and runs the per-frame loop (NBParticleSystem3DUpdate.cpp).
// A technique may also be the prototype of emitted techniques: clones of it ride on technique particles
// of the technique that emits it, which drives them; the scheduler no longer updates the prototype.
// Loading a system from its script belongs to the script front end (script/NBParticleSystem3DLoad.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "nimbus/core/NBParticle3D.h"
#include "particle3d/ParticlePool.h"
#include "particle3d/ParticleSystem3D.h"

namespace tessel {

class NBAffector;
class NBBehaviour;
class NBEmitter;
class NBListener;
class NBObserver;
class NBRender;

class NBParticleSystem3D : public ParticleSystem3D {
public:
    /// Visual records a technique makes at most, whatever its quota.
    static constexpr unsigned int kMaxVisualRecords = 1u << 16;
    /// Records an emitted emitter or technique pool gets at most, whatever its quota.
    static constexpr unsigned int kMaxEmittedPoolRecords = 1u << 10;
    /// Records a technique makes at most together with every clone it emits (and theirs).
    static constexpr unsigned int kMaxRecordsWithClones = 1u << 20;

    /// A new, empty, stopped system with the defaults: quota 500, emitted quotas 50 (emitters) and 10
    /// (techniques), size 50 x 50 x 50, speed limit 9999 (off). Autoreleased; null when init fails.
    static NBParticleSystem3D* create();

    /// Loads the particle script at `filePath` (resolved through the file utilities) into this empty
    /// system: first the material scripts of the folder "materials" beside the script's folder (each
    /// folder read once per run; one outside the resource folders is not read), then initSystem. False
    /// when the script is missing or yields nothing; the system then stays empty and can still start.
    /// Main thread.
    bool initWithFilePath(const std::string& filePath);
    /// Compiles the script at `fullPath` and translates it into this system: its top-level objects set
    /// the system and add its techniques. False, with nothing changed, when it yields no nodes.
    bool initSystem(const std::string& fullPath);

    /// Stops, unprepares, deletes every record (releasing the clones they carry), releases the
    /// components and leaves every listener's list.
    ~NBParticleSystem3D() override;

    /// While enabled with live particles: the render's render, then the draw of every clone carried by a
    /// technique particle. Child techniques are drawn by the scene graph.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    /// The node's per-frame update: nothing while disabled, marked for emission or paused; once stopped,
    /// the live particles finish and the technique then stops itself for good.
    void update(float deltaSeconds) override;
    /// Always restarts: stops, force-stops, tells the render, observers, emitters and affectors, schedules
    /// the update and runs; then starts each child technique with this system as its parent.
    void startParticleSystem() override;
    /// Stops emitting (live particles finish their lives), and stops each child technique.
    void stopParticleSystem() override;
    /// Running to Paused, telling emitters and affectors; then pauses each child technique.
    void pauseParticleSystem() override;
    /// Paused to Running, telling emitters and affectors; then resumes each child technique.
    void resumeParticleSystem() override;
    /// Live visual particles, emitter particles and technique particles with the particles of the clones
    /// they carry.
    unsigned int getAliveParticleCount() const override;
    /// A new system with this one's settings and components and clones of its child techniques, in
    /// child order, with empty pools. Autoreleased.
    virtual NBParticleSystem3D* clone();
    /// Empties `system` (components, listeners, every record) and gives it this system's settings and
    /// copies of its components. Pools, listeners, clocks and the frame are not copied.
    virtual void copyAttributesTo(NBParticleSystem3D* system);

    /// Tells the components the technique stopped, unschedules the update and unprepares.
    void forceStopParticleSystem();
    /// The first time after a stop: prepares the render, behaviour templates, emitters and affectors,
    /// makes the particle records once for the life of the technique, and restarts the clock. On every
    /// call the technique's scale goes to its components (when it has emitters).
    void prepared();
    /// Returns every live particle to its pool and unprepares the components (also in the clones).
    void unPrepared();
    /// One frame of the technique; also called by an owning technique for the clone a technique
    /// particle carries.
    void updator(float deltaSeconds);
    void preUpdator(float deltaSeconds);
    void postUpdator(float deltaSeconds);
    /// Emits up to `count` particles of the emitter's kind into the pool it names, initialised and
    /// spread along their directions over the frame. Requests beyond the free records are dropped.
    /// Nothing while stopped.
    void executeEmitParticles(NBEmitter* emitter, unsigned int count, float deltaSeconds);
    /// While enabled: `count` particles from the emitter at once, none advanced along its direction.
    void forceEmission(NBEmitter* emitter, unsigned int count);
    /// Hands the scale to the render, the components and the clones carried by particles.
    void notifyRescaled(const Vec3& scale);
    /// With keep-local: moves the particle by the technique's movement in the last frame and returns
    /// true. False, position untouched, otherwise.
    bool makeParticleLocal(NBParticle3D* particle) {
        if (!_keepLocal) {
            return false;
        }
        particle->position += _lastPositionDiff;
        return true;
    }

    /// Adds the emitter (retained, pointed at this technique); null and one already added are ignored.
    void addEmitter(NBEmitter* emitter);
    /// Adds the affector (retained, pointed at this technique); null and one already added are ignored.
    void addAffector(NBAffector* affector);
    /// Adds the observer (retained, pointed at this technique); null and one already added are ignored.
    void addObserver(NBObserver* observer);
    /// Adds the template (retained, pointed at this technique) that every particle record gets a clone
    /// of; null and one already added are ignored.
    void addBehaviourTemplate(NBBehaviour* behaviourTemplate);
    /// Tells the listener of every emission and expiration; not retained. Null and a listener already in
    /// the list are ignored. A listener that dies leaves the list by itself.
    void addListener(NBListener* listener);
    /// Removes the listener, keeping the order of the others.
    void removeListener(NBListener* listener);
    /// The first component of the name (exact comparison), or null.
    NBEmitter* getEmitter(const std::string& name) const;
    NBAffector* getAffector(const std::string& name) const;
    NBObserver* getObserver(const std::string& name) const;
    void removeAllEmitters();
    void removeAllAffectors();
    void removeAllObservers();
    void removeAllBehaviourTemplates();
    const std::vector<NBEmitter*>& getEmitters() const { return _emitters; }
    const std::vector<NBObserver*>& getObservers() const { return _observers; }
    const std::vector<NBBehaviour*>& getBehaviourTemplates() const { return _behaviourTemplates; }
    const std::vector<NBListener*>& getListeners() const { return _listeners; }
    /// Adopts the render (retained, pointed at this technique), as ParticleSystem3D::setRender.
    void setRender(NBRender* render);
    NBRender* getRender() const;

    /// Own position for a technique marked for emission; the node-to-world translation otherwise.
    Vec3 getDerivedPosition() const;
    /// Own rotation for a technique marked for emission; the node-to-world rotation otherwise.
    Quaternion getDerivedOrientation() const;
    /// Own scale for a technique marked for emission; the node-to-world scale otherwise.
    Vec3 getDerivedScale() const;
    /// Whether `technique` is this one, the prototype this one was cloned from, or either of those for
    /// any technique above it in its chain of emission: a technique that emits one of these would clone
    /// itself without end.
    bool isInEmissionChain(const NBParticleSystem3D* technique) const;

    /// The emitted emitter or technique pool of the prototype's name, or null when there is none yet.
    const ParticlePool* getEmittedEmitterPool(const std::string& name) const;
    const ParticlePool* getEmittedTechniquePool(const std::string& name) const;
    /// Calls `visit` (pool, kind of particle it holds) with every pool of the technique: the visual pool,
    /// then each emitted emitter pool and each emitted technique pool, in name order. A visit may emit
    /// into the pools but must not delete the technique.
    template <typename Visit> void forEachPool(Visit&& visit) {
        visit(_particlePool, NBParticle3D::ParticleType::Visual);
        for (auto& [name, pool] : _emittedEmitterPools) {
            visit(pool, NBParticle3D::ParticleType::Emitter);
        }
        for (auto& [name, pool] : _emittedTechniquePools) {
            visit(pool, NBParticle3D::ParticleType::Technique);
        }
    }
    template <typename Visit> void forEachPool(Visit&& visit) const {
        visit(_particlePool, NBParticle3D::ParticleType::Visual);
        for (const auto& [name, pool] : _emittedEmitterPools) {
            visit(pool, NBParticle3D::ParticleType::Emitter);
        }
        for (const auto& [name, pool] : _emittedTechniquePools) {
            visit(pool, NBParticle3D::ParticleType::Technique);
        }
    }

    float getScaleVelocity() const { return _scaleVelocity; }
    void setScaleVelocity(float scaleVelocity) { _scaleVelocity = scaleVelocity; }
    float getTimeElapsedSinceStart() const { return _timeElapsedSinceStart; }
    float getDefaultWidth() const { return _defaultWidth; }
    void setDefaultWidth(float width) { _defaultWidth = width; }
    float getDefaultHeight() const { return _defaultHeight; }
    void setDefaultHeight(float height) { _defaultHeight = height; }
    float getDefaultDepth() const { return _defaultDepth; }
    void setDefaultDepth(float depth) { _defaultDepth = depth; }
    /// Limits the speed of the particles; the limit applies from the first call on.
    void setMaxVelocity(float maxVelocity);
    float getMaxVelocity() const { return _maxVelocity; }
    bool isMaxVelocitySet() const { return _maxVelocitySet; }
    unsigned int getEmittedEmitterQuota() const { return _emittedEmitterQuota; }
    void setEmittedEmitterQuota(unsigned int quota) { _emittedEmitterQuota = quota; }
    unsigned int getEmittedTechniqueQuota() const { return _emittedTechniqueQuota; }
    void setEmittedTechniqueQuota(unsigned int quota) { _emittedTechniqueQuota = quota; }
    const std::string& getMaterialName() const { return _materialName; }
    void setMaterialName(const std::string& name) { _materialName = name; }
    bool isMarkedForEmission() const { return _markedForEmission; }
    void setMarkedForEmission(bool marked) { _markedForEmission = marked; }
    /// The system that owns this technique (not retained), or null.
    /// Expires when this technique's particles are given back (unprepare) or deleted: a component that
    /// keeps a particle of this technique checks it before following the pointer.
    std::weak_ptr<const void> getParticleLifetime() const { return _particleLifetime; }
    NBParticleSystem3D* getParentParticleSystem() const { return _parentParticleSystem; }
    void setParentParticleSystem(NBParticleSystem3D* system) { _parentParticleSystem = system; }
    bool isPrepared() const { return _isPrepared; }
    bool isPoolPrepared() const { return _isPoolPrepared; }
    const Quaternion& getRotationOffset() const { return _rotationOffset; }
    const Vec3& getRotationCentre() const { return _rotationCentre; }
    const Vec3& getLastPositionDiff() const { return _lastPositionDiff; }

protected:
    NBParticleSystem3D();

    /// Runs every emitter not marked for emission (disabled ones too, so their repeat delay runs).
    void emitParticles(float deltaSeconds);
    /// Walks the visual pool, then each emitted emitter pool and each emitted technique pool in name
    /// order: live particles are processed, affected, drawn and moved, expiring ones released; every
    /// particle is shown to the observers.
    void processParticles(float deltaSeconds);
    void processMotion(NBParticle3D* particle, const Vec3& scale, float deltaSeconds);
    /// Turns the particle about the parent's rotation centre by the parent's last rotation, unless the
    /// render ignores it.
    void followParentRotation(NBParticle3D* particle) const;
    /// Cuts the particle's speed to the limit.
    void limitSpeed(NBParticle3D* particle) const;
    struct ParticleWalk;
    /// One pool of processParticles.
    void processPool(ParticlePool* pool, float deltaSeconds, ParticleWalk* walk);
    void initParticleForExpiration(NBParticle3D* particle, float deltaSeconds);
    /// The rotation the technique made since the last frame and the centre it turned about.
    void calculateRotationOffset();

    // What is left of kMaxRecordsWithClones while a technique and the clones it emits make records.
    struct RecordBudget {
        unsigned int remaining = kMaxRecordsWithClones;
        bool reported = false;
    };
    /// prepared, with the records this technique and the clones it makes may still make.
    void prepareWithin(RecordBudget* budget);

private:
    enum class ListenerCall { Emitted, Expired };

    /// The clone a technique or emitter record carries.
    static NBParticleSystem3D* techniqueOf(const Particle3D* record);
    static NBEmitter* emitterOf(const Particle3D* record);

    void makeRecords(RecordBudget* budget);
    /// Takes one record from the budget; false (with one log line per budget) when none is left.
    bool takeRecord(RecordBudget* budget);
    /// Deletes every record, releasing the clones they carry; the pools end empty.
    void deleteAllRecords();
    void clearListeners();
    /// Takes the technique off the listener's list of the techniques it joined.
    static void forgetTechnique(NBListener* listener, const NBParticleSystem3D* technique);
    void callListeners(ListenerCall call, NBParticle3D* particle);
    /// Clears the parent link of this technique and of the clones it carries where it points at `system`.
    void forgetParentSystem(const NBParticleSystem3D* system);

    std::vector<NBEmitter*> _emitters;
    std::vector<NBObserver*> _observers;
    std::map<std::string, ParticlePool> _emittedEmitterPools;
    std::map<std::string, ParticlePool> _emittedTechniquePools;
    unsigned int _emittedEmitterQuota = 50;
    unsigned int _emittedTechniqueQuota = 10;
    std::vector<NBBehaviour*> _behaviourTemplates;
    std::vector<NBListener*> _listeners;
    bool _isPrepared = false;
    bool _isPoolPrepared = false;
    float _scaleVelocity = 1.0f;
    float _timeElapsedSinceStart = 0.0f;
    Quaternion _rotationOffset;
    Vec3 _rotationCentre;
    float _defaultWidth = 50.0f;
    float _defaultHeight = 50.0f;
    float _defaultDepth = 50.0f;
    float _maxVelocity = 9999.0f;
    bool _maxVelocitySet = false;
    std::string _materialName;
    bool _markedForEmission = false;
    Vec3 _lastPositionDiff;
    Vec3 _lastPosition;
    Quaternion _lastOrientation;
    NBParticleSystem3D* _parentParticleSystem = nullptr;
    // Set on the clones a technique particle carries: the technique the clone was made from (compared,
    // never followed) and the technique whose pool holds it (which outlives it).
    const NBParticleSystem3D* _prototype = nullptr;
    NBParticleSystem3D* _emittingTechnique = nullptr;
    // Made anew at each prepare, dropped when the particles go back or are deleted.
    std::shared_ptr<const void> _particleLifetime;
};

} // namespace tessel
