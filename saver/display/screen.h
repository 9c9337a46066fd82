// The saver's two picture sizes: the full-screen display mode, which the
// corridor picture and the emblem's render surface fill, and the preview's
// still. The asset generators make their pictures to them.
#pragma once

constexpr int kScreenWidth = 640, kScreenHeight = 480;
constexpr int kPreviewWidth = 160, kPreviewHeight = 120;
