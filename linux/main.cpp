// kelto: the KELTO screensaver as an XScreenSaver hack. Options, start-up in
// the Windows saver's order (random seed, display, scene, sound), the frames,
// and one way out that releases everything.
#include "frame.h"
#include "loop.h"
#include "options.h"
#include "x11_display.h"

#include "assets.h"
#include "fire.h"
#include "sound/sound.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

// Exit statuses, as XScreenSaver and a shell read them: 1 when the display
// cannot be opened or used (or, rarely, the program cannot start on it).
constexpr int kEndedWell = 0, kCannotRun = 1, kBadInput = 2;

// The X server went away under us: nothing more can be drawn.
int EndOnLostDisplay(Display*) {
    StopSound();
    std::fputs("kelto: lost the connection to the X display\n", stderr);
    _exit(kCannotRun);
}

int ChooseWindow(const Options& options) {
    if (options.window == WindowChoice::kOwn) {
        MakeOwnWindow();
    } else if (options.window == WindowChoice::kRoot) {
        UseRootWindow();
    } else if (!UseGivenWindow(Window(options.windowId))) {
        std::fprintf(stderr, "kelto: no window 0x%lx on display %s\n", options.windowId,
                     DisplayString(display));
        return kBadInput;
    }
    return kEndedWell;
}

int StartProgram(const Options& options) {
    if (!OpenDisplay()) {
        std::fprintf(stderr, "kelto: cannot open display \"%s\"\n", XDisplayName(nullptr));
        return kCannotRun;
    }
    XSetIOErrorHandler(EndOnLostDisplay);
    if (const int status = ChooseWindow(options))
        return status;
    if (!InitX11Display()) {
        std::fprintf(stderr, "kelto: display %s has no XRender or no 24-bit visual\n",
                     DisplayString(display));
        return kCannotRun;
    }
    SeedFireRandom(unsigned(std::time(nullptr)));
    if (!InitFrame()) {
        std::fputs("kelto: cannot build the emblem scene\n", stderr);
        return kCannotRun;
    }
    // Without a sound server the program runs on silent.
    if (options.sound)
        StartSound({droneWave, size_t(droneWaveEnd - droneWave)},
                   {rumbleWave, size_t(rumbleWaveEnd - rumbleWave)});
    return kEndedWell;
}

// Sound first, as the saver releases it, so that nothing sounds on over a
// picture that has gone.
void EndProgram() {
    StopSound();
    ReleaseFrame();
    ReleaseX11Display();
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!ReadOptions(argc, argv, std::getenv("XSCREENSAVER_WINDOW"), &options, &error)) {
        std::fprintf(stderr, "kelto: %s\n", error.c_str());
        return kBadInput;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return kEndedWell;
    }
    // A sound server or X server that goes away must not end us by a write.
    std::signal(SIGPIPE, SIG_IGN);
    if (!CatchEndSignals()) {
        std::perror("kelto: cannot catch SIGTERM and SIGINT");
        return kCannotRun;
    }
    const int status = StartProgram(options);
    if (status == kEndedWell)
        RunFrames();
    EndProgram();
    return status;
}
