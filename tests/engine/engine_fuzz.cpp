// libFuzzer target: any bytes given to the `.x` reader, and any mesh it
// reads, carried all the way to the screen: a textured, lit mesh spun by
// Move and drawn by Clear, Render and Update into a small picture, twice.
// Nothing may crash, hang, read or write outside its buffers or overflow.
//
// Input: eight bytes that choose the view and the looks (kSettings), then the
// file. engine_fuzz_seeds writes seeds in this form.
#include "engine_support.h"
#include "rmengine/rm.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The number of leading bytes ReadSettings uses. Shorter inputs are ignored, and everything after
// these bytes is the `.x` file.
constexpr size_t kSettings = 8;

// Byte by byte, the choices the settings make.
struct Settings {
    // The eight flags take one bit each of the first byte, from bit 0 (lit) to bit 7 (callback).
    bool lit, textured, powerOfTwo, layout555, withMaterial, directional, failLock, callback;
    uint32_t colours;       // SetColors
    float distance;         // camera in front of the mesh, 1 to about 4000
    float spin;             // radians per step
    float shiftX, shiftY;   // camera beside the mesh
    uint32_t width, height; // picture
};

// Maps each byte into a bounded range so any input gives a drawable scene: colours 1..256, spin -4
// to 3.96875 radians, shifts -16 to 15.875, width 8..71 and height 8..55.
Settings ReadSettings(const uint8_t* s) {
    Settings out;
    out.lit = s[0] & 1;
    out.textured = s[0] & 2;
    out.powerOfTwo = s[0] & 4;
    out.layout555 = s[0] & 8;
    out.withMaterial = s[0] & 16;
    out.directional = s[0] & 32;
    out.failLock = s[0] & 64;
    out.callback = s[0] & 128;
    out.colours = uint32_t(s[1]) + 1;
    // The distance grows with the square of the byte: 0 gives 1, 13 gives 1 + 169 / 16 = 11.5625,
    // and 255 gives 4065.0625.
    out.distance = 1.0f + float(s[2]) * float(s[2]) / 16.0f;
    out.spin = (float(s[3]) - 128.0f) / 32.0f;
    out.shiftX = (float(s[4]) - 128.0f) / 8.0f;
    out.shiftY = (float(s[5]) - 128.0f) / 8.0f;
    out.width = 8 + s[6] % 64;
    out.height = 8 + s[7] % 48;
    return out;
}

// Makes a 16 x 8 texture when powerOfTwo is set and a 12 x 5 one otherwise, so both kinds of size
// reach the engine. It returns null when creation fails, and the caller then goes on untextured.
IDirect3DRMTexture* MakeTexture(IDirect3DRM* rm, bool powerOfTwo) {
    const uint32_t width = powerOfTwo ? 16 : 12, height = powerOfTwo ? 8 : 5;
    std::vector<uint16_t> texels(size_t(width) * height);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint16_t(i * 2654435761u >> 7);
    // The pitch is width * 2 bytes, for 16-bit texels in packed rows, with 565 masks.
    RMPixels picture{texels.data(), int32_t(width * 2), width, height, 0xF800, 0x07E0, 0x001F};
    IDirect3DRMTexture* texture = nullptr;
    return rm->CreateTextureFromPixels(picture, &texture) >= 0 ? texture : nullptr;
}

// Hands out the one texture for every name the file gives.
RMRESULT GiveTexture(const char*, void* argument, IDirect3DRMTexture** texture) {
    auto* given = static_cast<IDirect3DRMTexture*>(argument);
    // The argument is the fuzzer's texture, which is null when texturing is off or its creation
    // failed. In that case the loader gets NOTFOUND for every name.
    if (!given)
        return D3DRMERR_NOTFOUND;
    // Following the COM rule that an out-parameter carries its own reference, each call adds one,
    // so the reference held by LLVMFuzzerTestOneInput stays its own to release.
    given->AddRef();
    *texture = given;
    return D3DRM_OK;
}

// Reads the `.x` bytes into a builder, applies the chosen looks and converts the result to a mesh.
// It returns null if building, loading or converting fails. The builder is released on every path
// after it is created, so the caller owns only the mesh.
IDirect3DRMMesh* LoadMesh(IDirect3DRM* rm, const uint8_t* data, size_t size,
                          const Settings& settings, IDirect3DRMTexture* texture,
                          IDirect3DRMMaterial* material) {
    IDirect3DRMMeshBuilder* builder = nullptr;
    if (rm->CreateMeshBuilder(&builder) < 0)
        return nullptr;
    IDirect3DRMMesh* mesh = nullptr;
    D3DRMLOADMEMORY memory{data, uint32_t(size)};
    if (builder->Load(&memory, nullptr, D3DRMLOAD_FROMMEMORY,
                      settings.callback ? GiveTexture : nullptr, texture) >= 0) {
        builder->SetQuality(settings.lit ? D3DRMRENDER_FLAT
                                         : D3DRMSHADE_FLAT | D3DRMLIGHT_OFF | D3DRMFILL_SOLID);
        // With the callback on, textures come from the file's names through GiveTexture, so the
        // texture is set directly only when the callback is off.
        if (texture && !settings.callback)
            builder->SetTexture(texture);
        if (material)
            builder->SetMaterial(material);
        builder->SetColorRGB(0.8f, 0.7f, 0.6f);
        if (builder->CreateMesh(&mesh) < 0)
            mesh = nullptr;
    }
    builder->Release();
    return mesh;
}

