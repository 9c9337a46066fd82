// The main loop: a frame every 35 ms, sleeping between frames until the next
// one is due, woken early only by the X connection and the end signals.
#pragma once
#include <ctime>

extern bool quitRequested; // the loop ends when set: a signal, a key, the window's end

constexpr long kFramePeriodNs = 35'000'000;

// CatchEndSignals - SIGTERM and SIGINT, blocked in every thread started after
// it, arrive through a descriptor that the wait watches. False when they
// cannot be caught.
bool CatchEndSignals();
void RunFrames();
// WaitUntil - sleeps until deadline on the monotonic clock, handling the X
// events that come in the meantime; returns early once quitRequested is set.
void WaitUntil(const timespec& deadline);
timespec AddNanoseconds(timespec time, long nanoseconds);
