// The owner window: disabled, without size, only ever shown minimized. It owns
// the setup dialog, and its procedure is what ends the program.
#include "setup.h"

#include "resource.h"

HINSTANCE appInstance;
bool exitRequested = false;
bool germanTexts = true;
wchar_t ownerTitle[100];
wchar_t ownerClassName[100];

void RegisterOwnerClass(HINSTANCE instance) {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = 0;
    windowClass.lpfnWndProc = OwnerWndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_FLOPPY));
    windowClass.hIconSm = LoadIconW(instance, MAKEINTRESOURCEW(IDI_FLOPPY));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = ownerClassName;
    RegisterClassExW(&windowClass);
}

bool RunSetupDialog(HINSTANCE instance) {
    appInstance = instance;
    HWND owner = CreateWindowExW(
        0, ownerClassName, ownerTitle, WS_DISABLED, GetSystemMetrics(SM_CXSCREEN) / 2,
        GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!owner)
        return false;
    ShowWindow(owner, SW_MINIMIZE);
    // Only the setup dialog leads to the quit message; without it the main
    // loop would wait for ever behind the disabled owner window.
    return DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_SETUP), owner, SetupDlgProc, 0) != -1;
}

LRESULT CALLBACK OwnerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (exitRequested)
        PostQuitMessage(0);
    if (message == WM_DESTROY || message == WM_COMMAND) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
