// What the sound operations ask of the sound system: the switch, the status
// check before Play, release order, the real wave resources, and slots that
// do not disturb each other. The sound system here is the recording object.
#include "recording_dsound.h"
#include "wave_images.h"

#include "resources/resource.h"
#include "saver.h"
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The whole recorded sequence is compared at once, so both the order and the number of calls
// matter.
typedef std::vector<std::string> Calls;

// Each test points the global dsound at the recorder and turns the switch on. TearDown clears both
// global slots and dsound, so the next test does not see this test's buffers.
class SoundCalls : public testing::Test {
  protected:
    void SetUp() override {
        // The sound functions call whatever dsound points at; here that is the recorder, which
        // writes each call into log as a string.
        dsound = &recorder;
        soundEnabled = 1;
    }
    void TearDown() override {
        soundBuffers[0] = soundBuffers[1] = NULL;
        dsound = NULL;
        soundEnabled = 1;
    }
    // Loads both wave resources as the start-up does, then forgets the calls.
    void LoadBoth() {
        ASSERT_TRUE(LoadWaveBuffer(&soundBuffers[0], IDR_DRONE));
        ASSERT_TRUE(LoadWaveBuffer(&soundBuffers[1], IDR_RUMBLE));
        // With the load calls cleared, a test's expected list holds only the calls made after both
        // buffers exist.
        log.calls.clear();
    }

    SoundCallLog log;
    // Members are built in declaration order, so log exists before the recorder takes its address.
    RecordingDirectSound recorder{&log};
};

// With soundEnabled at 0, loading still creates both buffers, but no volume or play call reaches a
// buffer, so the log stays empty.
TEST_F(SoundCalls, SwitchOffStillMakesTheBuffersButNeverSetsVolumeOrPlays) {
    soundEnabled = 0;
    EXPECT_TRUE(LoadWaveBuffer(&soundBuffers[0], IDR_DRONE));
    EXPECT_TRUE(LoadWaveBuffer(&soundBuffers[1], IDR_RUMBLE));
    EXPECT_NE(soundBuffers[0], nullptr);
    EXPECT_NE(soundBuffers[1], nullptr);
    log.calls.clear();
    SetSoundVolume(&soundBuffers[0], 0);
    SetSoundVolume(&soundBuffers[1], -200);
    PlaySoundLoop(&soundBuffers[0], TRUE);
    PlaySoundLoop(&soundBuffers[1], TRUE);
    SetSoundVolume(&soundBuffers[0], -1410);
    EXPECT_EQ(log.calls, Calls{});
}

TEST_F(SoundCalls, StartUpSequenceSetsBothVolumesThenPlaysBothLooping) {
    LoadBoth();
    SetSoundVolume(&soundBuffers[0], 0);
    SetSoundVolume(&soundBuffers[1], -200);
    PlaySoundLoop(&soundBuffers[0], TRUE);
    PlaySoundLoop(&soundBuffers[1], TRUE);
    // Both volumes come first, then a GetStatus before each Play. The last number of a Play entry
    // follows the loop argument, as the StoppedOnce case below shows with 0.
    EXPECT_EQ(log.calls,
              (Calls{"buffer0.SetVolume 0", "buffer1.SetVolume -200", "buffer0.GetStatus",
                     "buffer0.Play 0 0 1", "buffer1.GetStatus", "buffer1.Play 0 0 1"}));
}

// status is what the drone buffer reports from GetStatus, loop is passed to PlaySoundLoop, and
// calls is the whole expected log.
struct PlayCase {
    const char* name;
    DWORD status;
    BOOL loop;
    Calls calls;
};

class PlayStatus : public SoundCalls, public testing::WithParamInterface<PlayCase> {};

TEST_P(PlayStatus, PlaysUnlessTheBufferPlaysOnceThrough) {
    LoadBoth();
    // The recorder's first buffer is the drone's, made by the first load in LoadBoth.
    recorder.buffers[0]->status = GetParam().status;
    PlaySoundLoop(&soundBuffers[0], GetParam().loop);
    EXPECT_EQ(log.calls, GetParam().calls);
}

