/*
 * Rigid placements as a 3x3 matrix `m` plus a translation `t`, taking a point p to m·p + t, and
 * the helpers that combine, undo and apply them. Compose chains two of them, Invert undoes one,
 * and ApplyPoint builds on ApplyDirection by adding `t`. QuaternionToMatrix turns a quaternion
 * stored w, x, y, z into such a matrix. ChannelOf reads where a colour channel sits in a pixel bit
 * mask.
 */
#include "internal.h"

namespace rmcore {

// The result applies `inner` first, then `outer`: its matrix is outer.m·inner.m, and its
// translation is outer.m·inner.t + outer.t.
Transform Compose(const Transform& outer, const Transform& inner) {
    Transform out;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = outer.m[r][0] * inner.m[0][c] + outer.m[r][1] * inner.m[1][c] +
                          outer.m[r][2] * inner.m[2][c];
        out.t[r] = outer.m[r][0] * inner.t[0] + outer.m[r][1] * inner.t[1] +
                   outer.m[r][2] * inner.t[2] + outer.t[r];
    }
    return out;
}

// Valid only when `m` is a pure rotation: then its inverse is its transpose, and the translation
// is −mᵀ·t.
Transform Invert(const Transform& rigid) {
    Transform out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = rigid.m[c][r];
    for (int r = 0; r < 3; ++r)
        out.t[r] =
            -(out.m[r][0] * rigid.t[0] + out.m[r][1] * rigid.t[1] + out.m[r][2] * rigid.t[2]);
    return out;
}

Vec3 ApplyPoint(const Transform& transform, Vec3 p) {
    Vec3 d = ApplyDirection(transform, p);
    return {d.x + float(transform.t[0]), d.y + float(transform.t[1]), d.z + float(transform.t[2])};
}

Vec3 ApplyDirection(const Transform& transform, Vec3 d) {
    const auto& m = transform.m;
    return {float(m[0][0] * d.x + m[0][1] * d.y + m[0][2] * d.z),
            float(m[1][0] * d.x + m[1][1] * d.y + m[1][2] * d.z),
            float(m[2][0] * d.x + m[2][1] * d.y + m[2][2] * d.z)};
}

// Gives a rotation only for a unit quaternion; any other length also scales.
void QuaternionToMatrix(const double q[4], double m[3][3]) {
    double w = q[0], x = q[1], y = q[2], z = q[3];
    m[0][0] = 1 - 2 * (y * y + z * z);
    m[0][1] = 2 * (x * y - w * z);
    m[0][2] = 2 * (x * z + w * y);
    m[1][0] = 2 * (x * y + w * z);
    m[1][1] = 1 - 2 * (x * x + z * z);
    m[1][2] = 2 * (y * z - w * x);
    m[2][0] = 2 * (x * z - w * y);
    m[2][1] = 2 * (y * z + w * x);
    m[2][2] = 1 - 2 * (x * x + y * y);
}

// Only the lowest run of set bits counts: 0xF800 gives shift 11 and bits 5, and 0x0F0F gives shift
// 0 and bits 4. A mask of 0 returns the default Channel.
Channel ChannelOf(uint32_t mask) {
    Channel channel;
    if (mask == 0)
        return channel;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++channel.shift;
    }
    while (mask & 1u) {
        mask >>= 1;
        ++channel.bits;
    }
    return channel;
}

} // namespace rmcore
