// The saver's display, made for real inside a test program: a full-screen
// window and InitDisplay's exclusive 640x480x16 mode, as start-up makes them.
// The scene and the display are released after each test.
#pragma once
#include "display/display.h"
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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
    static std::vector<uint16_t> ReadRender() {
        DDSURFACEDESC desc = {};
        desc.dwSize = sizeof desc;
        std::vector<uint16_t> pixels;
        if (renderSurface->Lock(NULL, &desc, DDLOCK_WAIT, NULL) != DD_OK)
            return pixels;
        for (DWORD y = 0; y < desc.dwHeight; ++y) {
            auto row = reinterpret_cast<const uint16_t*>(
                static_cast<const uint8_t*>(desc.lpSurface) + y * desc.lPitch);
            pixels.insert(pixels.end(), row, row + desc.dwWidth);
        }
        renderSurface->Unlock(NULL);
        return pixels;
    }

    HWND window = NULL;
};
