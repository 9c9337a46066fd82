// The engine's stage for the emblem, without the platform: the root frame,
// the camera below it and the viewport that shows the device's whole area
// from the camera. The saver sets it up on its render surface, the preview
// generator on a picture in memory.
#pragma once
#include "camera_path.h"
#include "rmengine/rm.h"

// Far enough behind the farthest camera that the emblem is never clipped.
constexpr D3DVALUE kBackPlane = 5000.0f;
// The emblem turns about the root's origin and fits within the nearest
// camera's distance of it; seen from the farthest camera it stays in front of
// the back plane too.
static_assert(kBackPlane > -(kCameraStartZ + kCameraZPerStep * kFarthestDepthStep) - kCameraStartZ,
              "the back plane would clip the emblem at the camera's farthest step");

// MakeSceneFrames - the root frame, then the camera frame below it. False at
// the first call that fails; what was made stays in root and camera.
bool MakeSceneFrames(IDirect3DRM* engine, IDirect3DRMFrame** root, IDirect3DRMFrame** camera);

// MakeViewport - the device's whole area seen from camera, with its back
// clipping plane at kBackPlane. False when either fails; a viewport made
// before the back plane failed stays in viewport.
bool MakeViewport(IDirect3DRM* engine, IDirect3DRMDevice* device, IDirect3DRMFrame* camera,
                  IDirect3DRMViewport** viewport);

// A 565 picture in memory, rows packed, as the engine reads a texture from it
// or renders into it: the layout of the saver's 16-bit surfaces.
inline RMPixels Packed565(const uint16_t* pixels, int width, int height) {
    return {const_cast<uint16_t*>(pixels),
            width * 2,
            uint32_t(width),
            uint32_t(height),
            0xF800,
            0x07E0,
            0x001F};
}
