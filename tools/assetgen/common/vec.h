// Three-component vectors for the generators (positions, directions, normals
// and RGB radiance alike).
#pragma once
#include <cmath>

struct Vec {
    double x = 0, y = 0, z = 0;
};

// Exact comparison, with no tolerance.
inline bool operator==(Vec a, Vec b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec operator*(Vec a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
// Componentwise product, as used to tint a colour by a light's colour.
inline Vec operator*(Vec a, Vec b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline double Dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline double Length(Vec a) {
    return std::sqrt(Dot(a, a));
}
// Scales by the reciprocal length, giving a unit vector in the same direction.
inline Vec Normalize(Vec a) {
    return a * (1.0 / Length(a));
}
// Cross of the x and y unit axes gives the z unit axis.
inline Vec Cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
