// Textures: reading a picture, the colour limit and palette, and shading for
// the sampler (texture.h).
#include "internal.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace rmcore {
namespace {

// Scales one channel of a pixel to 8 bits by repeating its bits downwards; for 5 bits, 31 gives
// 248 | 7 = 255 and 16 gives 128 | 4 = 132, while wider channels just drop their low bits.
uint32_t Expand(uint32_t value, Channel channel) {
    uint32_t v = (value >> channel.shift) & ((1u << channel.bits) - 1u);
    if (channel.bits >= 8)
        return v >> (channel.bits - 8);
    // Repeat the top bits below so that full intensity stays full.
    uint32_t out = 0;
    for (int shift = 8 - int(channel.bits); shift > -int(channel.bits); shift -= int(channel.bits))
        out |= shift >= 0 ? v << shift : v >> -shift;
    return out & 255u;
}

// Stops once the set passes `limit`, so an over-limit picture returns limit + 1 rather than its
// true count; callers only compare with the limit.
size_t CountColours(const std::vector<uint32_t>& texels, size_t limit) {
    std::unordered_set<uint32_t> seen;
    for (uint32_t texel : texels) {
        seen.insert(texel);
        if (seen.size() > limit)
            break;
    }
    return seen.size();
}

// Palette in order of first appearance with one index per texel; with more than 256 colours both
// stay empty, and the sampler then reads texels directly.
void IndexTexels(TextureData* texture) {
    texture->palette.clear();
    texture->indices.clear();
    std::vector<uint32_t> colours;
    std::vector<uint8_t> places(texture->texels.size());
    std::unordered_map<uint32_t, uint8_t> placeOf;
    for (size_t i = 0; i < texture->texels.size(); ++i) {
        auto [place, added] = placeOf.emplace(texture->texels[i], uint8_t(colours.size()));
        if (added) {
            if (colours.size() == 256)
                return;
            colours.push_back(texture->texels[i]);
        }
        places[i] = place->second;
    }
    texture->palette = std::move(colours);
    texture->indices = std::move(places);
}

} // namespace

// Shift is the count of trailing zero bits and bits the length of the lowest run of ones, so
// 0x07E0 gives shift 5, bits 6; a zero mask returns a default Channel.
Channel ChannelOf(uint32_t mask) {
    Channel channel;
    if (mask == 0)
        return channel;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++channel.shift;
    }
    while (mask & 1u) {
        mask >>= 1;
        ++channel.bits;
    }
    return channel;
}

// Accepts sizes 1 to 4096 and masks whose bits sit within the low 16; pixels are two little-endian
// bytes, rows `pitch` bytes apart, stored as 0xRRGGBB.
bool ReadTexture(const RMPixels& picture, TextureData* out) {
    if (!picture.pixels || picture.width == 0 || picture.height == 0 || picture.width > 4096 ||
        picture.height > 4096)
        return false;
    const Channel channels[3] = {ChannelOf(picture.redMask), ChannelOf(picture.greenMask),
                                 ChannelOf(picture.blueMask)};
    for (const Channel& channel : channels)
        if (channel.bits == 0 || channel.shift + channel.bits > 16)
            return false;
    out->width = picture.width;
    out->height = picture.height;
    out->picture.resize(size_t(picture.width) * picture.height);
    for (uint32_t y = 0; y < picture.height; ++y) {
        const auto* row =
            reinterpret_cast<const uint8_t*>(picture.pixels) + std::ptrdiff_t(y) * picture.pitch;
        for (uint32_t x = 0; x < picture.width; ++x) {
            uint32_t pixel = uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
            out->picture[size_t(y) * picture.width + x] = Expand(pixel, channels[0]) << 16 |
                                                          Expand(pixel, channels[1]) << 8 |
                                                          Expand(pixel, channels[2]);
        }
    }
    // `picture` keeps the full colours; `texels` starts as a copy and is what LimitColours
    // reduces.
    out->texels = out->picture;
    IndexTexels(out);
    return true;
}

// Each round masks the original picture afresh, dropping one more low bit per channel; dropped = 3
// keeps 0xF8 of each. By dropped = 8 every texel is 0, one colour, so the loop ends for any limit
// of at least one.
void LimitColours(TextureData* texture, uint32_t colours) {
    // One fewer bit in all three channels at a time keeps the reduction even
    // across the picture; a picture within the limit stays as it is.
    for (uint32_t dropped = 0;; ++dropped) {
        uint32_t keep = (0xFFu << dropped) & 0xFFu;
        uint32_t mask = keep << 16 | keep << 8 | keep;
        for (size_t i = 0; i < texture->picture.size(); ++i)
            texture->texels[i] = texture->picture[i] & mask;
        if (CountColours(texture->texels, colours) <= colours) {
            IndexTexels(texture);
            return;
        }
    }
}

void ShadeColours(const uint32_t* colours, uint32_t count, const RasterStyle& style,
                  uint16_t* pixels) {
    for (uint32_t i = 0; i < count; ++i)
        pixels[i] = Shade(colours[i], style);
}

// Without a palette only the texels and size are set; indices and palette are left as the style
// had them.
void UseTexture(const TextureData& texture, ShadedPalette* last, RasterStyle* style) {
    style->texels = texture.texels.data();
    style->width = texture.width;
    style->height = texture.height;
    if (texture.palette.empty())
        return;
    // The shaded palette is recomputed only when the texture or the light changes, so successive
    // faces sharing both reuse it.
    if (last->texture != &texture || !std::equal(style->light, style->light + 3, last->light)) {
        ShadeColours(texture.palette.data(), uint32_t(texture.palette.size()), *style,
                     last->pixels);
        last->texture = &texture;
        std::copy(style->light, style->light + 3, last->light);
    }
    style->indices = texture.indices.data();
    style->palette = last->pixels;
}

} // namespace rmcore

// A null `out` or an unreadable picture gives BADVALUE and a failed allocation FAILED; the
// unique_ptr frees the data on each early return.
RMRESULT IDirect3DRM::CreateTextureFromPixels(const RMPixels& picture, IDirect3DRMTexture** out) {
    if (!out)
        return D3DRMERR_BADVALUE;
    std::unique_ptr<rmcore::TextureData> data(new (std::nothrow) rmcore::TextureData);
    if (!data)
        return D3DRMERR_FAILED;
    if (!rmcore::ReadTexture(picture, data.get()))
        return D3DRMERR_BADVALUE;
    auto* texture = new (std::nothrow) IDirect3DRMTexture(std::move(data));
    if (!texture)
        return D3DRMERR_FAILED;
    *out = texture;
    return D3DRM_OK;
}

IDirect3DRMTexture::IDirect3DRMTexture(std::unique_ptr<rmcore::TextureData> data)
    : data(std::move(data)) {}

IDirect3DRMTexture::~IDirect3DRMTexture() = default;

// Zero is refused because LimitColours could then never reach a count within the limit.
RMRESULT IDirect3DRMTexture::SetColors(uint32_t colours) {
    if (colours == 0)
        return D3DRMERR_BADVALUE;
    rmcore::LimitColours(data.get(), colours);
    return D3DRM_OK;
}

uint32_t IDirect3DRMTexture::GetWidth() const {
    return data->width;
}

uint32_t IDirect3DRMTexture::GetHeight() const {
    return data->height;
}

// Reads the reduced colour, not the original picture; x and y must lie below the width and height.
uint32_t IDirect3DRMTexture::GetTexel(uint32_t x, uint32_t y) const {
    return data->texels[size_t(y) * data->width + x];
}
