/*
 * Slices the mesh at heights one pitch apart, makes each section into bands and winds every band
 * into one rising turn, either added to a spring from the layer below or starting a new one. Gen
 * collects all sections through GenIRim first, which brings x and y to sheet units; heights stay
 * in mesh units until RimToSpr scales them. It then goes through the layers upwards. ExtSpring
 * rewrites the last stored turn as well as adding one, so it depends on the turn counts and on the
 * lower band as the previous call left it.
 */
#include "Fabricate/Spring.h"

#include <algorithm>
#include <cmath>

#include "Fabricate/AxisSlicer.h"
#include "Geom2D/Crossing.h"
#include "Geom2D/Nearest.h"
#include "Geom2D/PolyEdit.h"
#include "Geom2D/Polygon.h"
#include "Geom2D/Triangulate.h"
#include "Mesh/Geom3D.h"

namespace QOR {

namespace {

// Moves the rim's points at indices from on towards q of the other rim: point i becomes
// q * (1 - alpha) + point * alpha with alpha and the index of q given per point.
template <class T, class F>
void Blend(std::vector<CPt2D<T>>* rim, int from, int to, F weightAndSource)
{
    for (int i = from; i < to; ++i) {
        CPt2D<T> q;
        double a;
        weightAndSource(i, &q, &a);
        CPt2D<T>& v = (*rim)[size_t(i)];
        v = CPt2D<T>(T(q.x * (1 - a) + v.x * a), T(q.y * (1 - a) + v.y * a));
    }
}

// End of p blended towards r: points from (n + 1) / 2 on, weight of the old point falling to 1/2.
template <class T>
void BlendEnd(std::vector<CPt2D<T>>* p, const std::vector<CPt2D<T>>& r)
{
    // The two rims may differ in point count, so points are paired by their fraction of the way
    // round. With n = 5 and m = 9, points 3 and 4 take r's points 6 and 8, with old weights 0.75
    // and 0.5.
    const int n = int(p->size()), m = int(r.size());
    if (n < 2 || m < 1) return;
    Blend(p, (n + 1) / 2, n, [&](int i, CPt2D<T>* q, double* a) {
        *q = r[size_t(int(double(i) * (m - 1) / (n - 1) + 0.5))];
        *a = double(n - 1 - i) / (n - 1) + 0.5;
    });
}

// Start of r blended towards p: points below m / 2, weight of the old point rising from 1/2.
template <class T>
void BlendStart(std::vector<CPt2D<T>>* r, const std::vector<CPt2D<T>>& p)
{
    // Mirror of BlendEnd: with m = 5, points 0 and 1 keep weights 0.5 and 0.75, and the rest stay
    // as they are.
    const int m = int(r->size()), n = int(p.size());
    if (m < 2 || n < 1) return;
    Blend(r, 0, m / 2, [&](int i, CPt2D<T>* q, double* a) {
        *q = p[size_t(int(double(i) * (n - 1) / (m - 1) + 0.5))];
        *a = double(i) / (m - 1) + 0.5;
    });
}

// The rise follows the length walked, not the point index, so unevenly spaced points still climb
// steadily. The closing side is left out, so the last point reaches the full z + t, where the next
// layer's turn begins: a square's four corners lie at z, z + t/3, z + 2t/3 and z + t. A rim of no
// length stays flat at z.
template <class T>
void RimToSpr(const std::vector<CPt2D<T>>& rim, T z, T t, double scale, std::vector<CPt3D<T>>* out)
{
    const int n = int(rim.size());
    const double L = Length(rim.data(), n, false);
    out->resize(size_t(n));
    double s = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0) s += Distance(rim[size_t(i - 1)], rim[size_t(i)]);
        const double rise = L > 0 ? double(t) * s / L : 0.0;
        (*out)[size_t(i)] = CPt3D<T>(rim[size_t(i)].x, rim[size_t(i)].y, T((z + rise) * scale));
    }
}

}  // namespace

template <class T>
CMeshSpring<T>& CMeshSpring<T>::operator=(const CMesh<T>& mesh)
{
    // Only the mesh part is replaced; scale, width and the other lengths keep their values.
    if (&mesh != static_cast<CMesh<T>*>(this))
        this->SetMesh(mesh);
    return *this;
}

