// Windows bitmap files (BITMAPFILEHEADER + BITMAPINFOHEADER, bottom-up rows)
// as the resource compiler takes them.
#pragma once
#include "image.h"
#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> EncodeBmp8(const IndexedImage& image);
std::vector<uint8_t> EncodeBmp24(const RgbImage& image);

// Reads back what the encoders write (8 and 24 bits per pixel, uncompressed);
// false on anything else or on a malformed file.
bool DecodeBmp(const std::vector<uint8_t>& file, RgbImage* out);

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes);
