/*
 * Searches a particle system's techniques for a component by name. Emitters, affectors and
 * observers share one template, which takes the lookup as a callable and tries the given technique
 * before its siblings. Techniques themselves are matched by node name in a separate loop over the
 * children.
 */
#include "nimbus/core/NBComponentLookup.h"

#include "base/RefVector.h"
#include "nimbus/core/NBAffector.h"
#include "nimbus/core/NBEmitter.h"
#include "nimbus/core/NBObserver.h"
#include "nimbus/core/NBParticleSystem3D.h"

namespace tessel {

namespace {

/// `find` on the technique, then on each sibling technique over a retaining copy of the children: a
/// component found there may run code that changes the system's children.
template <typename Find>
auto findInSystem(NBParticleSystem3D* technique, Find find, NBParticleSystem3D** outTechnique) {
    // The result type follows the callable, so the same body can return an emitter, an affector or
    // an observer.
    decltype(find(technique)) found = nullptr;
    if (technique == nullptr) {
        return found;
    }
    // The given technique wins over a sibling that comes earlier among the children and holds the
    // same name.
    if ((found = find(technique)) != nullptr) {
        if (outTechnique) {
            *outTechnique = technique;
        }
        return found;
    }
    NBParticleSystem3D* system = technique->getParentParticleSystem();
    if (system == nullptr) {
        return found;
    }
    // The copy's references end on return, so the caller gets a pointer that is not retained for
    // it.
    const RefVector<Node*> children = system->getChildren();
    for (Node* child : children) {
        // Children of other node types give null here and are skipped. The given technique is
        // normally among the children too and is then asked a second time, without effect on the
        // order.
        auto* sibling = dynamic_cast<NBParticleSystem3D*>(child);
        if (sibling == nullptr) {
            continue;
        }
        if ((found = find(sibling)) != nullptr) {
            if (outTechnique) {
                *outTechnique = sibling;
            }
            return found;
        }
    }
    return found;
}

} // namespace

NBEmitter* NBComponentLookup::findEmitter(NBParticleSystem3D* technique, const std::string& name,
                                          NBParticleSystem3D** outTechnique) {
    return findInSystem(
        technique, [&name](NBParticleSystem3D* t) { return t->getEmitter(name); }, outTechnique);
}

NBAffector* NBComponentLookup::findAffector(NBParticleSystem3D* technique, const std::string& name) {
    return findInSystem(
        technique, [&name](NBParticleSystem3D* t) { return t->getAffector(name); }, nullptr);
}

NBObserver* NBComponentLookup::findObserver(NBParticleSystem3D* technique, const std::string& name) {
    return findInSystem(
        technique, [&name](NBParticleSystem3D* t) { return t->getObserver(name); }, nullptr);
}

// Unlike the component searches, this one gives the starting technique no precedence: the first
// child with the name is returned, which may be that technique itself.
NBParticleSystem3D* NBComponentLookup::findTechnique(NBParticleSystem3D* technique, const std::string& name) {
    NBParticleSystem3D* system = technique ? technique->getParentParticleSystem() : nullptr;
    if (system == nullptr) {
        return nullptr;
    }
    const RefVector<Node*> children = system->getChildren();
    for (Node* child : children) {
        auto* sibling = dynamic_cast<NBParticleSystem3D*>(child);
        if (sibling != nullptr && sibling->getName() == name) {
            return sibling;
        }
    }
    return nullptr;
}

} // namespace tessel
