// The emblem's tests on the real display, with a survey of what the render
// covered.
#pragma once
#include "real_display.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class EmblemDisplayTest : public RealDisplayTest {
  protected:
    struct Covered {
        int count = 0, left = 640, top = 480, right = -1, bottom = -1;
    };
    // Where the render left anything but the black key.
    static Covered CoveredArea(const std::vector<uint16_t>& pixels) {
        Covered c;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (pixels[size_t(y) * 640 + size_t(x)] != 0) {
                    ++c.count;
                    c.left = std::min(c.left, x);
                    c.right = std::max(c.right, x);
                    c.top = std::min(c.top, y);
                    c.bottom = std::max(c.bottom, y);
                }
        return c;
    }
};
