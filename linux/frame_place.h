// The frame's place in a window: 4:3, as large as fits, centred.
#pragma once

struct FramePlace {
    int x, y, width, height;
};

FramePlace PlaceFrame(int width, int height);
