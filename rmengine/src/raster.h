// Triangle rasterizer: vertices snapped to 1/256 pixel, pixel centres tested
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

// Draws one triangle whose corners run clockwise on screen; others are skipped.
void DrawTriangle(const RasterTarget& target, const RasterVertex v[3], const RasterStyle& style,
                  RasterBounds* bounds);

} // namespace rmcore
