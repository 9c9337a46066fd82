// The emblem as a triangle mesh: every part of the shape description made a
// closed bevelled solid, with flat normals per face corner and the picture's
// projection as texture coordinates.
#pragma once
#include "emblem_shape.h"

#include <array>
#include <cstdint>
#include <vector>

struct Vec3 {
    double x = 0, y = 0, z = 0;
    bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct EmblemMesh {
    std::vector<Vec3> vertices;
    std::vector<std::array<uint32_t, 3>> faces;       // clockwise seen from outside
    std::vector<Vec3> normals;                        // unit length, each one once
    std::vector<std::array<uint32_t, 3>> faceNormals; // per face corner, into `normals`
    std::vector<Vec2> texCoords;                      // one (u, v) per vertex
    std::vector<uint32_t> facePart;                   // index into EmblemParts() per face
};

EmblemMesh BuildEmblemMesh();

// Cross product of the face's edges, which the clockwise winding makes point
// out of the solid.
Vec3 FaceNormal(const EmblemMesh& mesh, size_t face);

// Splits a simple polygon (counter-clockwise, y up) into triangles by
// clipping ears; indices into `polygon`, each triangle counter-clockwise.
std::vector<std::array<uint32_t, 3>> TriangulatePolygon(const std::vector<Vec2>& polygon);
