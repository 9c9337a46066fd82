// Measures the real saver in-process for ten seconds: the frame period
// (median and 99th percentile), the work of one frame step without its wait,
// and the time from start-up to the first flip. Not a test: it prints figures.
#include "precise_clock.h"
#include "saver.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const double kRunSeconds = 10.0;

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    size_t index = size_t(fraction * double(values.size() - 1) + 0.5);
    return values[index];
}

} // namespace

int main() {
    char commandLine[] = "/s";
    double started = PreciseMilliseconds();
    if (!StartSaver(commandLine, GetModuleHandle(NULL), NULL, SW_SHOW)) {
        ShutdownSaver();
        std::printf("the saver did not start (no 640x480x16 mode?)\n");
        return 1;
    }
    double firstFlip = 0;
    std::vector<double> periods, work;
    double previousStart = 0;
    // Input ends the measurement early, as it would end the saver.
    while (!quitRequested && PreciseMilliseconds() - started < kRunSeconds * 1000.0) {
        MSG message;
        if (PeekMessage(&message, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
            continue;
        }
        double frameStart = PreciseMilliseconds();
        if (previousStart > 0)
            periods.push_back(frameStart - previousStart);
        previousStart = frameStart;
        DWORD clockStart = timeGetTime();
        ComposeFrame();
        double composed = PreciseMilliseconds();
        work.push_back(composed - frameStart);
        if (firstFlip == 0)
            firstFlip = composed - started;
        while (!FramePeriodElapsed(clockStart, timeGetTime())) {
        }
    }
    ShutdownSaver();
    if (periods.size() < 2) {
        std::printf("too few frames: %u\n", unsigned(periods.size()));
        return 1;
    }
    std::printf("frames: %u\n", unsigned(work.size()));
    std::printf("frame period: median %.2f ms, 99th percentile %.2f ms\n", Percentile(periods, 0.5),
                Percentile(periods, 0.99));
    std::printf("frame step without the wait: median %.2f ms, 99th percentile %.2f ms\n",
                Percentile(work, 0.5), Percentile(work, 0.99));
    std::printf("start-up to first flip: %.1f ms\n", firstFlip);
    return 0;
}
