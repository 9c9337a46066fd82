// The two looping wave sounds: [0] the drone (wave 113), [1] the rumble (114).
#pragma once
#include <windows.h>
#include <dsound.h>

extern LPDIRECTSOUND dsound;
extern LPDIRECTSOUNDBUFFER soundBuffers[2];

BOOL InitSound(HWND window);
BOOL LoadWaveBuffer(LPDIRECTSOUNDBUFFER* bufferSlot, int resourceId);
// The part of LoadWaveBuffer after the resource look-up: a RIFF WAVE file
// image in memory becomes a new buffer in bufferSlot.
BOOL LoadWaveImage(LPDIRECTSOUNDBUFFER* bufferSlot, const void* image, DWORD size);
void SetSoundVolume(LPDIRECTSOUNDBUFFER* bufferSlot, LONG volume);
void PlaySoundLoop(LPDIRECTSOUNDBUFFER* bufferSlot, BOOL loop);
void ReleaseSounds();
