#pragma once
// The pixel rules of Tool > Threshold and Tool > Transform as plain functions tests call without
// a display: band and level thresholds, the halftone line answer, the power and phase planes of
// a spectrum and the pass and block masks.
#include <cstddef>

#include "Foundation/Token.h"
#include "Geom2D/Rect.h"

// Between: 255 where lo <= v <= hi, else 0 (NaN gives 0).
void VYThreBetween(const float* src, size_t n, float lo, float hi, float* dst);

// Automatic thresholds: 255 where v > level, else 0 (a pixel equal to the level gives 0).
void VYThreAbove(const float* src, size_t n, float level, float* dst);

// The answer of Halftone line: base (0 black, else white), line width, gap and angle in degrees.
struct SVYHalftoneLine {
    bool blackBase = true;
    int width = 0;
    int gap = 0;
    double angle = 0;  // radians
};
// False when the line width or the gap is below 1 (the screen would draw nothing).
bool VYHalftoneLineAnswer(const QOR::CToken& answer, SVYHalftoneLine* out);

// ln(sqrt(re^2 + im^2) + 1) per pixel.
void VYSpectrumPower(const float* re, const float* im, size_t n, float* power);
// atan2(im, re) per pixel, in radians.
void VYSpectrumPhase(const float* re, const float* im, size_t n, float* phase);

// Pass (pass true): every pixel outside rect becomes 0; block: every pixel inside it. rect has
// exclusive right and bottom edges and is clipped to the w x h image.
void VYSpectrumWindow(float* img, int w, int h, const QOR::CRect<int>& rect, bool pass);
