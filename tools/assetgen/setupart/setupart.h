// Pictures of the setup program: the two language flags, the mascot and the
// floppy-disk icon.
#pragma once
#include "ico.h"
#include "image.h"

#include <vector>

// 30x19 pixels each, true colour before they are palettized.
RgbImage DrawBritishFlag();
RgbImage DrawGermanFlag();

// 100x141 pixels: a hooded figure crouching on a stone floor, seen from
// behind, lit by a green torch glow ahead of it.
RgbImage DrawMascot();

// The four images of the program icon: 32x32 in 16 colours, 32x32 in 256
// colours, 32x32 monochrome, 16x16 in 16 colours.
std::vector<IconImage> DrawFloppyIcon();
