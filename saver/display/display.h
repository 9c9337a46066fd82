// The exclusive 640x480x16 display, the flipping chain and the off-screen
// surfaces every frame is composed from.
#pragma once
#include <windows.h>
#include <ddraw.h>

#include "screen.h"

extern LPDIRECTDRAW ddraw;
extern LPDIRECTDRAWSURFACE primarySurface;
extern LPDIRECTDRAWSURFACE backBuffer;
extern LPDIRECTDRAWSURFACE renderSurface;
extern LPDIRECTDRAWSURFACE backgroundSurface;
extern DDSURFACEDESC surfaceDesc; // written by start-up and each fire lock

int InitDisplay(HWND window);
void ReleaseDisplay();

// The frame step's work on the surfaces: the frame's rectangle, the corridor
// picture copied into backBuffer, the emblem's render laid over it with black
// as the transparent colour, and the composed frame shown. The rectangle is
// the size of whatever surface surfaceDesc last described.
RECT GetLastDescribedRect();
void CopyPicture(RECT* source);
void OverlayRender(RECT* source);
void ShowFrame();

LPDIRECTDRAWSURFACE LoadBitmapSurface(LPDIRECTDRAW dd, LPCSTR name, int width, int height);
HRESULT CopyBitmapToSurface(LPDIRECTDRAWSURFACE surface, HBITMAP bitmap, int srcX, int srcY,
                            int srcWidth, int srcHeight);
HRESULT SetBlackColorKey(LPDIRECTDRAWSURFACE surface);
