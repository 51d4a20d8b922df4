// What the linear and sine forces share: the force vector and whether it is added to a particle's
// direction or averaged with it. Never made on its own.
#pragma once

#include <cstdint>

#include "math/Vec3.h"
#include "nimbus/core/NBAffector.h"

namespace tessel {

class NBBaseForceAffector : public NBAffector {
public:
    enum class ForceApplication : int32_t { Average = 0, Add = 1 };

    ~NBBaseForceAffector() override;

    /// Copies the force vector and its application after the base's fields.
    void copyAttributesTo(NBAffector* affector) override;

    /// In units per second squared.
    void setForceVector(const Vec3& force) { _forceVector = force; }
    const Vec3& getForceVector() const { return _forceVector; }
    void setForceApplication(ForceApplication application) { _forceApplication = application; }
    ForceApplication getForceApplication() const { return _forceApplication; }

protected:
    NBBaseForceAffector() = default;

    /// Average: (direction + force) x 0.5, the unscaled force whatever the frame time.
    void applyAverage(NBParticle3D* particle) const;

    Vec3 _forceVector;
    /// This frame's force, set by the subclasses before the particles; not copied.
    Vec3 _scaledVector;
    ForceApplication _forceApplication = ForceApplication::Add;
};

} // namespace tessel
