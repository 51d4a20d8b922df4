/*
 * Breaks a listener's links to its techniques on destruction and tells whether a link still
 * stands.
 */
#include "nimbus/core/NBListener.h"

#include <algorithm>

#include "nimbus/core/NBParticleSystem3D.h"

namespace tessel {

NBListener::~NBListener() {
    // removeListener edits the list: walk a copy.
    const std::vector<NBParticleSystem3D*> techniques = _joinedTechniques;
    for (NBParticleSystem3D* technique : techniques) {
        technique->removeListener(this);
    }
}

// Compares addresses and does not dereference the pointer, so it can be asked about a destroyed
// technique.
bool NBListener::isListeningTo(const NBParticleSystem3D* technique) const {
    return std::find(_joinedTechniques.begin(), _joinedTechniques.end(), technique) !=
           _joinedTechniques.end();
}

} // namespace tessel
