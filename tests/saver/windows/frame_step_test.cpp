// The frame step on the real 640x480x16 display with the real emblem scene:
// what reaches the shown frame and the retained-mode objects, a failed fire
// lock, and the 35 ms floor of every step.
#include "display/flame_layout.h"
#include "precise_clock.h"
#include "real_display.h"
#include "saver.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

const DWORD kWidth = 640, kHeight = 480;
const uint16_t kCopyMarker = 0xF81F;   // what a keyed copy would put everywhere
const uint16_t kDeviceMarker = 0x07FF; // what stays in the device's surface if nothing renders

void FillSurface(IDirectDrawSurface* surface, uint16_t value) {
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(surface->Lock(NULL, &desc, DDLOCK_WAIT, NULL), DD_OK);
    for (DWORD y = 0; y < desc.dwHeight; ++y) {
        auto row =
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
        std::fill(row, row + desc.dwWidth, value);
    }
    surface->Unlock(NULL);
}

// Where the flames may change the picture.
bool InFlames(DWORD x, DWORD y) {
    for (int flame = 0; flame < kFlames; ++flame) {
        const ScreenRect r = FlameRectangle(flame);
        if (int(x) >= r.left && int(x) <= r.right && int(y) >= r.top && int(y) <= r.bottom)
            return true;
    }
    return false;
}

// Pixels outside the flames that differ from the corridor picture.
int CountPictureDifferences(const std::vector<uint16_t>& frame,
                            const std::vector<uint16_t>& picture) {
    int count = 0;
    for (DWORD y = 0; y < kHeight; ++y)
        for (DWORD x = 0; x < kWidth; ++x)
            count += !InFlames(x, y) && frame[y * kWidth + x] != picture[y * kWidth + x];
    return count;
}

class FrameStep : public RealDisplayTest {
  protected:
    void SetUp() override {
        RealDisplayTest::SetUp();
        ASSERT_TRUE(InitScene());
        picture = ReadSurface(backgroundSurface);
        ASSERT_EQ(picture.size(), size_t(kWidth) * kHeight);
        depthStep = 0;
        depthFalling = 0;
    }
    void TearDown() override {
        if (deviceSurface) {
            std::swap(renderSurface, deviceSurface);
            deviceSurface->Release();
            deviceSurface = NULL;
        }
        RealDisplayTest::TearDown();
    }

    // The device keeps drawing into the surface it was made on, while the
    // frame step copies whatever renderSurface names: a surface of one bright
    // colour there makes every keyed copy show over the whole frame.
    void PutCopyMarkerInRenderSurface() {
        DDSURFACEDESC desc = {};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        desc.dwWidth = kWidth;
        desc.dwHeight = kHeight;
        IDirectDrawSurface* marker = NULL;
        ASSERT_EQ(ddraw->CreateSurface(&desc, &marker, NULL), DD_OK);
        FillSurface(marker, kCopyMarker);
        SetBlackColorKey(marker);
        deviceSurface = renderSurface;
        renderSurface = marker;
    }

    float CameraZ() {
        D3DVECTOR position = {};
        EXPECT_GE(cameraFrame->GetPosition(sceneFrame, &position), 0);
        return position.z;
    }

    std::vector<uint16_t> picture;
    IDirectDrawSurface* deviceSurface = NULL; // the device's own, while renderSurface is swapped
};

struct SceneCase {
    const char* name;
    bool sceneReady;
    bool renderFails; // the device's surface cannot be locked, so RenderScene fails
    bool copied;      // the emblem copy is made
    float cameraZ;    // after the step from depthStep 0
};

const SceneCase kSceneCases[] = {
    {"scene rendered", true, false, true, -13.0f},
    {"render fails", true, true, false, -13.0f},
    {"scene off", false, false, false, -12.0f},
};

// The emblem copy follows a successful render only; the camera moves to the
// counter's new value, and with the scene off no retained-mode object is
// touched: the camera stays, the emblem does not turn, the device draws
// nothing.
TEST_F(FrameStep, EmblemCopyAndCameraFollowTheScene) {
    for (const SceneCase& c : kSceneCases) {
        SCOPED_TRACE(c.name);
        depthStep = 0;
        depthFalling = 0;
        ASSERT_GE(cameraFrame->SetPosition(sceneFrame, 0.0f, 1.0f, -12.0f), 0);
        PutCopyMarkerInRenderSurface();
        FillSurface(deviceSurface, kDeviceMarker);
        D3DVECTOR direction = {}, up = {};
        ASSERT_GE(emblemFrame->GetOrientation(sceneFrame, &direction, &up), 0);
        sceneReady = c.sceneReady;

        DDSURFACEDESC held = {};
        held.dwSize = sizeof held;
        if (c.renderFails) {
            ASSERT_EQ(deviceSurface->Lock(NULL, &held, DDLOCK_WAIT, NULL), DD_OK);
        }
        RenderFrame();
        if (c.renderFails)
            deviceSurface->Unlock(NULL);

        EXPECT_EQ(depthStep, 1);
        EXPECT_EQ(CameraZ(), c.cameraZ);
        std::vector<uint16_t> frame = ReadSurface(primarySurface);
        ASSERT_EQ(frame.size(), picture.size());
        if (c.copied) {
            EXPECT_EQ(std::count(frame.begin(), frame.end(), kCopyMarker), LONG(frame.size()));
        } else {
            EXPECT_EQ(CountPictureDifferences(frame, picture), 0);
        }
        if (!c.sceneReady) {
            std::vector<uint16_t> device = ReadSurface(deviceSurface);
            EXPECT_EQ(std::count(device.begin(), device.end(), kDeviceMarker), LONG(device.size()))
                << "the device drew";
            D3DVECTOR directionAfter = {}, upAfter = {};
            emblemFrame->GetOrientation(sceneFrame, &directionAfter, &upAfter);
            EXPECT_EQ(directionAfter.x, direction.x) << "the emblem turned";
            EXPECT_EQ(directionAfter.y, direction.y) << "the emblem turned";
            EXPECT_EQ(directionAfter.z, direction.z) << "the emblem turned";
        }
        std::swap(renderSurface, deviceSurface);
        deviceSurface->Release();
        deviceSurface = NULL;
    }
}

// A fire lock that fails (the back buffer is locked elsewhere) spoils only its
// own frame: the next one shows the corridor picture again.
TEST_F(FrameStep, AFailedFireLockLeavesTheNextFrameWhole) {
    sceneReady = false;
    DDSURFACEDESC held = {};
    held.dwSize = sizeof held;
    ASSERT_EQ(backBuffer->Lock(NULL, &held, DDLOCK_WAIT, NULL), DD_OK);
    RenderFrame();
    backBuffer->Unlock(NULL);
    RenderFrame();
    std::vector<uint16_t> frame = ReadSurface(primarySurface);
    ASSERT_EQ(frame.size(), picture.size());
    EXPECT_EQ(CountPictureDifferences(frame, picture), 0);
}

// The clock counts whole milliseconds, so a step that waited for 35 of them
// may have lasted a fraction less: no step is shorter than 34 ms.
TEST_F(FrameStep, NoStepReturnsBeforeItsPeriod) {
    const int kFrames = 30;
    std::vector<double> lengths;
    for (int frame = 0; frame < kFrames; ++frame) {
        double start = PreciseMilliseconds();
        RenderFrame();
        lengths.push_back(PreciseMilliseconds() - start);
    }
    std::sort(lengths.begin(), lengths.end());
    EXPECT_GE(lengths.front(), 34.0) << "median " << lengths[kFrames / 2] << " ms";
}

} // namespace