template <class T>
bool CMeshSpring<T>::Gen(double scale_, double width_, double thickness_, double separation_,
                         std::vector<CRing3D<T>>* springs_, std::vector<std::vector<CPt2D<int>>>* turnCounts_)
{
    springs_->clear();
    turnCounts_->clear();
    // Written as negated comparisons so that a NaN is turned away too. The outputs are already
    // cleared here, so a refused call leaves no old springs behind.
    if (!(separation_ >= 0) || !(thickness_ > 0) || !(width_ > 0) || !(scale_ > 0) || this->IsEmpty())
        return false;
    scale = scale_;
    width = width_;
    thickness = thickness_;
    separation = separation_;
    springs = springs_;
    turnCounts = turnCounts_;

    // The pitch in mesh units: 4.7 thick and 4.7 apart at scale 2 gives 4.7. It can be 0 only when
    // the quotient rounds to nothing in T.
    T t = T((thickness + separation) / scale);
    if (t == 0) t = 1;
    const T zMin = this->box.z0, zMax = this->box.z1;
    std::vector<std::vector<CRing2D<T>>> layers;
    std::vector<T> heights;
    std::vector<std::vector<CPt3D<T>>> contours;
    CAxisSlicer<T> slicer(*this, 2);
    // Sections start one pitch above the bottom and stop half a pitch below the top. For heights 0
    // to 40 and t = 9.4 the limit is 35.3, giving sections at 9.4, 18.8 and 28.2.
    for (T z = zMin + t; z <= T(zMax - T(0.5) * t);) {
        slicer.Section(z, &contours);
        layers.emplace_back();
        GenIRim(contours, T(width), &layers.back());
        heights.push_back(z);
        const T next = z + t;
        // At large coordinates a small t can vanish in the rounding of z + t; without this the
        // loop would never end.
        if (!(next > z)) break;
        z = next;
    }

    struct SActive {
        int spring;
        int band;   // in the previous layer
    };
    // The springs that may still grow. Each layer either moves an entry's band on to its own or
    // erases the entry, so band always indexes layer h - 1; at h = 0 the list is empty and that
    // layer is not read.
    std::vector<SActive> active;
    for (size_t h = 0; h < layers.size(); ++h) {
        std::vector<CRing2D<T>>& bands = layers[h];
        const T z = heights[h];
        const int nb = int(bands.size());
        std::vector<CPt2D<int>> links;   // (active entry, band)
        for (int a = 0; a < int(active.size()); ++a) {
            const std::vector<CPt2D<T>>& po = layers[h - 1][size_t(active[size_t(a)].band)].ORim();
            const double ap = Area2(po.data(), int(po.size()));
            for (int r = 0; r < nb; ++r) {
                if (bands[size_t(r)].CountIRim() == 0) continue;
                const std::vector<CPt2D<T>>& ro = bands[size_t(r)].ORim();
                // The smaller outline is tested against the larger, so a section that widens
                // upwards links as well as one that narrows. The areas compare directly because
                // GenIRim makes outer rims wind positively.
                const int hit = Area2(ro.data(), int(ro.size())) <= ap
                                    ? PolyInPolygon(ro.data(), int(ro.size()), true, po.data(), int(po.size()))
                                    : PolyInPolygon(po.data(), int(po.size()), true, ro.data(), int(ro.size()));
                if (hit != 0) links.emplace_back(a, r);
            }
        }
        std::vector<int> perEntry(active.size(), 0), perBand(size_t(nb), 0), bandOfEntry(active.size(), -1);
        for (const CPt2D<int>& l : links) {
            ++perEntry[size_t(l.x)];
            ++perBand[size_t(l.y)];
            bandOfEntry[size_t(l.x)] = l.y;
        }
        std::vector<char> continued(size_t(nb), 0);
        // Backwards, so that erasing an entry does not shift those still to be visited away from
        // their counts.
        for (int a = int(active.size()) - 1; a >= 0; --a) {
            const int r = bandOfEntry[size_t(a)];
            // Only a one-to-one pair continues. Where a section splits in two or two merge, the
            // springs below end and the bands above start new ones. The first test must come
            // first: an entry without links has r = -1, which may not index perBand.
            if (perEntry[size_t(a)] == 1 && perBand[size_t(r)] == 1) {
                ExtSpring(active[size_t(a)].spring, layers[h - 1][size_t(active[size_t(a)].band)], bands[size_t(r)], z, t);
                active[size_t(a)].band = r;
                continued[size_t(r)] = 1;
            } else {
                active.erase(active.begin() + a);
            }
        }
        for (int r = 0; r < nb; ++r) {
            if (continued[size_t(r)]) continue;
            springs->emplace_back();
            RingToSpr(bands[size_t(r)], z, t, &springs->back());
            const CRing3D<T>& sp = springs->back();
            turnCounts->push_back({CPt2D<int>(int(sp.ORim().size()), sp.CountIRim() > 0 ? int(sp.IRim(0).size()) : 0)});
            // A band without an inner rim still yields a spring of one turn, but nothing is joined
            // to it.
            if (bands[size_t(r)].CountIRim() == 1)
                active.push_back({int(springs->size()) - 1, r});
        }
    }
    const bool made = !springs->empty();
    springs = nullptr;
    turnCounts = nullptr;
    return made;
}

