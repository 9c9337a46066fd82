// The sound switch, kept in kelto_scr.dat in the Windows directory, and the
// options dialog that changes it.
#pragma once
#include <windows.h>

BOOL LoadSettings();
BOOL SaveSettings();
INT_PTR CALLBACK OptionsDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
