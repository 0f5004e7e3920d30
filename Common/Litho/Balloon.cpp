/*
 * Turns a finished SLithoBalloon into the triangles, quads and quad strips of a hollow cushion.
 * DrawBln checks the settings and the grids, then goes through DrawBlnExt or DrawBlnInt to
 * DrawBlnShell, which draws two skins and two sets of rims for each piece. Skins and rims place
 * their points through the same lambdas, at and zOf, so edges they share get identical
 * coordinates; a height formula changed in one caller alone would open the solid. BalloonSide
 * supplies the curve of the outer rims.
 */
#include "Litho/Balloon.h"

#include <algorithm>
#include <cmath>

#include "Image/ImgStatistics.h"
#include "Litho/Flat.h"
#include "Litho/FlatShell.h"
#include "Mesh/Geom3D.h"

namespace QOR {

namespace {

// A view of one photo grid with its value range. The pointer is borrowed from the image, so the
// balloon must stay alive and unchanged while a shell is drawn.
struct SBlnGrid {
    const float* data = nullptr;
    int m = 0, o = 0;
    float lo = 0, hi = 1;
};

SBlnGrid BlnGrid(const CFltImg& img)
{
    SBlnGrid g;
    g.data = img.Data();
    g.m = img.Width();
    g.o = img.Height();
    ImgMinMax(g.data, g.m, g.o, CRect<int>(0, 0, g.m, g.o), &g.lo, &g.hi);
    // A flat grid would make BlnShares divide by zero; with the range widened, its share s is 0 at
    // every point.
    if (g.lo == g.hi)
        g.hi = g.lo + 1;
    return g;
}

// The relief share d and the light share f at a point, read from the grid.
void BlnShares(const SLithoParams& p, const SBlnGrid& g, const CPt3D<float>& q, float* d, float* f)
{
    // Coordinates are truncated to a cell, not interpolated, and clamped so that points on or past
    // the edge still read valid data. With a range of 0 to 1 and v = 0.25, a positive gives d =
    // 0.75 and f = 0.25: dark cells come out thick.
    const int c = std::clamp(static_cast<int>(q.x), 0, g.m - 1);
    const int r = std::clamp(static_cast<int>(q.y), 0, g.o - 1);
    const float v = g.data[static_cast<size_t>(r) * static_cast<size_t>(g.m) + static_cast<size_t>(c)];
    const float s = (v - g.lo) / (g.hi - g.lo);
    *d = p.m_positive ? 1 - s : s;
    *f = p.m_positive ? s : 1 - s;
}

// Drops points that repeat the previous x and y, then trailing points equal to the first, because
// the callers close the loop with a modulo. A repeat would make a quad of no width and leave
// BalloonSide without a direction.
std::vector<CPt3D<float>> BlnNoRepeats(const std::vector<CPt3D<float>>& rim)
{
    std::vector<CPt3D<float>> out;
    for (const CPt3D<float>& q : rim)
        if (out.empty() || out.back().x != q.x || out.back().y != q.y)
            out.push_back(q);
    while (out.size() > 1 && out.back().x == out.front().x && out.back().y == out.front().y)
        out.pop_back();
    return out;
}

void DrawBlnShell(const SLithoParams& p, bool ext, const SLithoBalloon& b, SLithoBuffers* out)
{
    if (b.m_blnRings.empty())
        return;
    const SBlnGrid F1 = BlnGrid(b.m_blnPhoto1), F2 = BlnGrid(b.m_blnPhoto2);
    const int o = b.m_blnTemplate.Height();
    // Millimetres per cell, taken from the height alone and used for x too, so cells stay square:
    // 101 rows over 100 mm give 1 mm. It needs at least two rows, which DrawBln checks and this
    // function does not.
    const double k = p.m_modelZ / (o - 1);
    const double E = p.m_expansion * k;
    // The hollow's faces keep at least a hair from the middle plane: at an extra space of 0 the
    // front and back inner skins would meet along the rim (zero inflation there) and the rim band
    // between them would have no height, so the cushion would not be a closed solid.
    const double space = std::max(p.m_extraSpace, kBalloonMinSpace);
    const float S = static_cast<float>(space);
    const float TS = static_cast<float>(p.m_maxThick + space);
    const float Tr = static_cast<float>(p.m_maxThick - p.m_minThick);
    const double Tmin = p.m_minThick;
    enum ESkin { OuterFront, OuterBack, InnerFront, InnerBack };
    // The wall is Tmin + d * Tr thick in both modes. With 0.6 to 3 mm, space 0.01 and d = 0.5,
    // where hE is 0, Ext puts the front skins at 0.01 and 1.81, Int at 1.21 and 3.01: 1.8 mm
    // either way. The back skins mirror this below the middle plane, with the back photo's d.
    auto zOf = [&](ESkin skin, const CPt3D<float>& q, float d) -> float {
        const double hE = q.z * E;
        switch (skin) {
        case OuterFront:
            return ext ? static_cast<float>(hE + Tmin) + S + d * Tr : static_cast<float>(hE) + TS;
        case OuterBack:
            return ext ? static_cast<float>(-hE - Tmin) - S - d * Tr : -static_cast<float>(hE) - TS;
        case InnerFront:
            return ext ? static_cast<float>(hE) + S : static_cast<float>(hE - Tmin) + TS - d * Tr;
        case InnerBack:
            return ext ? -static_cast<float>(hE) - S : static_cast<float>(Tmin - hE) - TS + d * Tr;
        }
        return 0;
    };
    // Rows count downwards and y upwards, so row 0 lands at y = m_modelZ and the last row at 0.
    auto at = [&](ESkin skin, const CPt3D<float>& q) {
        float d = 0, f = 0;
        BlnShares(p, skin == OuterFront || skin == InnerFront ? F1 : F2, q, &d, &f);
        return CPt3D<float>(static_cast<float>(q.x * k), static_cast<float>((o - 1 - q.y) * k), zOf(skin, q, d));
    };
    auto colourOf = [&](bool front, const CPt3D<float>& q) {
        float d = 0, f = 0;
        BlnShares(p, front ? F1 : F2, q, &d, &f);
        return LithoReliefColour(p.m_backlightColor, p.m_filamentColor[0], f);
    };
    auto put = [&](const CPt3D<float>& v, const SColor& c) { out->Vertex(v.x, v.y, v.z, c); };

    for (size_t piece = 0; piece < b.m_blnRings.size(); ++piece) {
        const std::vector<CPt3D<float>>& tris = b.m_blnTriangles[piece];
        const CRing3D<float>& ring = b.m_blnRings[piece];
        auto skin = [&](bool outer) {
            out->Begin(LithoTriangles);
            const bool coloured = outer;   // the outer skin carries the preview colours
            const size_t n = tris.size();
            for (size_t i = 0; i < n; ++i) {
                // Reading the whole list backwards turns each triple round (0 1 2 becomes 2 1 0),
                // which flips its facing. Front and back, and outer and inner, must take opposite
                // directions for the solid to be consistently oriented.
                const CPt3D<float>& q = tris[outer ? n - 1 - i : i];
                put(at(outer ? OuterFront : InnerFront, q), coloured ? colourOf(true, q) : kLithoWhite);
            }
            for (size_t i = 0; i < n; ++i) {
                const CPt3D<float>& q = tris[outer ? i : n - 1 - i];
                put(at(outer ? OuterBack : InnerBack, q), coloured ? colourOf(false, q) : kLithoWhite);
            }
        };
        auto innerRim = [&](const std::vector<CPt3D<float>>& raw, bool hole) {
            const std::vector<CPt3D<float>> rim = BlnNoRepeats(raw);
            if (rim.size() < 2)
                return;
            out->Begin(LithoQuads);
            for (size_t i = 0; i < rim.size(); ++i) {
                const CPt3D<float>& a = rim[i];
                const CPt3D<float>& c = rim[(i + 1) % rim.size()];
                // A hole's wall faces the other way from an outline's, so front and back change
                // places.
                if (!hole) {
                    put(at(InnerFront, a), kLithoWhite);
                    put(at(InnerBack, a), kLithoWhite);
                    put(at(InnerBack, c), kLithoWhite);
                    put(at(InnerFront, c), kLithoWhite);
                } else {
                    put(at(InnerBack, a), kLithoWhite);
                    put(at(InnerFront, a), kLithoWhite);
                    put(at(InnerFront, c), kLithoWhite);
                    put(at(InnerBack, c), kLithoWhite);
                }
            }
        };
        auto outerRim = [&](const std::vector<CPt3D<float>>& raw, bool hole) {
            const std::vector<CPt3D<float>> rim = BlnNoRepeats(raw);
            const size_t n = rim.size();
            if (n < 2)
                return;
            std::vector<CPt3D<float>> profile;
            for (size_t i = 0; i < n; ++i) {
                // The third point only gives BalloonSide its direction. A hole passes the previous
                // point instead of the next, which reverses the walk and with it the side the arc
                // bulges to.
                const CPt3D<float> three[3] = {at(OuterFront, rim[i]), at(OuterBack, rim[i]),
                                               at(OuterFront, rim[hole ? (i + n - 1) % n : (i + 1) % n])};
                BalloonSide(three, 5, &profile);
            }
            for (size_t i = 0; i < n; ++i) {
                const size_t j = (i + 1) % n;
                out->Begin(LithoQuadStrip);
                // Each rim point owns five consecutive entries in profile, so the strip between
                // two neighbours has four quads. The 5 here, in the index and in the BalloonSide
                // call must change together.
                for (size_t s = 0; s < 5; ++s) {
                    put(profile[(hole ? j : i) * 5 + s], kLithoWhite);
                    put(profile[(hole ? i : j) * 5 + s], kLithoWhite);
                }
            }
        };
        auto rims = [&](bool inner) {
            if (inner)
                innerRim(ring.ORim(), false);
            else
                outerRim(ring.ORim(), false);
            for (int h = 0; h < ring.CountIRim(); ++h) {
                if (inner)
                    innerRim(ring.IRim(h), true);
                else
                    outerRim(ring.IRim(h), true);
            }
        };
        // Ext: inner skin and rims, then the outer; Int the other way round.
        skin(!ext);
        rims(ext);
        skin(ext);
        rims(!ext);
    }
}

}  // namespace

// n is the number of points to append, not the length of p: p must hold three points whenever n is
// positive.
void BalloonSide(const CPt3D<float>* p, int n, std::vector<CPt3D<float>>* out)
{
    if (n <= 0)
        return;
    const CPt3D<float>& P0 = p[0];
    const CPt3D<float>& P1 = p[1];
    // The chord of a 20-degree arc is 2 R sin 10°, so R is the height divided by 0.3473: a rim
    // 3.473 mm high gets R = 10 mm.
    const float R = static_cast<float>((P0.z - P1.z) / 0.34729635533386066);
    CPt3D<float> N = NormalVector(P0, P1, p[2]);
    const float len = std::sqrt(N.x * N.x + N.y * N.y + N.z * N.z);
    if (len > 0)
        N = CPt3D<float>(N.x / len, N.y / len, N.z / len);
    const CPt3D<float> M((P0.x + P1.x) / 2, (P0.y + P1.y) / 2, (P0.z + P1.z) / 2);
    const float f = static_cast<float>(0.984807753012208);
    // The centre lies R cos 10° from the chord's middle along N, so the arc bulges against N. For
    // R = 10 mm that is 9.848 mm, which leaves a bulge of 0.152 mm.
    const CPt3D<float> C(M.x + N.x * (R * f), M.y + N.y * (R * f), M.z + N.z * (R * f));
    const float dx = M.x - C.x, dy = M.y - C.y;
    const float dl = std::sqrt(dx * dx + dy * dy);
    out->push_back(P0);
    for (int i = 1; i < n - 1; ++i) {
        const double theta = 0.17453292519943295 - i * (0.3490658503988659 / (n - 1));
        const float rc = static_cast<float>(R * std::cos(theta));
        // If P2 gave no direction, N is zero and C falls on M; the points then stay on the
        // straight line from P0 to P1.
        const float ux = dl > 0 ? dx / dl : 0, uy = dl > 0 ? dy / dl : 0;
        out->push_back(CPt3D<float>(C.x + ux * rc, C.y + uy * rc, static_cast<float>(R * std::sin(theta) + C.z)));
    }
    if (n > 1)
        out->push_back(P1);
}

void DrawBlnExt(const SLithoParams& p, const SLithoBalloon& balloon, SLithoBuffers* out)
{
    DrawBlnShell(p, true, balloon, out);
}

void DrawBlnInt(const SLithoParams& p, const SLithoBalloon& balloon, SLithoBuffers* out)
{
    DrawBlnShell(p, false, balloon, out);
}

bool DrawBln(const SLithoParams& p, const SLithoBalloon& balloon, SLithoBuffers* out, const SLithoReport& report)
{
    // The photo list is empty because the photos are already in the balloon as grids.
    if (!LithoCheckInput(p, {}, report))
        return false;
    const int m = balloon.m_blnTemplate.Width(), o = balloon.m_blnTemplate.Height();
    const auto sameGrid = [&](const CFltImg& g) { return g.Data() && g.Width() == m && g.Height() == o; };
    // DrawBlnShell indexes rings and triangles with one counter and divides by o - 1, so both must
    // be settled here.
    if (balloon.m_blnRings.empty() || balloon.m_blnRings.size() != balloon.m_blnTriangles.size() || o < 2 ||
        !sameGrid(balloon.m_blnTemplate) || !sameGrid(balloon.m_blnPhoto1) || !sameGrid(balloon.m_blnPhoto2)) {
        report.Message(QOR_UI_TEXT("The balloon template has no bright region to inflate."));
        return false;
    }
    (p.m_exterior ? DrawBlnExt : DrawBlnInt)(p, balloon, out);
    return true;
}

}  // namespace QOR
