/*
 * Writes and reads uncompressed Windows bitmaps. PutHeaders emits the 14-byte file header and the
 * 40-byte info header for both encoders. The encoders then write the palette, for 8 bits only, and
 * pixel rows bottom-up, each padded to a multiple of four bytes as RowBytes computes. DecodeBmp
 * checks the headers and sizes before touching any pixel, and fills true-colour pixels top row
 * first. The file helpers move whole files in and out.
 */
#include "bmp.h"

#include "bytes.h"

#include <cstdio>

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

// Rounds each row up to whole 32-bit words: a width of 3 at 24 bits is 72 bits, (72 + 31) / 32 = 3
// words, so 12 bytes.
size_t RowBytes(int width, int bitsPerPixel) {
    return (size_t(width) * bitsPerPixel + 31) / 32 * 4;
}

void PutHeaders(std::vector<uint8_t>& out, int width, int height, int bitsPerPixel,
                uint32_t paletteEntries) {
    // Pixel data starts after both headers and the palette; with 256 entries that is 14 + 40 +
    // 1024 = 1078.
    uint32_t offset = kFileHeaderSize + kInfoHeaderSize + paletteEntries * 4;
    uint32_t imageSize = uint32_t(RowBytes(width, bitsPerPixel) * size_t(height));
    out.push_back('B');
    out.push_back('M');
    PutU32(out, offset + imageSize);
    // The two reserved file-header words are zero.
    PutU32(out, 0);
    PutU32(out, offset);
    PutU32(out, kInfoHeaderSize);
    PutU32(out, uint32_t(width));
    PutU32(out, uint32_t(height)); // positive: bottom-up
    PutU16(out, 1);
    PutU16(out, uint32_t(bitsPerPixel));
    PutU32(out, 0); // BI_RGB
    PutU32(out, imageSize);
    PutU32(out, 2835); // 72 dpi
    PutU32(out, 2835);
    PutU32(out, paletteEntries);
    // Important colours of 0 means all of them.
    PutU32(out, 0);
}

} // namespace

std::vector<uint8_t> EncodeBmp8(const IndexedImage& image) {
    std::vector<uint8_t> out;
    PutHeaders(out, image.width, image.height, 8, uint32_t(image.palette.size()));
    // Palette entries are stored blue, green, red, then a zero byte.
    for (const Rgb& c : image.palette) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    size_t row = RowBytes(image.width, 8);
    // The last picture row is written first, matching the positive height in the header.
    for (int y = image.height - 1; y >= 0; --y) {
        size_t start = out.size();
        for (int x = 0; x < image.width; ++x)
            out.push_back(image.at(x, y));
        // Pads the row with zeros up to its four-byte-multiple length.
        out.resize(start + row, 0);
    }
    return out;
}

std::vector<uint8_t> EncodeBmp24(const RgbImage& image) {
    std::vector<uint8_t> out;
    PutHeaders(out, image.width, image.height, 24, 0);
    size_t row = RowBytes(image.width, 24);
    for (int y = image.height - 1; y >= 0; --y) {
        size_t start = out.size();
        for (int x = 0; x < image.width; ++x) {
            out.push_back(image.at(x, y).b);
            out.push_back(image.at(x, y).g);
            out.push_back(image.at(x, y).r);
        }
        out.resize(start + row, 0);
    }
    return out;
}

bool DecodeBmp(const std::vector<uint8_t>& file, RgbImage* out) {
    if (file.size() < kFileHeaderSize + kInfoHeaderSize || file[0] != 'B' || file[1] != 'M')
        return false;
    const uint8_t* info = file.data() + kFileHeaderSize;
    // The pixel data offset sits at byte 10 of the file header.
    uint32_t offset = GetU32(file.data() + 10);
    int32_t width = int32_t(GetU32(info + 4)), height = int32_t(GetU32(info + 8));
    uint32_t bits = GetU16(info + 14), compression = GetU32(info + 16);
    // This is the palette's entry count from the info header.
    uint32_t colours = GetU32(info + 32);
    // The 4096 limits keep row * height at no more than 12288 * 4096 bytes. A negative (top-down)
    // height is rejected with the other non-positive sizes.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || compression != 0 ||
        (bits != 8 && bits != 24))
        return false;
    // A count of 0 on an 8-bit file means the full 256 entries.
    if (bits == 8 && colours == 0)
        colours = 256;
    // The palette follows the info header, whose own size comes from its first field, so a header
    // longer than 40 bytes still finds it.
    size_t paletteAt = kFileHeaderSize + GetU32(info);
    if (bits == 8 && (colours > 256 || paletteAt + colours * 4 > file.size()))
        return false;
    size_t row = RowBytes(width, int(bits));
    // Once offset is known to lie within the file, comparing against the remaining bytes avoids an
    // overflowing sum.
    if (offset > file.size() || row * size_t(height) > file.size() - offset)
        return false;
    *out = RgbImage(width, height);
    for (int y = 0; y < height; ++y) {
        // File rows run bottom-up, so picture row y is file row height - 1 - y.
        const uint8_t* line = file.data() + offset + row * size_t(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            if (bits == 24) {
                // Stored blue, green, red; swapped here into Rgb order.
                out->at(x, y) = {line[x * 3 + 2], line[x * 3 + 1], line[x * 3]};
            } else {
                uint32_t i = line[x];
                // An index past the palette fails the whole decode, even though out is already
                // partly filled.
                if (i >= colours)
                    return false;
                const uint8_t* c = file.data() + paletteAt + i * 4;
                out->at(x, y) = {c[2], c[1], c[0]};
            }
        }
    }
    return true;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // A failed close also counts as failure, since buffered bytes are written out then.
    return std::fclose(f) == 0 && ok;
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bytes->clear();
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes->insert(bytes->end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}
