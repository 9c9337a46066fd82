/*
 * Builds and combines rigid transforms in double precision. Placed turns a quaternion into a
 * rotation matrix and takes the position as the translation. Compose multiplies the matrices and
 * carries the inner translation through the outer transform. Invert relies on the matrix being a
 * rotation, so that its transpose is its inverse.
 */
#include "vecmath.h"

namespace rmcore {

// The matrix is a rotation only when q is a unit quaternion; a q of any other length also scales
// and shears.
Transform Placed(Quaternion q, Vec3d position) {
    Transform out;
    double w = q.w, x = q.x, y = q.y, z = q.z;
    out.m[0][0] = 1 - 2 * (y * y + z * z);
    out.m[0][1] = 2 * (x * y - w * z);
    out.m[0][2] = 2 * (x * z + w * y);
    out.m[1][0] = 2 * (x * y + w * z);
    out.m[1][1] = 1 - 2 * (x * x + z * z);
    out.m[1][2] = 2 * (y * z - w * x);
    out.m[2][0] = 2 * (x * z - w * y);
    out.m[2][1] = 2 * (y * z + w * x);
    out.m[2][2] = 1 - 2 * (x * x + y * y);
    out.t = position;
    return out;
}

Transform Compose(const Transform& outer, const Transform& inner) {
    Transform out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = outer.m[r][0] * inner.m[0][c] + outer.m[r][1] * inner.m[1][c] +
                          outer.m[r][2] * inner.m[2][c];
    out.t = ApplyPoint(outer, inner.t);
    return out;
}

Transform Invert(const Transform& rigid) {
    Transform out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = rigid.m[c][r];
    // The inverse translation is minus the transposed matrix times t, so that Invert(f) applied to
    // f's t gives zero. Example: with an identity matrix and t = (1, 2, 3), the result is (-1, -2,
    // -3).
    out.t = -ApplyDirection(out, rigid.t);
    return out;
}

} // namespace rmcore
