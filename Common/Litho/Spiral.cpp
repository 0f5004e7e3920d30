/*
 * Rolls a flat lithophane strip into a standing spiral. LithoSpiralPlan sizes the spiral and gives
 * the arc length it can hold; DrawSpiral checks the photo's strip against that, builds the strip
 * through DrawFlat and a scratch document, and takes back its densified triangles. Each vertex is
 * then bent in place, its x read as arc length, and the output buffers are touched only after the
 * last check has passed.
 */
#include "Litho/Spiral.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "Display/FltImg.h"
#include "Figure/NebFile.h"
#include "Litho/Flat.h"
#include "Litho/Sphere.h"
#include "Mesh/TriMesh.h"
#include "Scene/Axis.h"

namespace QOR {

SLithoSpiral LithoSpiralPlan(double D, double t)
{
    // For D = 100 and t = 4, h is 1, thetaEnd 48 and sEnd about 1153. Neighbouring turns lie 2 pi
    // h, about 1.57 t, apart, so a wall of thickness t leaves a gap.
    SLithoSpiral s;
    s.h = static_cast<float>(t * 0.25);
    s.thetaEnd = (D - t) / static_cast<double>(2 * s.h);
    s.sEnd = static_cast<float>(s.h * s.thetaEnd * std::sqrt(0.25 * s.thetaEnd * s.thetaEnd + 1));
    return s;
}

bool DrawSpiral(const SLithoParams& p, const std::vector<CFltImg>& photos, std::string* arcLength, SLithoBuffers* out,
                const SLithoReport& report)
{
    if (!LithoCheckInput(p, photos, report))
        return false;
    const double t = p.DarkBorder() ? p.m_borderThick : p.m_maxThick;
    const double D = p.m_modelDiameter;
    const CFltImg* photo = !photos.empty() && photos[0].Data() && photos[0].Width() > 0 ? &photos[0] : nullptr;
    const float L = static_cast<float>(photo ? photo->Width() * p.m_modelZ / photo->Height() : p.m_modelZ);
    *arcLength = "  " + LithoValToStr(L);
    const SLithoSpiral plan = LithoSpiralPlan(D, t);
    // The ten percent reserve keeps the strip's inner end off the spiral's centre. The negated
    // test also refuses a NaN length.
    if (1.1f * L > plan.sEnd || !(plan.sEnd > 0)) {
        report.Message(QOR_UI_TEXT("Model diameter is too small."));
        return false;
    }
    // The flat strip, through a scratch document and scene: the scene's triangles, corner order
    // and quantisation.
    SLithoParams flat = p;
    flat.m_shape = LPSpiral;
    SLithoBuffers strip;
    if (!DrawFlat(&flat, photos, nullptr, &strip, report))
        return false;
    CNebFile doc;
    CAxis root;
    CMesh<float> mesh;
    // The comma runs SynNebFile only after AddObject has succeeded, and GetMesh alone then decides
    // the result.
    if (!AddObject(&doc, &strip, "Temp", p.m_backlight) || (root.SynNebFile(&doc), !root.GetMesh(&mesh))) {
        report.Message(QOR_UI_TEXT("The strip could not be triangulated."));
        return false;
    }
    std::vector<float> xyz;
    std::vector<SColor> colours;
    if (mesh.Densify(5 * p.m_resolution, &xyz, &colours) == 0 || colours.size() * 3 != xyz.size()) {
        report.Message(QOR_UI_TEXT("The strip could not be cut for bending."));
        return false;
    }
    const float h = plan.h;
    // The strip's far edge, x = L, lands on the outer end.
    const float s0 = plan.sEnd - L;
    // The angle of a vertex depends on its x only, and the strip's vertices share few x values (the
    // grid's columns and the cuts between them), mostly in neighbouring triangles: a small table
    // of the angles last met saves most of the roots, sines and cosines.
    struct SBend {
        // NaN equals nothing, so an unused entry is computed at its first use.
        float x = std::numeric_limits<float>::quiet_NaN();
        double theta = 0, c = 1, s = 0;
    };
    std::array<SBend, 64> bends;
    for (size_t i = 0; i + 8 < xyz.size(); i += 9) {
        for (size_t k = i; k < i + 9; k += 3) {
            const float x = xyz[k], y = xyz[k + 1], z = xyz[k + 2];
            uint32_t bits = 0;
            std::memcpy(&bits, &x, sizeof bits);
            SBend& b = bends[(bits ^ (bits >> 11) ^ (bits >> 22)) & 63];
            if (!(b.x == x)) {
                const float u = x + s0;
                b.x = x;
                // Exact inverse of the arc length formula in LithoSpiralPlan, solved for the
                // angle.
                b.theta = std::sqrt(2 * (std::sqrt(u * u / (h * h) + 1.0f) - 1.0f));
                b.c = std::cos(b.theta);
                b.s = std::sin(b.theta);
            }
            const double rho = h * b.theta - y;
            xyz[k] = static_cast<float>(rho * b.c);
            xyz[k + 1] = z;
            xyz[k + 2] = static_cast<float>(rho * b.s);
        }
        // The bend mirrors the strip, so two corners change places, with their colours, to keep
        // the faces' orientation.
        for (size_t k = 0; k < 3; ++k)
            std::swap(xyz[i + k], xyz[i + 3 + k]);
        std::swap(colours[i / 3], colours[i / 3 + 1]);
    }
    out->Begin(LithoTriangles);
    if (out->vertices.empty() && out->colours.empty()) {
        out->vertices = std::move(xyz);
        out->colours = std::move(colours);
    } else {
        out->vertices.insert(out->vertices.end(), xyz.begin(), xyz.end());
        out->colours.insert(out->colours.end(), colours.begin(), colours.end());
    }
    return true;
}

}  // namespace QOR
