// The wave loader on wave images of our own: which images give a buffer, and
// what the buffer was made from and holds. The same table runs against a
// recording DirectSound object (always) and against the real one (when the
// test is run with a sound server, see tests/sound/sound_device_test.py).
#include "recording_dsound.h"
#include "wave_images.h"

#include "sound/sound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>

namespace {

struct LoaderCase {
    const char* name;
    Bytes image;
    bool loads;
    WAVEFORMATEX format; // the record the buffer is made from, when it loads
    Bytes samples;       // what the buffer holds, when it loads
};

void PrintTo(const LoaderCase& c, std::ostream* out) {
    *out << c.name;
}

LoaderCase Loads(const char* name, const std::vector<Chunk>& chunks, const WAVEFORMATEX& format,
                 const Bytes& samples) {
    return {name, RiffImage("WAVE", chunks), true, format, samples};
}

LoaderCase Fails(const char* name, const Bytes& image) {
    return {name, image, false, {}, {}};
}

std::vector<LoaderCase> LoaderCases() {
    const WAVEFORMATEX pcm16 = PcmFormat(16, 22050);
    const WAVEFORMATEX pcm8 = PcmFormat(8, 11025);
    const WAVEFORMATEX withExtra = pcm16;
    WAVEFORMATEX ownExtra = pcm16;
    ownExtra.cbSize = 22;
    WAVEFORMATEX stereo = PcmFormat(16, 44100, 2);
    WAVEFORMATEX adpcm = pcm16;
    adpcm.wFormatTag = 2;
    WAVEFORMATEX floats = PcmFormat(32, 22050);
    floats.wFormatTag = 3;
    WAVEFORMATEX noBlockAlign = pcm16;
    noBlockAlign.nBlockAlign = 0;
    noBlockAlign.nAvgBytesPerSec = 0;
    const Bytes samples = SampleBytes(4000), oddSamples = SampleBytes(3001);
    const Chunk info{"LIST",
                     Bytes{'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 4, 0, 0, 0, 'h', 'u', 'm', 0}};
    const Chunk junk{"JUNK", Bytes(27, 0x55)};
    const Chunk fact{"fact", Bytes{0xA0, 0x0F, 0, 0}};

    Chunk dataTooLong{"data", samples};
    dataTooLong.claimedSize = 4001;
    Chunk dataFarTooLong{"data", samples};
    dataFarTooLong.claimedSize = 0x7FFFFFF0;
    Chunk formatTooLong = FormatChunk(pcm16, 16);
    formatTooLong.claimedSize = 200;
    Bytes truncated = RiffImage("WAVE", {FormatChunk(pcm16, 16), {"data", samples}});
    truncated.resize(truncated.size() - 100);

    return {
        Loads("Format16", {FormatChunk(pcm16, 16), {"data", samples}}, pcm16, samples),
        Loads("Format18", {FormatChunk(withExtra, 18), {"data", samples}}, withExtra, samples),
        Loads("Format18OwnExtraSize", {FormatChunk(ownExtra, 18), {"data", samples}}, ownExtra,
              samples),
        Loads("EightBitOddLength", {FormatChunk(pcm8, 16), {"data", oddSamples}}, pcm8, oddSamples),
        Loads("Stereo44100", {FormatChunk(stereo, 16), {"data", samples}}, stereo, samples),
        Loads("ListAfterData", {FormatChunk(pcm16, 16), {"data", samples}, info}, pcm16, samples),
        Loads("ListBeforeFormat", {info, FormatChunk(pcm16, 16), {"data", samples}}, pcm16,
              samples),
        Loads("OddJunkBeforeFormat", {junk, FormatChunk(pcm16, 16), {"data", samples}}, pcm16,
              samples),
        Loads("ChunksBetweenFormatAndData",
              {FormatChunk(pcm16, 16), fact, junk, info, {"data", samples}}, pcm16, samples),
        Loads("ChunksEverywhere",
              {info, junk, FormatChunk(withExtra, 18), fact, {"data", samples}, junk, info},
              withExtra, samples),
        Fails("Adpcm", RiffImage("WAVE", {FormatChunk(adpcm, 18), {"data", samples}})),
        Fails("Float", RiffImage("WAVE", {FormatChunk(floats, 16), {"data", samples}})),
        Fails("NoFormat", RiffImage("WAVE", {info, {"data", samples}})),
        Fails("NoData", RiffImage("WAVE", {FormatChunk(pcm16, 16), info})),
        Fails("DataBeyondImage", RiffImage("WAVE", {FormatChunk(pcm16, 16), dataTooLong})),
        Fails("DataFarBeyondImage", RiffImage("WAVE", {FormatChunk(pcm16, 16), dataFarTooLong})),
        Fails("FormatBeyondImage", RiffImage("WAVE", {formatTooLong})),
        Fails("TruncatedData", truncated),
        Fails("NotWave", RiffImage("AVI ", {FormatChunk(pcm16, 16), {"data", samples}})),
        Fails("NotRiff", Bytes{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}),
        Fails("HeaderOnly", Bytes{'R', 'I', 'F', 'F'}),
        Fails("Empty", Bytes{}),
        Fails("RefusedByTheSoundSystem",
              RiffImage("WAVE", {FormatChunk(noBlockAlign, 16), {"data", samples}})),
    };
}

std::string CaseName(const testing::TestParamInfo<LoaderCase>& info) {
    return info.param.name;
}

// --- against the recording DirectSound object ---------------------------

class RecordedLoad : public testing::TestWithParam<LoaderCase> {
  protected:
    void SetUp() override { dsound = &recorder; }
    void TearDown() override { dsound = NULL; }

    SoundCallLog log;
    RecordingDirectSound recorder{&log};
    LPDIRECTSOUNDBUFFER slot = NULL;
};

// A good image gives one buffer, described with volume control as its only
// flag, the whole sample data as its size and the format record as read, and
// filled with the sample data in one lock. Any other image leaves the slot
// empty.
TEST_P(RecordedLoad, MakesAFilledBufferOnlyFromAGoodImage) {
    const LoaderCase& c = GetParam();
    EXPECT_EQ(LoadWaveImage(&slot, c.image.data(), DWORD(c.image.size())) != FALSE, c.loads);
    if (!c.loads) {
        EXPECT_EQ(slot, nullptr);
        return;
    }
    ASSERT_EQ(recorder.buffers.size(), 1u);
    EXPECT_EQ(slot, recorder.buffers[0]);
    const DSBUFFERDESC& d = recorder.lastDescription;
    EXPECT_EQ(d.dwSize, 36u);
    EXPECT_EQ(d.dwFlags, DWORD(DSBCAPS_CTRLVOLUME));
    EXPECT_EQ(d.dwBufferBytes, c.samples.size());
    EXPECT_EQ(d.dwReserved, 0u);
    EXPECT_TRUE(IsEqualGUID(d.guid3DAlgorithm, GUID_NULL));
    EXPECT_EQ(std::memcmp(&recorder.lastFormat, &c.format, sizeof(WAVEFORMATEX)), 0)
        << "tag " << recorder.lastFormat.wFormatTag << ", extra size "
        << recorder.lastFormat.cbSize;
    EXPECT_EQ(recorder.buffers[0]->memory, c.samples);
    std::string n = std::to_string(c.samples.size());
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"dsound.CreateSoundBuffer", "buffer0.Lock 0 " + n + " 0",
                                        "buffer0.Unlock region " + n + " null 0"}));
}

