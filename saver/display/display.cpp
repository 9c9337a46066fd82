// The exclusive display, its surfaces, and bitmaps turned into surfaces.
#include "display.h"

#include "release.h"
#include "resources/resource.h"

LPDIRECTDRAW ddraw = NULL;
LPDIRECTDRAWSURFACE primarySurface = NULL;
LPDIRECTDRAWSURFACE backBuffer = NULL;
LPDIRECTDRAWSURFACE renderSurface = NULL;
LPDIRECTDRAWSURFACE backgroundSurface = NULL;
DDSURFACEDESC surfaceDesc;

namespace {

const DWORD kBitsPerPixel = 16;

void ClearBackBuffer() {
    DDBLTFX fx;
    ZeroMemory(&fx, sizeof fx);
    fx.dwSize = sizeof fx;
    fx.dwFillColor = 0;
    backBuffer->Blt(NULL, NULL, NULL, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

} // namespace

// InitDisplay - takes the screen at 640x480x16 and makes the surfaces. A failed
// step returns 0 and leaves what exists to ReleaseDisplay.
int InitDisplay(HWND window) {
    if (DirectDrawCreate(NULL, &ddraw, NULL) != DD_OK)
        return 0;
    if (ddraw->SetCooperativeLevel(window,
                                   DDSCL_EXCLUSIVE | DDSCL_ALLOWREBOOT | DDSCL_FULLSCREEN) != DD_OK)
        return 0;
    if (ddraw->SetDisplayMode(kScreenWidth, kScreenHeight, kBitsPerPixel) != DD_OK)
        return 0;

    surfaceDesc.dwSize = sizeof surfaceDesc;
    surfaceDesc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    surfaceDesc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    surfaceDesc.dwBackBufferCount = 1;
    if (ddraw->CreateSurface(&surfaceDesc, &primarySurface, NULL) != DD_OK)
        return 0;
    DDSCAPS backCaps = {DDSCAPS_BACKBUFFER};
    if (primarySurface->GetAttachedSurface(&backCaps, &backBuffer) != DD_OK)
        return 0;
    ClearBackBuffer();

    // The 640x480 request stays in surfaceDesc: the frame step reads its size
    // before the first lock rewrites it.
    ZeroMemory(&surfaceDesc, sizeof surfaceDesc);
    surfaceDesc.dwSize = sizeof surfaceDesc;
    surfaceDesc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    surfaceDesc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    surfaceDesc.dwWidth = kScreenWidth;
    surfaceDesc.dwHeight = kScreenHeight;
    if (ddraw->CreateSurface(&surfaceDesc, &renderSurface, NULL) != DD_OK)
        return 0;

    backgroundSurface = LoadBitmapSurface(ddraw, MAKEINTRESOURCE(IDB_CORRIDOR), 0, 0);
    SetBlackColorKey(renderSurface);
    return 1;
}

// ReleaseDisplay - releasing the DirectDraw object ends exclusive mode and the
// platform brings back the desktop's display mode.
void ReleaseDisplay() {
    ReleaseObject(renderSurface);
    ReleaseObject(backgroundSurface);
    ReleaseObject(backBuffer);
    ReleaseObject(primarySurface);
    ReleaseObject(ddraw);
}

// GetLastDescribedRect - the size surfaceDesc holds: InitDisplay leaves the
// 640x480 request of renderSurface there, and every fire lock of the 640x480
// back buffer writes the same size back. Read it before the fire's lock does.
RECT GetLastDescribedRect() {
    return {0, 0, LONG(surfaceDesc.dwWidth), LONG(surfaceDesc.dwHeight)};
}

// CopyPicture - without the corridor picture the frame keeps what the flip
// left in backBuffer.
void CopyPicture(RECT* source) {
    if (backgroundSurface)
        backBuffer->BltFast(0, 0, backgroundSurface, source, DDBLTFAST_WAIT);
}

// OverlayRender - black pixels of renderSurface leave the picture and flames
// beneath visible: black is its source colour key.
void OverlayRender(RECT* source) {
    backBuffer->BltFast(0, 0, renderSurface, source, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
}

void ShowFrame() {
    primarySurface->Flip(NULL, DDFLIP_WAIT);
}

LPDIRECTDRAWSURFACE LoadBitmapSurface(LPDIRECTDRAW dd, LPCSTR name, int width, int height) {
    HBITMAP bitmap = (HBITMAP)LoadImage(GetModuleHandle(NULL), name, IMAGE_BITMAP, width, height,
                                        LR_CREATEDIBSECTION);
    if (!bitmap)
        return NULL;
    BITMAP info;
    GetObject(bitmap, sizeof info, &info);
    DDSURFACEDESC desc;
    ZeroMemory(&desc, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = DWORD(info.bmWidth);
    desc.dwHeight = DWORD(info.bmHeight);
    LPDIRECTDRAWSURFACE surface = NULL;
    if (dd->CreateSurface(&desc, &surface, NULL) != DD_OK) {
        DeleteObject(bitmap);
        return NULL;
    }
    CopyBitmapToSurface(surface, bitmap, 0, 0, 0, 0);
    DeleteObject(bitmap);
    return surface;
}

// CopyBitmapToSurface - GDI stretches the bitmap onto the surface and converts
// it to the surface's pixel format on the way.
HRESULT CopyBitmapToSurface(LPDIRECTDRAWSURFACE surface, HBITMAP bitmap, int srcX, int srcY,
                            int srcWidth, int srcHeight) {
    if (!bitmap || !surface)
        return E_FAIL;
    surface->Restore();
    HDC memory = CreateCompatibleDC(NULL);
    if (!memory)
        OutputDebugString("createcompatible dc failed\n");
    SelectObject(memory, bitmap);
    BITMAP info;
    GetObject(bitmap, sizeof info, &info);
    if (srcWidth == 0)
        srcWidth = info.bmWidth;
    if (srcHeight == 0)
        srcHeight = info.bmHeight;
    // Cleared first: a failed GetSurfaceDesc then stretches onto nothing
    // instead of a size read from the stack.
    DDSURFACEDESC desc;
    ZeroMemory(&desc, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_HEIGHT | DDSD_WIDTH;
    surface->GetSurfaceDesc(&desc);
    HDC surfaceDc;
    HRESULT result = surface->GetDC(&surfaceDc);
    if (result == DD_OK) {
        StretchBlt(surfaceDc, 0, 0, int(desc.dwWidth), int(desc.dwHeight), memory, srcX, srcY,
                   srcWidth, srcHeight, SRCCOPY);
        surface->ReleaseDC(surfaceDc);
    }
    DeleteDC(memory);
    return result;
}

HRESULT SetBlackColorKey(LPDIRECTDRAWSURFACE surface) {
    DDCOLORKEY key;
    key.dwColorSpaceLowValue = 0;
    key.dwColorSpaceHighValue = 0;
    return surface->SetColorKey(DDCKEY_SRCBLT, &key);
}
