// The emblem as a triangle mesh: every part of the shape description made a
// closed bevelled solid, with flat normals per face corner and the picture's
// projection as texture coordinates.
#pragma once
#include "emblem_shape.h"
#include "vec.h"

#include <array>
#include <cstdint>
#include <vector>

struct EmblemMesh {
    std::vector<Vec> vertices;
    std::vector<std::array<uint32_t, 3>> faces;       // clockwise seen from outside
    std::vector<Vec> normals;                         // unit length, each one once
    std::vector<std::array<uint32_t, 3>> faceNormals; // per face corner, into `normals`
    std::vector<Vec2> texCoords;                      // one (u, v) per vertex
    std::vector<uint32_t> facePart;                   // index into EmblemParts() per face
};

EmblemMesh BuildEmblemMesh();

// Cross product of the face's edges, which the clockwise winding makes point
// out of the solid.
Vec FaceNormal(const EmblemMesh& mesh, size_t face);

// Splits a simple polygon (counter-clockwise, y up) into triangles by
// clipping ears; indices into `polygon`, each triangle counter-clockwise.
std::vector<std::array<uint32_t, 3>> TriangulatePolygon(const std::vector<Vec2>& polygon);
