// The X11 side: the window the frames go to, and each 640x480 frame shown in
// it scaled to keep 4:3, centred between black bars and filtered bilinearly
// by the X server (XRender), uploaded through shared memory where it can be.
#pragma once
#include "frame_place.h"

#include <X11/Xlib.h>

extern Display* display;
extern Window window;   // the given one, the root, or our own
extern bool ownWindow;  // ours: its keys and the window manager's close end the program
extern int windowWidth; // followed through ConfigureNotify
extern int windowHeight;

bool OpenDisplay();
// UseGivenWindow - the window named by id, if it exists; watched for its size
// and its end.
bool UseGivenWindow(Window id);
void UseRootWindow();
void MakeOwnWindow();
// InitX11Display - the frame's pixmap and pictures; false without XRender.
bool InitX11Display();
// ShowFrame - framePixels to the window; nothing before InitX11Display.
void ShowFrame();
void HandleX11Events();
void ReleaseX11Display();
