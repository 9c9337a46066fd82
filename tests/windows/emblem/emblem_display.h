// The saver's display, made for real inside a test program: a full-screen
// window and InitDisplay's exclusive 640x480x16 mode, as start-up makes them.
#pragma once
#include "display/display.h"
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

// Each test gets a topmost 640x480 popup window and a display made by InitDisplay on it. TearDown
// releases the scene, then the display, then destroys the window.
class EmblemDisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "EmblemTestWindow";
        // In later tests the class already exists, so registration fails; the result is not
        // checked, and the window is still made from the class registered first.
        RegisterClassA(&wc);
        window = CreateWindowExA(WS_EX_TOPMOST, "EmblemTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0,
                                 640, 480, NULL, NULL, wc.hInstance, NULL);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(InitDisplay(window), 1);
    }
    void TearDown() override {
        ReleaseScene();
        ReleaseDisplay();
        if (window)
            DestroyWindow(window);
    }

    // renderSurface as 565 words, row by row.
    std::vector<uint16_t> ReadRender() {
        DDSURFACEDESC desc = {};
        desc.dwSize = sizeof desc;
        std::vector<uint16_t> pixels;
        // Returns an empty vector when the surface cannot be locked.
        if (renderSurface->Lock(NULL, &desc, DDLOCK_WAIT, NULL) != DD_OK)
            return pixels;
        for (DWORD y = 0; y < desc.dwHeight; ++y) {
            // lPitch is in bytes and can exceed dwWidth * 2, so each row starts from the pitch and
            // only dwWidth words are copied, dropping the padding.
            auto row = reinterpret_cast<const uint16_t*>(
                static_cast<const uint8_t*>(desc.lpSurface) + y * desc.lPitch);
            pixels.insert(pixels.end(), row, row + desc.dwWidth);
        }
        renderSurface->Unlock(NULL);
        return pixels;
    }

    struct Covered {
        // The bounds start inverted (left 640 above right -1), so the first covered pixel sets all
        // four; with count 0 they stay inverted.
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

    HWND window = NULL;
};
