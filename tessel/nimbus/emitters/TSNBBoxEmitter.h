// The emitter of script type "Box": particles start at random inside a box centred on the emitter,
// turned with the technique.
#pragma once

#include "nimbus/core/NBEmitter.h"

namespace tessel {

class TSNBBoxEmitter : public NBEmitter {
public:
    /// A new box of 100 x 100 x 100, autoreleased; null when memory runs out.
    static TSNBBoxEmitter* create();

    ~TSNBBoxEmitter() override;

    NBEmitter* clone() override;
    /// The base's settings, then the three sizes and half-extents.
    void copyAttributesTo(NBEmitter* emitter) override;
    void initParticlePosition(NBParticle3D* particle) override;

    /// The size along x; half of it is the reach either side of the centre. Likewise height and depth.
    void setBoxWidth(float width);
    void setBoxHeight(float height);
    void setBoxDepth(float depth);
    float getBoxWidth() const { return _boxWidth; }
    float getBoxHeight() const { return _boxHeight; }
    float getBoxDepth() const { return _boxDepth; }
    float getXRange() const { return _xRange; }
    float getYRange() const { return _yRange; }
    float getZRange() const { return _zRange; }

protected:
    TSNBBoxEmitter() = default;

    float _boxWidth = 100.0f;
    float _boxHeight = 100.0f;
    float _boxDepth = 100.0f;
    float _xRange = 50.0f;
    float _yRange = 50.0f;
    float _zRange = 50.0f;
};

} // namespace tessel
