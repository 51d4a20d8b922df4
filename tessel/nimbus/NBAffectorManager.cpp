/*
 * Answers two questions about a script's affector type word: which object to make, through the
 * type table, and which translator reads that type's own properties, through a word list inside
 * getTranslator. The two lists are separate, so an engine type needs its word spelled identically
 * in both. Types added at run time enter the type table only, and getTranslator does not consult
 * that table. Both lookups go through the one manager returned by Instance, which owns the
 * translators it hands out.
 */
#include "nimbus/NBAffectorManager.h"

#include <vector>

#include "nimbus/NBAffector.h"
#include "nimbus/NBAlignAffector.h"
#include "nimbus/NBBoxCollider.h"
#include "nimbus/NBCollisionAvoidanceAffector.h"
#include "nimbus/NBColorAffector.h"
#include "nimbus/NBFlockCenteringAffector.h"
#include "nimbus/NBForceFieldAffector.h"
#include "nimbus/NBGeometryRotator.h"
#include "nimbus/NBGravityAffector.h"
#include "nimbus/NBJetAffector.h"
#include "nimbus/NBLineAffector.h"
#include "nimbus/NBLinearForceAffector.h"
#include "nimbus/NBParticle3DInterParticleCollider.h"
#include "nimbus/NBParticleFollower.h"
#include "nimbus/NBPathFollower.h"
#include "nimbus/NBPlaneCollider.h"
#include "nimbus/NBRandomiser.h"
#include "nimbus/NBScaleAffector.h"
#include "nimbus/NBScaleVelocityAffector.h"
#include "nimbus/NBSineForceAffector.h"
#include "nimbus/NBSphereCollider.h"
#include "nimbus/NBTextureAnimator.h"
#include "nimbus/NBTextureRotator.h"
#include "nimbus/NBVelocityMatchingAffector.h"
#include "nimbus/NBVortexAffector.h"

namespace tessel {

namespace {

using Table = NBTypeTable<NBAffector>;

// The engine's affector types, one row per script type word, tried in order. "Dummy01" and "Dummy02"
// are known words with no type behind them, like any word missing here.
std::vector<Table::Row> engineTypes() {
    // A word here must also stand in getTranslator's list: with a row only here, the affector
    // could be created but its own properties would have no translator. The word is the script's
    // spelling, not the class's, so "Colour" makes an NBColorAffector.
    return {
        Table::rowOf<NBGravityAffector>("Gravity"),
        Table::rowOf<NBJetAffector>("Jet"),
        Table::rowOf<NBLinearForceAffector>("LinearForce"),
        Table::rowOf<NBSineForceAffector>("SineForce"),
        Table::rowOf<NBVortexAffector>("Vortex"),
        Table::rowOf<NBColorAffector>("Colour"),
        Table::rowOf<NBScaleAffector>("Scale"),
        Table::rowOf<NBScaleVelocityAffector>("ScaleVelocity"),
        Table::rowOf<NBGeometryRotator>("GeometryRotator"),
        Table::rowOf<NBTextureAnimator>("TextureAnimator"),
        Table::rowOf<NBTextureRotator>("TextureRotator"),
        Table::rowOf<NBLineAffector>("Line"),
        Table::rowOf<NBParticleFollower>("ParticleFollower"),
        Table::rowOf<NBPathFollower>("PathFollower"),
        Table::rowOf<NBRandomiser>("Randomiser"),
        Table::rowOf<NBAlignAffector>("Align"),
        Table::rowOf<NBFlockCenteringAffector>("FlockCentering"),
        Table::rowOf<NBVelocityMatchingAffector>("VelocityMatching"),
        Table::rowOf<NBCollisionAvoidanceAffector>("CollisionAvoidance"),
        Table::rowOf<NBBoxCollider>("BoxCollider"),
        Table::rowOf<NBParticle3DInterParticleCollider>("InterParticleCollider"),
        Table::rowOf<NBPlaneCollider>("PlaneCollider"),
        Table::rowOf<NBSphereCollider>("SphereCollider"),
        Table::rowOf<NBForceFieldAffector>("ForceField"),
    };
}

} // namespace

// The engine's rows go in before the manager can be reached, so a later addAffectorType finds
// words such as "Gravity" already taken.
NBAffectorManager::NBAffectorManager() : _types(engineTypes()) {}

NBAffectorManager* NBAffectorManager::Instance() {
    static NBAffectorManager s_instance;
    return &s_instance;
}

NBScriptTranslator* NBAffectorManager::getTranslator(const std::string& typeWord) {
    struct Entry {
        const char* typeWord;
        NBScriptTranslator* translator;
    };
    // Filled on each call with the addresses of this manager's members. The array dies on return,
    // but the translator pointed to lives as long as the manager, and the caller must not delete
    // it.
    const Entry entries[] = {
        {"Dummy01", &_baseForceTranslator},
        {"Gravity", &_gravityTranslator},
        {"Jet", &_jetTranslator},
        {"LinearForce", &_linearForceTranslator},
        {"SineForce", &_sineForceTranslator},
        {"Vortex", &_vortexTranslator},
        {"Colour", &_colourTranslator},
        {"Scale", &_scaleTranslator},
        {"ScaleVelocity", &_scaleVelocityTranslator},
        {"GeometryRotator", &_geometryRotatorTranslator},
        {"TextureAnimator", &_textureAnimatorTranslator},
        {"TextureRotator", &_textureRotatorTranslator},
        {"Line", &_lineTranslator},
        {"ParticleFollower", &_particleFollowerTranslator},
        {"PathFollower", &_pathFollowerTranslator},
        {"Randomiser", &_randomiserTranslator},
        {"Align", &_alignTranslator},
        {"FlockCentering", &_flockCenteringTranslator},
        {"VelocityMatching", &_velocityMatchingTranslator},
        {"CollisionAvoidance", &_collisionAvoidanceTranslator},
        {"Dummy02", &_baseColliderTranslator},
        {"BoxCollider", &_boxColliderTranslator},
        {"InterParticleCollider", &_interParticleColliderTranslator},
        {"PlaneCollider", &_planeColliderTranslator},
        {"SphereCollider", &_sphereColliderTranslator},
        {"ForceField", &_forceFieldTranslator},
    };
    // The comparison is of whole strings and case-sensitive: "Gravity" stops at the second entry,
    // while "gravity" or "Color" runs through the list and ends in null.
    for (const Entry& entry : entries) {
        if (typeWord == entry.typeWord) {
            return entry.translator;
        }
    }
    // A word registered through addAffectorType also ends here unless the list above happens to
    // hold it, so null does not prove that createAffector would fail.
    return nullptr;
}

// The result needs its own null test even after getTranslator found a translator: "Dummy01" has
// one there but no engine row here.
NBAffector* NBAffectorManager::createAffector(const std::string& typeWord) const {
    return _types.create(typeWord);
}

bool NBAffectorManager::addAffectorType(const std::string& typeWord, NBTypeTable<NBAffector>::Create create) {
    return _types.addType(typeWord, create);
}

} // namespace tessel
