// Polygon rasterizer: vertices snapped to 1/256 pixel, pixel centres tested
// exactly with the top-left rule, depth as 1/z, textures mapped in perspective
// at every pixel.
#pragma once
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

struct RasterStyle {
    const uint32_t* texels = nullptr; // 0x00RRGGBB; null for a plain colour
    // Pictures of at most 256 texels a side, both powers of two, may instead
    // come as places in a palette of pixels already shaded (ShadeColours);
    // their faces' coordinates must span fewer than 127 pictures, as the mesh
    // builder keeps them.
    const uint8_t* indices = nullptr;
    const uint16_t* palette = nullptr;
    uint32_t width = 0, height = 0;
    uint32_t light[3] = {256, 256, 256}; // per channel, 256 = full
    uint16_t plain = 0;                  // the pixel of an untextured face
    uint32_t shift[3] = {0, 0, 0}, bits[3] = {0, 0, 0};
    uint16_t darkest = 1; // what a covered pixel of value 0 becomes
};

// Bounds of the pixels a call drew, widened by each call.
struct RasterBounds {
    int32_t left, top, right, bottom;
};

// Colours 0x00RRGGBB as the style's light and layout shade them.
void ShadeColours(const uint32_t* colours, uint32_t count, const RasterStyle& style,
                  uint16_t* pixels);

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
