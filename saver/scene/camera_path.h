// The camera's path: how far it pulls back from the emblem, how fast, and the
// drone that fades with it. The frame step runs the depth counter between the
// nearest and the farthest step and back, one step a frame; the scene, the
// preview generator and the tests place the camera by the same counter.
#pragma once
#include "rmengine/rm.h"

#include <cstdint>

// The depth counter's range: 0, 1, ..., 141, 140, ..., 0, 1, ...
constexpr int32_t kNearestDepthStep = 0, kFarthestDepthStep = 141;

// The camera stands above the emblem's turning point, kCameraStartZ in front
// of it at the nearest step and one unit further back for every step.
constexpr D3DVALUE kCameraX = 0.0f, kCameraY = 1.0f;
constexpr double kCameraStartZ = -12.0, kCameraZPerStep = -1.0;

// The drone's volume, in hundredths of a decibel, per step of the counter:
// full at the nearest step, quieter as the camera pulls back.
constexpr int32_t kDroneVolumePerStep = -10;

// CameraPosition - where the camera stands relative to the scene's root at a
// depth step. The depth is worked out in double and stored single-precision.
inline D3DVECTOR CameraPosition(int32_t step) {
    return {kCameraX, kCameraY, D3DVALUE(kCameraStartZ + kCameraZPerStep * double(step))};
}
