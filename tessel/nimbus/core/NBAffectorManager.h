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

    // One translator per type word, in the order of the words' positions.
    NBAlignAffectorTranslator _alignTranslator;
    NBBaseColliderTranslator _baseColliderTranslator;
    NBBaseForceAffectorTranslator _baseForceTranslator;
    NBBoxColliderTranslator _boxColliderTranslator;
    NBCollisionAvoidanceAffectorTranslator _collisionAvoidanceTranslator;
    NBColorAffectorTranslator _colourTranslator;
    NBFlockCenteringAffectorTranslator _flockCenteringTranslator;
    NBForceFieldAffectorTranslator _forceFieldTranslator;
    NBGeometryRotatorTranslator _geometryRotatorTranslator;
    NBGravityAffectorTranslator _gravityTranslator;
    NBInterParticleColliderTranslator _interParticleColliderTranslator;
    NBJetAffectorTranslator _jetTranslator;
    NBLineAffectorTranslator _lineTranslator;
    NBLinearForceAffectorTranslator _linearForceTranslator;
    NBParticleFollowerTranslator _particleFollowerTranslator;
    NBPathFollowerTranslator _pathFollowerTranslator;
    NBPlaneColliderTranslator _planeColliderTranslator;
    NBRandomiserTranslator _randomiserTranslator;
    NBScaleAffectorTranslator _scaleTranslator;
    NBScaleVelocityAffectorTranslator _scaleVelocityTranslator;
    NBSineForceAffectorTranslator _sineForceTranslator;
    NBSphereColliderTranslator _sphereColliderTranslator;
    NBTextureAnimatorTranslator _textureAnimatorTranslator;
    NBTextureRotatorTranslator _textureRotatorTranslator;
    NBVelocityMatchingAffectorTranslator _velocityMatchingTranslator;
    NBVortexAffectorTranslator _vortexTranslator;
    NBTypeTable<NBAffector> _types;
};

} // namespace tessel
