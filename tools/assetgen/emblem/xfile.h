// DirectX .x files in the binary form ("xof 0303bin 0032"): tokens, lists of
// 32-bit integers and floats, using only the standard templates.
#pragma once
#include "emblem_mesh.h"

#include <cstdint>
#include <vector>

// One Header (1, 0, 0) and one unnamed Mesh with a single white material
// naming `textureFile`, per-corner normals and per-vertex texture coordinates.
std::vector<uint8_t> EncodeMeshXFile(const EmblemMesh& mesh, const char* textureFile);
