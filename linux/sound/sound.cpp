// The looping sounds through PulseAudio's asynchronous API on a threaded main
// loop: its thread sends each stream more of its looped samples whenever the
// server asks, so the frame loop never waits for the server (the simple API
// blocks in every write and sets no volume). The volumes are the streams'
// sink-input volumes on the server, in the library's software scale, so a
// change is heard at once and not after the samples already queued.
// Everything here is best effort: a server that is missing, fails or goes
// away leaves the module silent.
#include "sound.h"

#include "sound_levels.h"
#include "wave.h"

#include <pulse/pulseaudio.h>
#include <signal.h>

#include <algorithm>
#include <vector>

namespace {

// How long StartSound waits for the server and both streams.
const pa_usec_t kStartWait = 2 * PA_USEC_PER_SEC;

struct SoundLoop {
    const char* name;
    pa_sample_spec spec;
    std::vector<uint8_t> samples; // whole frames
    size_t position;              // of the next byte to send
    pa_stream* stream;
};

enum class Progress { kWaiting, kReady, kFailed };

pa_threaded_mainloop* mainloop = nullptr;
pa_context* context = nullptr;
SoundLoop drone = {"drone", {}, {}, 0, nullptr};
SoundLoop rumble = {"rumble", {}, {}, 0, nullptr};
bool startWaitOver = false;

bool LoadLoop(SoundLoop* loop, WaveImage image) {
    WaveSound wave;
    if (!ReadWave(image, &wave))
        return false;
    loop->spec.format = wave.bits == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    loop->spec.rate = wave.rate;
    loop->spec.channels = uint8_t(wave.channels);
    if (!pa_sample_spec_valid(&loop->spec))
        return false;
    loop->samples.assign(wave.samples, wave.samples + wave.sampleBytes);
    loop->position = 0;
    return true;
}

pa_cvolume LoopVolume(const SoundLoop& loop, int32_t volume) {
    pa_cvolume levels;
    pa_cvolume_set(&levels, loop.spec.channels, pa_sw_volume_from_dB(volume / 100.0));
    return levels;
}

void SignalStateChange(pa_context*, void*) {
    pa_threaded_mainloop_signal(mainloop, 0);
}

void SignalStreamChange(pa_stream*, void*) {
    pa_threaded_mainloop_signal(mainloop, 0);
}

void EndStartWait(pa_mainloop_api*, pa_time_event*, const struct timeval*, void*) {
    startWaitOver = true;
    pa_threaded_mainloop_signal(mainloop, 0);
}

// Sends as many bytes as the server asks for, going round the loop.
void FillLoop(pa_stream* stream, size_t bytes, void* userdata) {
    SoundLoop* loop = static_cast<SoundLoop*>(userdata);
    while (bytes > 0) {
        size_t part = std::min(bytes, loop->samples.size() - loop->position);
        if (pa_stream_write(stream, loop->samples.data() + loop->position, part, nullptr, 0,
                            PA_SEEK_RELATIVE) < 0)
            return;
        bytes -= part;
        loop->position = (loop->position + part) % loop->samples.size();
    }
}

bool OpenLoop(SoundLoop* loop, int32_t volume) {
    loop->stream = pa_stream_new(context, loop->name, &loop->spec, nullptr);
    if (!loop->stream)
        return false;
    pa_stream_set_state_callback(loop->stream, SignalStreamChange, nullptr);
    pa_stream_set_write_callback(loop->stream, FillLoop, loop);
    pa_cvolume levels = LoopVolume(*loop, volume);
    return pa_stream_connect_playback(loop->stream, nullptr, nullptr, PA_STREAM_NOFLAGS, &levels,
                                      nullptr) == 0;
}

Progress ContextProgress() {
    pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY)
        return Progress::kReady;
    return PA_CONTEXT_IS_GOOD(state) ? Progress::kWaiting : Progress::kFailed;
}

Progress StreamProgress(pa_stream* stream) {
    pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY)
        return Progress::kReady;
    return PA_STREAM_IS_GOOD(state) ? Progress::kWaiting : Progress::kFailed;
}

Progress LoopsProgress() {
    Progress droneProgress = StreamProgress(drone.stream);
    Progress rumbleProgress = StreamProgress(rumble.stream);
    if (droneProgress == Progress::kFailed || rumbleProgress == Progress::kFailed)
        return Progress::kFailed;
    return droneProgress == Progress::kReady && rumbleProgress == Progress::kReady
               ? Progress::kReady
               : Progress::kWaiting;
}

// With the lock held: true once `progress` is ready, false when it failed or
// the start's time ran out first.
bool WaitFor(Progress (*progress)()) {
    for (;;) {
        Progress now = progress();
        if (now != Progress::kWaiting)
            return now == Progress::kReady;
        if (startWaitOver)
            return false;
        pa_threaded_mainloop_wait(mainloop);
    }
}

// The loop's thread starts with every signal blocked, so that signals reach
// the program's own thread as if there were no sound.
bool StartLoopThread() {
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    bool started = pa_threaded_mainloop_start(mainloop) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return started;
}

// Connecting without autospawn: a screensaver must not leave a sound server
// of its own running where there was none.
bool ConnectToServer() {
    mainloop = pa_threaded_mainloop_new();
    if (!mainloop)
        return false;
    context = pa_context_new(pa_threaded_mainloop_get_api(mainloop), "KELTO");
    if (!context)
        return false;
    pa_context_set_state_callback(context, SignalStateChange, nullptr);
    return pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) == 0;
}

} // namespace

bool StartSound(WaveImage droneImage, WaveImage rumbleImage) {
    if (!LoadLoop(&drone, droneImage) || !LoadLoop(&rumble, rumbleImage) || !ConnectToServer()) {
        StopSound();
        return false;
    }
    startWaitOver = false;
    pa_time_event* deadline =
        pa_context_rttime_new(context, pa_rtclock_now() + kStartWait, EndStartWait, nullptr);
    if (!deadline || !StartLoopThread()) {
        StopSound();
        return false;
    }
    pa_threaded_mainloop_lock(mainloop);
    bool started = WaitFor(ContextProgress) && OpenLoop(&drone, kDroneStartVolume) &&
                   OpenLoop(&rumble, kRumbleVolume) && WaitFor(LoopsProgress);
    pa_threaded_mainloop_get_api(mainloop)->time_free(deadline);
    pa_threaded_mainloop_unlock(mainloop);
    if (!started)
        StopSound();
    return started;
}

void SetDroneVolume(int32_t volume) {
    if (!mainloop)
        return;
    pa_threaded_mainloop_lock(mainloop);
    if (drone.stream && pa_stream_get_state(drone.stream) == PA_STREAM_READY) {
        pa_cvolume levels = LoopVolume(drone, volume);
        pa_operation* change = pa_context_set_sink_input_volume(
            context, pa_stream_get_index(drone.stream), &levels, nullptr, nullptr);
        if (change)
            pa_operation_unref(change);
    }
    pa_threaded_mainloop_unlock(mainloop);
}

void StopSound() {
    if (mainloop) {
        pa_threaded_mainloop_lock(mainloop);
        for (SoundLoop* loop : {&drone, &rumble}) {
            if (loop->stream) {
                pa_stream_disconnect(loop->stream);
                pa_stream_unref(loop->stream);
                loop->stream = nullptr;
            }
        }
        if (context) {
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
        pa_threaded_mainloop_unlock(mainloop);
        pa_threaded_mainloop_stop(mainloop);
        pa_threaded_mainloop_free(mainloop);
        mainloop = nullptr;
    }
    drone.samples = {};
    rumble.samples = {};
}
