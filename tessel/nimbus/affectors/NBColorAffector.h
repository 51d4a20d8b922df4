// "Colour": drives a particle's colour from a table of colours keyed by the share of life spent, set
// outright or multiplied with the colour it was emitted with.
#pragma once

#include <cstdint>
#include <map>

#include "math/Vec4.h"
#include "nimbus/core/NBAffector.h"

namespace tessel {

class NBColorAffector : public NBAffector {
public:
    static constexpr int32_t kMultiply = 0;
    static constexpr int32_t kSet = 1;

    /// An empty table, set; autoreleased, null when memory runs out.
    static NBColorAffector* create();
    ~NBColorAffector() override;

    /// The table's colour at the particle's share of life, interpolated between the keys around it
    /// (extrapolated along the first segment below the first key). An empty table changes nothing.
    void updateParticle(NBParticle3D* particle, float deltaTime) override;
    /// Also replaces the target's table and operation.
    void copyAttributesTo(NBAffector* affector) override;

    /// A colour at a share of life; a second colour at the same share replaces the first.
    void addTimeColour(float time, const Vec4& colour) { _timeColours[time] = colour; }
    const std::map<float, Vec4>& getTimeColours() const { return _timeColours; }
    /// kMultiply or kSet.
    void setColourOperation(int32_t operation) { _colourOperation = operation; }
    int32_t getColourOperation() const { return _colourOperation; }

private:
    NBColorAffector() = default;

    std::map<float, Vec4> _timeColours;
    int32_t _colourOperation = kSet;
};

} // namespace tessel
