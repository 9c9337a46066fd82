// The saver's own part of the emblem scene: mesh 106 and picture 109 from its
// resources, which BuildEmblemScene (scene.cpp) builds into the empty scene
// that InitScene made.
#include "display/display.h"
#include "emblem_scene.h"
#include "release.h"
#include "resources/resource.h"
#include "scene.h"

// The picture and texture stay with the mesh for as long as it is shown and
// are given back with the scene (ReleaseEmblemScene).
IDirectDrawSurface* emblemPicture = nullptr;
IDirect3DRMTexture* emblemTexture = nullptr;
// Not a reference of ours: sceneFrame holds the frame.
IDirect3DRMFrame* emblemFrame = nullptr;

bool StartEmblemMesh(EmblemBuild& b, IDirect3DRM* engine, IDirect3DRMFrame* root,
                     IDirect3DRMFrame* camera) {
    D3DRMLOADRESOURCE mesh = {nullptr, MAKEINTRESOURCEA(IDR_EMBLEM_MESH), "xfile"};
    return StartEmblemBuild(b, engine, root, camera, &mesh, D3DRMLOAD_FROMRESOURCE);
}

// Texture from picture 109. A missing picture leaves the emblem untextured.
void MakeEmblemTexture(IDirect3DRM* engine) {
    emblemPicture = LoadBitmapSurface(ddraw, MAKEINTRESOURCEA(IDB_EMBLEM), 0, 0);
    if (!emblemPicture)
        return;
    if (engine->CreateTextureFromSurface(emblemPicture, &emblemTexture) < 0)
        emblemTexture = nullptr;
}

// ReleaseEmblemScene - gives back the texture and its picture; called by
// ReleaseScene, before the display goes.
void ReleaseEmblemScene() {
    emblemFrame = nullptr;
    ReleaseObject(emblemTexture);
    ReleaseObject(emblemPicture);
}
