#pragma once
// Box (four walls) and prism (6, 8 or 12 walls) lithophanes: a closed ring of upright walls, each
// carrying one photo as relief, built as one body with an optional light-socket holder and
// hangers, or as separate faces with a grooved base and cap that hold them.
#include <string>
#include <vector>

#include "Geom2D/Pt2D.h"
#include "Litho/LithoBuffers.h"
#include "Litho/LithoParams.h"

namespace QOR {

class CFltImg;
class CNebFile;

// The derived values of one ring of N walls (N = 4: the box). Lengths in mm, as floats.
struct SLithoWallPlan {
    int N = 4;
    bool box = true;
    bool dark = false;
    float a = 0;      // slab depth
    float u = 0;      // the relief's reach beyond the slab
    float t = 1;      // mitre slope tan(pi / N)
    float s = 0, c = 0;
    float G = 0, H = 0;   // box side lengths
    float W = 0, A = 0;   // prism side length and the centre's depth
    float d = 0;          // socket diameter
    float h = 0;          // holder stem half-width
    int m = 9;            // holder ring steps
    bool fitsOneBody = false;
    bool fitsAssembly = false;
    int hangerStep = 1;   // hangers on the sides k with k % hangerStep == 0
    float hangerWidth = 0;

    float Length(int k) const { return box ? (k % 2 == 0 ? G : H) : W; }
    CPt2D<float> Centre(int k) const;
    // Moves (x, z) of side k's frame into the floor plan.
    void Place(int k, float* x, float* z) const;
};

SLithoWallPlan LithoWallPlan(const SLithoParams& p, int N);

// The base and cap's plan: the walls' lengths and centre with a border, else moved outward by u.
SLithoWallPlan LithoFramePlan(const SLithoParams& p, const SLithoWallPlan& walls);

// The holder's outline in side k's frame, from depth zStart (the wall's inner face, or the
// frame's) towards the centre: n = m + 7 points.
std::vector<CPt2D<float>> LithoHolderOutline(const SLithoWallPlan& plan, int k, float zStart);

// The part name of face k (0-based) of N: "Face_1" .. "Face_4"; prisms pad to N's digits.
std::string LithoFaceName(int k, int N);

// The box (DrawRect) and the prisms (DrawPoly, N = 6, 8 or 12). In one-body mode the shell is
// left in the buffers; in assembly mode every face, then "Base" and "Cap", is added to doc and the
// buffers are left empty. False, with the reason through the report and nothing appended, for an
// invalid record, an unusable photo, an N other than 6, 8, 12, no document in assembly mode, or a
// shape that cannot be built (walls too short for their mitres, a groove the tolerance closes,
// pillars without room); "Insufficient memory." when a turned photo's buffer cannot be had. A
// holder whose stem has no room between the face and its ring is left out; a photo too thin to
// crop leaves its wall flat. Where neighbouring sides meet, their vertices are welded so that the
// shell and the frames are closed.
bool DrawRect(const SLithoParams& p, const std::vector<CFltImg>& photos, CNebFile* doc, SLithoBuffers* out,
              const SLithoReport& report);
bool DrawPoly(const SLithoParams& p, int N, const std::vector<CFltImg>& photos, CNebFile* doc, SLithoBuffers* out,
              const SLithoReport& report);

// Moves every candidate vertex (float index of its x) that lies within tol of an earlier
// candidate onto it; identical vertices always end up identical.
void WeldLithoVertices(std::vector<float>* vertices, const std::vector<size_t>& candidates, float tol);

}  // namespace QOR
