// The two looping wave sounds: the drone (wave 113), whose volume follows the
// camera's depth, and the rumble (114) at a fixed volume.
#pragma once
#include <windows.h>
#include <dsound.h>

extern LPDIRECTSOUND dsound;
constexpr int kDroneSlot = 0, kRumbleSlot = 1; // the slots of soundBuffers
extern LPDIRECTSOUNDBUFFER soundBuffers[2];

BOOL InitSound(HWND window);
BOOL LoadWaveBuffer(LPDIRECTSOUNDBUFFER* bufferSlot, int resourceId);
// The part of LoadWaveBuffer after the resource look-up: a RIFF WAVE file
// image in memory becomes a new buffer in bufferSlot.
BOOL LoadWaveImage(LPDIRECTSOUNDBUFFER* bufferSlot, const void* image, DWORD size);
void SetSoundVolume(LPDIRECTSOUNDBUFFER* bufferSlot, LONG volume);
void SetDroneVolume(LONG volume);
void PlaySoundLoop(LPDIRECTSOUNDBUFFER* bufferSlot, BOOL loop);
// Loads both waves into their slots, sets their volumes and starts them
// looping: the start-up's sound after InitSound.
void StartSoundLoops();
void ReleaseSounds();
