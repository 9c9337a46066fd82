#include "frame_place.h"

#include <cstdint>

// Rounded to the nearest pixel, which keeps a 1x1 window's frame one pixel
// each way.
FramePlace PlaceFrame(int width, int height) {
    FramePlace place = {0, 0, width, height};
    if (int64_t(width) * 3 > int64_t(height) * 4)
        place.width = int((int64_t(height) * 4 + 1) / 3);
    else
        place.height = int((int64_t(width) * 3 + 2) / 4);
    place.x = (width - place.width) / 2;
    place.y = (height - place.height) / 2;
    return place;
}
