// Windows icon files: several images, each a palettized DIB with its AND mask.
#pragma once
#include "image.h"
#include <cstdint>
#include <vector>

struct IconImage {
    IndexedImage picture; // 1, 4 or 8 bits per pixel by `bitsPerPixel`
    int bitsPerPixel = 8;
    std::vector<uint8_t> transparent; // one byte per pixel, non-zero = transparent
};

std::vector<uint8_t> EncodeIcon(const std::vector<IconImage>& images);
