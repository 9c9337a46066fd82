// One render of a scene into a viewport's pixels.
#pragma once
#include "internal.h"
#include "raster.h"

namespace rmcore {

// How a viewport sees the scene, and where it draws.
struct View {
    Transform fromRoot;       // the root's coordinates to camera space
    float front, back, field; // as the viewport gives them
    RasterTarget target;      // the viewport's pixels are its drawable ones
    uint32_t masks[3];        // red, green and blue bits of the target's pixels
};

// Draws every mesh below `scene`; returns the bounds of the pixels it drew.
RasterBounds DrawScene(const View& view, IDirect3DRMFrame* scene);

} // namespace rmcore
