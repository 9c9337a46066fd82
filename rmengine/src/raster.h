// Polygon rasterizer: vertices snapped to 1/256 pixel, pixel centres tested
// exactly with the top-left rule, depth as 1/z, texels from the sampler
// (texture.h) at every pixel.
#pragma once
#include "texture.h"

#include <cstdint>

namespace rmcore {

struct RasterTarget {
    uint16_t* colour;
    float* depth;
    uint32_t stride;                  // pixels per line of both buffers
    int32_t left, top, right, bottom; // drawable pixels: left <= x < right
};

struct RasterVertex {
    float x, y; // pixels; the centre of pixel (i, j) is (i + 0.5, j + 0.5)
    float invZ; // 1 / camera depth
    float uOverZ, vOverZ;
};

// Bounds of the pixels a call drew, widened by each call.
struct RasterBounds {
    int32_t left, top, right, bottom;
};

constexpr int kMaxPolygonCorners = 16;

// Draws one flat polygon whose corners run clockwise on screen, of at most
// kMaxPolygonCorners corners; its depth and texture coordinates are taken
// from the plane through three of them. A convex polygon is filled whole, one
// span per row; any other shape as the fan of triangles from its first
// corner, of which only those that run clockwise are drawn. Either way the
// pixels covered are those of that fan.
void DrawPolygon(const RasterTarget& target, const RasterVertex* v, int count,
                 const RasterStyle& style, RasterBounds* bounds);

} // namespace rmcore
