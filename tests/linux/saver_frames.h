// The Windows saver's frames that the Linux program must match pixel for
// pixel: both compose from this fire seed with the depth counter at its
// start, and the Windows side (windows/saver_frames.cpp, under Wine) writes
// the frames listed here, in order, as 640x480 565 pixels row by row, into
// kSaverFramesFile in its working folder.
#pragma once

constexpr unsigned kFrameSeed = 20261213;
// The first frames; the counter's turn at the far end (frame 143 is the first
// whose camera depends on it) and at the near end; the first of a new cycle.
constexpr int kKeptFrames[] = {1, 2, 3, 60, 141, 142, 143, 144, 282, 283, 284, 285};
constexpr int kLastFrame = 285;
constexpr char kSaverFramesFile[] = "saver_frames.bin";
