#include "settings.h"

BOOL LoadSettings() {
    return TRUE;
}
BOOL SaveSettings() {
    return TRUE;
}
INT_PTR CALLBACK OptionsDlgProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}
