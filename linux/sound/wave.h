// RIFF WAVE images read for playing: the PCM format and where the sample data lies.
#pragma once
#include "sound.h"

#include <cstddef>
#include <cstdint>

struct WaveSound {
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;          // 8 (unsigned) or 16 (signed little-endian)
    const uint8_t* samples; // inside the image
    size_t sampleBytes;     // whole frames only
};

// ReadWave - the first "data" chunk after the first "fmt " chunk of a RIFF
// WAVE image. False for anything but 8- or 16-bit PCM of one or two channels,
// and for any chunk that claims more bytes than its container holds.
bool ReadWave(WaveImage image, WaveSound* sound);