// Play is skipped only when GetStatus reports DSBSTATUS_PLAYING without DSBSTATUS_LOOPING. A
// stopped, looping or lost buffer is played again, and each case still asks for the status first.
INSTANTIATE_TEST_SUITE_P(
    Status, PlayStatus,
    testing::Values(
        PlayCase{"StoppedLooping", 0, TRUE, {"buffer0.GetStatus", "buffer0.Play 0 0 1"}},
        PlayCase{"StoppedOnce", 0, FALSE, {"buffer0.GetStatus", "buffer0.Play 0 0 0"}},
        PlayCase{"PlayingOnce", DSBSTATUS_PLAYING, TRUE, {"buffer0.GetStatus"}},
        PlayCase{"PlayingLooped",
                 DSBSTATUS_PLAYING | DSBSTATUS_LOOPING,
                 TRUE,
                 {"buffer0.GetStatus", "buffer0.Play 0 0 1"}},
        PlayCase{
            "BufferLost", DSBSTATUS_BUFFERLOST, TRUE, {"buffer0.GetStatus", "buffer0.Play 0 0 1"}}),
    [](const testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

TEST_F(SoundCalls, FrameVolumesReachTheDroneOnly) {
    LoadBoth();
    // Depths 0, 1, 70 and 141 become volumes 0, -10, -700 and -1410. Only buffer0 entries appear,
    // so the rumble buffer is never touched.
    for (LONG depth : {0, 1, 70, 141})
        SetSoundVolume(&soundBuffers[0], -10 * depth);
    EXPECT_EQ(log.calls, (Calls{"buffer0.SetVolume 0", "buffer0.SetVolume -10",
                                "buffer0.SetVolume -700", "buffer0.SetVolume -1410"}));
}

// There are three ways to get no calls: a null slot, a null dsound for volume and play, and a load
// with a null dsound, which fails and leaves its slot null.
TEST_F(SoundCalls, EmptySlotOrNoSoundObjectMakesNoCall) {
    LoadBoth();
    LPDIRECTSOUNDBUFFER empty = NULL;
    SetSoundVolume(&empty, -200);
    PlaySoundLoop(&empty, TRUE);
    dsound = NULL;
    SetSoundVolume(&soundBuffers[0], -200);
    PlaySoundLoop(&soundBuffers[0], TRUE);
    LPDIRECTSOUNDBUFFER slot = NULL;
    EXPECT_FALSE(LoadWaveBuffer(&slot, IDR_DRONE));
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(log.calls, Calls{});
}

// The second ReleaseSounds finds the slots and dsound already null and adds nothing. A reference
// count of 0 means every reference the recorder handed out was given back.
TEST_F(SoundCalls, ReleaseGivesBackTheBuffersThenTheSoundObjectOnce) {
    LoadBoth();
    ReleaseSounds();
    EXPECT_EQ(soundBuffers[0], nullptr);
    EXPECT_EQ(soundBuffers[1], nullptr);
    EXPECT_EQ(dsound, nullptr);
    ReleaseSounds();
    EXPECT_EQ(log.calls, (Calls{"buffer0.Release", "buffer1.Release", "dsound.Release"}));
    EXPECT_EQ(recorder.references, 0u);
}

// Lock refused: the buffer stays, unfilled, and the load still counts.
TEST_F(SoundCalls, RefusedLockLeavesAnUnfilledBuffer) {
    // The Lock entry asks for 56634 bytes from offset 0, which is the drone's sample byte count in
    // the resource cases below.
    recorder.failLocks = true;
    EXPECT_TRUE(LoadWaveBuffer(&soundBuffers[0], IDR_DRONE));
    ASSERT_NE(soundBuffers[0], nullptr);
    EXPECT_EQ(log.calls, (Calls{"dsound.CreateSoundBuffer", "buffer0.Lock 0 56634 0"}));
}

// The waves the program carries, byte for byte as the generator wrote them.
struct ResourceCase {
    int id;
    const char* file;
    WORD bits;
    DWORD bytes;
};

class WaveResource : public SoundCalls, public testing::WithParamInterface<ResourceCase> {};

TEST_P(WaveResource, LoadsItsWholeSampleData) {
    const ResourceCase& c = GetParam();
    LPDIRECTSOUNDBUFFER slot = NULL;
    // A fresh slot, so this test's only buffer is recorder.buffers[0], the one compared at the
    // end.
    ASSERT_TRUE(LoadWaveBuffer(&slot, c.id));
    EXPECT_EQ(recorder.lastDescription.dwBufferBytes, c.bytes);
    EXPECT_EQ(recorder.lastFormat.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(recorder.lastFormat.nChannels, 1);
    EXPECT_EQ(recorder.lastFormat.nSamplesPerSec, 22050u);
    EXPECT_EQ(recorder.lastFormat.wBitsPerSample, c.bits);
    EXPECT_EQ(recorder.lastFormat.cbSize, 0);

    // The asset folder is a Linux path; Wine shows the Linux root as Z:.
    std::string path = std::string("Z:") + KELTO_ASSET_DIR + "/" + c.file;
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << path;
    Bytes wave;
    // Reads byte by byte until EOF, giving the whole file.
    for (int b = std::fgetc(file); b != EOF; b = std::fgetc(file))
        wave.push_back(BYTE(b));
    std::fclose(file);
    const size_t dataStart = 44; // RIFF header, 16-byte format chunk, data header
    // Stops the test before the iterator arithmetic below could run past the end of a short file.
    ASSERT_GE(wave.size(), dataStart + c.bytes);
    EXPECT_EQ(recorder.buffers[0]->memory,
              Bytes(wave.begin() + dataStart, wave.begin() + dataStart + c.bytes));
}

INSTANTIATE_TEST_SUITE_P(Program, WaveResource,
                         testing::Values(ResourceCase{IDR_DRONE, "drone.wav", 16, 56634},
                                         ResourceCase{IDR_RUMBLE, "rumble.wav", 8, 93858}),
                         [](const testing::TestParamInfo<ResourceCase>& info) {
                             // The numeric resource id serves as the parameter's test name.
                             return std::to_string(info.param.id);
                         });

TEST_F(SoundCalls, MissingResourceFails) {
    LPDIRECTSOUNDBUFFER slot = NULL;
    // An id with no wave resource fails before the sound system is called at all.
    EXPECT_FALSE(LoadWaveBuffer(&slot, 999));
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(log.calls, Calls{});
}

// A failing load leaves its own slot empty and the other slot as it was.
TEST_F(SoundCalls, FailingLoadLeavesTheOtherSlotAlone) {
    ASSERT_TRUE(LoadWaveBuffer(&soundBuffers[0], IDR_DRONE));
    LPDIRECTSOUNDBUFFER drone = soundBuffers[0];
    Bytes held = recorder.buffers[0]->memory;
    log.calls.clear();
    // Format tag 2 with an 18-byte format chunk is a non-PCM wave. It is rejected before any sound
    // system call, as the empty log shows.
    WAVEFORMATEX adpcm = PcmFormat(16, 22050);
    adpcm.wFormatTag = 2;
    Bytes bad = RiffImage("WAVE", {FormatChunk(adpcm, 18), {"data", SampleBytes(100)}});
    EXPECT_FALSE(LoadWaveImage(&soundBuffers[1], bad.data(), DWORD(bad.size())));
    EXPECT_EQ(soundBuffers[1], nullptr);
    // The drone slot keeps the same buffer and the same sample bytes it had before the failed
    // load.
    EXPECT_EQ(soundBuffers[0], drone);
    EXPECT_EQ(recorder.buffers[0]->memory, held);
    EXPECT_EQ(log.calls, Calls{});
}

} // namespace
