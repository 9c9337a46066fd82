/*
 * Builds a whole RIFF WAVE file in memory. It writes a PCM "fmt " chunk, then the "data" chunk,
 * then any trailing chunks. All of these go into a body that is itself wrapped as the outer "RIFF"
 * chunk, whose size therefore counts every inner chunk's padding.
 */
#include "wav.h"

#include "bytes.h"

namespace {

void PutChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& data) {
    PutTag(out, id);
    PutU32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // RIFF chunks start on even offsets, so odd data gets a zero pad byte while the size field
    // keeps the unpadded length.
    if (data.size() % 2)
        out.push_back(0);
}

} // namespace

std::vector<uint8_t> EncodeWav(const PcmFormat& format, const std::vector<uint8_t>& sampleData,
                               const std::vector<WavChunk>& trailing) {
    std::vector<uint8_t> fmt;
    // E.g. 2 channels of 16 bits give 4 bytes per frame, and at 22050 Hz a byte rate of 88200.
    uint32_t blockAlign = uint32_t(format.channels) * format.bitsPerSample / 8;
    PutU16(fmt, 1); // PCM
    PutU16(fmt, format.channels);
    PutU32(fmt, format.samplesPerSecond);
    PutU32(fmt, format.samplesPerSecond * blockAlign);
    PutU16(fmt, blockAlign);
    PutU16(fmt, format.bitsPerSample);

    std::vector<uint8_t> body;
    PutTag(body, "WAVE");
    PutChunk(body, "fmt ", fmt);
    PutChunk(body, "data", sampleData);
    for (const WavChunk& chunk : trailing) {
        // Chunk ids hold four chars with no terminator, so a terminated copy is passed as the id.
        char id[5] = {chunk.id[0], chunk.id[1], chunk.id[2], chunk.id[3], 0};
        PutChunk(body, id, chunk.data);
    }
    std::vector<uint8_t> out;
    PutChunk(out, "RIFF", body);
    return out;
}

WavChunk MakeInfoList(const std::vector<std::pair<std::string, std::string>>& entries) {
    WavChunk list{{'L', 'I', 'S', 'T'}, {}};
    PutTag(list.data, "INFO");
    for (const auto& [id, text] : entries) {
        std::vector<uint8_t> value(text.begin(), text.end());
        // Each INFO text is stored with a trailing zero, counted in its chunk size.
        value.push_back(0);
        PutChunk(list.data, id.c_str(), value);
    }
    return list;
}
