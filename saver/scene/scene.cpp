#include "scene.h"

IDirect3DRM* rm = nullptr;
IDirect3DRMDevice* rmDevice = nullptr;
IDirect3DRMViewport* rmViewport = nullptr;
IDirect3DRMFrame* sceneFrame = nullptr;
IDirect3DRMFrame* cameraFrame = nullptr;
bool sceneReady = false;

bool InitScene() {
    return true;
}
bool RenderScene() {
    return false;
}
void ReleaseScene() {
    sceneReady = false;
}
