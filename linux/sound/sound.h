// The two looping sounds through the PulseAudio server: the drone, whose
// volume follows the camera's depth, and the rumble at a fixed volume.
#pragma once
#include <cstddef>
#include <cstdint>

// A RIFF WAVE file image in memory (PCM, 8 or 16 bits a sample), as the build embeds it.
struct WaveImage {
    const uint8_t* bytes;
    size_t size;
};
// StartSound - connects to the PulseAudio server (the client library's own defaults and
// environment: PULSE_SERVER, XDG_RUNTIME_DIR...) and starts both loops, the drone at
// kDroneStartVolume and the rumble at kRumbleVolume (hundredths of a decibel, as on Windows).
// False, and silent from then on, when there is no server or a wave does not read. Never blocks for
// long (bounded wait for the server).
bool StartSound(WaveImage drone, WaveImage rumble);
// SetDroneVolume - hundredths of a decibel: 0 as recorded, negative quieter. Nothing without sound.
void SetDroneVolume(int32_t volume);
// StopSound - closes the streams and the connection; safe without a start, after a failed one, and
// twice.
void StopSound();
