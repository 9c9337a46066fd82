/*
 * Sets up the saver's emblem scene on an in-memory 565 frame and renders it. SetUpEmblemStage
 * creates the engine, a device on the FrameTarget, the scene frames and the viewport, then loads
 * emblem.x from memory and textures it from emblem.bmp. Each && chain stops at its first failure;
 * anything already created stays in the stage for its destructor to release. RenderEmblemStage
 * clears the viewport, renders the root and updates the device, which writes into the target.
 */
#include "emblem_stage.h"

#include "bmp.h"
#include "corridor.h"
#include "emblem_scene.h"
#include "stage.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The emblem's picture as a GDI copy puts it on a 565 surface.
bool MakeEmblemTexture(IDirect3DRM* engine, const RgbImage& picture, IDirect3DRMTexture** texture) {
    std::vector<uint16_t> pixels(picture.pixels.size());
    // Converts each RGB pixel to 565 before the engine sees it.
    std::transform(picture.pixels.begin(), picture.pixels.end(), pixels.begin(), To565);
    return engine->CreateTextureFromPixels(Packed565(pixels.data(), picture.width, picture.height),
                                           texture) >= 0;
}

// The saver's own build from the mesh and picture files. The mesh keeps its
// texture.
bool MakeEmblem(const std::string& dir, EmblemStage& stage) {
    std::vector<uint8_t> mesh, file;
    RgbImage picture;
    if (!ReadFileBytes(dir + "/emblem.x", &mesh) || !ReadFileBytes(dir + "/emblem.bmp", &file) ||
        !DecodeBmp(file, &picture))
        return false;
    D3DRMLOADMEMORY memory{mesh.data(), uint32_t(mesh.size())};
    EmblemBuild b;
    IDirect3DRMTexture* texture = nullptr;
    const bool built = StartEmblemBuild(b, stage.engine, stage.root, stage.camera, &memory,
                                        D3DRMLOAD_FROMMEMORY) &&
                       MakeEmblemTexture(stage.engine, picture, &texture) &&
                       FinishEmblemBuild(b, stage.root, texture);
    // The local texture reference is released, and the build given back, whether or not the build
    // succeeded.
    if (texture)
        texture->Release();
    GiveBackEmblemBuild(b);
    return built;
}

} // namespace

// Always succeeds, handing out the whole screen-sized buffer; Unlock therefore has nothing to do.
bool FrameTarget::Lock(RMPixels* out) {
    *out = Packed565(pixels.data(), kScreenWidth, kScreenHeight);
    return true;
}

EmblemStage::~EmblemStage() {
    // Released from the last created to the first, with null entries skipped, so a stage whose
    // set-up stopped part way is still released.
    for (IDirect3DRMObject* object :
         std::initializer_list<IDirect3DRMObject*>{viewport, camera, root, device, engine})
        if (object)
            object->Release();
}

bool SetUpEmblemStage(const std::string& dir, FrameTarget* target, EmblemStage& stage) {
    return Direct3DRMCreate(&stage.engine) >= 0 &&
           stage.engine->CreateDeviceFromTarget(target, &stage.device) >= 0 &&
           MakeSceneFrames(stage.engine, &stage.root, &stage.camera) &&
           MakeViewport(stage.engine, stage.device, stage.camera, &stage.viewport) &&
           MakeEmblem(dir, stage);
}

bool RenderEmblemStage(EmblemStage& stage) {
    return stage.viewport->Clear() >= 0 && stage.viewport->Render(stage.root) >= 0 &&
           stage.device->Update() >= 0;
}
