// The setup dialog: target directory, install, language and the two pages.
#include "setup.h"

#include "resource.h"
#include "texts.h"

namespace {

// Prefills the target field with the Windows directory as the default place to install.
void ShowPath(HWND dialog) {
    wchar_t windowsDirectory[260];
    // The call returns the length without the null on success. If the buffer is too small, it
    // returns the size needed, so a result of 260 or more means nothing usable was copied.
    UINT length = GetWindowsDirectoryW(windowsDirectory, 260);
    // Without a Windows directory the field stays empty for the user to fill.
    if (length == 0 || length >= 260)
        windowsDirectory[0] = L'\0';
    SetDlgItemTextW(dialog, IDC_PATH, windowsDirectory);
}

// Relabels only the four buttons of the setup dialog. It is used at start with the current table
// and again on each flag click.
void SetButtonTexts(HWND dialog, const SetupTexts& texts) {
    SetDlgItemTextW(dialog, IDC_INFO, texts.infoButton);
    SetDlgItemTextW(dialog, IDC_DISCLAIMER, texts.disclaimerButton);
    SetDlgItemTextW(dialog, IDC_INSTALL, texts.installButton);
    SetDlgItemTextW(dialog, IDC_EXIT, texts.exitButton);
}

} // namespace

INT_PTR CALLBACK SetupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        ShowPath(dialog);
        SetButtonTexts(dialog, CurrentTexts());
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDC_EXIT:
    // Esc and the close box send IDCANCEL, which ends the program like Exit does. exitRequested
    // makes the owner post the quit message.
    case IDCANCEL:
        exitRequested = true;
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    case IDC_INSTALL:
        InstallSaver(dialog);
        // The dialog stays open whatever the outcome. Each failure shows a message box, and
        // success opens the result dialog, whose button ends the program.
        return FALSE;
    case IDC_DISCLAIMER:
        DialogBoxParamW(appInstance, MAKEINTRESOURCEW(IDD_DISCLAIMER), dialog, DisclaimerDlgProc,
                        0);
        return FALSE;
    case IDC_INFO:
        DialogBoxParamW(appInstance, MAKEINTRESOURCEW(IDD_INFO), dialog, InfoDlgProc, 0);
        return FALSE;
    // The buttons are relabelled at once. Message boxes, pages and the result dialog read
    // CurrentTexts when they appear, so they follow the new flag too.
    case IDC_FLAG_DE:
        SetButtonTexts(dialog, germanSetupTexts);
        germanTexts = true;
        return FALSE;
    case IDC_FLAG_UK:
        SetButtonTexts(dialog, englishSetupTexts);
        germanTexts = false;
        return FALSE;
    default:
        return FALSE;
    }
}
