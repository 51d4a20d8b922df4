// The registration of the engine's component types: every type word a particle script may name, with
// the class it makes and the translator of its own properties, in one place above the concrete types.
// The managers of the core take these rows when they are first made (core/NBEngineTypes.h).
#include <vector>

#include "nimbus/affectors/NBAlignAffector.h"
#include "nimbus/affectors/NBAlignAffectorTranslator.h"
#include "nimbus/affectors/NBBaseColliderTranslator.h"
#include "nimbus/affectors/NBBaseForceAffectorTranslator.h"
#include "nimbus/affectors/NBBoxCollider.h"
#include "nimbus/affectors/NBBoxColliderTranslator.h"
#include "nimbus/affectors/NBCollisionAvoidanceAffector.h"
#include "nimbus/affectors/NBCollisionAvoidanceAffectorTranslator.h"
#include "nimbus/affectors/NBColorAffector.h"
#include "nimbus/affectors/NBColorAffectorTranslator.h"
#include "nimbus/affectors/NBFlockCenteringAffector.h"
#include "nimbus/affectors/NBFlockCenteringAffectorTranslator.h"
#include "nimbus/affectors/NBForceFieldAffector.h"
#include "nimbus/affectors/NBForceFieldAffectorTranslator.h"
#include "nimbus/affectors/NBGeometryRotator.h"
#include "nimbus/affectors/NBGeometryRotatorTranslator.h"
#include "nimbus/affectors/NBGravityAffector.h"
#include "nimbus/affectors/NBGravityAffectorTranslator.h"
#include "nimbus/affectors/NBInterParticleColliderTranslator.h"
#include "nimbus/affectors/NBJetAffector.h"
#include "nimbus/affectors/NBJetAffectorTranslator.h"
#include "nimbus/affectors/NBLineAffector.h"
#include "nimbus/affectors/NBLineAffectorTranslator.h"
#include "nimbus/affectors/NBLinearForceAffector.h"
#include "nimbus/affectors/NBLinearForceAffectorTranslator.h"
#include "nimbus/affectors/NBParticle3DInterParticleCollider.h"
#include "nimbus/affectors/NBParticleFollower.h"
#include "nimbus/affectors/NBParticleFollowerTranslator.h"
#include "nimbus/affectors/NBPathFollower.h"
#include "nimbus/affectors/NBPathFollowerTranslator.h"
#include "nimbus/affectors/NBPlaneCollider.h"
#include "nimbus/affectors/NBPlaneColliderTranslator.h"
#include "nimbus/affectors/NBRandomiser.h"
#include "nimbus/affectors/NBRandomiserTranslator.h"
#include "nimbus/affectors/NBScaleAffector.h"
#include "nimbus/affectors/NBScaleAffectorTranslator.h"
#include "nimbus/affectors/NBScaleVelocityAffector.h"
#include "nimbus/affectors/NBScaleVelocityAffectorTranslator.h"
#include "nimbus/affectors/NBSineForceAffector.h"
#include "nimbus/affectors/NBSineForceAffectorTranslator.h"
#include "nimbus/affectors/NBSphereCollider.h"
#include "nimbus/affectors/NBSphereColliderTranslator.h"
#include "nimbus/affectors/NBTextureAnimator.h"
#include "nimbus/affectors/NBTextureAnimatorTranslator.h"
#include "nimbus/affectors/NBTextureRotator.h"
#include "nimbus/affectors/NBTextureRotatorTranslator.h"
#include "nimbus/affectors/NBVelocityMatchingAffector.h"
#include "nimbus/affectors/NBVelocityMatchingAffectorTranslator.h"
#include "nimbus/affectors/NBVortexAffector.h"
#include "nimbus/affectors/NBVortexAffectorTranslator.h"
#include "nimbus/behaviours/NBSlaveBehaviour.h"
#include "nimbus/behaviours/NBSlaveBehaviourTranslator.h"
#include "nimbus/core/NBEngineTypes.h"
#include "nimbus/emitters/NBCircleEmitter.h"
#include "nimbus/emitters/NBCircleEmitterTranslator.h"
#include "nimbus/emitters/NBLineEmitter.h"
#include "nimbus/emitters/NBLineEmitterTranslator.h"
#include "nimbus/emitters/NBMeshSurfaceEmitter.h"
#include "nimbus/emitters/NBMeshSurfaceEmitterTranslator.h"
#include "nimbus/emitters/NBPointEmitter.h"
#include "nimbus/emitters/NBPointEmitterTranslator.h"
#include "nimbus/emitters/NBPositionEmitter.h"
#include "nimbus/emitters/NBPositionEmitterTranslator.h"
#include "nimbus/emitters/NBSlaveEmitter.h"
#include "nimbus/emitters/NBSlaveEmitterTranslator.h"
#include "nimbus/emitters/NBSphereSurfaceEmitter.h"
#include "nimbus/emitters/NBSphereSurfaceEmitterTranslator.h"
#include "nimbus/emitters/TSNBBoxEmitter.h"
#include "nimbus/emitters/TSNBBoxEmitterTranslator.h"
#include "nimbus/handlers/NBDoAffectorEventHandler.h"
#include "nimbus/handlers/NBDoAffectorEventHandlerTranslator.h"
#include "nimbus/handlers/NBDoEnableComponentEventHandler.h"
#include "nimbus/handlers/NBDoEnableComponentEventHandlerTranslator.h"
#include "nimbus/handlers/NBDoExpireEventHandler.h"
#include "nimbus/handlers/NBDoExpireEventHandlerTranslator.h"
#include "nimbus/handlers/NBDoFreezeEventHandler.h"
#include "nimbus/handlers/NBDoFreezeEventHandlerTranslator.h"
#include "nimbus/handlers/NBDoPlacementParticleEventHandler.h"
#include "nimbus/handlers/NBDoPlacementParticleEventHandlerTranslator.h"
#include "nimbus/handlers/NBDoScaleEventHandler.h"
#include "nimbus/handlers/NBDoScaleEventHandlerTranslator.h"
#include "nimbus/handlers/NBDoStopSystemEventHandler.h"
#include "nimbus/handlers/NBDoStopSystemEventHandlerTranslator.h"
#include "nimbus/observers/NBOnClearObserver.h"
#include "nimbus/observers/NBOnClearObserverTranslator.h"
#include "nimbus/observers/NBOnCollisionObserver.h"
#include "nimbus/observers/NBOnCollisionObserverTranslator.h"
#include "nimbus/observers/NBOnCountObserver.h"
#include "nimbus/observers/NBOnCountObserverTranslator.h"
#include "nimbus/observers/NBOnEmissionObserver.h"
#include "nimbus/observers/NBOnEmissionObserverTranslator.h"
#include "nimbus/observers/NBOnEventFlagObserver.h"
#include "nimbus/observers/NBOnEventFlagObserverTranslator.h"
#include "nimbus/observers/NBOnExpireObserver.h"
#include "nimbus/observers/NBOnExpireObserverTranslator.h"
#include "nimbus/observers/NBOnPositionObserver.h"
#include "nimbus/observers/NBOnPositionObserverTranslator.h"
#include "nimbus/observers/NBOnQuotaObserver.h"
#include "nimbus/observers/NBOnQuotaObserverTranslator.h"
#include "nimbus/observers/NBOnRandomObserver.h"
#include "nimbus/observers/NBOnRandomObserverTranslator.h"
#include "nimbus/observers/NBOnTimeObserver.h"
#include "nimbus/observers/NBOnTimeObserverTranslator.h"
#include "nimbus/observers/NBOnVelocityObserver.h"
#include "nimbus/observers/NBOnVelocityObserverTranslator.h"

