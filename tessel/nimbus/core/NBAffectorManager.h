// The registry of affector type words: which class a script's type word makes and which translator reads
// that type's own properties. Techniques also use it to copy their affectors (a copy is a new affector of the
// same type word, filled by copyAttributesTo).
#pragma once

#include <string>

#include "nimbus/affectors/NBAlignAffectorTranslator.h"
#include "nimbus/affectors/NBBaseColliderTranslator.h"
#include "nimbus/affectors/NBBaseForceAffectorTranslator.h"
#include "nimbus/affectors/NBBoxColliderTranslator.h"
#include "nimbus/affectors/NBCollisionAvoidanceAffectorTranslator.h"
#include "nimbus/affectors/NBColorAffectorTranslator.h"
#include "nimbus/affectors/NBFlockCenteringAffectorTranslator.h"
#include "nimbus/affectors/NBForceFieldAffectorTranslator.h"
#include "nimbus/affectors/NBGeometryRotatorTranslator.h"
#include "nimbus/affectors/NBGravityAffectorTranslator.h"
#include "nimbus/affectors/NBInterParticleColliderTranslator.h"
#include "nimbus/affectors/NBJetAffectorTranslator.h"
#include "nimbus/affectors/NBLineAffectorTranslator.h"
#include "nimbus/affectors/NBLinearForceAffectorTranslator.h"
#include "nimbus/affectors/NBParticleFollowerTranslator.h"
#include "nimbus/affectors/NBPathFollowerTranslator.h"
#include "nimbus/affectors/NBPlaneColliderTranslator.h"
#include "nimbus/affectors/NBRandomiserTranslator.h"
#include "nimbus/affectors/NBScaleAffectorTranslator.h"
#include "nimbus/affectors/NBScaleVelocityAffectorTranslator.h"
#include "nimbus/affectors/NBSineForceAffectorTranslator.h"
#include "nimbus/affectors/NBSphereColliderTranslator.h"
#include "nimbus/affectors/NBTextureAnimatorTranslator.h"
#include "nimbus/affectors/NBTextureRotatorTranslator.h"
#include "nimbus/affectors/NBVelocityMatchingAffectorTranslator.h"
#include "nimbus/affectors/NBVortexAffectorTranslator.h"
#include "nimbus/core/NBTypeTable.h"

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
