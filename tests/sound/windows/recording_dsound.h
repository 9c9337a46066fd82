// A DirectSound object of the tests' own that records every call made on it
// and on its buffers, so that a test can see what the sound code asked of the
// sound system. Buffers hold real memory: what is locked and written can be
// read back.
#pragma once
#include <windows.h>
#include <dsound.h>

#include <string>
#include <vector>

struct SoundCallLog {
    std::vector<std::string> calls;
};

class RecordingBuffer final : public IDirectSoundBuffer {
  public:
    RecordingBuffer(SoundCallLog* log, const char* name, DWORD bytes);
    STDMETHOD_(HRESULT, QueryInterface)(REFIID, void**) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(GetCaps)(LPDSBCAPS) override;
    STDMETHOD(GetCurrentPosition)(LPDWORD, LPDWORD) override;
    STDMETHOD(GetFormat)(LPWAVEFORMATEX, DWORD, LPDWORD) override;
    STDMETHOD(GetVolume)(LPLONG) override;
    STDMETHOD(GetPan)(LPLONG) override;
    STDMETHOD(GetFrequency)(LPDWORD) override;
    STDMETHOD(GetStatus)(LPDWORD) override;
    STDMETHOD(Initialize)(LPDIRECTSOUND, LPCDSBUFFERDESC) override;
    STDMETHOD(Lock)(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) override;
    STDMETHOD(Play)(DWORD, DWORD, DWORD) override;
    STDMETHOD(SetCurrentPosition)(DWORD) override;
    STDMETHOD(SetFormat)(LPCWAVEFORMATEX) override;
    STDMETHOD(SetVolume)(LONG) override;
    STDMETHOD(SetPan)(LONG) override;
    STDMETHOD(SetFrequency)(DWORD) override;
    STDMETHOD(Stop)() override;
    STDMETHOD(Unlock)(LPVOID, DWORD, LPVOID, DWORD) override;
    STDMETHOD(Restore)() override;

    std::vector<BYTE> memory;
    DWORD status = 0;      // what GetStatus reports
    bool failLock = false; // Lock reports DSERR_BUFFERLOST
    ULONG references = 1;

  private:
    void Note(const std::string& call);
    SoundCallLog* log_;
    std::string name_;
};

class RecordingDirectSound final : public IDirectSound {
  public:
    explicit RecordingDirectSound(SoundCallLog* log);
    ~RecordingDirectSound();
    STDMETHOD_(HRESULT, QueryInterface)(REFIID, void**) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(CreateSoundBuffer)(LPCDSBUFFERDESC, LPLPDIRECTSOUNDBUFFER, IUnknown*) override;
    STDMETHOD(GetCaps)(LPDSCAPS) override;
    STDMETHOD(DuplicateSoundBuffer)(LPDIRECTSOUNDBUFFER, LPLPDIRECTSOUNDBUFFER) override;
    STDMETHOD(SetCooperativeLevel)(HWND, DWORD) override;
    STDMETHOD(Compact)() override;
    STDMETHOD(GetSpeakerConfig)(LPDWORD) override;
    STDMETHOD(SetSpeakerConfig)(DWORD) override;
    STDMETHOD(Initialize)(LPCGUID) override;

    // What the last CreateSoundBuffer was given: the description and the
    // format record it pointed to.
    DSBUFFERDESC lastDescription = {};
    WAVEFORMATEX lastFormat = {};
    std::vector<RecordingBuffer*> buffers; // every buffer made, alive or not
    bool failLocks = false;                // buffers made from now on refuse Lock
    ULONG references = 1;

  private:
    SoundCallLog* log_;
};
