// RIFF WAVE file images of the tests' own, chunk by chunk.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

typedef std::vector<BYTE> Bytes;

struct Chunk {
    std::string id;
    Bytes body;
    DWORD claimedSize = 0xFFFFFFFF; // the size written in the header; default the body's
};

// "RIFF" <size> form, then the chunks, each padded to an even length.
Bytes RiffImage(const char* form, const std::vector<Chunk>& chunks);

// A format chunk of `size` bytes (16 or 18) for the given record.
Chunk FormatChunk(const WAVEFORMATEX& format, DWORD size);
WAVEFORMATEX PcmFormat(WORD bits, DWORD rate, WORD channels = 1);

// Sample bytes that differ from byte to byte, so a shifted or partial copy shows.
Bytes SampleBytes(DWORD count);
