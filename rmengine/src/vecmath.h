// The engine's vectors, turns and rigid transforms. Meshes, lighting and
// camera space are in single precision (Vec3); frames and the transforms
// between them in double (Vec3d, Quaternion, Transform), so that hours of
// small turns and chains of frames keep their precision. The public
// D3DVECTOR appears only where a call hands a vector in or out.
#pragma once
#include <cmath>

namespace rmcore {

template <typename T> struct Vector3 { T x = 0, y = 0, z = 0; };
using Vec3 = Vector3<float>;
using Vec3d = Vector3<double>;

template <typename T> Vector3<T> operator+(Vector3<T> a, Vector3<T> b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
template <typename T> Vector3<T> operator-(Vector3<T> a, Vector3<T> b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
template <typename T> Vector3<T> operator-(Vector3<T> a) {
    return {-a.x, -a.y, -a.z};
}
template <typename T> Vector3<T> operator*(Vector3<T> a, T s) {
    return {a.x * s, a.y * s, a.z * s};
}
template <typename T> Vector3<T> operator/(Vector3<T> a, T s) {
    return {a.x / s, a.y / s, a.z / s};
}
template <typename T> T Dot(Vector3<T> a, Vector3<T> b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
template <typename T> Vector3<T> Cross(Vector3<T> a, Vector3<T> b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
template <typename T> T Length(Vector3<T> a) {
    return std::sqrt(Dot(a, a));
}
// The zero vector stays zero.
template <typename T> Vector3<T> Normalize(Vector3<T> a) {
    T length = Length(a);
    return length > T(0) ? a * (T(1) / length) : Vector3<T>{};
}

// A turn as a unit quaternion w + xi + yj + zk.
struct Quaternion {
    double w = 1, x = 0, y = 0, z = 0;
};

// The turn `b` followed by the turn `a`.
inline Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
            a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}
inline Quaternion Conjugate(Quaternion q) {
    return {q.w, -q.x, -q.y, -q.z};
}
inline Quaternion Normalize(Quaternion q) {
    double norm = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    return {q.w / norm, q.x / norm, q.y / norm, q.z / norm};
}
// `angle` radians about the unit direction `axis`.
inline Quaternion TurnAbout(Vec3d axis, double angle) {
    double half = 0.5 * angle, s = std::sin(half);
    return {std::cos(half), axis.x * s, axis.y * s, axis.z * s};
}

// A rotation and a translation: p' = m · p + t.
struct Transform {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3d t;
};

// The turn `turn` followed by the move to `position`.
Transform Placed(Quaternion turn, Vec3d position);
// `inner` followed by `outer`.
Transform Compose(const Transform& outer, const Transform& inner);
Transform Invert(const Transform& rigid);

// Products are formed in double and rounded to the vector's precision once,
// before the translation is added.
template <typename T> Vector3<T> ApplyDirection(const Transform& f, Vector3<T> d) {
    const auto& m = f.m;
    return {T(m[0][0] * d.x + m[0][1] * d.y + m[0][2] * d.z),
            T(m[1][0] * d.x + m[1][1] * d.y + m[1][2] * d.z),
            T(m[2][0] * d.x + m[2][1] * d.y + m[2][2] * d.z)};
}
template <typename T> Vector3<T> ApplyPoint(const Transform& f, Vector3<T> p) {
    return ApplyDirection(f, p) + Vector3<T>{T(f.t.x), T(f.t.y), T(f.t.z)};
}

inline Vec3d Rotate(Quaternion turn, Vec3d v) {
    return ApplyDirection(Placed(turn, Vec3d{}), v);
}

} // namespace rmcore
