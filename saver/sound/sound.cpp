#include "sound.h"

LPDIRECTSOUND dsound = NULL;
LPDIRECTSOUNDBUFFER soundBuffers[2] = {NULL, NULL};

BOOL InitSound(HWND) {
    return FALSE;
}
BOOL LoadWaveBuffer(LPDIRECTSOUNDBUFFER*, int) {
    return FALSE;
}
void SetSoundVolume(LPDIRECTSOUNDBUFFER*, LONG) {}
void PlaySoundLoop(LPDIRECTSOUNDBUFFER*, BOOL) {}
void ReleaseSounds() {}
