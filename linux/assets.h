// The files the build embeds in the program (assets.S.in): the corridor and
// the emblem's texture as 565 pictures (tools/assetgen/display565), the
// emblem's mesh and the two waves, each from its first byte to its End.
#pragma once
#include <cstddef>
#include <cstdint>

extern "C" {
extern const uint8_t corridorPixels[], corridorPixelsEnd[];
extern const uint8_t emblemPixels[], emblemPixelsEnd[];
extern const uint8_t emblemMesh[], emblemMeshEnd[];
extern const uint8_t droneWave[], droneWaveEnd[];
extern const uint8_t rumbleWave[], rumbleWaveEnd[];
}

// A 565 picture's pixels and size, read from its header; none when the
// embedded bytes do not hold the pixels it announces.
struct Picture565 {
    const uint16_t* pixels = nullptr;
    int width = 0, height = 0;
};
Picture565 ReadPicture565(const uint8_t* bytes, const uint8_t* end);
