// The event handler of script type "DoAffector": runs a named affector on the particle, found in its own
// technique or a sibling one, whether or not the affector is enabled.
#pragma once

#include "nimbus/core/NBEventHandler.h"
#include <string>

namespace tessel {

class NBDoAffectorEventHandler : public NBEventHandler {
public:
    /// A new handler with its defaults, autoreleased; null when memory runs out.
    static NBDoAffectorEventHandler* create();

    ~NBDoAffectorEventHandler() override;

    /// With pre-post, the affector's frame hooks run around its particle update. Nothing without a
    /// particle.
    void handle(NBParticleSystem3D* technique, NBParticle3D* particle, float deltaTime) override;
    /// The base's copy, then the affector's name and pre-post.
    void copyAttributesTo(NBEventHandler* handler) override;

    void setAffectorName(const std::string& name) { _affectorName = name; }
    const std::string& getAffectorName() const { return _affectorName; }
    void setPrePost(bool prePost) { _prePost = prePost; }
    bool isPrePost() const { return _prePost; }

protected:
    NBDoAffectorEventHandler() = default;

    std::string _affectorName;
    bool _prePost = false;
};

} // namespace tessel
