// The frame step, as the Windows saver's ComposeFrame: the corridor picture,
// the flames, the emblem with black transparent, shown; then the drone's
// volume, the depth counter and the camera. Composed at 640x480 in the
// saver's 16-bit 565 format.
#pragma once
#include "screen.h"

#include <cstdint>

extern uint16_t framePixels[kScreenWidth * kScreenHeight];

// InitFrame - the scene; false when it cannot be made.
bool InitFrame();
void ComposeFrame();
void ReleaseFrame();
