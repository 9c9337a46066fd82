// The retained-mode emblem scene: made once at start-up, moved and rendered
// once per frame, released at shutdown. The steps are the same for both
// programs (scene.cpp); each program gives the scene its device and its
// emblem: the saver on renderSurface from its resources (scene_device.cpp,
// emblem.cpp), the Linux program on a picture in memory from the files it
// embeds (linux/scene_device.cpp, linux/emblem.cpp).
#pragma once
#include "emblem_scene.h"
#include "rmengine/rm.h"

extern IDirect3DRM* rm;
extern IDirect3DRMDevice* rmDevice;
extern IDirect3DRMViewport* rmViewport;
extern IDirect3DRMFrame* sceneFrame;
extern IDirect3DRMFrame* cameraFrame;
extern bool sceneReady; // gates every per-frame retained-mode call

bool InitScene();
// MakeSceneDevice - the program's device into rmDevice, made by rm.
bool MakeSceneDevice();
bool RenderScene();
void PlaceCamera(int32_t step);
void ReleaseScene();
// BuildEmblemScene - the emblem's content into the empty scene under root,
// seen from camera: InitScene passes its rm, sceneFrame and cameraFrame.
bool BuildEmblemScene(IDirect3DRM* engine, IDirect3DRMFrame* root, IDirect3DRMFrame* camera);
// The program's own part of the build: StartEmblemMesh runs StartEmblemBuild
// on the program's mesh, MakeEmblemTexture makes emblemTexture from its
// picture (left null when it cannot).
bool StartEmblemMesh(EmblemBuild& b, IDirect3DRM* engine, IDirect3DRMFrame* root,
                     IDirect3DRMFrame* camera);
void MakeEmblemTexture(IDirect3DRM* engine);

// The emblem's picture and texture, while the scene exists; ReleaseScene
// gives them back through ReleaseEmblemScene. emblemFrame is held by
// sceneFrame, not by a reference of its own. The picture surface is the
// saver's: the Linux program's texture reads embedded pixels.
extern IDirectDrawSurface* emblemPicture;
extern IDirect3DRMTexture* emblemTexture;
extern IDirect3DRMFrame* emblemFrame;
void ReleaseEmblemScene();