template <class T>
void CMeshSpring<T>::GenIRim(const std::vector<std::vector<CPt3D<T>>>& contours, T width_,
                             std::vector<CRing2D<T>>* bands) const
{
    bands->clear();
    // Closing within a small fraction of the model: a whole-model threshold would close open
    // sections across the model.
    const CCube<T>& b = this->box;
    // g is in mesh units like the contours, while straight is in sheet units like the outlines: a
    // model 200 across at scale 2 gives 0.2 and 0.0004.
    const double g = 1e-3 * std::max({double(b.x1) - b.x0, double(b.y1) - b.y0, double(b.z1) - b.z0});
    // Points within a millionth of the model of the line through their neighbours go (CAD
    // outlines run straight through many points, which smoothing and offsetting leave in a zigzag
    // within the rounding): the faces of the coils would have corners on one line there.
    const double straight = g * 1e-3 * scale;
    std::vector<std::vector<CPt2D<T>>> outlines;
    for (const std::vector<CPt3D<T>>& c : contours) {
        // A closed contour repeats its first point at the end, so a triangle has four points; the
        // repeat is dropped below.
        if (c.size() < 4 || !(Distance(c.front(), c.back()) < g)) continue;
        std::vector<CPt2D<T>> flat(c.size() - 1);
        for (size_t i = 0; i + 1 < c.size(); ++i)
            flat[i] = CPt2D<T>(T(double(c[i].x) * scale), T(double(c[i].y) * scale));
        std::vector<CPt2D<T>> smooth;
        SmoothVertex(flat.data(), int(flat.size()), true, 3, &smooth);
        StraightenVertex(&smooth, true, straight);
        if (smooth.size() >= 3) outlines.push_back(std::move(smooth));
    }
    const std::vector<bool> closed(outlines.size(), true);
    GenerateRing(&outlines, closed, bands, nullptr);
    for (CRing2D<T>& band : *bands) {
        // Holes of the section itself are discarded; the inner rim comes solely from offsetting
        // the outer outline by the width.
        band.RemoveIRim(-1);
        std::vector<CPt2D<T>>& o = band.ORim();
        // All turns must wind the same way, since ExtSpring pairs points of successive rims by
        // their order.
        if (Area2(o.data(), int(o.size())) < 0) std::reverse(o.begin(), o.end());
        band.GenIRim(width_, true, nullptr);
        for (int k = band.CountIRim() - 1; k >= 0; --k) {
            StraightenVertex(&band.IRim(k), true, straight);
            if (band.IRim(k).size() < 3) band.RemoveIRim(k);
        }
        // Offsetting a narrow-waisted outline can leave several pieces, but a turn has one inner
        // edge, so the largest is kept: areas 30, 80 and 50 choose the second. It is copied out
        // before the rims are removed.
        if (band.CountIRim() > 1) {
            int choice = 0;
            double best = 0;
            for (int k = 0; k < band.CountIRim(); ++k) {
                const double a = Area2(band.IRim(k).data(), int(band.IRim(k).size()));
                if (a >= best) {
                    best = a;
                    choice = k;
                }
            }
            std::vector<CPt2D<T>> keep = band.IRim(choice);
            band.RemoveIRim(-1);
            band.AddIRim(&keep);
        }
    }
}

template <class T>
void CMeshSpring<T>::RingToSpr(const CRing2D<T>& band, T z, T t, CRing3D<T>* turn) const
{
    RimToSpr(band.ORim(), z, t, scale, &turn->ORim());
    turn->iRims.assign(size_t(band.CountIRim()), {});
    // Each inner rim rises over its own length, so the shorter inner edge climbs the same t per
    // turn as the outer.
    for (int k = 0; k < band.CountIRim(); ++k)
        RimToSpr(band.IRim(k), z, t, scale, &turn->iRims[size_t(k)]);
}

