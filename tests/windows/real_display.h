// The saver's display, made for real inside a test program: a full-screen
// window and InitDisplay's exclusive 640x480x16 mode, as start-up makes them.
// The scene and the display are released after each test.
#pragma once
#include "display/display.h"
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// A 16-bit surface's pixels, row by row without the pitch's padding; empty
// when it cannot be locked. The lock's description goes to desc if given.
inline std::vector<uint16_t> ReadSurface(IDirectDrawSurface* surface,
                                         DDSURFACEDESC* desc = nullptr) {
    DDSURFACEDESC locked = {};
    locked.dwSize = sizeof locked;
    std::vector<uint16_t> pixels;
    if (surface->Lock(NULL, &locked, DDLOCK_WAIT, NULL) == DD_OK) {
        for (DWORD y = 0; y < locked.dwHeight; ++y) {
            auto row = reinterpret_cast<const uint16_t*>(
                static_cast<const uint8_t*>(locked.lpSurface) + y * locked.lPitch);
            pixels.insert(pixels.end(), row, row + locked.dwWidth);
        }
        surface->Unlock(NULL);
    }
    if (desc)
        *desc = locked;
    return pixels;
}

class RealDisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "RealDisplayTestWindow";
        RegisterClassA(&wc);
        window = CreateWindowExA(WS_EX_TOPMOST, "RealDisplayTestWindow", "", WS_POPUP | WS_VISIBLE,
                                 0, 0, 640, 480, NULL, NULL, wc.hInstance, NULL);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(InitDisplay(window), 1);
    }
    void TearDown() override {
        ReleaseScene();
        ReleaseDisplay();
        if (window)
            DestroyWindow(window);
    }

    // renderSurface as 16-bit words, row by row; empty when it cannot be locked.
    static std::vector<uint16_t> ReadRender() { return ReadSurface(renderSurface); }

    HWND window = NULL;
};
