// The Linux program's own part of the emblem scene: the mesh and the
// emblem's picture from the files it embeds, the picture already in 565 as
// the saver's surface holds it; BuildEmblemScene (saver/scene/scene.cpp)
// builds them into the empty scene that InitScene made.
#include "assets.h"
#include "emblem_scene.h"
#include "release.h"
#include "scene.h"
#include "stage.h"

// As in the saver: the texture stays with the mesh while it is shown, and
// the scene holds the emblem's frame.
IDirect3DRMTexture* emblemTexture = nullptr;
IDirect3DRMFrame* emblemFrame = nullptr;

bool StartEmblemMesh(EmblemBuild& b, IDirect3DRM* engine, IDirect3DRMFrame* root,
                     IDirect3DRMFrame* camera) {
    D3DRMLOADMEMORY mesh{emblemMesh, uint32_t(emblemMeshEnd - emblemMesh)};
    return StartEmblemBuild(b, engine, root, camera, &mesh, D3DRMLOAD_FROMMEMORY);
}

// A picture that does not read leaves the emblem untextured, as a missing
// picture resource does in the saver.
void MakeEmblemTexture(IDirect3DRM* engine) {
    const Picture565 picture = ReadPicture565(emblemPixels, emblemPixelsEnd);
    if (!picture.pixels)
        return;
    if (engine->CreateTextureFromPixels(Packed565(picture.pixels, picture.width, picture.height),
                                        &emblemTexture) < 0)
        emblemTexture = nullptr;
}

void ReleaseEmblemScene() {
    emblemFrame = nullptr;
    ReleaseObject(emblemTexture);
}
