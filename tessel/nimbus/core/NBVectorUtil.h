// Vector operations of the Nimbus emitters: a perpendicular of a direction, a random spread of a
// direction, and a vector turned by a quaternion.
#pragma once

#include "math/Quaternion.h"
#include "math/Vec3.h"

namespace tessel {

class NBVectorUtil {
public:
    /// A unit vector perpendicular to v: v x (1, 0, 0), or v x (0, 1, 0) when v lies along x. A zero v
    /// gives the zero vector.
    static Vec3 perpendicular(const Vec3& v);

    /// `direction` turned by `angleRadians` about an axis perpendicular to it, picked at random by
    /// spinning `up` (or, when `up` is exactly zero, a perpendicular of `direction`) about `direction`
    /// by an angle drawn from rand. The result keeps the length of `direction`.
    static Vec3 randomDeviant(const Vec3& direction, const Vec3& up, float angleRadians);

    /// `v` turned by the rotation matrix of `q` (a non-unit quaternion also scales, as that matrix does).
    static Vec3 rotate(const Quaternion& q, const Vec3& v);
};

} // namespace tessel
