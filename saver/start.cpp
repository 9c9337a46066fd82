// Start-up: the run mode from the command line, the window of that mode and
// the subsystems of full-screen mode.
#include "saver.h"

#include "display/display.h"
#include "display/fire.h"
#include "resources/resource.h"
#include "scene/scene.h"
#include "settings.h"
#include "sound/sound.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

BYTE previewMode = 0;
BYTE soundEnabled = 1;
HWND parentWindow = NULL;
HWND saverWindow = NULL;
HBITMAP previewBitmap = NULL;

const char kSaverWindowTitle[] = KELTO_PRODUCT_LINE;
const char kSaverClassName[] = "Screensaver Class";

namespace {

// The pointer waits at the screen's bottom right corner.
const int kCursorParkX = kScreenWidth, kCursorParkY = kScreenHeight;

bool StartPreview(HINSTANCE hInstance, HINSTANCE hPrevInstance) {
    // A number that names no window, or the platform's message-only parent,
    // would give a window nobody sees and nothing ever ends. A parent not yet
    // shown is a real window and fine.
    if (!IsWindow(parentWindow))
        return false;
    if (FindWindowEx(parentWindow, NULL, kSaverClassName, kSaverWindowTitle))
        return false;
    if (!hPrevInstance)
        RegisterSaverClass(hInstance);
    RECT client = {0, 0, 0, 0};
    GetClientRect(parentWindow, &client);
    saverWindow =
        CreateWindowEx(0, kSaverClassName, kSaverWindowTitle, WS_CHILD, client.left, client.top,
                       client.right, client.bottom, parentWindow, NULL, hInstance, NULL);
    // The parent may have gone in the meantime; without a window nothing
    // could ever end the polling loop.
    if (!saverWindow)
        return false;
    previewBitmap = LoadBitmap(hInstance, MAKEINTRESOURCE(IDB_PREVIEW));
    return true;
}

bool StartFullScreen(HINSTANCE hInstance) {
    // Hidden before the window shows, and once more after the park below.
    ShowCursor(FALSE);
    RegisterSaverClass(hInstance);
    saverWindow = CreateWindowEx(WS_EX_TOPMOST, kSaverClassName, kSaverWindowTitle, WS_POPUP, 0, 0,
                                 GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), NULL,
                                 NULL, hInstance, NULL);
    SeedFireRandom(unsigned(time(NULL)));
    if (!InitDisplay(saverWindow))
        return false;
    if (!InitScene())
        return false;
    InitSound(saverWindow);
    StartSoundLoops();
    SetCursorPos(kCursorParkX, kCursorParkY);
    // A second time on purpose, not a slip: the display count ends at -2, so
    // a single ShowCursor(TRUE) elsewhere still leaves the pointer hidden.
    ShowCursor(FALSE);
    return true;
}

} // namespace

bool HasModeKey(const char* commandLine, const char* key) {
    return std::strncmp(commandLine, key, 2) == 0;
}

// The number starts at the fourth character; the third belongs to nothing.
// strtol's rules (blanks, a sign, digits up to the first non-digit) are the
// ones wanted; a value beyond 32 bits saturates, as strtol does.
LONG ReadWindowNumber(const char* commandLine) {
    if (std::strlen(commandLine) < 4)
        return 0;
    return LONG(std::strtol(commandLine + 3, NULL, 10));
}

RunMode ReadRunMode(const char* commandLine) {
    if (HasModeKey(commandLine, "/p") || HasModeKey(commandLine, "-p"))
        return kRunPreview;
    if (HasModeKey(commandLine, "/a") || HasModeKey(commandLine, "-a") ||
        HasModeKey(commandLine, "/c") || HasModeKey(commandLine, "-c"))
        return kRunOptions;
    return kRunFullScreen;
}

BOOL StartSaver(LPSTR lpCmdLine, HINSTANCE hInstance, HINSTANCE hPrevInstance, int nCmdShow) {
    quitRequested = 0;
    soundEnabled = 1;
    LoadSettings();
    parentWindow = (HWND)(LONG_PTR)ReadWindowNumber(lpCmdLine);
    RunMode mode = ReadRunMode(lpCmdLine);
    if (mode == kRunPreview)
        previewMode = 1;
    if (mode == kRunOptions) {
        DialogBoxParam(hInstance, MAKEINTRESOURCE(IDD_OPTIONS), parentWindow, OptionsDlgProc, 0);
        return FALSE;
    }
    if (previewMode ? !StartPreview(hInstance, hPrevInstance) : !StartFullScreen(hInstance))
        return FALSE;
    ShowWindow(saverWindow, nCmdShow);
    UpdateWindow(saverWindow);
    return TRUE;
}

void RegisterSaverClass(HINSTANCE hInstance) {
    WNDCLASS wc = {};
    wc.style = CS_VREDRAW | CS_HREDRAW;
    wc.lpfnWndProc = SaverWndProc;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIcon(hInstance, MAKEINTRESOURCE(IDI_EMBLEM));
    wc.hCursor = LoadCursor(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = kSaverClassName;
    RegisterClass(&wc);
}
