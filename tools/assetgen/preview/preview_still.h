// The preview picture's steps: the corridor as the display shows it, the
// torch fire drawn over it, the emblem rendered by our engine as the saver
// shows it at one frame and copied over, and the reduction to the preview's
// size. The preview generator runs them; the tests run them with the emblem
// drawn by another renderer.
#pragma once
#include "corridor.h"
#include "emblem_stage.h"

#include <cstdint>
#include <string>
#include <vector>

// The emblem as the saver shows it at frame 8, early in its pull back: large
// enough for its name to read in the small picture, between the front flames,
// and turned a little from face-on so that its relief shows.
constexpr int kEmblemFrames = 8;

std::vector<uint16_t> ShowOnDisplay(const RgbImage& picture);

// The fire after its first seconds, drawn over the frame.
void BurnFire(std::vector<uint16_t>* frame);

// A rendered emblem over the frame, black being the transparent colour of
// the saver's keyed copy.
void OverlayEmblem(const std::vector<uint16_t>& emblem, std::vector<uint16_t>* frame);

// The emblem built from dir's files and rendered by our engine as the saver
// shows it at kEmblemFrames, over the frame.
bool ShowEmblem(const std::string& dir, std::vector<uint16_t>* frame);

// Reduction by four with a tent filter twice as wide as a box, so that the
// stone joints do not alias into moire.
FloatImage Reduce(const std::vector<uint16_t>& frame);
