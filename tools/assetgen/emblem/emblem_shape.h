// The one description of the emblem's shape that both the mesh and the
// picture are made from, so that the texture projection puts each painted
// part on its solid.
//
// Mesh units, seen from the viewer's side (the camera sits at negative z):
// x to the right, y up. Every part is a prism over a 2D outline, symmetric
// about z = 0: side walls at the outline between z = -wallZ and +wallZ, a
// bevel from there to the outline inset by `bevelInset` at z = -faceZ and
// +faceZ, and a flat face over the inset outline.
#pragma once
#include <string>
#include <vector>

struct Vec2 {
    double x = 0, y = 0;
};

enum class EmblemFinish {
    Polished, // triangle, plate and bottom bar: bright front pieces
    Dark,     // the crossed bars behind the plate
};

struct EmblemPart {
    std::string name;
    std::vector<Vec2> outline; // counter-clockwise with y up, no repeated corner
    double faceZ = 0, wallZ = 0, bevelInset = 0;
    EmblemFinish finish = EmblemFinish::Polished;
};

// The five solids in painting order: back pieces first.
const std::vector<EmblemPart>& EmblemParts();

// The flat projection of the picture onto front and back alike.
constexpr double kTextureScale = 0.0843;
constexpr double kTextureU0 = 0.481;
constexpr double kTextureV0 = 0.605;
inline double TextureU(double x) {
    return kTextureScale * x + kTextureU0;
}
inline double TextureV(double y) {
    return kTextureV0 - kTextureScale * y;
}
// Inverse projection: the mesh point under picture coordinate (u, v).
inline Vec2 PicturePoint(double u, double v) {
    return {(u - kTextureU0) / kTextureScale, (kTextureV0 - v) / kTextureScale};
}

// The outline moved inwards by `distance`: every edge shifted along its
// inward normal, corners where the shifted edges meet (mitred).
std::vector<Vec2> InsetOutline(const std::vector<Vec2>& outline, double distance);

bool PointInPolygon(const std::vector<Vec2>& polygon, Vec2 p);
