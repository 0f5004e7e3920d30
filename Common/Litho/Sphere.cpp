/*
 * Builds a spherical-cap lithophane as fans and strips in an SLithoBuffers. DrawSphere checks the
 * record and prepares one picture centred on the pole: the photo itself, a padded copy, or a band
 * around the pole bent into a disc. DrawSphExt or DrawSphInt passes it to SphShell, which draws
 * the relief, the border, a socket base or plain rim, the smooth surface and the hangers in turn.
 * SphDerive and SphFrame give shell and base the same angles and centre, so their edges meet.
 * SLithoSphereState is written on the way and must not be null.
 */
#include "Litho/Sphere.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "Display/FltImg.h"
#include "Filter/FanWarp.h"
#include "Filter/Resize.h"
#include "Geom2D/Pt2D.h"
#include "Image/ImgAssign.h"
#include "Image/ImgCopy.h"
#include "Image/ImgStatistics.h"
#include "Image/PixelArith.h"
#include "Litho/Flat.h"
#include "Litho/FlatShell.h"
#include "Litho/Hanger.h"
#include "Segment/Complete.h"

namespace QOR {

namespace {

constexpr double kSphPi = std::numbers::pi;
constexpr double kSphDeg = kSphPi / 180;

// The cap's frame: centre, pole up (Ext) or down (Int), and the ring azimuths.
struct SSphFrame {
    // The axis of the cap stands at (X0, Z0) and the sphere's centre at height Yc. Clearing up
    // mirrors y alone, which also reverses the winding of points sent in the same order.
    float X0 = 0, Yc = 0, Z0 = 0;
    bool up = true;
    SLithoBuffers* out = nullptr;
    // Places a point at distance R from the centre, theta away from the pole and phi around the
    // axis; st is sin(theta) written as a shifted cosine. At theta = 90 degrees the point lies at
    // height Yc, R away from the axis.
    void V(double theta, double phi, double R, const SColor& c) const
    {
        const double st = std::cos(theta - kSphPi / 2), ct = std::cos(theta);
        const float dy = static_cast<float>(R * ct);
        out->Vertex(X0 + static_cast<float>(R * st * std::cos(phi)), up ? Yc + dy : Yc - dy,
                    Z0 + static_cast<float>(R * st * std::sin(phi)), c);
    }
    void Pole(double R, const SColor& c) const
    {
        const float dy = static_cast<float>(R);
        out->Vertex(X0, up ? Yc + dy : Yc - dy, Z0, c);
    }
};

double SphAzimuth(int j, int N, bool descending)
{
    // The closing point gets azimuth 0 itself instead of a rounded full turn, so it coincides with
    // point 0 and the ring has no hairline seam.
    if (j >= N)
        return 0;
    return (descending ? -1.0 : 1.0) * j * (2 * kSphPi / N);
}

// A band between two circles of one ring (theta, R per point and colour per point).
template <class F1, class F2>
void SphBand(SLithoBuffers* out, int N, bool descending, F1 first, F2 second)
{
    out->Begin(LithoQuadStrip);
    // N + 1 pairs, since the last pair repeats the first to close the ring.
    for (int j = 0; j <= N; ++j) {
        const double phi = SphAzimuth(j, N, descending);
        // The point from first goes before the one from second. Swapping the two, or reversing the
        // azimuth direction, turns the band's faces round, so callers choose both together.
        first(j, phi);
        second(j, phi);
    }
}

struct SSphDerived {
    bool dark = false;
    SColor cB;
    double Tb = 0, Dt = 0, A = 0, F = 0, thetaB = 0, thetaP = 0, t = 0;
};

// Angles run from the pole in radians, and lengths on the surface become angles by dividing by r.
// With r 50, a 180 degree sphere, border size 5, dark border 4 thick and maximum thickness 3: F =
// 1.571, thetaB = 1.571 - 0.1 = 1.471, thetaP = 1.471 - 0.02 = 1.451 and t = 47. A wide border can
// push thetaP to zero or below, which callers must test for.
SSphDerived SphDerive(const SLithoParams& p, double r)
{
    SSphDerived d;
    d.dark = p.DarkBorder();
    d.cB = d.dark ? kLithoGrey : kLithoWhite;
    d.Tb = d.dark ? p.m_borderThick : 0.9 * p.m_minThick;
    d.Dt = p.m_maxThick - p.m_minThick;
    d.A = std::clamp(p.m_sphereAngle * kSphDeg, 0.0, 350 * kSphDeg);
    d.F = d.A / 2;
    d.thetaB = p.m_borderSize > 0 ? d.F - p.m_borderSize / r : d.F;
    // The slope from the relief up to a dark border is as long along the surface as it is high;
    // without a dark border the photo zone runs right up to thetaB.
    d.thetaP = d.dark ? d.thetaB - (p.m_borderThick - p.m_maxThick) / r : d.thetaB;
    d.t = r - p.m_maxThick;
    return d;
}

SSphFrame SphFrame(double r, double A, bool up, SLithoBuffers* out)
{
    SSphFrame f;
    // Half the cap's width: r once the cap reaches the equator, else the radius at its rim, so the
    // cap starts near x = 0 and z = 0. For r 50 and 120 degrees that is 43.3.
    f.X0 = f.Z0 = A >= kSphPi ? static_cast<float>(r) : static_cast<float>(r * std::sin(A / 2));
    f.Yc = static_cast<float>(r);
    f.up = up;
    f.out = out;
    return f;
}

// The socket base; ext: opening facing -y below a pole on top.
bool SphBase(const SLithoParams& p, bool ext, double r, int N, SLithoSphereState* state, SLithoBuffers* out,
             const SLithoReport& report)
{
    // No socket requested: the false return makes SphShell close the rim with a plain band
    // instead.
    if (!(p.m_socketDiameter > 0) || N < 2)
        return false;
    const SSphDerived d = SphDerive(p, r);
    const double F = d.F;
    const SSphFrame f = SphFrame(r, d.A, ext, out);
    // aIn and aOut are the two wall radii at the rim, and must match the radii SphShell uses
    // there: t and t + Tb outside, r - Tb and r inside.
    const double aIn = ext ? r - p.m_maxThick : r - d.Tb;
    const double aOut = ext ? aIn + d.Tb : r;
    const double rho = aIn * std::sin(F);
    const double rs = p.m_socketDiameter / 2, wb = p.m_baseThick, Hb = std::max(p.m_baseThick, p.m_socketHeight);
    const double s = 0.3826834323650898;
    // The socket must be narrower than the inner edge of the opening, whose radius is rho. Nothing
    // has been drawn yet at this point, so a refusal leaves the buffers unchanged.
    if (!(p.m_socketDiameter < 2 * rho)) {
        // The refused diameter is remembered so that redrawing with the same value does not repeat
        // the message; a socket that fits resets it to -1.
        if (state->refusedSocket != p.m_socketDiameter)
            report.Message(QOR_UI_TEXT("Socket diameter is too big."));
        state->refusedSocket = p.m_socketDiameter;
        return false;
    }
    state->refusedSocket = -1;
    const float sg = ext ? 1.0f : -1.0f;   // heights mirror in y for the interior base
    const float yIn = f.Yc + sg * static_cast<float>(aIn * std::cos(F));
    const float yOut = f.Yc + sg * static_cast<float>(aOut * std::cos(F));
    // The ring from the opening's inner edge to the socket hole drops as far as it narrows, a 45
    // degree slope: with rho 40 and rs 20, yF lies 20 farther from the pole than yIn.
    const float yF = yIn - sg * static_cast<float>(rho - rs);
    // The tube is measured from whichever lies farther from the pole, the hole's rim or the
    // shell's outer edge.
    const float D = ext ? std::min(yF, yOut) : std::max(yF, yOut);
    const SColor w = kLithoWhite;
    auto circle = [&](double radius, float y) {
        return [&f, radius, y, w](int, double phi) {
            f.out->Vertex(f.X0 + static_cast<float>(radius * std::cos(phi)), y, f.Z0 + static_cast<float>(radius * std::sin(phi)), w);
        };
    };
    // The opening's two edges, as the shell's rim would have them.
    auto edge = [&](double R) { return [&f, F, R, w](int, double phi) { f.V(F, phi, R, w); }; };
    // The interior base is a mirror image in y, which flips the winding, so the two circles swap
    // places to keep the faces pointing the right way.
    auto band = [&](auto a, auto b) {
        if (ext)
            SphBand(out, N, true, a, b);
        else
            SphBand(out, N, true, b, a);
    };
    const float tubeTop = D - sg * static_cast<float>(Hb);
    const float wallTop = D - sg * static_cast<float>(s * wb);
    // The bands follow one closed profile: from the inner edge down to the hole, along the tube's
    // bore, across its end face, back up its outside and out to the outer edge. Each band starts
    // on the circle where its neighbour ends, so a changed radius or height must change in both.
    band(circle(rs, yF), edge(aIn));
    band(circle(rs, tubeTop), circle(rs, yF));
    band(circle(rs + wb, tubeTop), circle(rs, tubeTop));
    band(circle(rs + wb, wallTop), circle(rs + wb, tubeTop));
    // Below a half sphere the wall still widens towards the rim, so a second 45 degree cone runs
    // parallel to the inner one: it goes from rs + wb to rho + wb while moving rho - rs back
    // towards the pole.
    if (d.A < kSphPi) {
        const float cone = D - sg * static_cast<float>(s * wb - (rho - rs));
        band(circle(rho + wb, cone), circle(rs + wb, wallTop));
        band(edge(aOut), circle(rho + wb, cone));
    } else {
        band(edge(aOut), circle(rs + wb, wallTop));
    }
    return true;
}

void SphShell(const SLithoParams& p, bool ext, double r, const float* image, int W, int H, SLithoSphereState* state,
              SLithoBuffers* out, const SLithoReport& report)
{
    const SSphDerived d = SphDerive(p, r);
    const double S = p.m_sphereAngle * kSphDeg;
    // Diameter of the opening at the inner surface, as text: an inner radius of 47 and a 180
    // degree sphere give 94.
    state->opening = "  " + LithoValToStr(2 * (ext ? d.t : r - d.Tb) * std::sin(S / 2));
    const SSphFrame f = SphFrame(r, d.A, ext, out);
    const SColor white = kLithoWhite;
    const double sg = ext ? 1.0 : -1.0;
    const double base = ext ? d.t : r;       // the smooth surface's radius
    // Turns a thickness into a radius. The exterior relief grows outward from t, the interior one
    // inward from r.
    auto radius = [&](double th) { return base + sg * th; };
    // N columns and U rings are fixed by whichever branch draws the relief and used again for the
    // border, base and smooth surface; a differing N would leave the shared edges unmatched.
    int N = 36, U = 1;
    const double thetaP = d.thetaP;
    // Pixels that fit across the photo zone at the requested resolution: thetaP 1.2, r 50 and
    // resolution 0.4 give 120 / 0.4 = 300.
    const int dpix = static_cast<int>(2 * thetaP * r / p.m_resolution + 0.5);
    const bool photoPath = thetaP > 0 && image && W >= 2 && H >= 2 && dpix >= 2;
    bool outerDone = false;
    if (!(thetaP > 0)) {
        // The border covers the whole cap: one fan at the border thickness.
        const double R0 = radius(d.Tb);
        U = static_cast<int>(d.F / (10 * kSphDeg)) + 1;
        out->Begin(7);
        f.Pole(R0, d.cB);
        for (int j = 0; j <= N; ++j)
            f.V(d.F, SphAzimuth(j, N, true), R0, d.cB);
    } else if (!photoPath) {
        const double R0 = radius(d.dark ? p.m_maxThick : 0.9 * p.m_minThick);
        // Keeps each ring step within 10 degrees: 45 degrees gives nb = 4, so U = 5 steps of 9.
        // The fan covers the first step and the bands the other nb.
        const int nb = static_cast<int>(thetaP / (10 * kSphDeg));
        U = nb + 1;
        const double s = thetaP / U;
        // The last ring takes thetaP itself rather than U * s, so rounding cannot part it from the
        // border that starts there.
        auto angle = [&](int i) { return i >= U ? thetaP : i * s; };
        out->Begin(7);
        f.Pole(R0, white);
        for (int j = 0; j <= N; ++j)
            f.V(angle(1), SphAzimuth(j, N, true), R0, white);
        for (int i = 1; i <= nb; ++i)
            SphBand(out, N, true, [&](int, double phi) { f.V(angle(i), phi, R0, white); },
                    [&](int, double phi) { f.V(angle(i + 1), phi, R0, white); });
        if (d.dark)
            SphBand(out, N, true, [&](int, double phi) { f.V(thetaP, phi, R0, d.cB); },
                    [&](int, double phi) { f.V(d.thetaB, phi, radius(p.m_borderThick), d.cB); });
    } else {
        // Crop to the largest centred square, shrink to d x d, range, ledge.
        auto near = [](float x) { return static_cast<int>(x + 0.5f); };
        int left = 0, right = W, top = 0, bottom = H;
        if (static_cast<float>(W) / static_cast<float>(H) <= 1) {
            // Rounded halves keep the side equal to the shorter dimension: 300 x 401 gives rows 51
            // to 351.
            top = near(0.5f * static_cast<float>(H - W));
            bottom = near(0.5f * static_cast<float>(W + H));
        } else {
            left = near(0.5f * static_cast<float>(W - H));
            right = near(0.5f * static_cast<float>(H + W));
        }
        if (right - left < 2 || bottom - top < 2)
            return;
        std::vector<float> owned;
        const float* map = image;
        int mw = W, mh = H;
        CRect<int> region(left, top, right, bottom);
        // A dark border needs a copy even when no shrinking is due, because RingToLedge writes
        // into the map and the caller's image is const.
        if (right - left > dpix || d.dark) {
            const int c = right - left > dpix ? dpix : right - left;
            const int rr = right - left > dpix ? dpix : bottom - top;
            owned.resize(static_cast<size_t>(c) * static_cast<size_t>(rr));
            ImgResize(image, W, H, region, owned.data(), c, rr, CRect<int>(0, 0, c, rr), 1);
            map = owned.data();
            mw = c;
            mh = rr;
            region = CRect<int>(0, 0, c, rr);
        }
        float lo = 0, hi = 0;
        ImgMinMax(map, mw, mh, region, &lo, &hi);
        // A uniform picture would otherwise divide by zero in sample.
        if (lo == hi)
            hi = lo + 1;
        const int P = region.right - region.left;
        if (d.dark) {
            // Size of one pixel on the relief surface. The ledge ramp is half the relief depth
            // wide: depth 2 at a pitch of 0.3 gives 3 pixels.
            const double pitch = 2 * thetaP * (ext ? d.t : r) / P;
            RingToLedge(p, owned.data(), mw, mh, lo, hi, static_cast<int>(static_cast<float>(d.Dt) * 0.5 / pitch));
        }
        // About one ring per pixel of radius and one column per two pixels of the rim: P = 300
        // gives U = 151 and N = 471.
        U = P / 2 + 1;
        N = static_cast<int>(P * kSphPi / 2);
        const double dtheta = thetaP / U, drho = (P - 1) / (2.0 * U);
        const float Df = static_cast<float>(d.Dt);
        struct SSample { double R; SColor c; };
        // Reads the picture at pixel distance rho from its centre. The horizontal direction is
        // mirrored between exterior and interior, and a point that cannot be read counts as lo.
        // With thicknesses 0.8 to 3, v = 0.25 gives 2.45 for a positive and 1.35 for a negative.
        auto sample = [&](double rho, double phi) {
            const double x = (mw - 1) / 2.0 + (ext ? -1 : 1) * rho * std::cos(phi);
            const double y = (mh - 1) / 2.0 + rho * std::sin(phi);
            float value = lo;
            if (!ImgGetSubpixel(map, mw, mh, region, x, y, &value))
                value = lo;
            const float v = (value - lo) / (hi - lo);
            const double th = p.m_positive ? p.m_maxThick - static_cast<double>(v * Df) : p.m_minThick + static_cast<double>(v * Df);
            return SSample{radius(th), LithoReliefColour(p.m_backlightColor, p.m_filamentColor[0], p.m_positive ? v : 1 - v)};
        };
        auto angle = [&](int i) { return i >= U ? thetaP : i * dtheta; };
        // Pixel radius grows in proportion to the polar angle, and the last ring lands on the
        // centres of the outermost pixels.
        auto rhoAt = [&](int i) { return i >= U ? (P - 1) / 2.0 : i * drho; };
        // Two rows of samples suffice: the outer ring of one band becomes the inner ring of the
        // next through the swap, so neighbouring bands share identical radii.
        std::vector<SSample> prev(static_cast<size_t>(N) + 1), next(prev.size());
        for (int j = 0; j <= N; ++j)
            prev[size_t(j)] = sample(rhoAt(1), SphAzimuth(j, N, true));
        const SSample pole = sample(0, 0);
        out->Begin(7);
        f.Pole(pole.R, ext ? pole.c : white);
        for (int j = 0; j <= N; ++j)
            f.V(angle(1), SphAzimuth(j, N, true), prev[size_t(j)].R, ext ? prev[size_t(j)].c : white);
        if (!ext) {
            // The outer fan carries the colours; its ring ascends, so point j takes the sample
            // of the same azimuth (descending index N - j).
            out->Begin(7);
            f.Pole(r, pole.c);
            for (int j = 0; j <= N; ++j)
                f.V(angle(1), SphAzimuth(j, N, false), r, prev[size_t(j == 0 || j == N ? j : N - j)].c);
        }
        for (int i = 1; i < U; ++i) {
            for (int j = 0; j <= N; ++j)
                next[size_t(j)] = sample(rhoAt(i + 1), SphAzimuth(j, N, true));
            SphBand(out, N, true, [&](int j, double phi) { f.V(angle(i), phi, prev[size_t(j)].R, ext ? prev[size_t(j)].c : white); },
                    [&](int j, double phi) { f.V(angle(i + 1), phi, next[size_t(j)].R, ext ? next[size_t(j)].c : white); });
            if (!ext) {
                auto mirror = [N](int j) { return size_t(j == 0 || j == N ? j : N - j); };
                SphBand(out, N, false, [&](int j, double phi) { f.V(angle(i), phi, r, prev[mirror(j)].c); },
                        [&](int j, double phi) { f.V(angle(i + 1), phi, r, next[mirror(j)].c); });
            }
            prev.swap(next);
        }
        const SColor ce = ext ? d.cB : white;
        // After the final swap prev holds the ring at thetaP. This band joins it to the border
        // thickness: a slope with a dark border, a radial step without one, where thetaB equals
        // thetaP.
        SphBand(out, N, true, [&](int j, double phi) { f.V(thetaP, phi, prev[size_t(j)].R, ce); },
                [&](int, double phi) { f.V(d.thetaB, phi, radius(d.Tb), ce); });
        outerDone = true;
    }
    const SColor cBand = ext ? d.cB : white;
    // When thetaP is not positive the single fan has already reached F, so a border band would be
    // drawn twice.
    if (p.m_borderSize > 0 && thetaP > 0)
        SphBand(out, N, true, [&](int, double phi) { f.V(d.thetaB, phi, radius(d.Tb), cBand); },
                [&](int, double phi) { f.V(d.F, phi, radius(d.Tb), cBand); });
    // The base joins both wall edges at F itself; only when none was drawn does a plain band close
    // the wall there.
    const bool based = (ext ? DrawSphExtBase : DrawSphIntBase)(p, r, N, state, out, report);
    if (!based)
        SphBand(out, N, true, [&](int, double phi) { f.V(d.F, phi, radius(d.Tb), white); },
                [&](int, double phi) { f.V(d.F, phi, base, white); });
    // The smooth surface: the inner one outside, the outer one inside.
    if (outerDone && !ext) {
        // The coloured bands already cover the outer surface up to thetaP, so just the part behind
        // the slope and border remains.
        if (p.m_borderSize > 0)
            SphBand(out, N, false, [&](int, double phi) { f.V(thetaP, phi, r, d.cB); },
                    [&](int, double phi) { f.V(d.F, phi, r, d.cB); });
    } else {
        // The relief's ring count is spread over the whole half angle F, not just the photo zone.
        const double q = d.F / U;
        auto angle = [&](int i) { return i >= U ? d.F : i * q; };
        out->Begin(7);
        f.Pole(base, white);
        for (int j = 0; j <= N; ++j)
            f.V(angle(1), SphAzimuth(j, N, false), base, white);
        for (int i = 1; i < U; ++i)
            SphBand(out, N, false, [&](int, double phi) { f.V(angle(i), phi, base, white); },
                    [&](int, double phi) { f.V(angle(i + 1), phi, base, white); });
    }
    if (p.m_hanger && !(p.m_socketDiameter > 0)) {
        // Tilt that brings a hanger to the rim: a 120 degree cap has F = 60, giving 149.5 degrees
        // outside and -30.5 inside.
        const double psi = (ext ? d.F + kSphPi / 2 : d.F - kSphPi / 2) - (d.A < kSphPi ? 0.5 * kSphDeg : 0);
        for (int i = 0; i < 3; ++i) {
            // Taken before DrawHanger appends, so the loop below moves just the new hanger, three
            // floats per vertex.
            const size_t first = out->vertices.size();
            DrawHanger(CPt2D<float>(f.X0, f.Z0), 0, ext ? d.t : r - d.Tb, static_cast<float>(d.Tb),
                       static_cast<float>(2 * kSphPi * r * std::sin(d.F) / 20), f.Yc, out);
            for (size_t k = first; k + 2 < out->vertices.size(); k += 3) {
                float& x = out->vertices[k];
                float& y = out->vertices[k + 1];
                float& z = out->vertices[k + 2];
                // Both offsets are read before y and z are overwritten; the references alias the
                // buffer, so the rotation needs the old values.
                const double dy = y - f.Yc, dz = z - f.Z0;
                y = static_cast<float>(f.Yc + dy * std::cos(psi) - dz * std::sin(psi));
                z = static_cast<float>(f.Z0 + dy * std::sin(psi) + dz * std::cos(psi));
                if (i > 0) {
                    // The second and third hangers are turned about the vertical axis by 120 and
                    // 240 degrees, after the tilt.
                    const double a = i * 2 * kSphPi / 3, dx = x - f.X0, ez = z - f.Z0;
                    x = static_cast<float>(f.X0 + dx * std::cos(a) + ez * std::sin(a));
                    z = static_cast<float>(f.Z0 + ez * std::cos(a) - dx * std::sin(a));
                }
            }
        }
    }
}

}  // namespace

std::string LithoValToStr(double v)
{
    const int n = static_cast<int>(v + 0.5);
    char text[64];
    // Three significant digits up to 100, whole numbers above, where %.3g would switch to
    // exponents from 1000 on: 12.345 becomes 12.3 and 1234.4 becomes 1234.
    if (n < 101)
        std::snprintf(text, sizeof text, "%.3g", v);
    else
        std::snprintf(text, sizeof text, "%d", n);
    return text;
}

void RingToLedge(const SLithoParams& p, float* map, int w, int h, float lo, float hi, int n)
{
    if (!map || w < 1 || h < 1)
        return;
    // The grey value that sample maps to the maximum thickness, which is the height where the
    // slope to a dark border begins. It stays within lo to hi, so the caller's range remains
    // valid.
    const float edge = p.m_positive ? lo : hi;
    const CRect<int> all(0, 0, w, h);
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0, R = (w - 1) / 2.0;
    ImgAssignCircle(map, w, h, all, edge, cx, cy, R, false);
    // The ramp must leave a core of more than two pixels: n = 3 needs a width and height of at
    // least 9.
    if (!(n > 0 && 2 * n + 2 < w && 2 * n + 2 < h))
        return;
    std::vector<signed char> mask(static_cast<size_t>(w) * static_cast<size_t>(h), 1);
    // The order matters: first everything beyond R - n is cleared, then everything beyond R is set
    // again. That leaves a ring n pixels wide for ImgComplete to fill between the photo and the
    // edge value.
    ImgAssignCircle(mask.data(), w, h, all, static_cast<signed char>(0), cx, cy, R - n, false);
    ImgAssignCircle(mask.data(), w, h, all, static_cast<signed char>(1), cx, cy, R, false);
    ImgComplete(map, mask.data(), w, h, all);
}

void DrawSphExt(const SLithoParams& p, double r, const float* image, int W, int H, SLithoSphereState* state,
                SLithoBuffers* out, const SLithoReport& report)
{
    SphShell(p, true, r, image, W, H, state, out, report);
}

void DrawSphInt(const SLithoParams& p, double r, const float* image, int W, int H, SLithoSphereState* state,
                SLithoBuffers* out, const SLithoReport& report)
{
    SphShell(p, false, r, image, W, H, state, out, report);
}

bool DrawSphExtBase(const SLithoParams& p, double r, int N, SLithoSphereState* state, SLithoBuffers* out,
                    const SLithoReport& report)
{
    return SphBase(p, true, r, N, state, out, report);
}

bool DrawSphIntBase(const SLithoParams& p, double r, int N, SLithoSphereState* state, SLithoBuffers* out,
                    const SLithoReport& report)
{
    return SphBase(p, false, r, N, state, out, report);
}

bool DrawSphere(const SLithoParams& p, const std::vector<CFltImg>& photos, SLithoSphereState* state,
                SLithoBuffers* out, const SLithoReport& report)
{
    if (!LithoCheckInput(p, photos, report))
        return false;
    const double r = p.m_modelDiameter / 2;
    const SSphDerived d = SphDerive(p, r);
    // The wall must be thinner than the radius, or the inner surface would have no positive
    // radius. The negated comparison also rejects NaN.
    if (!(r > std::max(p.m_borderThick, p.m_maxThick))) {
        report.Message(QOR_UI_TEXT("Model diameter is too small."));
        return false;
    }
    auto kernel = [&](const float* img, int w, int h) {
        (p.m_exterior ? DrawSphExt : DrawSphInt)(p, r, img, w, h, state, out, report);
    };
    const CFltImg* photo = !photos.empty() && photos[0].Data() && photos[0].Width() > 0 ? &photos[0] : nullptr;
    // Half angle of the photo zone, reduced by border and slope as thetaP is in SphDerive; the two
    // must be changed together.
    double eta = p.m_sphereAngle * kSphPi / 360;
    if (p.m_borderSize > 0)
        eta -= p.m_borderSize / r;
    if (d.dark)
        eta -= (p.m_borderThick - p.m_maxThick) / r;
    // Without a photo, or with a border that leaves no photo zone, the cap is plain.
    if (!photo || !(eta > 0)) {
        kernel(nullptr, 0, 0);
        return !out->Empty() || (report.Message(QOR_UI_TEXT("The photo is too narrow for the sphere.")), false);
    }
    const int w = photo->Width(), h = photo->Height();
    const CRect<int> whole(0, 0, w, h);
    // Limits the band and the disc to 2^28 pixels each, 1 GiB of floats.
    constexpr int64_t kSphMaxPixels = int64_t(1) << 28;
    auto fillOf = [&](const float* img) {
        float lo = 0, hi = 0;
        ImgMinMax(img, w, h, whole, &lo, &hi);
        if (lo == hi)
            hi = lo + 1;
        // Picks the grey that gives full thickness beside a dark border and the thinnest wall
        // otherwise, for positives and negatives alike.
        return p.m_positive == d.dark ? lo : hi;
    };
    const size_t before = out->vertices.size();
    if (p.m_align == 1) {
        if (p.m_bottomOffset <= 0) {
            kernel(photo->Data(), w, h);
        } else {
            // Padding shrinks the photo on the cap: 400 x 300 with offset 2 gives k = 150 and v =
            // 60, so the later crop is 420 wide around a photo circle of 300. Outside that circle
            // the photo is overwritten with the fill.
            const int k = std::min(w, h) / 2, v = p.m_bottomOffset * k / 5;
            const float fill = fillOf(photo->Data());
            std::vector<float> pad(static_cast<size_t>(w + 2 * v) * static_cast<size_t>(h + 2 * v), fill);
            const CRect<int> inner(v, v, v + w, v + h);
            ImgCopy(photo->Data(), w, h, whole, pad.data(), w + 2 * v, h + 2 * v, inner);
            ImgAssignCircle(pad.data(), w + 2 * v, h + 2 * v, inner, fill, 0.5 * w + v, 0.5 * h + v, k, false);
            kernel(pad.data(), w + 2 * v, h + 2 * v);
        }
    } else {
        std::vector<float> turned;
        const float* src = photo->Data();
        if (p.m_align == 2) {
            turned.assign(src, src + static_cast<size_t>(w) * static_cast<size_t>(h));
            std::reverse(turned.begin(), turned.end());   // half a turn
            src = turned.data();
        }
        const float fill = fillOf(src);
        const int T = p.m_topOffset * h / 5, B = p.m_bottomOffset * h / 5, I = T + h + B;
        // C is a great circle in pixels, cd the circle through the photo's middle row, where the
        // photo keeps its proportions. With eta 1.5, h 500 and T 100, I = 600, C is about 2513 and
        // cd about 1929.
        const double C = 2 * kSphPi * I / eta;
        const double cd = C * std::sin(eta * (T + h / 2) / I);
        const int b = static_cast<int>(w / kSphPi), e = 2 * b;
        // A photo one pixel high without top offset has its middle row on the pole: the band
        // has no circle to go round, and the cap is drawn plain, as for a disc under 2 pixels.
        const bool aroundPole = cd >= 1;
        // The 1e9 test comes first because it keeps the casts of cd within int range and also
        // catches NaN.
        if (!(cd < 1e9) || (aroundPole && static_cast<int64_t>(cd) * I > kSphMaxPixels) ||
            static_cast<int64_t>(e) * e > kSphMaxPixels) {
            report.Message(QOR_UI_TEXT("Insufficient memory."));
            return false;
        }
        if (!aroundPole || e < 2) {
            kernel(nullptr, 0, 0);
        } else {
            const int c = static_cast<int>(cd);
            std::vector<float> band(static_cast<size_t>(c) * static_cast<size_t>(I), fill);
            // With room for fewer than two copies, one photo is stretched or squeezed round the
            // whole circle.
            if (c < 2 * w) {
                ImgResize(src, w, h, whole, band.data(), c, I, CRect<int>(0, T, c, T + h), 1);
            } else {
                // The remainder is shared out as gaps: c = 1929 and w = 400 give n = 4 and g = 82,
                // so copies start at 0, 482, 964 and 1446.
                const int n = c / w, g = (c % w) / n;
                for (int i = 0; i < n; ++i)
                    ImgCopy(src, w, h, whole, band.data(), c, I, CRect<int>(i * (w + g), T, i * (w + g) + w, T + h));
            }
            std::vector<float> disc(static_cast<size_t>(e) * static_cast<size_t>(e), fill);
            ImgFan(band.data(), c, I, CRect<int>(0, 0, c, I), disc.data(), e, e, CRect<int>(0, 0, e, e), 2 * kSphPi, 0.0,
                   static_cast<double>(b), true);
            kernel(disc.data(), e, e);
        }
    }
    // The kernel returns nothing, and SphShell can leave early on a crop under two pixels, so
    // success is judged by whether vertices were added.
    if (out->vertices.size() == before) {
        report.Message(QOR_UI_TEXT("The photo is too narrow for the sphere."));
        return false;
    }
    return true;
}

}  // namespace QOR
