#include "assets.h"

// The files are little-endian and so is every machine the program builds for;
// the pixels start four bytes in, so they stay aligned to 16 bits.
Picture565 ReadPicture565(const uint8_t* bytes, const uint8_t* end) {
    Picture565 picture;
    const size_t size = size_t(end - bytes);
    if (size < 4)
        return picture;
    const int width = bytes[0] | bytes[1] << 8, height = bytes[2] | bytes[3] << 8;
    if (size != 4 + size_t(width) * size_t(height) * 2)
        return picture;
    picture.pixels = reinterpret_cast<const uint16_t*>(bytes + 4);
    picture.width = width;
    picture.height = height;
    return picture;
}
