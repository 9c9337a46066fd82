// Where the frame goes in a window: 4:3, as large as fits, centred, from the
// settings program's preview to a 4K screen and the degenerate 1x1.
#include "frame_place.h"

#include <gtest/gtest.h>

namespace {

struct PlaceCase {
    int width, height;
    FramePlace place;
};

const PlaceCase kPlaces[] = {
    {640, 480, {0, 0, 640, 480}},       {160, 120, {0, 0, 160, 120}},
    {1280, 720, {160, 0, 960, 720}},    {1920, 1080, {240, 0, 1440, 1080}},
    {3840, 2160, {480, 0, 2880, 2160}}, {1920, 1200, {160, 0, 1600, 1200}},
    {400, 600, {0, 150, 400, 300}},     {641, 480, {0, 0, 640, 480}},
    {640, 481, {0, 0, 640, 480}},       {1, 1, {0, 0, 1, 1}},
    {1, 1000, {0, 499, 1, 1}},          {1000, 1, {499, 0, 1, 1}},
    {1366, 768, {171, 0, 1024, 768}},   {800, 601, {0, 0, 800, 600}},
    {1000, 500, {166, 0, 667, 500}},    {401, 700, {0, 199, 401, 301}},
};

TEST(FramePlace, FourToThreeCentredBetweenBars) {
    for (const PlaceCase& c : kPlaces) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const FramePlace place = PlaceFrame(c.width, c.height);
        EXPECT_EQ(place.x, c.place.x);
        EXPECT_EQ(place.y, c.place.y);
        EXPECT_EQ(place.width, c.place.width);
        EXPECT_EQ(place.height, c.place.height);
    }
}

} // namespace