INSTANTIATE_TEST_SUITE_P(WaveImages, RecordedLoad, testing::ValuesIn(LoaderCases()), CaseName);

// --- against the real DirectSound ----------------------------------------

// Runs only where a sound device is promised (KELTO_REAL_DSOUND=1); there a
// missing device is a failure, not a reason to skip.
class RealLoad : public testing::TestWithParam<LoaderCase> {
  protected:
    void SetUp() override {
        if (!std::getenv("KELTO_REAL_DSOUND"))
            GTEST_SKIP() << "run by sound_device_test.py with a sound server";
        ASSERT_TRUE(InitSound(GetDesktopWindow()));
        ASSERT_NE(dsound, nullptr);
    }
    void TearDown() override {
        if (slot)
            slot->Release();
        ReleaseSounds();
    }

    LPDIRECTSOUNDBUFFER slot = NULL;
};

TEST_P(RealLoad, MakesAFilledBufferOnlyFromAGoodImage) {
    const LoaderCase& c = GetParam();
    EXPECT_EQ(LoadWaveImage(&slot, c.image.data(), DWORD(c.image.size())) != FALSE, c.loads);
    if (!c.loads) {
        EXPECT_EQ(slot, nullptr);
        return;
    }
    ASSERT_NE(slot, nullptr);
    DSBCAPS caps = {};
    caps.dwSize = sizeof(caps);
    ASSERT_EQ(slot->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwBufferBytes, c.samples.size());
    EXPECT_TRUE(caps.dwFlags & DSBCAPS_CTRLVOLUME);
    WAVEFORMATEX format = {};
    ASSERT_EQ(slot->GetFormat(&format, sizeof(format), NULL), DS_OK);
    EXPECT_EQ(format.wFormatTag, c.format.wFormatTag);
    EXPECT_EQ(format.nChannels, c.format.nChannels);
    EXPECT_EQ(format.nSamplesPerSec, c.format.nSamplesPerSec);
    EXPECT_EQ(format.wBitsPerSample, c.format.wBitsPerSample);
    void* first = NULL;
    void* second = NULL;
    DWORD firstBytes = 0, secondBytes = 0;
    ASSERT_EQ(slot->Lock(0, caps.dwBufferBytes, &first, &firstBytes, &second, &secondBytes, 0),
              DS_OK);
    Bytes held(static_cast<BYTE*>(first), static_cast<BYTE*>(first) + firstBytes);
    slot->Unlock(first, firstBytes, second, secondBytes);
    EXPECT_EQ(held, c.samples);
}

INSTANTIATE_TEST_SUITE_P(WaveImages, RealLoad, testing::ValuesIn(LoaderCases()), CaseName);

} // namespace
