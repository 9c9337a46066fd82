// Test support: a plain 16-bit picture as render target, a writer of binary
// `.x` files, and small scenes made of quads and cubes.
#pragma once
#include "rmengine/rm.h"

#include <cstring>
#include <string>
#include <vector>

namespace enginetest {

// A 16-bit picture in memory; 565 unless told otherwise.
class BufferTarget : public RMRenderTarget {
  public:
    BufferTarget(uint32_t width, uint32_t height, bool layout555 = false, uint16_t fill = 0)
        : width(width), height(height), pixels(size_t(width) * height, fill), layout555(layout555) {
    }
    bool Lock(RMPixels* out) override {
        if (failLocks > 0) {
            --failLocks;
            return false;
        }
        ++locks;
        *out = {pixels.data(),
                int32_t(width * 2),
                width,
                height,
                layout555 ? 0x7C00u : 0xF800u,
                layout555 ? 0x03E0u : 0x07E0u,
                0x001Fu};
        return true;
    }
    void Unlock() override { ++unlocks; }
    uint16_t At(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
    // Channel values expanded to 0..255.
    void Rgb(uint32_t x, uint32_t y, int rgb[3]) const {
        uint16_t p = At(x, y);
        if (layout555) {
            rgb[0] = ((p >> 10) & 31) * 255 / 31;
            rgb[1] = ((p >> 5) & 31) * 255 / 31;
        } else {
            rgb[0] = ((p >> 11) & 31) * 255 / 31;
            rgb[1] = ((p >> 5) & 63) * 255 / 63;
        }
        rgb[2] = (p & 31) * 255 / 31;
    }

    uint32_t width, height;
    std::vector<uint16_t> pixels;
    bool layout555;
    int locks = 0, unlocks = 0;
    int failLocks = 0; // locks still to fail
};

// Writes the tokens of a binary `.x` file.
class XWriter {
  public:
    explicit XWriter(const char* header = "xof 0303bin 0032") { Raw(header, 16); }
    XWriter& Token(uint16_t kind) {
        Raw(&kind, 2);
        return *this;
    }
    XWriter& Dword(uint32_t value) {
        Raw(&value, 4);
        return *this;
    }
    XWriter& Name(const std::string& name) {
        Token(1).Dword(uint32_t(name.size()));
        Raw(name.data(), name.size());
        return *this;
    }
    XWriter& String(const std::string& text) {
        Token(2).Dword(uint32_t(text.size()));
        Raw(text.data(), text.size());
        return Dword(20);
    }
    XWriter& Integers(const std::vector<uint32_t>& values) {
        Token(6).Dword(uint32_t(values.size()));
        for (uint32_t v : values)
            Dword(v);
        return *this;
    }
    XWriter& Floats(const std::vector<float>& values) {
        Token(7).Dword(uint32_t(values.size()));
        for (float v : values)
            Raw(&v, 4);
        return *this;
    }
    XWriter& Open(const std::string& kind, const std::string& name = "") {
        Name(kind);
        if (!name.empty())
            Name(name);
        return Token(10);
    }
    XWriter& Close() { return Token(11); }
    XWriter& Raw(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
        return *this;
    }
    std::vector<uint8_t> bytes;
};

// A mesh in the form the writer needs: corners run clockwise seen from the
// front.
struct MeshSpec {
    std::vector<float> positions; // x, y, z per vertex
    std::vector<std::vector<uint32_t>> faces;
    std::vector<float> uvs;  // u, v per vertex, or empty
    bool withNormals = true; // one normal per face, from the corners
    bool withMaterial = true;
};

std::vector<uint8_t> WriteMesh(const MeshSpec& spec);

// An axis-aligned square of side `size` centred at (cx, cy) at depth z, facing -z.
MeshSpec Quad(float cx, float cy, float z, float size);
// A cube of side `size` centred at the origin, faces outwards.
MeshSpec Cube(float size);
// Two meshes merged into one.
MeshSpec Merge(const MeshSpec& a, const MeshSpec& b);
// Turns every corner by `angle` radians about the direction `axis` (Rodrigues).
void TurnMesh(MeshSpec& spec, const float axis[3], float angle);

// The engine with a device over `target` and a viewport of the whole target
// seen from a camera at the origin looking along +z.
struct Stage {
    explicit Stage(RMRenderTarget* target);
    ~Stage();
    // Loads `spec` into a new frame under the scene; returns that frame.
    IDirect3DRMFrame* AddMesh(const MeshSpec& spec, IDirect3DRMTexture* texture = nullptr,
                              IDirect3DRMMaterial* material = nullptr, float grey = 1.0f);
    void Draw();

    IDirect3DRM* rm = nullptr;
    IDirect3DRMDevice* device = nullptr;
    IDirect3DRMFrame* scene = nullptr;
    IDirect3DRMFrame* camera = nullptr;
    IDirect3DRMViewport* viewport = nullptr;
};

// A texture of `width` x `height` whose texel (x, y) is `colour(x, y)` in 565.
template <typename F>
IDirect3DRMTexture* MakeTexture(IDirect3DRM* rm, uint32_t width, uint32_t height, F colour) {
    std::vector<uint16_t> pixels(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = colour(x, y);
    RMPixels picture{pixels.data(), int32_t(width * 2), width, height, 0xF800, 0x07E0, 0x001F};
    IDirect3DRMTexture* texture = nullptr;
    rm->CreateTextureFromPixels(picture, &texture);
    return texture;
}

} // namespace enginetest
