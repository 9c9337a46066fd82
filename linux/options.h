// The command line, as XScreenSaver's hacks take it: where to draw, and
// whether to sound.
#pragma once
#include <string>

enum class WindowChoice { kOwn, kRoot, kGiven };

struct Options {
    WindowChoice window = WindowChoice::kOwn;
    unsigned long windowId = 0; // with kGiven
    bool sound = true;
    bool help = false;
};

// ReadOptions - argv's options and XSCREENSAVER_WINDOW's value (null when
// unset). A window id given on the line wins over the variable, and the
// variable over --root: XScreenSaver runs its hacks with --root and the
// variable naming the window it hands over. False, with one line for the
// user in *error, on an unknown option or a window id that does not read.
bool ReadOptions(int argc, char** argv, const char* saverWindow, Options* options,
                 std::string* error);
// ReadWindowId - decimal, or hex after 0x; never zero, at most 32 bits.
bool ReadWindowId(const char* text, unsigned long* id);

extern const char kUsage[];
