// The looping wave sounds: the DirectSound object, one secondary buffer per
// wave resource holding the whole sound, volume and looping play. Everything
// here is best effort and silent in failure; every audible call honours the
// sound switch.
#include "sound.h"

#include "release.h"
#include "resources/resource.h"
#include "saver.h"
#include "sound_levels.h"

#include <mmsystem.h>

#include <cstring>

LPDIRECTSOUND dsound = NULL;
LPDIRECTSOUNDBUFFER soundBuffers[2] = {NULL, NULL};

namespace {

const char kWaveResourceType[] = "WAVE";

static_assert(sizeof(WAVEFORMATEX) == 18, "the format record is read as 18 bytes");

bool SoundReady(LPDIRECTSOUNDBUFFER* bufferSlot) {
    return dsound && *bufferSlot && soundEnabled;
}

// Bytes of the record that a short format chunk does not hold stay 0, so a
// 16-byte PCM chunk gives an extra size of 0.
bool ReadWaveFormat(HMMIO file, const MMCKINFO& formatChunk, WAVEFORMATEX* format) {
    std::memset(format, 0, sizeof(*format));
    LONG wanted = LONG(formatChunk.cksize < sizeof(*format) ? formatChunk.cksize : sizeof(*format));
    return mmioRead(file, (HPSTR)format, wanted) == wanted;
}

void FillSoundBuffer(HMMIO file, LPDIRECTSOUNDBUFFER buffer, DWORD size) {
    void* first = NULL;
    void* second = NULL;
    DWORD firstSize = 0, secondSize = 0;
    if (buffer->Lock(0, size, &first, &firstSize, &second, &secondSize, 0) != DS_OK)
        return;
    if (first)
        mmioRead(file, (HPSTR)first, LONG(firstSize));
    if (second)
        mmioRead(file, (HPSTR)second, LONG(secondSize));
    buffer->Unlock(first, firstSize, second, secondSize);
}

// The chunk walk of a RIFF WAVE image opened as a memory file of imageSize
// bytes. mmio trusts the chunk sizes it finds, so a format or data chunk that
// claims more bytes than the image holds fails here instead of filling the
// buffer with whatever lies beyond.
bool ReadWaveIntoBuffer(HMMIO file, DWORD imageSize, LPDIRECTSOUNDBUFFER* bufferSlot) {
    MMCKINFO riff = {};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(file, &riff, NULL, MMIO_FINDRIFF) != MMSYSERR_NOERROR)
        return false;
    MMCKINFO chunk = {};
    chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR)
        return false;
    WAVEFORMATEX format;
    if (!ReadWaveFormat(file, chunk, &format) || format.wFormatTag != WAVE_FORMAT_PCM)
        return false;
    mmioAscend(file, &chunk, 0);
    chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR)
        return false;
    if (chunk.dwDataOffset > imageSize || chunk.cksize > imageSize - chunk.dwDataOffset)
        return false;

    DSBUFFERDESC description = {};
    description.dwSize = sizeof(description);
    description.dwFlags = DSBCAPS_CTRLVOLUME;
    description.dwBufferBytes = chunk.cksize;
    description.lpwfxFormat = &format;
    if (dsound->CreateSoundBuffer(&description, bufferSlot, NULL) != DS_OK) {
        *bufferSlot = NULL;
        return false;
    }
    FillSoundBuffer(file, *bufferSlot, chunk.cksize);
    return true;
}

} // namespace

// InitSound - the sound object on the default device. A refused cooperative
// level still leaves dsound in use.
BOOL InitSound(HWND window) {
    if (DirectSoundCreate(NULL, &dsound, NULL) != DS_OK) {
        dsound = NULL;
        return FALSE;
    }
    return dsound->SetCooperativeLevel(window, DSSCL_NORMAL) == DS_OK;
}

// LoadWaveBuffer - wave resource resourceId of this program into a new buffer.
BOOL LoadWaveBuffer(LPDIRECTSOUNDBUFFER* bufferSlot, int resourceId) {
    if (!dsound)
        return FALSE;
    HRSRC resource = FindResource(NULL, MAKEINTRESOURCE(resourceId), kWaveResourceType);
    if (!resource)
        return FALSE;
    HGLOBAL loaded = LoadResource(NULL, resource);
    DWORD size = SizeofResource(NULL, resource);
    if (!loaded || size == 0)
        return FALSE;
    const void* image = LockResource(loaded);
    if (!image)
        return FALSE;
    return LoadWaveImage(bufferSlot, image, size);
}

// LoadWaveImage - reads the image through mmio's memory-file reader, from a
// heap copy that lives exactly as long as the memory file.
BOOL LoadWaveImage(LPDIRECTSOUNDBUFFER* bufferSlot, const void* image, DWORD size) {
    if (!dsound || !image || size == 0)
        return FALSE;
    void* copy = HeapAlloc(GetProcessHeap(), 0, size);
    if (!copy)
        return FALSE;
    std::memcpy(copy, image, size);
    MMIOINFO memoryFile = {};
    memoryFile.fccIOProc = FOURCC_MEM;
    memoryFile.cchBuffer = LONG(size);
    memoryFile.pchBuffer = (HPSTR)copy;
    HMMIO file = mmioOpen(NULL, &memoryFile, MMIO_READ | MMIO_ALLOCBUF);
    bool loaded = false;
    if (file) {
        loaded = ReadWaveIntoBuffer(file, size, bufferSlot);
        mmioClose(file, 0);
    }
    HeapFree(GetProcessHeap(), 0, copy);
    return loaded;
}

// SetSoundVolume - volume in hundredths of a decibel, 0 the recorded level.
void SetSoundVolume(LPDIRECTSOUNDBUFFER* bufferSlot, LONG volume) {
    if (SoundReady(bufferSlot))
        (*bufferSlot)->SetVolume(volume);
}

void SetDroneVolume(LONG volume) {
    SetSoundVolume(&soundBuffers[kDroneSlot], volume);
}

// PlaySoundLoop - starts the buffer unless it plays once through. A buffer
// that loops reports playing and looping together, so it is played again and
// keeps its position.
void PlaySoundLoop(LPDIRECTSOUNDBUFFER* bufferSlot, BOOL loop) {
    if (!SoundReady(bufferSlot))
        return;
    DWORD status = 0;
    (*bufferSlot)->GetStatus(&status);
    if (status == DSBSTATUS_PLAYING)
        return;
    (*bufferSlot)->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
}

// StartSoundLoops - each step is best effort: a wave that cannot be loaded
// leaves its slot empty, and the calls on an empty slot do nothing.
void StartSoundLoops() {
    LoadWaveBuffer(&soundBuffers[kDroneSlot], IDR_DRONE);
    LoadWaveBuffer(&soundBuffers[kRumbleSlot], IDR_RUMBLE);
    SetSoundVolume(&soundBuffers[kDroneSlot], kDroneStartVolume);
    SetSoundVolume(&soundBuffers[kRumbleSlot], kRumbleVolume);
    PlaySoundLoop(&soundBuffers[kDroneSlot], TRUE);
    PlaySoundLoop(&soundBuffers[kRumbleSlot], TRUE);
}

// ReleaseSounds - the buffers, then the sound object they came from.
void ReleaseSounds() {
    ReleaseObject(soundBuffers[kDroneSlot]);
    ReleaseObject(soundBuffers[kRumbleSlot]);
    ReleaseObject(dsound);
}
