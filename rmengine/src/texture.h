// Texturing: a texture's texels as read from a 16-bit picture, limited in
// colours and kept as a palette when they fit; the style a face is drawn
// with (its texels under its light, in the target's pixel layout); and the
// sampler, which turns a pixel's perspective texture coordinates into its
// shaded texel, one pixel or eight at a time.
#pragma once
#include "rmengine/rm.h"

#include <cstdint>
#include <emmintrin.h>
#include <vector>

#ifndef __SSE2__
#error "the sampler and the rasterizer need SSE2; 32-bit x86 compilers take -msse2"
#endif

namespace rmcore {

// Bit layout of one colour channel in a 16-bit pixel.
struct Channel {
    uint32_t shift = 0, bits = 0;
};
Channel ChannelOf(uint32_t mask);

// What a texture holds.
struct TextureData {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> picture; // as read, 0x00RRGGBB
    std::vector<uint32_t> texels;  // after the colour limit
    // A picture of at most 256 colours is also kept as a palette and the
    // place of each texel in it, so that a face's light shades the palette
    // rather than every pixel.
    std::vector<uint32_t> palette; // empty when the texels have more colours
    std::vector<uint8_t> indices;  // per texel, its colour in `palette`
};

// Reads a 16-bit picture with any channel masks; false when it cannot be a
// texture.
bool ReadTexture(const RMPixels& picture, TextureData* out);
// Drops low bits of all three channels together until the texels have at
// most `colours` colours.
void LimitColours(TextureData* texture, uint32_t colours);

// How a face's pixels come out.
struct RasterStyle {
    const uint32_t* texels = nullptr; // 0x00RRGGBB; null for a plain colour
    // Pictures of at most 256 texels a side, both powers of two, may instead
    // come as places in a palette of pixels already shaded (ShadeColours);
    // their faces' coordinates must span fewer than 127 pictures, as the mesh
    // builder keeps them.
    const uint8_t* indices = nullptr;
    const uint16_t* palette = nullptr;
    uint32_t width = 0, height = 0;
    uint32_t light[3] = {256, 256, 256}; // per channel, 256 = full
    uint16_t plain = 0;                  // the pixel of an untextured face
    uint32_t shift[3] = {0, 0, 0}, bits[3] = {0, 0, 0};
    uint16_t darkest = 1; // what a covered pixel of value 0 becomes
};

// A texel 0x00RRGGBB times the style's light, in its layout; a covered pixel
// is never 0.
inline uint16_t Shade(uint32_t texel, const RasterStyle& style) {
    uint32_t pixel = (((texel >> 16) * style.light[0]) >> (16 - style.bits[0])) << style.shift[0] |
                     ((((texel >> 8) & 255u) * style.light[1]) >> (16 - style.bits[1]))
                         << style.shift[1] |
                     (((texel & 255u) * style.light[2]) >> (16 - style.bits[2])) << style.shift[2];
    return pixel ? uint16_t(pixel) : style.darkest;
}

// Colours 0x00RRGGBB as the style's light and layout shade them.
void ShadeColours(const uint32_t* colours, uint32_t count, const RasterStyle& style,
                  uint16_t* pixels);

// The palette shaded last, kept for the next face: neighbouring faces mostly
// share their texture and light.
struct ShadedPalette {
    const TextureData* texture = nullptr;
    uint32_t light[3] = {0, 0, 0};
    uint16_t pixels[256];
};

// Gives `style`, whose light and layout are set, the texels of `texture`,
// and the palette shaded with that light when the texture has one.
void UseTexture(const TextureData& texture, ShadedPalette* last, RasterStyle* style);

// How a sampler reads a style's texels.
enum class Sampling {
    kPalette,   // sides powers of two up to 256, a palette: places in the shaded palette
    kDirect565, // sides powers of two: texels shaded per pixel, 565 pixels
    kDirect,    // the same in any other layout
    kAnySize,   // sides not powers of two: one pixel at a time
};

// For a textured style.
inline Sampling SamplingOf(const RasterStyle& style) {
    const bool powerOfTwo =
        !(style.width & (style.width - 1)) && !(style.height & (style.height - 1));
    const bool is565 = style.shift[0] == 11 && style.bits[0] == 5 && style.shift[1] == 5 &&
                       style.bits[1] == 6 && style.shift[2] == 0 && style.bits[2] == 5;
    if (powerOfTwo && style.indices && style.palette && style.width <= 256 && style.height <= 256)
        return Sampling::kPalette;
    if (powerOfTwo)
        return is565 ? Sampling::kDirect565 : Sampling::kDirect;
    return Sampling::kAnySize;
}

// Texels times the light for eight pixels at once, in 16-bit lanes. Channel
// times light stays below 2^16, so 16-bit multiplies are exact. The common
// 565 layout packs with masks alone.
template <bool k565> struct Shader8 {
    __m128i light[3], down[3], up[3], darkest;
    explicit Shader8(const RasterStyle& style) {
        for (int c = 0; c < 3; ++c) {
            light[c] = _mm_set1_epi16(int16_t(style.light[c]));
            down[c] = _mm_cvtsi32_si128(int32_t(16 - style.bits[c]));
            up[c] = _mm_cvtsi32_si128(int32_t(style.shift[c]));
        }
        darkest = _mm_set1_epi16(int16_t(style.darkest));
    }
    // Two groups of four texels 0x00RRGGBB in, eight pixels out.
    __m128i Shade(__m128i first, __m128i second) const {
        const __m128i byte = _mm_set1_epi32(255);
        __m128i r = _mm_packs_epi32(_mm_srli_epi32(first, 16), _mm_srli_epi32(second, 16));
        __m128i g = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(first, 8), byte),
                                    _mm_and_si128(_mm_srli_epi32(second, 8), byte));
        __m128i b = _mm_packs_epi32(_mm_and_si128(first, byte), _mm_and_si128(second, byte));
        r = _mm_mullo_epi16(r, light[0]);
        g = _mm_mullo_epi16(g, light[1]);
        b = _mm_mullo_epi16(b, light[2]);
        __m128i pixel;
        if (k565) {
            pixel = _mm_or_si128(
                _mm_or_si128(_mm_and_si128(r, _mm_set1_epi16(int16_t(0xF800))),
                             _mm_and_si128(_mm_srli_epi16(g, 5), _mm_set1_epi16(0x07E0))),
                _mm_srli_epi16(b, 11));
        } else {
            pixel = _mm_or_si128(_mm_or_si128(_mm_sll_epi16(_mm_srl_epi16(r, down[0]), up[0]),
                                              _mm_sll_epi16(_mm_srl_epi16(g, down[1]), up[1])),
                                 _mm_sll_epi16(_mm_srl_epi16(b, down[2]), up[2]));
        }
        return _mm_or_si128(pixel,
                            _mm_and_si128(_mm_cmpeq_epi16(pixel, _mm_setzero_si128()), darkest));
    }
};

