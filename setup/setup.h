// The setup program: module state and the operations of its one thread.
#pragma once
#include <windows.h>

extern HINSTANCE appInstance;
// Set by the Exit or Cancel command and by the result dialog's button. Once it is set,
// OwnerWndProc posts the quit message on its next message.
extern bool exitRequested;
// Picks the table in CurrentTexts. It is true at start, so German comes first.
extern bool germanTexts;
extern wchar_t ownerTitle[100];
// Filled by LoadStringW in WinMain, at most 100 characters, before RegisterOwnerClass reads the
// class name.
extern wchar_t ownerClassName[100];

void RegisterOwnerClass(HINSTANCE instance);
bool RunSetupDialog(HINSTANCE instance);
LRESULT CALLBACK OwnerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

INT_PTR CALLBACK SetupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void InstallSaver(HWND dialog);

INT_PTR CALLBACK ResultDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DisclaimerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK InfoDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
