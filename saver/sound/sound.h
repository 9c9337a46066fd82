// The two looping wave sounds: [0] the drone (wave 113), [1] the rumble (114).
#pragma once
#include <windows.h>
#include <dsound.h>

extern LPDIRECTSOUND dsound;
extern LPDIRECTSOUNDBUFFER soundBuffers[2];

BOOL InitSound(HWND window);
BOOL LoadWaveBuffer(LPDIRECTSOUNDBUFFER* bufferSlot, int resourceId);
void SetSoundVolume(LPDIRECTSOUNDBUFFER* bufferSlot, LONG volume);
void PlaySoundLoop(LPDIRECTSOUNDBUFFER* bufferSlot, BOOL loop);
void ReleaseSounds();