// If the light cannot be created, the frame simply gets no light and drawing goes on.
void AddLight(IDirect3DRM* rm, IDirect3DRMFrame* frame, D3DRMLIGHTTYPE type, float level) {
    IDirect3DRMLight* light = nullptr;
    if (rm->CreateLightRGB(type, level, level, level, &light) < 0)
        return;
    frame->AddLight(light);
    light->Release();
}

// Builds a throwaway device, scene, camera, mesh frame and light frame over a picture of the
// chosen size and layout. If any creation fails nothing is drawn, but whatever was made is still
// released by the loop at the end, which skips the nulls.
void Draw(IDirect3DRM* rm, IDirect3DRMMesh* mesh, const Settings& settings) {
    enginetest::BufferTarget picture(settings.width, settings.height, settings.layout555);
    IDirect3DRMDevice* device = nullptr;
    IDirect3DRMFrame *scene = nullptr, *camera = nullptr, *meshFrame = nullptr,
                     *lightFrame = nullptr;
    IDirect3DRMViewport* viewport = nullptr;
    if (rm->CreateDeviceFromTarget(&picture, &device) >= 0 &&
        rm->CreateFrame(nullptr, &scene) >= 0 && rm->CreateFrame(scene, &camera) >= 0 &&
        rm->CreateFrame(scene, &meshFrame) >= 0 && rm->CreateFrame(scene, &lightFrame) >= 0 &&
        rm->CreateViewport(device, camera, 0, 0, device->GetWidth(), device->GetHeight(),
                           &viewport) >= 0) {
        // The back plane lies beyond the largest camera distance ReadSettings can produce, about
        // 4065.
        viewport->SetBack(5000.0f);
        camera->SetPosition(scene, settings.shiftX, settings.shiftY, -settings.distance);
        lightFrame->SetPosition(scene, 0.0f, 0.0f, -10.0f);
        AddLight(rm, scene, D3DRMLIGHT_AMBIENT, 0.5f);
        AddLight(rm, lightFrame,
                 settings.directional ? D3DRMLIGHT_DIRECTIONAL : D3DRMLIGHT_PARALLELPOINT, 0.6f);
        meshFrame->AddVisual(mesh);
        // Each Move(1.0f) turns the mesh by spin radians about this tilted axis, so unless spin is
        // 0 the two frames show different angles.
        meshFrame->SetRotation(scene, 1.0f, -0.5f, 0.5f, settings.spin);
        for (int frame = 0; frame < 2; ++frame) {
            scene->Move(1.0f);
            viewport->Clear();
            viewport->Render(scene);
            // failLocks is set between Render and Update. With failLock, only the first frame's
            // Update meets a lock that fails; the second frame locks normally.
            picture.failLocks = settings.failLock && frame == 0 ? 1 : 0;
            device->Update();
        }
    }
    // Released in reverse order of creation, viewport first and scene last. Objects left null by a
    // failed creation are skipped.
    for (IDirect3DRMObject* object :
         {static_cast<IDirect3DRMObject*>(viewport), static_cast<IDirect3DRMObject*>(device),
          static_cast<IDirect3DRMObject*>(lightFrame), static_cast<IDirect3DRMObject*>(meshFrame),
          static_cast<IDirect3DRMObject*>(camera), static_cast<IDirect3DRMObject*>(scene)})
        if (object)
            object->Release();
}

} // namespace

// Returns 0 on every path, failures included. Only faults raised during the run matter to the
// fuzzer, not the result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kSettings)
        return 0;
    const Settings settings = ReadSettings(data);
    IDirect3DRM* rm = nullptr;
    if (Direct3DRMCreate(&rm) < 0)
        return 0;
    IDirect3DRMTexture* texture = nullptr;
    if (settings.textured) {
        texture = MakeTexture(rm, settings.powerOfTwo);
        if (texture)
            texture->SetColors(settings.colours);
    }
    IDirect3DRMMaterial* material = nullptr;
    // The else branch also resets material to null when creation fails, so LoadMesh and the
    // release below skip it.
    if (settings.withMaterial && rm->CreateMaterial(5.0f, &material) >= 0)
        material->SetEmissive(0.3f, 0.3f, 0.3f);
    else
        material = nullptr;
    IDirect3DRMMesh* mesh =
        LoadMesh(rm, data + kSettings, size - kSettings, settings, texture, material);
    if (mesh) {
        Draw(rm, mesh, settings);
        mesh->Release();
    }
    if (material)
        material->Release();
    if (texture)
        texture->Release();
    rm->Release();
    return 0;
}
