#include "nimbus/core/NBAffectorManager.h"

#include <vector>

#include "nimbus/affectors/NBAlignAffector.h"
#include "nimbus/affectors/NBBoxCollider.h"
#include "nimbus/affectors/NBCollisionAvoidanceAffector.h"
#include "nimbus/affectors/NBColorAffector.h"
#include "nimbus/affectors/NBFlockCenteringAffector.h"
#include "nimbus/affectors/NBForceFieldAffector.h"
#include "nimbus/affectors/NBGeometryRotator.h"
#include "nimbus/affectors/NBGravityAffector.h"
#include "nimbus/affectors/NBJetAffector.h"
#include "nimbus/affectors/NBLineAffector.h"
#include "nimbus/affectors/NBLinearForceAffector.h"
#include "nimbus/affectors/NBParticle3DInterParticleCollider.h"
#include "nimbus/affectors/NBParticleFollower.h"
#include "nimbus/affectors/NBPathFollower.h"
#include "nimbus/affectors/NBPlaneCollider.h"
#include "nimbus/affectors/NBRandomiser.h"
#include "nimbus/affectors/NBScaleAffector.h"
#include "nimbus/affectors/NBScaleVelocityAffector.h"
#include "nimbus/affectors/NBSineForceAffector.h"
#include "nimbus/affectors/NBSphereCollider.h"
#include "nimbus/affectors/NBTextureAnimator.h"
#include "nimbus/affectors/NBTextureRotator.h"
#include "nimbus/affectors/NBVelocityMatchingAffector.h"
#include "nimbus/affectors/NBVortexAffector.h"
#include "nimbus/core/NBAffector.h"

namespace tessel {

namespace {

using Table = NBTypeTable<NBAffector>;

// The engine's affector types, one row per script type word, tried in order. "Dummy01" and "Dummy02"
// are known words with no type behind them, like any word missing here.
std::vector<Table::Row> engineTypes() {
    return {
        Table::rowOf<NBAlignAffector>("Align"),
        Table::rowOf<NBBoxCollider>("BoxCollider"),
        Table::rowOf<NBCollisionAvoidanceAffector>("CollisionAvoidance"),
        Table::rowOf<NBColorAffector>("Colour"),
        Table::rowOf<NBFlockCenteringAffector>("FlockCentering"),
        Table::rowOf<NBForceFieldAffector>("ForceField"),
        Table::rowOf<NBGeometryRotator>("GeometryRotator"),
        Table::rowOf<NBGravityAffector>("Gravity"),
        Table::rowOf<NBParticle3DInterParticleCollider>("InterParticleCollider"),
        Table::rowOf<NBJetAffector>("Jet"),
        Table::rowOf<NBLineAffector>("Line"),
        Table::rowOf<NBLinearForceAffector>("LinearForce"),
        Table::rowOf<NBParticleFollower>("ParticleFollower"),
        Table::rowOf<NBPathFollower>("PathFollower"),
        Table::rowOf<NBPlaneCollider>("PlaneCollider"),
        Table::rowOf<NBRandomiser>("Randomiser"),
        Table::rowOf<NBScaleAffector>("Scale"),
        Table::rowOf<NBScaleVelocityAffector>("ScaleVelocity"),
        Table::rowOf<NBSineForceAffector>("SineForce"),
        Table::rowOf<NBSphereCollider>("SphereCollider"),
        Table::rowOf<NBTextureAnimator>("TextureAnimator"),
        Table::rowOf<NBTextureRotator>("TextureRotator"),
        Table::rowOf<NBVelocityMatchingAffector>("VelocityMatching"),
        Table::rowOf<NBVortexAffector>("Vortex"),
    };
}

} // namespace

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
    // In the order of the type words' positions.
    const Entry entries[] = {
        {"Align", &_alignTranslator},
        {"Dummy02", &_baseColliderTranslator},
        {"Dummy01", &_baseForceTranslator},
        {"BoxCollider", &_boxColliderTranslator},
        {"CollisionAvoidance", &_collisionAvoidanceTranslator},
        {"Colour", &_colourTranslator},
        {"FlockCentering", &_flockCenteringTranslator},
        {"ForceField", &_forceFieldTranslator},
        {"GeometryRotator", &_geometryRotatorTranslator},
        {"Gravity", &_gravityTranslator},
        {"InterParticleCollider", &_interParticleColliderTranslator},
        {"Jet", &_jetTranslator},
        {"Line", &_lineTranslator},
        {"LinearForce", &_linearForceTranslator},
        {"ParticleFollower", &_particleFollowerTranslator},
        {"PathFollower", &_pathFollowerTranslator},
        {"PlaneCollider", &_planeColliderTranslator},
        {"Randomiser", &_randomiserTranslator},
        {"Scale", &_scaleTranslator},
        {"ScaleVelocity", &_scaleVelocityTranslator},
        {"SineForce", &_sineForceTranslator},
        {"SphereCollider", &_sphereColliderTranslator},
        {"TextureAnimator", &_textureAnimatorTranslator},
        {"TextureRotator", &_textureRotatorTranslator},
        {"VelocityMatching", &_velocityMatchingTranslator},
        {"Vortex", &_vortexTranslator},
    };
    for (const Entry& entry : entries) {
        if (typeWord == entry.typeWord) {
            return entry.translator;
        }
    }
    return nullptr;
}

NBAffector* NBAffectorManager::createAffector(const std::string& typeWord) const {
    return _types.create(typeWord);
}

bool NBAffectorManager::addAffectorType(const std::string& typeWord, NBTypeTable<NBAffector>::Create create) {
    return _types.addType(typeWord, create);
}

} // namespace tessel
