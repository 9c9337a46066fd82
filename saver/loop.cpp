// The main loop and the release at its end.
#include "saver.h"

#include "display/display.h"
#include "scene/scene.h"
#include "sound/sound.h"

BYTE quitRequested = 0;

// RunSaver - what WinMain does: start, loop until asked to quit, release.
int RunSaver(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    if (!StartSaver(lpCmdLine, hInstance, hPrevInstance, nCmdShow))
        quitRequested = 1;
    MSG message;
    while (!quitRequested) {
        if (PeekMessage(&message, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        } else if (!previewMode) {
            RenderFrame();
        }
    }
    ShutdownSaver();
    PostMessage(saverWindow, WM_CLOSE, 0, 0);
    PostQuitMessage(0);
    return 0;
}

// ShutdownSaver - releases sounds, scene, display and the preview picture, in
// that order, so the scene's device on the display's surfaces goes first.
void ShutdownSaver() {
    ReleaseSounds();
    ReleaseScene();
    ReleaseDisplay();
    if (previewBitmap) {
        DeleteObject(previewBitmap);
        previewBitmap = NULL;
    }
}
