// The frame step: compose, flip, advance the depth counter, wait out 35 ms.
#include "saver.h"

#include "display/display.h"
#include "display/fire.h"
#include "scene/scene.h"
#include "sound/sound.h"

#include <mmsystem.h>

LONG depthStep = 0;
LONG depthFalling = 0;

namespace {

const DWORD kFramePeriodMs = 35;
const LONG kUpperTurn = 140, kLowerTurn = 1;
const LONG kVolumePerStep = -10;
const D3DVALUE kCameraX = 0.0f, kCameraY = 1.0f, kCameraZBase = -12.0f;

} // namespace

// The counter runs 0, 1, ..., 141, 140, ..., 0, 1, ...: it turns on the step
// that passes a turn, so 141 and 0 occur once per cycle.
void AdvanceDepthStep() {
    if (depthFalling == 0) {
        ++depthStep;
        if (depthStep > kUpperTurn)
            depthFalling = 1 - depthFalling;
    } else {
        --depthStep;
        if (depthStep < kLowerTurn)
            depthFalling = 1 - depthFalling;
    }
}

LONG DroneVolume(LONG step) {
    return kVolumePerStep * step;
}

D3DVALUE CameraDepth(LONG step) {
    return D3DVALUE(double(kCameraZBase) - double(step));
}

// Unsigned difference: the clock wrapping at 2^32 neither lengthens nor
// shortens the wait.
bool FramePeriodElapsed(DWORD start, DWORD now) {
    return now - start >= kFramePeriodMs;
}

// ComposeFrame - the frame step without its wait: picture, flames, emblem,
// flip, volume, counter, camera.
void ComposeFrame() {
    RECT source = {0, 0, LONG(surfaceDesc.dwWidth), LONG(surfaceDesc.dwHeight)};
    if (backgroundSurface)
        backBuffer->BltFast(0, 0, backgroundSurface, &source, DDBLTFAST_WAIT);
    DrawFire();
    if (sceneReady && RenderScene())
        backBuffer->BltFast(0, 0, renderSurface, &source, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    primarySurface->Flip(NULL, DDFLIP_WAIT);
    SetSoundVolume(&soundBuffers[0], DroneVolume(depthStep));
    AdvanceDepthStep();
    if (sceneReady)
        cameraFrame->SetPosition(sceneFrame, kCameraX, kCameraY, CameraDepth(depthStep));
}

// The period counts from before the drawing, so drawing time is part of it.
void RenderFrame() {
    DWORD start = timeGetTime();
    ComposeFrame();
    while (!FramePeriodElapsed(start, timeGetTime())) {
    }
}
