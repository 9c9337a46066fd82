// The retained-mode scene's objects: made at start-up on the display's render
// surface, stepped, rendered and moved along the camera's path each frame,
// released at shutdown. The emblem in it is built by emblem.cpp.
#include "scene.h"

#include "camera_path.h"
#include "release.h"
#include "stage.h"

IDirect3DRM* rm = nullptr;
IDirect3DRMDevice* rmDevice = nullptr;
IDirect3DRMViewport* rmViewport = nullptr;
IDirect3DRMFrame* sceneFrame = nullptr;
IDirect3DRMFrame* cameraFrame = nullptr;
bool sceneReady = false;

namespace {

// ReleaseDevice - gives the device back and clears sceneReady: a viewport
// that cannot be made or set up takes the device with it.
void ReleaseDevice() {
    sceneReady = false;
    ReleaseObject(rmDevice);
}

} // namespace

// InitScene - makes the engine object, the program's device, the root
// and camera frames and the viewport, then has the emblem scene built. What
// exists when a step fails stays for ReleaseScene, the device excepted when
// the viewport fails.
bool InitScene() {
    rmDevice = nullptr;
    rmViewport = nullptr;
    sceneFrame = nullptr;
    cameraFrame = nullptr;
    sceneReady = false;
    if (Direct3DRMCreate(&rm) < 0)
        return false;
    if (!MakeSceneDevice())
        return false;
    if (!MakeSceneFrames(rm, &sceneFrame, &cameraFrame))
        return false;
    if (!MakeViewport(rm, rmDevice, cameraFrame, &rmViewport)) {
        ReleaseDevice();
        return false;
    }
    if (!BuildEmblemScene(rm, sceneFrame, cameraFrame))
        return false;
    sceneReady = true;
    return true;
}

// BuildEmblemScene - fills the scene of InitScene. False when the mesh, a
// frame, a light, the material or the spin cannot be made; what it made is
// then given back (frames already in the scene go with its root).
bool BuildEmblemScene(IDirect3DRM* engine, IDirect3DRMFrame* root, IDirect3DRMFrame* camera) {
    EmblemBuild b;
    if (!StartEmblemMesh(b, engine, root, camera)) {
        GiveBackEmblemBuild(b);
        return false;
    }
    MakeEmblemTexture(engine);
    if (!FinishEmblemBuild(b, root, emblemTexture)) {
        GiveBackEmblemBuild(b);
        ReleaseEmblemScene();
        return false;
    }
    emblemFrame = b.emblemFrame;
    GiveBackEmblemBuild(b);
    return true;
}

// RenderScene - advances the scene one time step and renders it into the
// device's surface; false at the first call that fails.
bool RenderScene() {
    if (sceneFrame->Move(1.0f) < 0)
        return false;
    if (rmViewport->Clear() < 0)
        return false;
    if (rmViewport->Render(sceneFrame) < 0)
        return false;
    return rmDevice->Update() >= 0;
}

// PlaceCamera - moves the camera to its place at a step of the depth counter;
// the move shows from the next RenderScene on.
void PlaceCamera(int32_t step) {
    const D3DVECTOR camera = CameraPosition(step);
    cameraFrame->SetPosition(sceneFrame, camera.x, camera.y, camera.z);
}

// ReleaseScene - gives back every top-level object that exists, and the
// emblem's texture and picture once the scene that shows them is gone; safe
// to call again.
void ReleaseScene() {
    sceneReady = false;
    ReleaseObject(rmViewport);
    ReleaseObject(rmDevice);
    ReleaseObject(cameraFrame);
    ReleaseObject(sceneFrame);
    ReleaseEmblemScene();
    ReleaseObject(rm);
}
