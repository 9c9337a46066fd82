// The emblem picture: each part of the shape description painted where the
// texture projection puts it, lit as a crafted metal relief, with the product
// name engraved in the plate.
#pragma once
#include "image.h"

#include <vector>

struct EmblemPainting {
    RgbImage image;
    std::vector<float> coverage; // per pixel, 0 (background) to 1 (emblem)
};

// The picture at `size` x `size` over the projection's (u, v) square. With
// `bleed`, the outer edge colour reaches a little past every outline, so that
// texels sampled at the mesh's edges and side walls never fall on the black
// background; the background itself stays exactly black. `engraved` cuts the
// product name into the plate (too fine for an icon).
EmblemPainting PaintEmblem(int size, bool bleed, bool engraved);

// The 256-colour texture: exact black background, no emblem texel black.
IndexedImage MakeEmblemTexture();

// The program's icon at `size` x `size` pixels, with its transparency mask.
struct EmblemIcon {
    IndexedImage picture;
    std::vector<uint8_t> transparent;
};
EmblemIcon MakeEmblemIcon(int size);
