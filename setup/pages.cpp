// The three small dialogs: the result of an installation and the two pages.
// Only their button closes them; Esc is ignored.
#include "setup.h"

#include "resource.h"
#include "texts.h"

// Shown only after a successful install. Its button sets exitRequested, so the owner window's
// procedure posts the quit message on the next message it receives, and the whole program ends.
INT_PTR CALLBACK ResultDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        const SetupTexts& texts = CurrentTexts();
        SetDlgItemTextW(dialog, IDC_RESULT_TEXT, texts.resultText);
        SetDlgItemTextW(dialog, IDC_DONE, texts.resultButton);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_DONE) {
        exitRequested = true;
        EndDialog(dialog, IDC_DONE);
        return TRUE;
    }
    return FALSE;
}

namespace {

// Shared body of both pages. Only IDC_DONE ends a page. IDCANCEL from Esc returns FALSE, so the
// page stays open. A page never sets exitRequested, so closing it returns to the setup dialog.
INT_PTR RunPage(HWND dialog, UINT message, WPARAM wParam, const wchar_t* pageText) {
    if (message == WM_INITDIALOG) {
        SetDlgItemTextW(dialog, IDC_DONE, CurrentTexts().backButton);
        SetDlgItemTextW(dialog, IDC_PAGE_TEXT, pageText);
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_DONE) {
        EndDialog(dialog, IDC_DONE);
        return TRUE;
    }
    return FALSE;
}

} // namespace

// The page text is fetched through CurrentTexts on every message, but it is used only at
// WM_INITDIALOG. The language is therefore the one chosen when the page opened.
INT_PTR CALLBACK DisclaimerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    return RunPage(dialog, message, wParam, CurrentTexts().disclaimerPage);
}

INT_PTR CALLBACK InfoDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    return RunPage(dialog, message, wParam, CurrentTexts().infoPage);
}
