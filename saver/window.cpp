// The window procedure: input and deactivation end the saver.
#include "saver.h"

#include "display/screen.h"

// Number of WM_MOUSEMOVE messages swallowed in full-screen mode before a mouse move ends the
// saver. With 5, the first five moves are ignored and the sixth sets quitRequested. No shown code
// resets it.
UINT mouseMoveGrace = 5;

namespace {

// Stretches the kPreviewWidth by kPreviewHeight bitmap over the whole client area. When
// previewBitmap is NULL it still pairs BeginPaint with EndPaint, so the update region is validated
// and WM_PAINT is not sent again and again.
void PaintPreview(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (previewBitmap) {
        RECT client;
        GetClientRect(window, &client);
        HDC memory = CreateCompatibleDC(dc);
        SelectObject(memory, previewBitmap);
        StretchBlt(dc, client.left, client.top, client.right - client.left,
                   client.bottom - client.top, memory, 0, 0, kPreviewWidth, kPreviewHeight,
                   SRCCOPY);
        DeleteDC(memory);
    }
    EndPaint(window, &paint);
}

} // namespace

LRESULT CALLBACK SaverWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        quitRequested = 1;
        break;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        // LOWORD(wParam) is 0 for a deactivation under all three messages: WA_INACTIVE for
        // WM_ACTIVATE, and FALSE for WM_ACTIVATEAPP and WM_NCACTIVATE.
        if (LOWORD(wParam) == 0)
            quitRequested = 1;
        break;
    case WM_PAINT:
        PaintPreview(window);
        break;
    case WM_MOUSEMOVE:
        // The grace counts down only in full-screen mode. In preview mode no input ever sets
        // quitRequested.
        if (mouseMoveGrace > 0 && !previewMode) {
            --mouseMoveGrace;
            return 0;
        }
        if (!previewMode)
            quitRequested = 1;
        break;
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (!previewMode)
            quitRequested = 1;
        break;
    }
    // Every message reaches DefWindowProc, including those that set quitRequested. The only
    // exception is a swallowed mouse move.
    return DefWindowProc(window, message, wParam, lParam);
}
