// The registry of affector type words: which class a script's type word makes and which translator reads
// that type's own properties. Techniques also use it to copy their affectors (a copy is a new affector of the
// same type word, filled by copyAttributesTo).
#pragma once

#include <string>

#include "nimbus/NBAlignAffectorTranslator.h"
#include "nimbus/NBBaseColliderTranslator.h"
#include "nimbus/NBBaseForceAffectorTranslator.h"
#include "nimbus/NBBoxColliderTranslator.h"
#include "nimbus/NBCollisionAvoidanceAffectorTranslator.h"
#include "nimbus/NBColorAffectorTranslator.h"
#include "nimbus/NBFlockCenteringAffectorTranslator.h"
#include "nimbus/NBForceFieldAffectorTranslator.h"
#include "nimbus/NBGeometryRotatorTranslator.h"
#include "nimbus/NBGravityAffectorTranslator.h"
#include "nimbus/NBInterParticleColliderTranslator.h"
#include "nimbus/NBJetAffectorTranslator.h"
#include "nimbus/NBLineAffectorTranslator.h"
#include "nimbus/NBLinearForceAffectorTranslator.h"
#include "nimbus/NBParticleFollowerTranslator.h"
#include "nimbus/NBPathFollowerTranslator.h"
#include "nimbus/NBPlaneColliderTranslator.h"
#include "nimbus/NBRandomiserTranslator.h"
#include "nimbus/NBScaleAffectorTranslator.h"
#include "nimbus/NBScaleVelocityAffectorTranslator.h"
#include "nimbus/NBSineForceAffectorTranslator.h"
#include "nimbus/NBSphereColliderTranslator.h"
#include "nimbus/NBTextureAnimatorTranslator.h"
#include "nimbus/NBTextureRotatorTranslator.h"
#include "nimbus/NBTypeTable.h"
#include "nimbus/NBVelocityMatchingAffectorTranslator.h"
#include "nimbus/NBVortexAffectorTranslator.h"

namespace tessel {

class NBAffector;
class NBScriptTranslator;

class NBAffectorManager {
public:
    /// The single manager, made on first use (safe against two first uses at once), destroyed at exit.
    static NBAffectorManager* Instance();

    /// The translator of the type's own properties (owned by the manager), or null for a word with no
    /// engine type. "Dummy01" and "Dummy02" have the translators every force and every collider fall
    /// back to, but make no affector.
    NBScriptTranslator* getTranslator(const std::string& typeWord);
    /// A new affector of the type word (exact, case-sensitive), autoreleased; null for a word with no type.
    NBAffector* createAffector(const std::string& typeWord) const;
    /// Adds a type defined outside the engine (a tool's, a test's) after the engine's own. False, and no
    /// change, when the word already has a type. Main thread only.
    bool addAffectorType(const std::string& typeWord, NBTypeTable<NBAffector>::Create create);

private:
    NBAffectorManager();

    NBBaseForceAffectorTranslator _baseForceTranslator;
    NBGravityAffectorTranslator _gravityTranslator;
    NBJetAffectorTranslator _jetTranslator;
    NBLinearForceAffectorTranslator _linearForceTranslator;
    NBSineForceAffectorTranslator _sineForceTranslator;
    NBVortexAffectorTranslator _vortexTranslator;
    NBColorAffectorTranslator _colourTranslator;
    NBScaleAffectorTranslator _scaleTranslator;
    NBScaleVelocityAffectorTranslator _scaleVelocityTranslator;
    NBGeometryRotatorTranslator _geometryRotatorTranslator;
    NBTextureAnimatorTranslator _textureAnimatorTranslator;
    NBTextureRotatorTranslator _textureRotatorTranslator;
    NBLineAffectorTranslator _lineTranslator;
    NBParticleFollowerTranslator _particleFollowerTranslator;
    NBPathFollowerTranslator _pathFollowerTranslator;
    NBRandomiserTranslator _randomiserTranslator;
    NBAlignAffectorTranslator _alignTranslator;
    NBFlockCenteringAffectorTranslator _flockCenteringTranslator;
    NBVelocityMatchingAffectorTranslator _velocityMatchingTranslator;
    NBCollisionAvoidanceAffectorTranslator _collisionAvoidanceTranslator;
    NBBaseColliderTranslator _baseColliderTranslator;
    NBBoxColliderTranslator _boxColliderTranslator;
    NBInterParticleColliderTranslator _interParticleColliderTranslator;
    NBPlaneColliderTranslator _planeColliderTranslator;
    NBSphereColliderTranslator _sphereColliderTranslator;
    NBForceFieldAffectorTranslator _forceFieldTranslator;
    NBTypeTable<NBAffector> _types;
};

} // namespace tessel