template <class T>
void CMeshSpring<T>::ExtSpring(int s, CRing2D<T>& p, CRing2D<T>& r, T z, T t)
{
    std::vector<CPt2D<T>>& ro = r.ORim();
    std::vector<CPt2D<T>>& po = p.ORim();
    if (ro.empty() || po.empty() || r.CountIRim() == 0 || p.CountIRim() == 0) return;
    // 1. Start r where p ends, its inner rim at the point nearest its new start.
    CPt2D<T> foot;
    double dist;
    const int i = ClosestEdgePoint(ro.data(), int(ro.size()), true, po.back(), &foot, &dist);
    // The far end of the nearest edge becomes r's first point: with 8 points and i = 2, point 3
    // leads. For the last edge that end is point 0 already.
    if (i >= 0 && i + 1 < int(ro.size()))
        std::rotate(ro.begin(), ro.begin() + i + 1, ro.end());
    std::vector<CPt2D<T>>& ri = r.IRim(0);
    const int f = ClosestPoint(ri.data(), int(ri.size()), ro.front(), nullptr);
    if (f > 0) std::rotate(ri.begin(), ri.begin() + f, ri.end());
    // 2.-5. Blend the end of p towards r and the start of a copy of r towards p.
    CRing2D<T> rb = r;
    // r itself is only rotated and stays unblended, because it serves as p for the next layer.
    // BlendStart reads just the first half of p, which BlendEnd does not touch.
    BlendEnd(&po, ro);
    BlendStart(&rb.ORim(), po);
    BlendEnd(&p.IRim(0), ri);
    BlendStart(&rb.IRim(0), p.IRim(0));
    // 6. p's first half comes back from the stored turn, which holds the start blending.
    CRing3D<T>& spring = (*springs)[size_t(s)];
    std::vector<CPt2D<int>>& counts = (*turnCounts)[size_t(s)];
    const int no = counts.back().x, ni = counts.back().y;
    std::vector<CPt3D<T>>& so = spring.ORim();
    const int baseO = int(so.size()) - no;
    // These are exactly the points BlendEnd left alone, 0 to 2 of 5. The band still has them
    // unblended, so without this the rewrite below would undo the blend made when this turn was
    // added.
    for (int k = 0; k < (int(po.size()) + 1) / 2 && k < no; ++k)
        po[size_t(k)] = CPt2D<T>(so[size_t(baseO + k)].x, so[size_t(baseO + k)].y);
    if (spring.CountIRim() > 0) {
        std::vector<CPt3D<T>>& si = spring.IRim(0);
        std::vector<CPt2D<T>>& pi = p.IRim(0);
        const int baseI = int(si.size()) - ni;
        for (int k = 0; k < (int(pi.size()) + 1) / 2 && k < ni; ++k)
            pi[size_t(k)] = CPt2D<T>(si[size_t(baseI + k)].x, si[size_t(baseI + k)].y);
    }
    // 7. The last turn again, with its blended end.
    CRing3D<T> turn;
    // The whole turn is rebuilt, not just its end, because blending changes the rim's length and
    // with it the height of every point. It lies one pitch below z.
    RingToSpr(p, z - t, t, &turn);
    // Overwritten in place only at an equal point count, so the recorded counts keep matching the
    // rims.
    if (int(turn.ORim().size()) == no)
        std::copy(turn.ORim().begin(), turn.ORim().end(), so.begin() + baseO);
    if (spring.CountIRim() > 0 && turn.CountIRim() > 0 && int(turn.IRim(0).size()) == ni)
        std::copy(turn.IRim(0).begin(), turn.IRim(0).end(), spring.IRim(0).end() - ni);
    // 8. The new turn.
    RingToSpr(rb, z, t, &turn);
    so.insert(so.end(), turn.ORim().begin(), turn.ORim().end());
    int added = 0;
    if (spring.CountIRim() > 0 && turn.CountIRim() > 0) {
        spring.IRim(0).insert(spring.IRim(0).end(), turn.IRim(0).begin(), turn.IRim(0).end());
        added = int(turn.IRim(0).size());
    }
    // The next call finds this turn through the last entry, so every appended turn needs its
    // counts here, with 0 when no inner points were added.
    counts.emplace_back(int(turn.ORim().size()), added);
}

// The member templates are defined in this source file, so other element types need their own
// instantiation here to link.
template class CMeshSpring<float>;

}  // namespace QOR
