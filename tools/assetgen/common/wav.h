// RIFF WAVE files in PCM.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct WavChunk {
    char id[4];
    std::vector<uint8_t> data;
};

struct PcmFormat {
    uint16_t channels = 1;
    uint32_t samplesPerSecond = 22050;
    uint16_t bitsPerSample = 16;
};

// "RIFF" "WAVE", a 16-byte "fmt " chunk, the "data" chunk, then `trailing`
// chunks (for example "LIST" metadata). Odd chunk sizes get their pad byte.
std::vector<uint8_t> EncodeWav(const PcmFormat& format, const std::vector<uint8_t>& sampleData,
                               const std::vector<WavChunk>& trailing = {});

// A "LIST" "INFO" chunk holding the given (id, text) entries.
WavChunk MakeInfoList(const std::vector<std::pair<std::string, std::string>>& entries);
