// Entry point of kelto.scr.
#include "saver.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    return RunSaver(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
