#include "scene.h"

#include "assets.h"
#include "camera_path.h"
#include "emblem_scene.h"
#include "release.h"
#include "stage.h"

uint16_t renderPixels[kScreenWidth * kScreenHeight];
bool sceneReady = false;

namespace {

IDirect3DRM* rm = nullptr;
IDirect3DRMDevice* rmDevice = nullptr;
IDirect3DRMViewport* rmViewport = nullptr;
IDirect3DRMFrame* sceneFrame = nullptr;
IDirect3DRMFrame* cameraFrame = nullptr;

// renderPixels as the device's target, with the masks of the saver's surfaces.
class RenderTarget : public RMRenderTarget {
  public:
    bool Lock(RMPixels* out) override {
        *out = Packed565(renderPixels, kScreenWidth, kScreenHeight);
        return true;
    }
    void Unlock() override {}
};

RenderTarget renderTarget;

// Texture from the embedded picture, as the saver makes it from picture 109
// on its 565 surface. Without it the emblem stays untextured.
IDirect3DRMTexture* MakeEmblemTexture() {
    const Picture565 picture = ReadPicture565(emblemPixels, emblemPixelsEnd);
    if (!picture.pixels)
        return nullptr;
    IDirect3DRMTexture* texture = nullptr;
    if (rm->CreateTextureFromPixels(Packed565(picture.pixels, picture.width, picture.height),
                                    &texture) < 0)
        return nullptr;
    return texture;
}

// The saver's own build, from the embedded mesh: the texture made between its
// halves, as the saver makes it.
bool BuildEmblemScene() {
    D3DRMLOADMEMORY mesh{emblemMesh, uint32_t(emblemMeshEnd - emblemMesh)};
    EmblemBuild b;
    bool built = StartEmblemBuild(b, rm, sceneFrame, cameraFrame, &mesh, D3DRMLOAD_FROMMEMORY);
    if (built) {
        IDirect3DRMTexture* texture = MakeEmblemTexture();
        built = FinishEmblemBuild(b, sceneFrame, texture);
        ReleaseObject(texture);
    }
    GiveBackEmblemBuild(b);
    return built;
}

} // namespace

// InitScene - the engine, a device on renderPixels, the root and camera
// frames, the viewport and the emblem; false at the first step that fails,
// what exists then left for ReleaseScene.
bool InitScene() {
    sceneReady = Direct3DRMCreate(&rm) >= 0 &&
                 rm->CreateDeviceFromTarget(&renderTarget, &rmDevice) >= 0 &&
                 MakeSceneFrames(rm, &sceneFrame, &cameraFrame) &&
                 MakeViewport(rm, rmDevice, cameraFrame, &rmViewport) && BuildEmblemScene();
    return sceneReady;
}

// RenderScene - advances the scene one time step and renders it; false at
// the first call that fails.
bool RenderScene() {
    return sceneFrame->Move(1.0f) >= 0 && rmViewport->Clear() >= 0 &&
           rmViewport->Render(sceneFrame) >= 0 && rmDevice->Update() >= 0;
}

void PlaceCamera(int32_t step) {
    const D3DVECTOR camera = CameraPosition(step);
    cameraFrame->SetPosition(sceneFrame, camera.x, camera.y, camera.z);
}

void ReleaseScene() {
    sceneReady = false;
    ReleaseObject(rmViewport);
    ReleaseObject(rmDevice);
    ReleaseObject(cameraFrame);
    ReleaseObject(sceneFrame);
    ReleaseObject(rm);
}
