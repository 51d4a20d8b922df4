#include "nimbus/NBListener.h"

#include "nimbus/NBParticleSystem3D.h"

namespace tessel {

NBListener::~NBListener() {
    // removeListener edits the list: walk a copy.
    const std::vector<NBParticleSystem3D*> techniques = _joinedTechniques;
    for (NBParticleSystem3D* technique : techniques) {
        technique->removeListener(this);
    }
}

} // namespace tessel
