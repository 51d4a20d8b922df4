// The event handler of script type "DoScale": shortens the particle's remaining life, or lengthens its
// direction, by a fraction per second.
#pragma once

#include "nimbus/core/NBEventHandler.h"
#include <cstdint>

namespace tessel {

class NBDoScaleEventHandler : public NBEventHandler {
public:
    /// A new handler with its defaults, autoreleased; null when memory runs out.
    static NBDoScaleEventHandler* create();

    ~NBDoScaleEventHandler() override;

    /// Time to live: life -= fraction × seconds × life. Velocity: direction += direction × fraction ×
    /// seconds.
    void handle(NBParticleSystem3D* technique, NBParticle3D* particle, float deltaTime) override;
    /// The base's copy, then fraction and type.
    void copyAttributesTo(NBEventHandler* handler) override;

    enum class ScaleType : int32_t { TimeToLive = 0, Velocity = 1 };

    void setScaleFraction(float fraction) { _scaleFraction = fraction; }
    float getScaleFraction() const { return _scaleFraction; }
    void setScaleType(ScaleType type) { _scaleType = type; }
    ScaleType getScaleType() const { return _scaleType; }

protected:
    NBDoScaleEventHandler() = default;

    float _scaleFraction = 0.2f;
    ScaleType _scaleType = ScaleType::TimeToLive;
};

} // namespace tessel
