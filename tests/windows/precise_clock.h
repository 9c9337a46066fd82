// Milliseconds from the performance counter, finer than the saver's own
// millisecond clock, for measuring its frame steps from outside.
#pragma once
#include <windows.h>

inline double PreciseMilliseconds() {
    static LARGE_INTEGER frequency = {};
    if (frequency.QuadPart == 0)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}
