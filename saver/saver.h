// The screensaver host: run modes, the one window, the main loop and the frame
// step. Module state lives in plain sight here; every subsystem reads it.
#pragma once
#include <windows.h>

// KELTO_PRODUCT_LINE: the saver window's title and the about text's first line.
#include "kelto_product.h"
// depthStep, depthFalling and their step: the counter both programs run.
#include "scene/depth_counter.h"

extern BYTE quitRequested;    // the main loop ends when non-zero
extern BYTE previewMode;      // 1 for the preview keys, never cleared
extern BYTE soundEnabled;     // 0 off, anything else on
extern HWND parentWindow;     // preview parent / options owner from the command line
extern UINT mouseMoveGrace;   // full-screen mouse moves still to be ignored
extern HWND saverWindow;      // the window of full-screen or preview mode
extern HBITMAP previewBitmap; // bitmap 112, preview mode only

// Title of the saver window; also the key by which a second preview finds the first.
extern const char kSaverWindowTitle[];
extern const char kSaverClassName[];

// Entry and modes.
BOOL StartSaver(LPSTR lpCmdLine, HINSTANCE hInstance, HINSTANCE hPrevInstance, int nCmdShow);
void ShutdownSaver();
LRESULT CALLBACK SaverWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterSaverClass(HINSTANCE hInstance);
int RunSaver(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

// Command line: the mode key is its first two characters, the window number
// is read from the fourth character on.
enum RunMode { kRunFullScreen, kRunPreview, kRunOptions };
bool HasModeKey(const char* commandLine, const char* key);
RunMode ReadRunMode(const char* commandLine);
LONG ReadWindowNumber(const char* commandLine);

// One displayed frame, paced to 35 ms.
void RenderFrame();
void ComposeFrame();
bool FramePeriodElapsed(DWORD start, DWORD now);
