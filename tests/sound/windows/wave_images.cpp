/*
 * Builds RIFF WAVE images in memory for the sound tests. RiffImage writes each chunk as its id, a
 * little-endian size and its body, padded to an even length, then wraps them all in a "RIFF"
 * header whose size covers the form tag and every chunk. FormatChunk and PcmFormat make the format
 * chunk, and SampleBytes makes data whose bytes differ from one to the next.
 */
#include "wave_images.h"

namespace {

// Writes the four bytes low byte first, so 0x00001234 becomes 34 12 00 00.
void PutU32(Bytes& out, DWORD value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(value >> (8 * i)));
}

} // namespace

Bytes RiffImage(const char* form, const std::vector<Chunk>& chunks) {
    Bytes body(form, form + 4);
    for (const Chunk& chunk : chunks) {
        body.insert(body.end(), chunk.id.begin(), chunk.id.end());
        // The 0xFFFFFFFF sentinel means "write the body's real length"; any other claimedSize lets
        // a test make a chunk header disagree with its body.
        PutU32(body,
               chunk.claimedSize != 0xFFFFFFFF ? chunk.claimedSize : DWORD(chunk.body.size()));
        body.insert(body.end(), chunk.body.begin(), chunk.body.end());
        // The pad byte is appended after the size was written, so the chunk's stated size never
        // counts it; the RIFF size below does.
        if (chunk.body.size() % 2)
            body.push_back(0);
    }
    Bytes image{'R', 'I', 'F', 'F'};
    PutU32(image, DWORD(body.size()));
    image.insert(image.end(), body.begin(), body.end());
    return image;
}

Chunk FormatChunk(const WAVEFORMATEX& format, DWORD size) {
    const BYTE* record = reinterpret_cast<const BYTE*>(&format);
    // Copies the first `size` bytes of the record: 16 stops after wBitsPerSample and leaves out
    // cbSize, while 18 includes cbSize.
    return Chunk{"fmt ", Bytes(record, record + size)};
}

WAVEFORMATEX PcmFormat(WORD bits, DWORD rate, WORD channels) {
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    // For 16-bit mono at 22050 Hz: block align 1 * 16 / 8 = 2, average bytes per second 22050 * 2
    // = 44100.
    format.nBlockAlign = WORD(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

Bytes SampleBytes(DWORD count) {
    Bytes bytes(count);
    for (DWORD i = 0; i < count; ++i)
        bytes[i] = BYTE(i * 7 + i / 251);
    return bytes;
}
