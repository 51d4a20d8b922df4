// Chooses the translator of an object by its class word and its parent's, and runs translations of
// whole compiled files. It owns one translator of each kind; the kinds join as their families are built.
#pragma once

#include "nimbus/script/NBAbstractNode.h"
#include "nimbus/script/NBAffectorTranslator.h"
#include "nimbus/script/NBBehaviourTranslator.h"
#include "nimbus/script/NBEmitterTranslator.h"
#include "nimbus/script/NBEventHandlerTranslator.h"
#include "nimbus/script/NBObserverTranslator.h"
#include "nimbus/script/NBParticleSystem3DTranslator.h"
#include "nimbus/script/NBRendererTranslator.h"
#include "nimbus/script/NBTechniqueTranslator.h"
#include "nimbus/script/TSNBMaterialTranslator.h"

namespace tessel {

class NBMaterialCache;
class NBParticleSystem3D;

class NBTranslateManager {
public:
    /// The manager of the program, made on first use (safe against two first uses at once).
    static NBTranslateManager* Instance();

    /// The translator of an object node, by its class word and, for the words that need one, its parent
    /// object's class word; null for other nodes, other words, a wrong parent, or a kind whose
    /// translator is not part of this build yet.
    virtual NBScriptTranslator* getTranslator(const NBAbstractNode* node);

    virtual ~NBTranslateManager();

    /// Translates every top-level object of a compiled material script into a material of `cache`, in
    /// order, whatever its class word; other top-level nodes are skipped. Main thread.
    void translateMaterialSystem(NBMaterialCache* cache, const NBAbstractNodeList& nodes);

    /// Translates every top-level object of a compiled particle script into `system`, in order, whatever
    /// its class word (two objects both apply, the second name replacing the first). Main thread.
    void translateParticleSystem(NBParticleSystem3D* system, const NBAbstractNodeList& nodes);

private:
    NBParticleSystem3DTranslator _systemTranslator;
    NBTechniqueTranslator _techniqueTranslator;
    NBEmitterTranslator _emitterTranslator;
    TSNBMaterialTranslator _materialTranslator;
    NBEventHandlerTranslator _eventHandlerTranslator;
    NBObserverTranslator _observerTranslator;
    NBBehaviourTranslator _behaviourTranslator;
    NBAffectorTranslator _affectorTranslator;
    NBRendererTranslator _rendererTranslator;
};

} // namespace tessel
