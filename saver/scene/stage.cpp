// The emblem's stage: frames and viewport, shared by the saver and the preview
// generator so that both see the scene through the same camera.
#include "stage.h"

bool MakeSceneFrames(IDirect3DRM* engine, IDirect3DRMFrame** root, IDirect3DRMFrame** camera) {
    return engine->CreateFrame(nullptr, root) >= 0 && engine->CreateFrame(*root, camera) >= 0;
}

bool MakeViewport(IDirect3DRM* engine, IDirect3DRMDevice* device, IDirect3DRMFrame* camera,
                  IDirect3DRMViewport** viewport) {
    const uint32_t width = device->GetWidth();
    const uint32_t height = device->GetHeight();
    return engine->CreateViewport(device, camera, 0, 0, width, height, viewport) >= 0 &&
           (*viewport)->SetBack(kBackPlane) >= 0;
}
