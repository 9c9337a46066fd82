// Little-endian byte building for the file writers.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

// Writes the low 16 bits of v, low byte first; higher bits are ignored.
inline void PutU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    // Low half first, so 0x12345678 becomes 78 56 34 12.
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}
// Copies exactly four characters and no terminator.
inline void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(tag[i]));
}
inline uint32_t GetU16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
inline uint32_t GetU32(const uint8_t* p) {
    // Reads back what PutU32 writes: the low half from p, the high half from p + 2.
    return GetU16(p) | GetU16(p + 2) << 16;
}