namespace tessel {

namespace {

// One translator of each type, built in this order on first use and destroyed in reverse at exit; a
// translator keeps nothing between sections, so one serves every script.
struct EmitterTranslators {
    // The fields follow the order of the rows in engineEmitterTypes, and those rows are their only
    // users. A new emitter needs a field here and a row there; a field without a row would be
    // built but no script word would lead to it.
    TSNBBoxEmitterTranslator box;
    NBCircleEmitterTranslator circle;
    NBLineEmitterTranslator line;
    NBMeshSurfaceEmitterTranslator meshSurface;
    NBPointEmitterTranslator point;
    NBPositionEmitterTranslator position;
    // Belongs to the emitter word "Slave". The behaviour table has the same word with a translator
    // of its own, and the two do not clash because each kind of component has a separate table.
    NBSlaveEmitterTranslator slave;
    NBSphereSurfaceEmitterTranslator sphereSurface;
};

// Besides the translators paired with a concrete affector, this holds two that stand for a family,
// baseCollider and baseForce. Every field is reached by address from a row of engineAffectorTypes,
// so the object must outlive those rows.
struct AffectorTranslators {
    NBAlignAffectorTranslator align;
    // Reached through the word "Dummy02", whose row has a null create function: the row supplies
    // this translator and no object.
    NBBaseColliderTranslator baseCollider;
    // Reached through "Dummy01" in the same way. The numbers do not follow the field order, so
    // take care not to swap the two words.
    NBBaseForceAffectorTranslator baseForce;
    NBBoxColliderTranslator boxCollider;
    NBCollisionAvoidanceAffectorTranslator collisionAvoidance;
    // The script word is "Colour" while the class is NBColorAffector. Scripts depend on the word,
    // so bringing the spellings into line would stop existing ones from finding the type.
    NBColorAffectorTranslator colour;
    NBFlockCenteringAffectorTranslator flockCentering;
    NBForceFieldAffectorTranslator forceField;
    NBGeometryRotatorTranslator geometryRotator;
    NBGravityAffectorTranslator gravity;
    // Paired with NBParticle3DInterParticleCollider, whose name does not match the translator's;
    // the row is what ties them together.
    NBInterParticleColliderTranslator interParticleCollider;
    NBJetAffectorTranslator jet;
    // The word "Line" also names an emitter. The tables are separate, so this translator is not
    // mixed up with the one in EmitterTranslators.
    NBLineAffectorTranslator line;
    NBLinearForceAffectorTranslator linearForce;
    NBParticleFollowerTranslator particleFollower;
    NBPathFollowerTranslator pathFollower;
    NBPlaneColliderTranslator planeCollider;
    NBRandomiserTranslator randomiser;
    NBScaleAffectorTranslator scale;
    NBScaleVelocityAffectorTranslator scaleVelocity;
    NBSineForceAffectorTranslator sineForce;
    NBSphereColliderTranslator sphereCollider;
    NBTextureAnimatorTranslator textureAnimator;
    NBTextureRotatorTranslator textureRotator;
    NBVelocityMatchingAffectorTranslator velocityMatching;
    NBVortexAffectorTranslator vortex;
};

// Each field serves one row of engineObserverTypes, in the same order. The rows keep plain
// addresses of these fields, so an object of this type must not be a temporary.
struct ObserverTranslators {
    NBOnClearObserverTranslator onClear;
    NBOnCollisionObserverTranslator onCollision;
    NBOnCountObserverTranslator onCount;
    NBOnEmissionObserverTranslator onEmission;
    NBOnEventFlagObserverTranslator onEventFlag;
    NBOnExpireObserverTranslator onExpire;
    NBOnPositionObserverTranslator onPosition;
    NBOnQuotaObserverTranslator onQuota;
    NBOnRandomObserverTranslator onRandom;
    NBOnTimeObserverTranslator onTime;
    NBOnVelocityObserverTranslator onVelocity;
};

// Each field serves one row of engineEventHandlerTypes, in the same order. A handler type added
// here also needs its row, or its translator stays out of reach of scripts.
struct EventHandlerTranslators {
    NBDoAffectorEventHandlerTranslator doAffector;
    NBDoEnableComponentEventHandlerTranslator doEnableComponent;
    NBDoExpireEventHandlerTranslator doExpire;
    NBDoFreezeEventHandlerTranslator doFreeze;
    NBDoPlacementParticleEventHandlerTranslator doPlacementParticle;
    NBDoScaleEventHandlerTranslator doScale;
    NBDoStopSystemEventHandlerTranslator doStopSystem;
};

} // namespace

// "Vertex" is a known word with no emitter behind it, like any word missing here.
std::vector<NBTypeTable<NBEmitter>::Row> engineEmitterTypes() {
    using Table = NBTypeTable<NBEmitter>;
    // Static because the returned rows point into it: a plain local would be gone on return and
    // leave every translator pointer dangling. The first call builds all the translators, and
    // later calls reuse them.
    static EmitterTranslators s_translators;
    // Must stay a reference. A copy would live on the stack, and the addresses taken below would
    // die with it.
    EmitterTranslators& t = s_translators;
    // Each row joins a script word, the class it makes and the translator for that class. For
    // example, "Position" leads to NBPositionEmitter and t.position, whose translator accepts only
    // an NBPositionEmitter as the parent context; pairing a class with another type's translator
    // would leave its properties unhandled.
    return {
        Table::rowOf<TSNBBoxEmitter>("Box", &t.box),
        Table::rowOf<NBCircleEmitter>("Circle", &t.circle),
        Table::rowOf<NBLineEmitter>("Line", &t.line),
        Table::rowOf<NBMeshSurfaceEmitter>("MeshSurface", &t.meshSurface),
        Table::rowOf<NBPointEmitter>("Point", &t.point),
        Table::rowOf<NBPositionEmitter>("Position", &t.position),
        Table::rowOf<NBSlaveEmitter>("Slave", &t.slave),
        Table::rowOf<NBSphereSurfaceEmitter>("SphereSurface", &t.sphereSurface),
    };
}

// "Dummy01" and "Dummy02" make no affector: they name the translators every force and every collider
// falls back to.
std::vector<NBTypeTable<NBAffector>::Row> engineAffectorTypes() {
    using Table = NBTypeTable<NBAffector>;
    // Static locals are destroyed in the reverse order of their completed construction. A static
    // manager that calls this function from its constructor is therefore finished after the
    // translators and destroyed before them, so its rows do not outlive what they point to.
    static AffectorTranslators s_translators;
    AffectorTranslators& t = s_translators;
    // Two forms of row are mixed here. rowOf names a class to make, while the braced rows spell
    // out word, create function and translator by hand so that the create function can be null.
    // Code that creates from a row has to allow for that null.
    return {
        Table::rowOf<NBAlignAffector>("Align", &t.align),
        {"Dummy02", nullptr, &t.baseCollider},
        {"Dummy01", nullptr, &t.baseForce},
        Table::rowOf<NBBoxCollider>("BoxCollider", &t.boxCollider),
        Table::rowOf<NBCollisionAvoidanceAffector>("CollisionAvoidance", &t.collisionAvoidance),
        Table::rowOf<NBColorAffector>("Colour", &t.colour),
        Table::rowOf<NBFlockCenteringAffector>("FlockCentering", &t.flockCentering),
        Table::rowOf<NBForceFieldAffector>("ForceField", &t.forceField),
        Table::rowOf<NBGeometryRotator>("GeometryRotator", &t.geometryRotator),
        Table::rowOf<NBGravityAffector>("Gravity", &t.gravity),
        Table::rowOf<NBParticle3DInterParticleCollider>("InterParticleCollider", &t.interParticleCollider),
        Table::rowOf<NBJetAffector>("Jet", &t.jet),
        Table::rowOf<NBLineAffector>("Line", &t.line),
        Table::rowOf<NBLinearForceAffector>("LinearForce", &t.linearForce),
        Table::rowOf<NBParticleFollower>("ParticleFollower", &t.particleFollower),
        Table::rowOf<NBPathFollower>("PathFollower", &t.pathFollower),
        Table::rowOf<NBPlaneCollider>("PlaneCollider", &t.planeCollider),
        Table::rowOf<NBRandomiser>("Randomiser", &t.randomiser),
        Table::rowOf<NBScaleAffector>("Scale", &t.scale),
        Table::rowOf<NBScaleVelocityAffector>("ScaleVelocity", &t.scaleVelocity),
        Table::rowOf<NBSineForceAffector>("SineForce", &t.sineForce),
        Table::rowOf<NBSphereCollider>("SphereCollider", &t.sphereCollider),
        Table::rowOf<NBTextureAnimator>("TextureAnimator", &t.textureAnimator),
        Table::rowOf<NBTextureRotator>("TextureRotator", &t.textureRotator),
        Table::rowOf<NBVelocityMatchingAffector>("VelocityMatching", &t.velocityMatching),
        Table::rowOf<NBVortexAffector>("Vortex", &t.vortex),
    };
}

// Returns a new vector on each call, but the translator pointers in it are the same every time, so
// two tables built from it would share one set of translators.
std::vector<NBTypeTable<NBObserver>::Row> engineObserverTypes() {
    using Table = NBTypeTable<NBObserver>;
    // The language guarantees that this is initialised once, even if two threads make the first
    // call together. That covers construction only, not later use of the translators.
    static ObserverTranslators s_translators;
    ObserverTranslators& t = s_translators;
    // Words are matched exactly and with case, so "OnClear" finds NBOnClearObserver and "onclear"
    // finds nothing. Each word appears once in the table; a new row needs a word not yet used
    // here.
    return {
        Table::rowOf<NBOnClearObserver>("OnClear", &t.onClear),
        Table::rowOf<NBOnCollisionObserver>("OnCollision", &t.onCollision),
        Table::rowOf<NBOnCountObserver>("OnCount", &t.onCount),
        Table::rowOf<NBOnEmissionObserver>("OnEmission", &t.onEmission),
        Table::rowOf<NBOnEventFlagObserver>("OnEventFlag", &t.onEventFlag),
        Table::rowOf<NBOnExpireObserver>("OnExpire", &t.onExpire),
        Table::rowOf<NBOnPositionObserver>("OnPosition", &t.onPosition),
        Table::rowOf<NBOnQuotaObserver>("OnQuota", &t.onQuota),
        Table::rowOf<NBOnRandomObserver>("OnRandom", &t.onRandom),
        Table::rowOf<NBOnTimeObserver>("OnTime", &t.onTime),
        Table::rowOf<NBOnVelocityObserver>("OnVelocity", &t.onVelocity),
    };
}

// Builds the handler rows in the same way as the other tables: translators that last until exit,
// and a vector handed to the caller by value. The caller may keep or change its vector without
// affecting another caller's.
std::vector<NBTypeTable<NBEventHandler>::Row> engineEventHandlerTypes() {
    using Table = NBTypeTable<NBEventHandler>;
    // Kept for the life of the program, since the rows below hold addresses of its fields and are
    // used long after this call returns.
    static EventHandlerTranslators s_translators;
    EventHandlerTranslators& t = s_translators;
    // The word is the class name without its NB prefix and EventHandler ending, as in "DoScale"
    // for NBDoScaleEventHandler. The words are plain literals, so renaming a class leaves the
    // scripts working as long as the literal stays.
    return {
        Table::rowOf<NBDoAffectorEventHandler>("DoAffector", &t.doAffector),
        Table::rowOf<NBDoEnableComponentEventHandler>("DoEnableComponent", &t.doEnableComponent),
        Table::rowOf<NBDoExpireEventHandler>("DoExpire", &t.doExpire),
        Table::rowOf<NBDoFreezeEventHandler>("DoFreeze", &t.doFreeze),
        Table::rowOf<NBDoPlacementParticleEventHandler>("DoPlacementParticle", &t.doPlacementParticle),
        Table::rowOf<NBDoScaleEventHandler>("DoScale", &t.doScale),
        Table::rowOf<NBDoStopSystemEventHandler>("DoStopSystem", &t.doStopSystem),
    };
}

// The behaviour table has a single type, so its translator is a static of its own and not a field
// of a struct. A second type would need another static, or a struct like those above.
std::vector<NBTypeTable<NBBehaviour>::Row> engineBehaviourTypes() {
    using Table = NBTypeTable<NBBehaviour>;
    // Static for the same reason as the structs: the row stores its address, which must stay valid
    // after the return.
    static NBSlaveBehaviourTranslator s_slaveTranslator;
    // "Slave" here makes an NBSlaveBehaviour; in the emitter table the same word makes an
    // NBSlaveEmitter. Which one a script gets depends on the table that is asked.
    return {
        Table::rowOf<NBSlaveBehaviour>("Slave", &s_slaveTranslator),
    };
}

} // namespace tessel
