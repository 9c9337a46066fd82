// The RIFF walk over a WAVE image. Every length is checked against the end of
// the chunk that holds it before anything behind it is read, so a damaged or
// hostile image fails here rather than reading past its end.
#include "wave.h"

#include <cstring>

namespace {

const uint32_t kPcmTag = 1;
const size_t kChunkHeaderBytes = 8;

uint32_t ReadU16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t ReadU32(const uint8_t* p) {
    return ReadU16(p) | ReadU16(p + 2) << 16;
}

bool IsTag(const uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

// The 16 bytes every PCM format record has; an extension behind them says
// nothing about PCM and is not read.
bool ReadFormat(const uint8_t* body, size_t size, WaveSound* sound) {
    if (size < 16 || ReadU16(body) != kPcmTag)
        return false;
    sound->channels = uint16_t(ReadU16(body + 2));
    sound->rate = ReadU32(body + 4);
    sound->bits = uint16_t(ReadU16(body + 14));
    uint32_t blockAlign = ReadU16(body + 12);
    return (sound->channels == 1 || sound->channels == 2) && sound->rate > 0 &&
           (sound->bits == 8 || sound->bits == 16) &&
           blockAlign == uint32_t(sound->channels) * sound->bits / 8;
}

} // namespace

bool ReadWave(WaveImage image, WaveSound* sound) {
    if (!image.bytes || image.size < 12 || !IsTag(image.bytes, "RIFF") ||
        !IsTag(image.bytes + 8, "WAVE"))
        return false;
    size_t riffSize = ReadU32(image.bytes + 4);
    if (riffSize < 4 || riffSize > image.size - kChunkHeaderBytes)
        return false;
    const size_t end = kChunkHeaderBytes + riffSize;
    bool formatRead = false;
    // Whatever is too short to be a chunk header at the end is not a chunk.
    for (size_t at = 12; at + kChunkHeaderBytes <= end;) {
        const uint8_t* header = image.bytes + at;
        const size_t body = at + kChunkHeaderBytes, size = ReadU32(header + 4);
        if (size > end - body)
            return false;
        if (!formatRead && IsTag(header, "fmt ")) {
            if (!ReadFormat(image.bytes + body, size, sound))
                return false;
            formatRead = true;
        } else if (formatRead && IsTag(header, "data")) {
            const size_t frameBytes = size_t(sound->channels) * sound->bits / 8;
            sound->samples = image.bytes + body;
            sound->sampleBytes = size - size % frameBytes;
            return sound->sampleBytes > 0;
        }
        // An odd-sized chunk is followed by a pad byte (which a writer may
        // leave out at the very end: then the walk is over anyway).
        at = body + size + size % 2;
    }
    return false;
}
