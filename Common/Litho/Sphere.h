#pragma once
// Sphere lithophanes: a spherical cap whose wall follows the first photo, mapped by polar angle
// and azimuth from a disc image, relief outside (pole on top) or inside (pole at the bottom),
// with a border band, a rim or a socket base at the opening, and hangers.
#include <string>
#include <vector>

#include "Litho/LithoBuffers.h"
#include "Litho/LithoParams.h"

namespace QOR {

class CFltImg;

// What the sphere tells the panel between draws: the opening read-out, and the socket diameter
// last refused, so that the refusal is said once per change of the value.
struct SLithoSphereState {
    std::string opening = "0";
    double refusedSocket = -1;
};

// The value as the panel shows it: "%.3g" below 100.5, else the rounded whole number.
std::string LithoValToStr(double v);

// Sets to the edge value (the largest thickness) every pixel at or outside the map's inscribed
// circle and, when n > 0 and 2n + 2 is below both sizes, ramps the n pixels inside it from the
// photo to the edge value: the round ledge of a dark border.
void RingToLedge(const SLithoParams& p, float* map, int w, int h, float lo, float hi, int n);

// The kernels on a disc image (its centre on the pole; may be null). Append nothing when the
// image's centred square crop is under 2 pixels.
void DrawSphExt(const SLithoParams& p, double r, const float* image, int W, int H, SLithoSphereState* state,
                SLithoBuffers* out, const SLithoReport& report);
void DrawSphInt(const SLithoParams& p, double r, const float* image, int W, int H, SLithoSphereState* state,
                SLithoBuffers* out, const SLithoReport& report);

// The socket bases that close the opening (m_socketDiameter > 0): a 45-degree funnel to the
// socket hole, the tube and a skirt back to the opening's outer edge. False, nothing appended,
// without a socket or when it is not narrower than the opening (said once per value).
bool DrawSphExtBase(const SLithoParams& p, double r, int N, SLithoSphereState* state, SLithoBuffers* out,
                    const SLithoReport& report);
bool DrawSphIntBase(const SLithoParams& p, double r, int N, SLithoSphereState* state, SLithoBuffers* out,
                    const SLithoReport& report);

// The sphere driver: the first photo becomes the disc image by m_align (1 its centre on the
// pole, 0 its top, 2 its bottom, fanned round the pole) and the kernel of m_exterior draws.
// False, with the reason and nothing appended, for an invalid record or an unusable photo, or
// when an image would not fit in memory.
bool DrawSphere(const SLithoParams& p, const std::vector<CFltImg>& photos, SLithoSphereState* state,
                SLithoBuffers* out, const SLithoReport& report);

}  // namespace QOR
