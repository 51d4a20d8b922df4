/*
 * Emits one particle for each accepted particle of a master technique. prepare finds the master by
 * name and registers this emitter as its listener; particleEmitted then stores the master
 * particle's data in members and forces one emission, whose position and direction steps read
 * those members. Outside that forced emission the emitter is kept disabled, so that it does not
 * emit by itself.
 */
#include "nimbus/emitters/NBSlaveEmitter.h"

#include <new>

#include "base/Log.h"
#include "nimbus/behaviours/NBSlaveBehaviour.h"
#include "nimbus/core/NBParticleSystem3D.h"
#include "nimbus/core/NBRefSnapshot.h"

namespace tessel {

NBSlaveEmitter* NBSlaveEmitter::create() {
    auto* emitter = new (std::nothrow) NBSlaveEmitter();
    if (emitter) {
        emitter->autorelease();
    }
    return emitter;
}

// The listener base takes this emitter off every technique it still listens to.
NBSlaveEmitter::~NBSlaveEmitter() = default;

void NBSlaveEmitter::notifyStart() {
    NBEmitter::notifyStart();
    // Comes after the base's start so that the emitter ends up disabled whatever the base does
    // with the flag.
    setEnabled(false);
}

NBParticleSystem3D* NBSlaveEmitter::findMaster() const {
    NBParticleSystem3D* technique = getTechnique();
    NBParticleSystem3D* system = technique ? technique->getParentParticleSystem() : nullptr;
    if (system == nullptr) {
        return nullptr;
    }
    // The first child with the name decides: if it is not a particle system the cast gives null,
    // and later children are not tried.
    for (Node* child : system->getChildren()) {
        if (child->getName() == _masterTechniqueName) {
            return dynamic_cast<NBParticleSystem3D*>(child);
        }
    }
    return nullptr;
}

void NBSlaveEmitter::prepare() {
    NBEmitter::prepare();
    NBParticleSystem3D* technique = getTechnique();
    if (technique != nullptr && technique->getParentParticleSystem() != nullptr) {
        NBParticleSystem3D* master = findMaster();
        if (master == technique) {
            // Its own emission would call it again from inside its technique's listener walk.
            log("nimbus: slave emitter '%s' of technique '%s' names its own technique as master: refused, it "
                "emits nothing",
                _name.c_str(), technique->getName().c_str());
        } else if (master != nullptr) {
            master->addListener(this);
        }
    }
    // Directly, not through setEnabled: no duration or repeat delay is started.
    _isEnabled = false;
}

void NBSlaveEmitter::unPrepare() {
    NBEmitter::unPrepare();
    if (NBParticleSystem3D* master = findMaster()) {
        master->removeListener(this);
    }
}

NBEmitter* NBSlaveEmitter::clone() {
    NBSlaveEmitter* copy = create();
    if (copy) {
        copyAttributesTo(copy);
    }
    return copy;
}

void NBSlaveEmitter::copyAttributesTo(NBEmitter* emitter) {
    NBEmitter::copyAttributesTo(emitter);
    auto* slave = dynamic_cast<NBSlaveEmitter*>(emitter);
    if (slave == nullptr) {
        return;
    }
    // The names are copied, but neither the listener registration nor the last master particle; a
    // copy registers when it is prepared itself.
    slave->_masterTechniqueName = _masterTechniqueName;
    slave->_masterEmitterName = _masterEmitterName;
    slave->_masterEmitterNameSet = _masterEmitterNameSet;
}

void NBSlaveEmitter::initParticlePosition(NBParticle3D* particle) {
    // Taken as it stands, without this emitter's own scale or derived position.
    particle->position = _masterPosition;
    particle->initialPosition = _masterPosition;
}

void NBSlaveEmitter::initParticleDirection(NBParticle3D* particle) {
    particle->direction = _masterDirection;
    particle->initialDirection = _masterDirection;
    // The length is kept with the direction: a master direction of (3, 4, 0) gives 5.
    particle->initialDirectionLength = _masterDirection.length();
    for (NBBehaviour* behaviour : particle->behaviours) {
        // The type name is compared first, so the cast is tried just for behaviours that call
        // themselves "Slave".
        if (behaviour->getBehaviourType() == "Slave") {
            if (auto* slave = dynamic_cast<NBSlaveBehaviour*>(behaviour)) {
                slave->setMasterParticle(_masterParticle, _masterTechnique);
            }
        }
    }
}

void NBSlaveEmitter::particleEmitted(NBParticleSystem3D* masterTechnique, NBParticle3D* particle) {
    if (particle == nullptr || _isEmitting) {
        return;
    }
    // Once a name is set, a particle without a parent emitter is turned away as well, since it has
    // no name to compare.
    if (_masterEmitterNameSet &&
        (particle->parentEmitter == nullptr || particle->parentEmitter->getName() != _masterEmitterName)) {
        return;
    }
    NBParticleSystem3D* technique = getTechnique();
    if (technique == nullptr) {
        return;
    }
    // These have to be stored before forceEmission, because the init steps take their values from
    // here.
    _masterPosition = particle->position;
    _masterDirection = particle->direction;
    _masterParticle = particle;
    _masterTechnique = masterTechnique;
    _isEmitting = true;
    // Enabled just for the forced emission, and by the member itself, so that setEnabled's
    // duration and repeat delay are not started.
    _isEnabled = true;
    technique->forceEmission(this, 1);
    _isEnabled = false;
    _isEmitting = false;
}

void NBSlaveEmitter::particleExpired(NBParticleSystem3D*, NBParticle3D*) {}

void NBSlaveEmitter::setMasterEmitterName(const std::string& name) {
    _masterEmitterName = name;
    // Any call turns the filter on, even one with an empty name; nothing in this class turns it
    // off again.
    _masterEmitterNameSet = true;
}

} // namespace tessel
