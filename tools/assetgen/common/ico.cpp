/*
 * Builds icon files. EncodeIcon writes a 6-byte header and one 16-byte directory entry per image.
 * It encodes the image bodies first so that each entry can hold its body's size and a running
 * offset. Each body from EncodeIconImage is a 40-byte info header with doubled height, a full
 * 2^bpp palette, bottom-up packed colour rows, then bottom-up 1-bit mask rows.
 */
#include "ico.h"

#include "bytes.h"

namespace {

size_t RowBytes(int width, int bitsPerPixel) {
    return (size_t(width) * bitsPerPixel + 31) / 32 * 4;
}

std::vector<uint8_t> EncodeIconImage(const IconImage& icon) {
    const IndexedImage& p = icon.picture;
    const int bpp = icon.bitsPerPixel;
    // The palette always has 2^bpp entries, for example 16 at 4 bits; entries past the picture's
    // palette are written black.
    const uint32_t entries = 1u << bpp;
    std::vector<uint8_t> out;
    PutU32(out, 40);
    PutU32(out, uint32_t(p.width));
    PutU32(out, uint32_t(p.height * 2)); // colour bits and mask together
    PutU16(out, 1);
    PutU16(out, uint32_t(bpp));
    PutU32(out, 0);
    // The image size counts both the colour rows and the mask rows.
    PutU32(out, uint32_t((RowBytes(p.width, bpp) + RowBytes(p.width, 1)) * size_t(p.height)));
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    for (uint32_t i = 0; i < entries; ++i) {
        Rgb c = i < p.palette.size() ? p.palette[i] : Rgb{};
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    for (int y = p.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(RowBytes(p.width, bpp), 0);
        for (int x = 0; x < p.width; ++x) {
            size_t bit = size_t(x) * size_t(bpp);
            // Pixels are packed from the most significant bit: at 4 bits, x = 0 shifts by 4 into
            // the high nibble and x = 1 shifts by 0 into the low one; at 8 bits the shift is
            // always 0.
            row[bit / 8] |= uint8_t(p.at(x, y) << (8 - bpp - bit % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = p.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(RowBytes(p.width, 1), 0);
        for (int x = 0; x < p.width; ++x)
            if (!icon.transparent.empty() && icon.transparent[size_t(y * p.width + x)])
                row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace

std::vector<uint8_t> EncodeIcon(const std::vector<IconImage>& images) {
    std::vector<uint8_t> out;
    // A reserved zero, then type 1 for an icon, then the image count.
    PutU16(out, 0);
    PutU16(out, 1);
    PutU16(out, uint32_t(images.size()));
    std::vector<std::vector<uint8_t>> bodies;
    for (const IconImage& icon : images)
        bodies.push_back(EncodeIconImage(icon));
    // The first body follows the header and all entries: for two images, 6 + 32 = 38.
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const IconImage& icon = images[i];
        // A width or height of 256 wraps to 0, the value icon directories use for 256.
        out.push_back(uint8_t(icon.picture.width));
        out.push_back(uint8_t(icon.picture.height));
        // The colour count byte is 0 from 8 bits up, since 256 does not fit in a byte.
        out.push_back(icon.bitsPerPixel >= 8 ? 0 : uint8_t(1u << icon.bitsPerPixel));
        out.push_back(0);
        PutU16(out, 1);
        PutU16(out, uint32_t(icon.bitsPerPixel));
        PutU32(out, uint32_t(bodies[i].size()));
        PutU32(out, offset);
        offset += uint32_t(bodies[i].size());
    }
    for (const auto& body : bodies)
        out.insert(out.end(), body.begin(), body.end());
    return out;
}
