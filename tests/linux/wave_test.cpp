// The Linux program's wave reader on images of our own, each built chunk by
// chunk, and on the generated waves: which images read, with what format and
// which sample bytes, and that every length is checked before it is trusted.
#include "sound/wave.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// A claimedSize equal to this value means "write the body's real length", so a chunk cannot claim
// exactly 0xFFFFFFFF.
const uint32_t kBodySize = 0xFFFFFFFF;

struct Chunk {
    std::string id;
    Bytes body;
    uint32_t claimedSize = kBodySize; // the size its header gives; default the body's
    bool padded = true;               // an odd body followed by its pad byte
};

// Little-endian, as RIFF stores numbers: low byte first.
void PutU16(Bytes& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

// Low half, then high half, so 0x12345678 comes out as 78 56 34 12.
void PutU32(Bytes& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// "RIFF" <size> form, then the chunks.
Bytes RiffImage(const char* form, const std::vector<Chunk>& chunks) {
    // The outer size counts the form and every chunk with its pad, but not the 8-byte RIFF header.
    // For Mono16 that is 4 + (8 + 16) + (8 + 4000) = 4036.
    Bytes body(form, form + 4);
    for (const Chunk& chunk : chunks) {
        body.insert(body.end(), chunk.id.begin(), chunk.id.end());
        // The claimed size is written, but the real body always follows. A false claim therefore
        // disagrees with the bytes behind it.
        PutU32(body,
               chunk.claimedSize != kBodySize ? chunk.claimedSize : uint32_t(chunk.body.size()));
        body.insert(body.end(), chunk.body.begin(), chunk.body.end());
        // Only odd bodies get a pad byte. With padded false it is left out, and every later chunk
        // starts one byte early.
        if (chunk.body.size() % 2 && chunk.padded)
            body.push_back(0);
    }
    Bytes image{'R', 'I', 'F', 'F'};
    PutU32(image, uint32_t(body.size()));
    image.insert(image.end(), body.begin(), body.end());
    return image;
}

struct Format {
    uint16_t tag, channels;
    uint32_t rate;
    uint16_t bits;
};

const Format kMono16{1, 1, 22050, 16}, kMono8{1, 1, 11025, 8}, kStereo16{1, 2, 44100, 16};

// The record of `size` bytes (16 or more) with a consistent block size.
Chunk FormatChunk(const Format& format, size_t size = 16) {
    Bytes body;
    PutU16(body, format.tag);
    PutU16(body, format.channels);
    PutU32(body, format.rate);
    // Block size is channels × bits / 8. Stereo 16-bit gives 2 × 16 / 8 = 4 bytes, and a byte rate
    // of 44100 × 4 = 176400.
    uint32_t blockAlign = format.channels * format.bits / 8u;
    PutU32(body, format.rate * blockAlign);
    PutU16(body, blockAlign);
    PutU16(body, format.bits);
    // The 16-byte record is tag, channels, rate, byte rate, block size, bits. Size 18 appends two
    // zero bytes. Size 14 cuts off the bits field.
    body.resize(size, 0);
    return {"fmt ", body};
}

// Sample bytes that differ from byte to byte, so a shifted or partial read shows.
Bytes SampleBytes(size_t count) {
    // Bytes wrap at 256, and the i / 251 term shifts the pattern after each 251 bytes. The first
    // four are 0, 7, 14, 21.
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(i * 7 + i / 251);
    return bytes;
}

struct WaveCase {
    const char* name;
    Bytes image;
    bool reads;
    Format format; // when it reads
    Bytes samples; // when it reads
};

// Lets gtest print a case by its name instead of dumping the image bytes.
void PrintTo(const WaveCase& c, std::ostream* out) {
    *out << c.name;
}

WaveCase Reads(const char* name, const Bytes& image, const Format& format, const Bytes& samples) {
    return {name, image, true, format, samples};
}

WaveCase Fails(const char* name, const Bytes& image) {
    return {name, image, false, {}, {}};
}

std::vector<WaveCase> WaveCases() {
    // 4000 bytes is exactly 2000 mono 16-bit frames. 3001 is odd, which leaves half a 16-bit frame
    // over.
    const Bytes samples = SampleBytes(4000), odd = SampleBytes(3001);
    // A 16-byte LIST chunk holding an INFO form with one 4-byte sub-chunk. Its length is even, so
    // it needs no pad.
    const Chunk list{"LIST",
                     Bytes{'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 4, 0, 0, 0, 'h', 'u', 'm', 0}};
    // 27 bytes, odd, so RiffImage pads it unless padded is cleared.
    const Chunk oddJunk{"JUNK", Bytes(27, 0x55)};
    const Chunk data{"data", samples};

    Chunk unpaddedJunk = oddJunk;
    unpaddedJunk.padded = false;
    Chunk unpaddedLast{"data", odd};
    unpaddedLast.padded = false;
    Chunk dataPastEnd = data;
    // Data is the last chunk, so claiming 4001 asks for one byte more than the 4000 present.
    dataPastEnd.claimedSize = 4001;
    Chunk dataFarPastEnd = data;
    // Large enough that the chunk's offset plus this size passes 2^32.
    dataFarPastEnd.claimedSize = 0xFFFFFFF0;
    Chunk formatPastEnd = FormatChunk(kMono16);
    // The record claims 200 bytes, but only its 16 follow before the image ends.
    formatPastEnd.claimedSize = 200;
    Bytes truncated = RiffImage("WAVE", {FormatChunk(kMono16), data});
    // Cutting 100 bytes leaves the data chunk's claim of 4000 reaching past the end.
    truncated.resize(truncated.size() - 100);
    Bytes riffPastEnd = RiffImage("WAVE", {FormatChunk(kMono16), data});
    // Byte 4 is the low byte of the outer size. 4036 (0xFC4) becomes 0xFC5, one more than the
    // image holds, with no carry.
    riffPastEnd[4] += 1;
    Bytes trailing = RiffImage("WAVE", {FormatChunk(kMono16), data});
    // Four bytes after the RIFF chunk must be ignored: the BytesAfterTheRiffChunk row still reads.
    trailing.insert(trailing.end(), {'J', 'U', 'N', 'K'});
    Bytes headerCutShort = RiffImage("WAVE", {FormatChunk(kMono16)});
    // A data header with only two of its four size bytes. The outer size grows by 6 to cover them,
    // so the header is cut short inside the RIFF chunk rather than past it.
    headerCutShort.insert(headerCutShort.end(), {'d', 'a', 't', 'a', 0xA0, 0x0F});
    headerCutShort[4] += 6;

    const Format adpcm{2, 1, 22050, 16}, floats{3, 1, 22050, 32}, extensible{0xFFFE, 1, 22050, 16};
    const Format bits24{1, 1, 22050, 24}, bits0{1, 1, 22050, 0}, noChannels{1, 0, 22050, 16},
        threeChannels{1, 3, 22050, 16}, rate0{1, 1, 0, 16};
    Chunk wrongBlock = FormatChunk(kMono16);
    // Offset 12 is the low byte of the block size. Mono 16-bit has 2 there, and this makes it 4.
    wrongBlock.body[12] = 4;

    // PartialFrameLeftOut expects 3001 bytes to yield 3000, the whole 2-byte frames.
    // EightBitOddLength keeps all 3001. A missing pad is accepted only on the last chunk. A data
    // chunk before the format is passed over for a later one.
    return {
        Reads("Mono16", RiffImage("WAVE", {FormatChunk(kMono16), data}), kMono16, samples),
        Reads("Format18", RiffImage("WAVE", {FormatChunk(kMono16, 18), data}), kMono16, samples),
        Reads("Stereo44100", RiffImage("WAVE", {FormatChunk(kStereo16), data}), kStereo16, samples),
        Reads("EightBitOddLength", RiffImage("WAVE", {FormatChunk(kMono8), {"data", odd}}), kMono8,
              odd),
        Reads("OddLastChunkWithoutPad", RiffImage("WAVE", {FormatChunk(kMono8), unpaddedLast}),
              kMono8, odd),
        Reads("PartialFrameLeftOut", RiffImage("WAVE", {FormatChunk(kMono16), {"data", odd}}),
              kMono16, SampleBytes(3000)),
        Reads("ListBeforeFormat", RiffImage("WAVE", {list, FormatChunk(kMono16), data}), kMono16,
              samples),
        Reads("OddChunkPaddedBeforeFormat",
              RiffImage("WAVE", {oddJunk, FormatChunk(kMono16), data}), kMono16, samples),
        Reads("ChunksBetweenFormatAndData",
              RiffImage("WAVE", {FormatChunk(kMono16), oddJunk, list, data, list}), kMono16,
              samples),
        Reads("DataBeforeFormatPassedOver",
              RiffImage("WAVE", {{"data", odd}, FormatChunk(kMono16), data}), kMono16, samples),
        Reads("BytesAfterTheRiffChunk", trailing, kMono16, samples),
        Fails("Empty", Bytes{}),
        Fails("HeaderOnly", Bytes{'R', 'I', 'F', 'F'}),
        Fails("NotRiff", Bytes{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}),
        Fails("NotWave", RiffImage("AVI ", {FormatChunk(kMono16), data})),
        Fails("RiffPastEnd", riffPastEnd),
        Fails("TruncatedData", truncated),
        Fails("DataPastEnd", RiffImage("WAVE", {FormatChunk(kMono16), dataPastEnd})),
        Fails("DataFarPastEnd", RiffImage("WAVE", {FormatChunk(kMono16), dataFarPastEnd})),
        Fails("FormatPastEnd", RiffImage("WAVE", {formatPastEnd})),
        Fails("ShortFormat", RiffImage("WAVE", {FormatChunk(kMono16, 14), data})),
        Fails("ShortFormatLast", RiffImage("WAVE", {FormatChunk(kMono16, 14)})),
        Fails("ChunkHeaderCutShort", headerCutShort),
        Fails("OddChunkWithoutPad", RiffImage("WAVE", {unpaddedJunk, FormatChunk(kMono16), data})),
        Fails("NoFormat", RiffImage("WAVE", {list, data})),
        Fails("NoData", RiffImage("WAVE", {FormatChunk(kMono16), list})),
        Fails("DataOnlyBeforeFormat", RiffImage("WAVE", {data, FormatChunk(kMono16)})),
        Fails("EmptyData", RiffImage("WAVE", {FormatChunk(kMono16), {"data", {}}})),
        Fails("LessThanAFrame", RiffImage("WAVE", {FormatChunk(kMono16), {"data", {7}}})),
        Fails("Adpcm", RiffImage("WAVE", {FormatChunk(adpcm, 20), data})),
        Fails("Float", RiffImage("WAVE", {FormatChunk(floats), data})),
        Fails("Extensible", RiffImage("WAVE", {FormatChunk(extensible, 40), data})),
        Fails("TwentyFourBits", RiffImage("WAVE", {FormatChunk(bits24), data})),
        Fails("NoBits", RiffImage("WAVE", {FormatChunk(bits0), data})),
        Fails("NoChannels", RiffImage("WAVE", {FormatChunk(noChannels), data})),
        Fails("ThreeChannels", RiffImage("WAVE", {FormatChunk(threeChannels), data})),
        Fails("RateZero", RiffImage("WAVE", {FormatChunk(rate0), data})),
        Fails("BlockSizeDisagrees", RiffImage("WAVE", {wrongBlock, data})),
    };
}

// Case names become test-name suffixes, so each one is unique and uses only letters and digits.
std::string CaseName(const testing::TestParamInfo<WaveCase>& info) {
    return info.param.name;
}

class WaveImages : public testing::TestWithParam<WaveCase> {};

// Each image is read from a heap block of exactly its size, so that a read
// past its end shows under the sanitizers.
TEST_P(WaveImages, ReadOnlyFromAGoodImage) {
    const WaveCase& c = GetParam();
    // The copy is what gets read, so the sample pointer must fall inside this vector.
    const Bytes image = c.image;
    WaveSound sound = {};
    ASSERT_EQ(ReadWave({image.data(), image.size()}, &sound), c.reads);
    if (!c.reads)
        return;
    EXPECT_EQ(sound.channels, c.format.channels);
    EXPECT_EQ(sound.rate, c.format.rate);
    EXPECT_EQ(sound.bits, c.format.bits);
    // The reader hands back a pointer into the image rather than a copy, so both ends of the
    // samples must lie within it.
    ASSERT_GE(sound.samples, image.data());
    ASSERT_LE(sound.samples + sound.sampleBytes, image.data() + image.size());
    EXPECT_EQ(Bytes(sound.samples, sound.samples + sound.sampleBytes), c.samples);
}

INSTANTIATE_TEST_SUITE_P(Table, WaveImages, testing::ValuesIn(WaveCases()), CaseName);

// A null pointer with a nonzero size must fail rather than be read.
TEST(WaveImage, NoBytesDoNotRead) {
    WaveSound sound = {};
    EXPECT_FALSE(ReadWave({nullptr, 100}, &sound));
}

// The generated waves as the program embeds them.
struct AssetCase {
    const char* file;
    Format format;
    size_t sampleBytes;
};

class GeneratedWaves : public testing::TestWithParam<AssetCase> {};

TEST_P(GeneratedWaves, ReadWithTheirFormatAndLength) {
    const AssetCase& c = GetParam();
    std::ifstream file(std::string(KELTO_ASSET_DIR) + "/" + c.file, std::ios::binary);
    // A missing file reads as no bytes, which the next assertion reports with the file name.
    const Bytes image((std::istreambuf_iterator<char>(file)), {});
    ASSERT_FALSE(image.empty()) << c.file;
    WaveSound sound = {};
    ASSERT_TRUE(ReadWave({image.data(), image.size()}, &sound));
    EXPECT_EQ(sound.channels, c.format.channels);
    EXPECT_EQ(sound.rate, c.format.rate);
    EXPECT_EQ(sound.bits, c.format.bits);
    EXPECT_EQ(sound.sampleBytes, c.sampleBytes);
}

// Sample lengths are in bytes. The drone is 28317 frames of 2 bytes; the rumble is 93858 one-byte
// frames.
INSTANTIATE_TEST_SUITE_P(Assets, GeneratedWaves,
                         testing::Values(AssetCase{"drone.wav", {1, 1, 22050, 16}, 2 * 28317},
                                         AssetCase{"rumble.wav", {1, 1, 22050, 8}, 93858}));

} // namespace