// The shaded texel under a pixel, from the pixel's 1/z and its texel
// coordinates over z: perspective-correct at every pixel, the division in
// single precision, exact to far below a texel since the rasterizer moves
// each face's coordinates near zero first. Addressing repeats. The scalar
// form takes one pixel; the eight-wide form, for sides that are powers of
// two, two groups of four. Pixels outside the face may give any texel
// coordinates: both forms keep them in the picture.
template <Sampling kSampling> class Sampler {
    static constexpr bool kPalette = kSampling == Sampling::kPalette;
    static constexpr bool kPowerOfTwo = kSampling != Sampling::kAnySize;

  public:
    static constexpr bool kEightWide = kPowerOfTwo;

    explicit Sampler(const RasterStyle& style)
        : style(style), texels(style.texels), places(style.indices), palette(style.palette),
          width(style.width), height(style.height),
          widthBits(kPowerOfTwo ? uint32_t(__builtin_ctz(width)) : 0u), shader(style),
          widthBits4(_mm_cvtsi32_si128(int32_t(widthBits))),
          uMask4(_mm_set1_epi32(int32_t(width - 1))), vMask4(_mm_set1_epi32(int32_t(height - 1))),
          uMask8(_mm_set1_epi16(int16_t(width - 1))), vMask8(_mm_set1_epi16(int16_t(height - 1))) {}

    uint16_t At(float z, float u, float v) const {
        const float w = 1.0f / z;
        u *= w;
        v *= w;
        const uint32_t tx = u >= 0.0f && u < 2e9f ? uint32_t(u) : 0u,
                       ty = v >= 0.0f && v < 2e9f ? uint32_t(v) : 0u;
        if (!kPowerOfTwo)
            return Shade(texels[(ty % height) * width + tx % width], style);
        const uint32_t at = (ty & (height - 1)) << widthBits | (tx & (width - 1));
        return kPalette ? palette[places[at]] : Shade(texels[at], style);
    }

    __m128i At8(__m128 z4, __m128 u4, __m128 v4, __m128 z4b, __m128 u4b, __m128 v4b) const {
        static_assert(kEightWide, "pictures with sides not powers of two take one pixel at a time");
        if (kPalette)
            return LookUp8(z4, u4, v4, z4b, u4b, v4b);
        return shader.Shade(Fetch4(Places4(z4, u4, v4)), Fetch4(Places4(z4b, u4b, v4b)));
    }

  private:
    // Texel places of four pixels. Out of range, the conversion gives
    // 0x80000000: masked, a texel still.
    __m128i Places4(__m128 z4, __m128 u4, __m128 v4) const {
        const __m128 w4 = _mm_div_ps(_mm_set1_ps(1.0f), z4);
        const __m128i tx = _mm_and_si128(_mm_cvttps_epi32(_mm_mul_ps(u4, w4)), uMask4);
        const __m128i ty = _mm_and_si128(_mm_cvttps_epi32(_mm_mul_ps(v4, w4)), vMask4);
        return _mm_or_si128(_mm_sll_epi32(ty, widthBits4), tx);
    }

    __m128i Fetch4(__m128i at) const {
        alignas(16) uint32_t index[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(index), at);
        // Read back through memory: moving lanes to integer registers one
        // by one costs more than the store.
        __asm__("" : "+m"(index));
        auto texel = [&](int i) { return _mm_cvtsi32_si128(int32_t(texels[index[i]])); };
        return _mm_unpacklo_epi64(_mm_unpacklo_epi32(texel(0), texel(1)),
                                  _mm_unpacklo_epi32(texel(2), texel(3)));
    }

    // Eight shaded texels from a palette. On a face, texel coordinates stay
    // below 2^15 (see RasterStyle), so both halves are narrowed to 16 bits at
    // once and the places are taken from one register; lanes off the face
    // saturate and are masked like any other.
    __m128i LookUp8(__m128 z4, __m128 u4, __m128 v4, __m128 z4b, __m128 u4b, __m128 v4b) const {
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 w4 = _mm_div_ps(one, z4), w4b = _mm_div_ps(one, z4b);
        auto texelsAlong = [&](__m128 t4, __m128 t4b) {
            return _mm_packs_epi32(_mm_cvttps_epi32(_mm_mul_ps(t4, w4)),
                                   _mm_cvttps_epi32(_mm_mul_ps(t4b, w4b)));
        };
        const __m128i tx = _mm_and_si128(texelsAlong(u4, u4b), uMask8);
        const __m128i ty = _mm_and_si128(texelsAlong(v4, v4b), vMask8);
        const __m128i both = _mm_or_si128(_mm_sll_epi16(ty, widthBits4), tx);
        __m128i pixels = _mm_cvtsi32_si128(palette[places[_mm_extract_epi16(both, 0)]]);
        pixels = _mm_insert_epi16(pixels, palette[places[_mm_extract_epi16(both, 1)]], 1);
        pixels = _mm_insert_epi16(pixels, palette[places[_mm_extract_epi16(both, 2)]], 2);
        pixels = _mm_insert_epi16(pixels, palette[places[_mm_extract_epi16(both, 3)]], 3);
        pixels = _mm_insert_epi16(pixels, palette[places[_mm_extract_epi16(both, 4)]], 4);
        pixels = _mm_insert_epi16(pixels, palette[places[_mm_extract_epi16(both, 5)]], 5);
        pixels = _mm_insert_epi16(pixels, palette[places[_mm_extract_epi16(both, 6)]], 6);
        return _mm_insert_epi16(pixels, palette[places[_mm_extract_epi16(both, 7)]], 7);
    }

    const RasterStyle& style;
    const uint32_t* const texels;
    const uint8_t* const places;
    const uint16_t* const palette;
    const uint32_t width, height, widthBits;
    const Shader8<kSampling == Sampling::kDirect565> shader;
    const __m128i widthBits4, uMask4, vMask4, uMask8, vMask8;
};

} // namespace rmcore
