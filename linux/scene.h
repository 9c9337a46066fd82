// The emblem scene as the Windows saver makes it (saver/scene), rendered by
// our engine into a 640x480 565 picture in memory instead of a DirectDraw
// surface: made once at start-up, moved and rendered once per frame.
#pragma once
#include "rmengine/rm.h"
#include "screen.h"

#include <cstdint>

// The render, cleared to black by every RenderScene; black is transparent.
extern uint16_t renderPixels[kScreenWidth * kScreenHeight];
extern bool sceneReady; // gates every per-frame retained-mode call

bool InitScene();
bool RenderScene();
void PlaceCamera(int32_t step);
void ReleaseScene();
