// DrawFire on a real DirectDraw surface standing in for the back buffer: one
// lock over the three channels, positions by the lock's pitch, the glow by the
// lock's green mask, and no pixel touched when the lock fails.
#include "display/display.h"
#include "fire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

const std::uint16_t kPicture = 0x0841;
const DWORD kHeight = 480;

struct Format {
    const char* name;
    DWORD width; // wider than 640 gives a pitch beyond 1280 bytes
    DWORD red, green, blue;
    int glowShift;
};

const Format kFormats[] = {
    {"565", 640, 0xF800, 0x07E0, 0x001F, 0},
    {"555", 640, 0x7C00, 0x03E0, 0x001F, 1},
    {"565 wide", 700, 0xF800, 0x07E0, 0x001F, 0},
};

class DrawFireTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(DirectDrawCreate(NULL, &ddraw, NULL), DD_OK);
        ASSERT_EQ(ddraw->SetCooperativeLevel(NULL, DDSCL_NORMAL), DD_OK);
        std::memset(fireField, 0, sizeof fireField);
    }
    void TearDown() override {
        if (backBuffer) {
            backBuffer->Release();
            backBuffer = NULL;
        }
        if (ddraw) {
            ddraw->Release();
            ddraw = NULL;
        }
    }

    void MakeBackBuffer(const Format& format) {
        DDSURFACEDESC desc;
        std::memset(&desc, 0, sizeof desc);
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        desc.dwWidth = format.width;
        desc.dwHeight = kHeight;
        desc.ddpfPixelFormat.dwSize = sizeof desc.ddpfPixelFormat;
        desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
        desc.ddpfPixelFormat.dwRGBBitCount = 16;
        desc.ddpfPixelFormat.dwRBitMask = format.red;
        desc.ddpfPixelFormat.dwGBitMask = format.green;
        desc.ddpfPixelFormat.dwBBitMask = format.blue;
        ASSERT_EQ(ddraw->CreateSurface(&desc, &backBuffer, NULL), DD_OK) << format.name;
        std::memset(&surfaceDesc, 0, sizeof surfaceDesc);
        surfaceDesc.dwSize = sizeof surfaceDesc;
    }

    // The surface's lines, each `pitch` pixels, as a copy.
    std::vector<std::uint16_t> ReadPixels(LONG& pitch) {
        DDSURFACEDESC desc;
        std::memset(&desc, 0, sizeof desc);
        desc.dwSize = sizeof desc;
        EXPECT_EQ(backBuffer->Lock(NULL, &desc, DDLOCK_WAIT, NULL), DD_OK);
        pitch = desc.lPitch / 2;
        const std::uint16_t* pixels = static_cast<const std::uint16_t*>(desc.lpSurface);
        std::vector<std::uint16_t> copy(pixels, pixels + pitch * kHeight);
        backBuffer->Unlock(NULL);
        return copy;
    }

    void FillPicture() {
        DDSURFACEDESC desc;
        std::memset(&desc, 0, sizeof desc);
        desc.dwSize = sizeof desc;
        ASSERT_EQ(backBuffer->Lock(NULL, &desc, DDLOCK_WAIT, NULL), DD_OK);
        std::uint16_t* pixels = static_cast<std::uint16_t*>(desc.lpSurface);
        for (LONG n = 0; n < desc.lPitch / 2 * LONG(kHeight); ++n)
            pixels[n] = kPicture;
        backBuffer->Unlock(NULL);
    }
};

// Each frame starts from the picture, as the frame step copies it in. The
// frame DrawFire leaves must equal three steps from the same seed, each drawn
// at the lock's pitch with the glow of the surface's green field.
TEST_F(DrawFireTest, DrawsTheSteppedChannelsIntoTheLockedSurface) {
    const int kFrames = 20;
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        std::memset(fireField, 0, sizeof fireField);
        MakeBackBuffer(format);
        FillPicture();
        LONG pitch = 0;
        const std::vector<std::uint16_t> picture = ReadPixels(pitch);
        ASSERT_GE(pitch, LONG(format.width));

        SeedFireRandom(7);
        for (int frame = 0; frame < kFrames; ++frame) {
            FillPicture();
            DrawFire();
        }
        const std::vector<std::uint8_t> field(fireField, fireField + sizeof fireField);
        LONG drawnPitch = 0;
        const std::vector<std::uint16_t> drawn = ReadPixels(drawnPitch);
        ASSERT_EQ(drawnPitch, pitch);

        std::memset(fireField, 0, sizeof fireField);
        SeedFireRandom(7);
        FillFireRamp();
        std::vector<std::uint16_t> expected;
        for (int frame = 0; frame < kFrames; ++frame) {
            expected = picture;
            FireTarget target = {expected.data(), pitch, format.glowShift};
            for (signed char channel = 0; channel < kFireChannels; ++channel) {
                StepFire(channel);
                DrawFireChannel(channel, target);
            }
        }
        ASSERT_TRUE(std::vector<std::uint8_t>(fireField, fireField + sizeof fireField) == field);

        int flamePixels = 0;
        for (DWORD y = 0; y < kHeight; ++y) {
            for (DWORD x = 0; x < format.width; ++x) {
                ASSERT_EQ(drawn[y * pitch + x], expected[y * pitch + x]) << x << ", " << y;
                if (drawn[y * pitch + x] != kPicture)
                    ++flamePixels;
            }
        }
        EXPECT_GT(flamePixels, 1000) << "the flames had 20 frames to grow";
        EXPECT_EQ(surfaceDesc.dwWidth, format.width);
        EXPECT_EQ(surfaceDesc.dwHeight, kHeight);
        backBuffer->Release();
        backBuffer = NULL;
    }
}

// With the surface already locked elsewhere DrawFire's lock fails: no pixel
// changes, and the fire still steps, drawing its usual 234 values.
TEST_F(DrawFireTest, FailedLockTouchesNoPixelButStepsTheFire) {
    MakeBackBuffer(kFormats[0]);
    FillPicture();
    DDSURFACEDESC held;
    std::memset(&held, 0, sizeof held);
    held.dwSize = sizeof held;
    ASSERT_EQ(backBuffer->Lock(NULL, &held, DDLOCK_WAIT, NULL), DD_OK);

    SeedFireRandom(7);
    std::vector<int> sequence;
    for (int n = 0; n <= 114 + 78 + 42; ++n)
        sequence.push_back(FireRandom());
    SeedFireRandom(7);
    DrawFire();
    EXPECT_EQ(FireRandom(), sequence.back());

    const std::uint16_t* pixels = static_cast<const std::uint16_t*>(held.lpSurface);
    LONG pitch = held.lPitch / 2;
    for (DWORD y = 0; y < kHeight; ++y)
        for (DWORD x = 0; x < 640; ++x)
            ASSERT_EQ(pixels[y * pitch + x], kPicture) << x << ", " << y;
    backBuffer->Unlock(NULL);
}

} // namespace
