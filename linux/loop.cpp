#include "loop.h"

#include "frame.h"
#include "x11_display.h"

#include <csignal>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

bool quitRequested = false;

namespace {

int signalDescriptor = -1;

bool IsBefore(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

timespec TimeFromTo(const timespec& from, const timespec& to) {
    timespec left = {to.tv_sec - from.tv_sec, to.tv_nsec - from.tv_nsec};
    if (left.tv_nsec < 0) {
        left.tv_nsec += 1'000'000'000;
        --left.tv_sec;
    }
    return left;
}

} // namespace

timespec AddNanoseconds(timespec time, long nanoseconds) {
    time.tv_nsec += nanoseconds;
    time.tv_sec += time.tv_nsec / 1'000'000'000;
    time.tv_nsec %= 1'000'000'000;
    return time;
}

bool CatchEndSignals() {
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGINT);
    if (pthread_sigmask(SIG_BLOCK, &endSignals, nullptr) != 0)
        return false;
    signalDescriptor = signalfd(-1, &endSignals, SFD_CLOEXEC | SFD_NONBLOCK);
    return signalDescriptor >= 0;
}

// Xlib may hold events it read with a reply, which the descriptor no longer
// shows: the events are handled before every sleep.
void WaitUntil(const timespec& deadline) {
    pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {signalDescriptor, POLLIN, 0}};
    while (!quitRequested) {
        HandleX11Events();
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (quitRequested || !IsBefore(now, deadline))
            return;
        const timespec left = TimeFromTo(now, deadline);
        if (ppoll(watched, 2, &left, nullptr) > 0 && watched[1].revents != 0)
            quitRequested = true;
    }
}

// The period counts from before the drawing, as on Windows: a frame that
// takes longer than the period is followed at once, never by a burst.
void RunFrames() {
    while (!quitRequested) {
        timespec start;
        clock_gettime(CLOCK_MONOTONIC, &start);
        ComposeFrame();
        WaitUntil(AddNanoseconds(start, kFramePeriodNs));
    }
}
