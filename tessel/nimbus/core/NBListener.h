// Told of every emission and expiration of the techniques it joins. Techniques do not own their
// listeners: each side forgets the other when it dies, so a technique never calls a freed listener.
#pragma once

#include <vector>

namespace tessel {

class NBParticle3D;
class NBParticleSystem3D;

class NBListener {
public:
    /// Leaves every technique it joined.
    virtual ~NBListener();

    /// After the technique initialised a newly emitted particle.
    virtual void particleEmitted(NBParticleSystem3D* technique, NBParticle3D* particle) = 0;
    /// When a particle of the technique expires.
    virtual void particleExpired(NBParticleSystem3D* technique, NBParticle3D* particle) = 0;

protected:
    NBListener() = default;
    NBListener(const NBListener&) = delete;
    NBListener& operator=(const NBListener&) = delete;

    /// Whether the technique still holds this listener: false once it removed it, cleared its list or
    /// died, so a pointer kept to it must not be used.
    bool isListeningTo(const NBParticleSystem3D* technique) const;

private:
    friend class NBParticleSystem3D;
    // The techniques whose list holds this listener; kept by the techniques' addListener and
    // removeListener.
    std::vector<NBParticleSystem3D*> _joinedTechniques;
};

} // namespace tessel
