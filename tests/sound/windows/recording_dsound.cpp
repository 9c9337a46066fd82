#include "recording_dsound.h"

#include <cstring>

RecordingBuffer::RecordingBuffer(SoundCallLog* log, const char* name, DWORD bytes)
    : memory(bytes, 0xEE), log_(log), name_(name) {}

void RecordingBuffer::Note(const std::string& call) {
    log_->calls.push_back(name_ + "." + call);
}

HRESULT RecordingBuffer::QueryInterface(REFIID, void**) {
    Note("QueryInterface");
    return E_NOINTERFACE;
}
ULONG RecordingBuffer::AddRef() {
    Note("AddRef");
    return ++references;
}
ULONG RecordingBuffer::Release() {
    Note("Release");
    return --references;
}
HRESULT RecordingBuffer::GetCaps(LPDSBCAPS) {
    Note("GetCaps");
    return E_NOTIMPL;
}
HRESULT RecordingBuffer::GetCurrentPosition(LPDWORD, LPDWORD) {
    Note("GetCurrentPosition");
    return E_NOTIMPL;
}
HRESULT RecordingBuffer::GetFormat(LPWAVEFORMATEX, DWORD, LPDWORD) {
    Note("GetFormat");
    return E_NOTIMPL;
}
HRESULT RecordingBuffer::GetVolume(LPLONG) {
    Note("GetVolume");
    return E_NOTIMPL;
}
HRESULT RecordingBuffer::GetPan(LPLONG) {
    Note("GetPan");
    return E_NOTIMPL;
}
HRESULT RecordingBuffer::GetFrequency(LPDWORD) {
    Note("GetFrequency");
    return E_NOTIMPL;
}
HRESULT RecordingBuffer::GetStatus(LPDWORD result) {
    Note("GetStatus");
    *result = status;
    return DS_OK;
}
HRESULT RecordingBuffer::Initialize(LPDIRECTSOUND, LPCDSBUFFERDESC) {
    Note("Initialize");
    return E_NOTIMPL;
}
// The region wraps at the end of the buffer into a second one, as the real
// buffer's ring does; the sound code loads at offset 0, so it sees one region.
HRESULT RecordingBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* first, LPDWORD firstBytes,
                              LPVOID* second, LPDWORD secondBytes, DWORD flags) {
    Note("Lock " + std::to_string(offset) + " " + std::to_string(bytes) + " " +
         std::to_string(flags));
    if (failLock || offset >= memory.size() || bytes > memory.size())
        return DSERR_INVALIDPARAM;
    DWORD tail = DWORD(memory.size()) - offset;
    *first = memory.data() + offset;
    *firstBytes = bytes < tail ? bytes : tail;
    *second = bytes > tail ? memory.data() : NULL;
    *secondBytes = bytes > tail ? bytes - tail : 0;
    return DS_OK;
}
HRESULT RecordingBuffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
    Note("Play " + std::to_string(reserved) + " " + std::to_string(priority) + " " +
         std::to_string(flags));
    status = DSBSTATUS_PLAYING | (flags & DSBPLAY_LOOPING ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}
HRESULT RecordingBuffer::SetCurrentPosition(DWORD) {
    Note("SetCurrentPosition");
    return E_NOTIMPL;
}
HRESULT RecordingBuffer::SetFormat(LPCWAVEFORMATEX) {
    Note("SetFormat");
    return E_NOTIMPL;
}
HRESULT RecordingBuffer::SetVolume(LONG volume) {
    Note("SetVolume " + std::to_string(volume));
    return DS_OK;
}
HRESULT RecordingBuffer::SetPan(LONG) {
    Note("SetPan");
    return E_NOTIMPL;
}
HRESULT RecordingBuffer::SetFrequency(DWORD) {
    Note("SetFrequency");
    return E_NOTIMPL;
}
HRESULT RecordingBuffer::Stop() {
    Note("Stop");
    return E_NOTIMPL;
}
HRESULT RecordingBuffer::Unlock(LPVOID first, DWORD firstBytes, LPVOID second, DWORD secondBytes) {
    Note(std::string("Unlock ") + (first ? "region" : "null") + " " + std::to_string(firstBytes) +
         " " + (second ? "region" : "null") + " " + std::to_string(secondBytes));
    return DS_OK;
}
HRESULT RecordingBuffer::Restore() {
    Note("Restore");
    return E_NOTIMPL;
}

RecordingDirectSound::RecordingDirectSound(SoundCallLog* log) : log_(log) {}
RecordingDirectSound::~RecordingDirectSound() {
    for (RecordingBuffer* buffer : buffers)
        delete buffer;
}
HRESULT RecordingDirectSound::QueryInterface(REFIID, void**) {
    log_->calls.push_back("dsound.QueryInterface");
    return E_NOINTERFACE;
}
ULONG RecordingDirectSound::AddRef() {
    log_->calls.push_back("dsound.AddRef");
    return ++references;
}
ULONG RecordingDirectSound::Release() {
    log_->calls.push_back("dsound.Release");
    return --references;
}
// Refuses what the real one refuses: a record of the wrong size, no data, or
// a format it cannot play.
HRESULT RecordingDirectSound::CreateSoundBuffer(LPCDSBUFFERDESC description,
                                                LPLPDIRECTSOUNDBUFFER buffer, IUnknown* outer) {
    log_->calls.push_back("dsound.CreateSoundBuffer");
    lastDescription = *description;
    if (description->lpwfxFormat)
        lastFormat = *description->lpwfxFormat;
    if (description->dwSize != sizeof(DSBUFFERDESC) || outer || !description->lpwfxFormat ||
        description->dwBufferBytes == 0 || description->lpwfxFormat->nBlockAlign == 0)
        return DSERR_INVALIDPARAM;
    std::string name = "buffer" + std::to_string(buffers.size());
    buffers.push_back(new RecordingBuffer(log_, name.c_str(), description->dwBufferBytes));
    buffers.back()->failLock = failLocks;
    *buffer = buffers.back();
    return DS_OK;
}
HRESULT RecordingDirectSound::GetCaps(LPDSCAPS) {
    log_->calls.push_back("dsound.GetCaps");
    return E_NOTIMPL;
}
HRESULT RecordingDirectSound::DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER, LPLPDIRECTSOUNDBUFFER) {
    log_->calls.push_back("dsound.DuplicateSoundBuffer");
    return E_NOTIMPL;
}
HRESULT RecordingDirectSound::SetCooperativeLevel(HWND, DWORD) {
    log_->calls.push_back("dsound.SetCooperativeLevel");
    return DS_OK;
}
HRESULT RecordingDirectSound::Compact() {
    log_->calls.push_back("dsound.Compact");
    return E_NOTIMPL;
}
HRESULT RecordingDirectSound::GetSpeakerConfig(LPDWORD) {
    log_->calls.push_back("dsound.GetSpeakerConfig");
    return E_NOTIMPL;
}
HRESULT RecordingDirectSound::SetSpeakerConfig(DWORD) {
    log_->calls.push_back("dsound.SetSpeakerConfig");
    return E_NOTIMPL;
}
HRESULT RecordingDirectSound::Initialize(LPCGUID) {
    log_->calls.push_back("dsound.Initialize");
    return E_NOTIMPL;
}
