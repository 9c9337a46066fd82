// The Linux program's scene device: our engine rendering into a 640x480 565
// picture in memory, where the saver renders into its render surface.
#pragma once
#include "screen.h"

#include <cstdint>

// The render, cleared to black by every RenderScene; black is transparent.
extern uint16_t renderPixels[kScreenWidth * kScreenHeight];
