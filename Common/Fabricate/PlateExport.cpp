// Export of the jointed plates, slot joints of free sides and the removal of outline loops.
#include "Fabricate/PolyMesh.h"
#include "Fabricate/BoxGrid.h"

#include <algorithm>
#include <cmath>

#include "Geom2D/Crossing.h"
#include "Geom2D/Intersection.h"
#include "Geom2D/Nearest.h"
#include "Mesh/Hull3D.h"
#include "Mesh/Planar.h"

namespace QOR {

namespace {

constexpr double kDegree = 0.017453292519943295;

template <class T>
CPt3D<double> ToD(const CPt3D<T>& p)
{
    return CPt3D<double>(double(p.x), double(p.y), double(p.z));
}

CPt3D<double> Cross(const CPt3D<double>& a, const CPt3D<double>& b)
{
    return CPt3D<double>(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

CPt3D<double> Unit(const CPt3D<double>& v)
{
    const double len = v.Norm();
    return len > 0 ? v * (1 / len) : v;
}

template <class T>
double Dist2D(const CPt2D<T>& a, const CPt2D<T>& b)
{
    const double dx = double(a.x) - double(b.x), dy = double(a.y) - double(b.y);
    return std::sqrt(dx * dx + dy * dy);
}

template <class T>
CPt2D<T> Mid2D(const CPt2D<T>& a, const CPt2D<T>& b)
{
    return CPt2D<T>(T((double(a.x) + double(b.x)) * 0.5), T((double(a.y) + double(b.y)) * 0.5));
}

}  // namespace

template <class T>
bool RemoveSelfIntsec(std::vector<CPt3D<T>>* pts, bool closed)
{
    std::vector<CPt3D<T>>& p = *pts;
    if (p.size() < 4) return false;   // three sides cannot cross properly
    std::vector<CPt2D<T>> q;
    ProjectToPlane(p.data(), int(p.size()), &q);
    CPt2D<T> cur = closed ? q.back() : q.front();
    size_t i = closed ? 0 : 1;
    bool result = false;
    while (i < q.size()) {
        const CLine2D<T> s1(cur, q[i]);
        bool acted = false;
        for (size_t j = i + 2; j < q.size(); ++j) {
            if (closed && i == 0 && j == q.size() - 1) continue;   // shares the closing point
            CPt2D<T> x;
            if (IntsecSegSeg(s1, CLine2D<T>(q[j - 1], q[j]), &x) != 1) continue;
            const CPt3D<T> a = i == 0 ? p.back() : p[i - 1], b = p[i];
            const double span = Dist2D(cur, q[i]);
            const double f = span > 0 ? Dist2D(x, cur) / span : 0;
            const CPt3D<T> x3(T(double(a.x) + (double(b.x) - double(a.x)) * f),
                              T(double(a.y) + (double(b.y) - double(a.y)) * f),
                              T(double(a.z) + (double(b.z) - double(a.z)) * f));
            if (j - 1 - i > q.size() / 2) {
                // The loop is the larger part: keep it and drop the rest.
                q.resize(j + 1);
                p.resize(j + 1);
                q[j] = x;
                p[j] = x3;
                q.erase(q.begin(), q.begin() + std::ptrdiff_t(i));
                p.erase(p.begin(), p.begin() + std::ptrdiff_t(i));
                if (closed) {
                    cur = q.back();
                    i = 0;
                } else {
                    // An open polyline has no closing side to restart from.
                    cur = q.front();
                    i = 1;
                }
            } else {
                q[i] = x;
                p[i] = x3;
                q.erase(q.begin() + std::ptrdiff_t(i + 1), q.begin() + std::ptrdiff_t(j));
                p.erase(p.begin() + std::ptrdiff_t(i + 1), p.begin() + std::ptrdiff_t(j));
            }
            result = true;
            acted = true;
            break;
        }
        if (!acted) {
            cur = q[i];
            ++i;
        }
    }
    return result;
}

template <class T>
bool CPolyMesh<T>::IntsecLnRing(const CLine2D<T>& seg, const CRing2D<T>& region, std::vector<CPt2D<T>>* out) const
{
    std::vector<CPt2D<T>>& pts = *out;
    IntsecLnRg(seg, region, &pts, nullptr);
    std::stable_sort(pts.begin(), pts.end(), [&](const CPt2D<T>& a, const CPt2D<T>& b) {
        return Dist2D(a, seg.start) < Dist2D(b, seg.start);
    });
    if (region.PtIn(seg.start) != 0) pts.insert(pts.begin(), seg.start);
    if (region.PtIn(seg.end) != 0) pts.push_back(seg.end);

    const double thick = std::fabs(sheet.depth);
    size_t m = pts.size();
    while (m > 0) {
        const size_t e = m - 1;
        size_t s = 0;
        for (size_t q = m; q >= 2; --q)
            if (region.PtIn(Mid2D(pts[q - 2], pts[q - 1])) == 0) {
                s = q - 1;
                break;
            }
        double dist = -1;
        if (s != e) {
            CPt2D<T> foot;
            ClosestEdgePoint(region, Mid2D(pts[s], pts[e]), &foot, &dist);
        }
        if (s == e || dist < thick)
            pts.erase(pts.begin() + std::ptrdiff_t(s), pts.begin() + std::ptrdiff_t(e + 1));
        else
            pts.erase(pts.begin() + std::ptrdiff_t(s + 1), pts.begin() + std::ptrdiff_t(e));
        m = s;
    }
    return pts.size() >= 2 && pts.size() % 2 == 0;
}

template <class T>
void CPolyMesh<T>::GenMTVertex(const CLine2D<T>& seg, const CLine3D<T>& side, const CPt3D<T>& outward,
                               const CPt3D<T>& otherNormal, const std::vector<CPt2D<T>>& stretches,
                               std::vector<CPt3D<T>>* slots, std::vector<CPt3D<T>>* tenons) const
{
    slots->clear();
    tenons->clear();
    const double t = sheet.depth, thick = std::fabs(t);
    const double k = DotProduct(ToD(otherNormal), ToD(outward)) * t;
    const double raised = k > 0 ? thick : 0, base = k > 0 ? 0 : -thick;
    if (stretches.size() < 2) return;
    const CPt3D<double> a = ToD(side.start), d = ToD(side.end) - a;
    const double len = d.Norm();
    if (!(len > 0)) return;
    auto pos = [&](double x) {
        const CPt3D<double> p = a + d * (x / len);
        return CPt3D<T>(T(p.x), T(p.y), T(p.z));
    };
    const CPt3D<double> nm = ToD(otherNormal);
    for (size_t pr = 0; pr + 1 < stretches.size(); pr += 2) {
        const double s = Dist2D(seg.start, stretches[pr]);
        const double L = Dist2D(stretches[pr], stretches[pr + 1]);
        int c = int(L / fingerWidth + 0.5);
        if (c % 2 == 0) ++c;
        if (c < 3) c = 3;
        const size_t first = tenons->size();
        tenons->resize(first + size_t(2 * c + 2));
        CPt3D<T>* tn = tenons->data() + first;
        tn[0] = tn[1] = pos(s);
        for (int j = 1; j < c; ++j) {
            const double sigma = j % 2 != 0 ? 1.0 : -1.0;
            tn[2 * j] = tn[2 * j + 1] = pos(s + j * L / c - sigma * tolerance);
            const CPt3D<T> slot = pos(s + j * L / c + sigma * tolerance);
            slots->push_back(slot);
            slots->push_back(slot);
        }
        tn[2 * c] = tn[2 * c + 1] = pos(s + L);
        for (int i = 1; i <= c; ++i) {
            const CPt3D<double> move = nm * (i % 2 != 0 ? base : raised);
            for (int idx : {2 * i - 1, 2 * i}) {
                const CPt3D<double> p = ToD(tn[idx]) + move;
                tn[idx] = CPt3D<T>(T(p.x), T(p.y), T(p.z));
            }
        }
    }
}

namespace {

// What GenMTJoint keeps of one output ring: the ring turned into its plane as RotateToXY gives
// it (renewed when the ring changes), and the box in which any point of a free side that could
// rest on the ring must lie.
template <class T>
struct SPlateReach {
    CRing2D<T> flat;
    T mat[9] = {};
    bool current = false;
    SBox3D box;
};

// A free side can rest on plate m only where a point X of it projects, along the plate outline's
// normal n (the third row of its RotateToXY turn), into the box of the flat plate, and lies within
// 1e-5 of the finger width (and 1e-5 of the side's half length, which the query adds) of the
// plate's plane through its first corner, whose normal N makes an angle of cosine c with n:
// there X's height along n lies within (1e-5 x finger width + sqrt(1 - c^2) x L) / c of that
// corner's, L the flat box's diagonal. The box is that slab in the plate's frame, turned back
// and grown by far more than the rounding of floats; empty for a plate the side test passes
// over (no outline, a normal of no length), everything for one whose outline stands steeply
// to its normal.
template <class T>
void FindPlateReach(const CRing3D<T>& ring, const CPt3D<T>& normal, double fingerWidth, SPlateReach<T>* reach)
{
    reach->box = SBox3D();
    reach->current = false;
    const CPt3D<double> N(double(normal.x), double(normal.y), double(normal.z));
    const double nLen = N.Norm();
    if (ring.oRim.empty() || !(nLen > 0)) return;
    RotateToXY(ring, &reach->flat, reach->mat, static_cast<T*>(nullptr));
    reach->current = true;
    const T* m = reach->mat;
    const CPt3D<double> u(m[0], m[1], m[2]), v(m[3], m[4], m[5]), n(m[6], m[7], m[8]);
    const double c = std::fabs(DotProduct(n, N)) / nLen;
    double largest = 0;
    SBox3D flatBox;
    auto take = [&](const std::vector<CPt2D<T>>& rim) {
        for (const CPt2D<T>& p : rim) {
            flatBox.Add(double(p.x), double(p.y), 0);
            largest = std::max({largest, std::fabs(double(p.x)), std::fabs(double(p.y))});
        }
    };
    take(reach->flat.ORim());
    for (int h = 0; h < reach->flat.CountIRim(); ++h) take(reach->flat.IRim(h));
    const CPt3D<double> p0 = ToD(ring.oRim[0]);
    const double w0 = DotProduct(n, p0);
    largest = std::max({largest, std::fabs(p0.x), std::fabs(p0.y), std::fabs(p0.z), std::fabs(w0)});
    if (!(c >= 0.5) || !std::isfinite(largest)) {
        reach->box.Add(-HUGE_VAL, -HUGE_VAL, -HUGE_VAL);
        reach->box.Add(HUGE_VAL, HUGE_VAL, HUGE_VAL);
        return;
    }
    const double L = flatBox.Diagonal();
    const double lean = (1e-5 * fingerWidth + std::sqrt(std::max(0.0, 1 - c * c)) * L) / c;
    const double slack = 1e-4 * (L + lean) + 1e-5 * largest;
    const double height = lean + 4 * slack;
    for (int k = 0; k < 8; ++k) {
        const double a = (k & 1) ? flatBox.hi[0] + slack : flatBox.lo[0] - slack;
        const double b = (k & 2) ? flatBox.hi[1] + slack : flatBox.lo[1] - slack;
        const double w = (k & 4) ? w0 + height + slack : w0 - height - slack;
        const CPt3D<double> corner = u * a + v * b + n * w;
        reach->box.Add(corner.x, corner.y, corner.z);
    }
    reach->box = reach->box.Grown(slack);
}

}  // namespace

template <class T>
void CPolyMesh<T>::GenMTJoint(std::vector<CPt3D<int>>* records, const std::vector<CPt3D<T>>& normals,
                              std::vector<CRing3D<T>>* rings) const
{
    const double t = sheet.depth;
    std::vector<CPt2D<int>> touched;
    std::vector<CPt2D<T>> stretches;
    std::vector<CPt3D<T>> slots, tenons;
    // Each free side is tried on the plates whose reach its box meets, in plate order.
    std::vector<SPlateReach<T>> reach(rings->size());
    std::vector<SBox3D> boxes(rings->size());
    for (size_t m = 0; m < rings->size(); ++m) {
        FindPlateReach((*rings)[m], normals[m], fingerWidth, &reach[m]);
        boxes[m] = reach[m].box;
    }
    CBoxGrid grid;
    grid.Build(boxes);
    auto renew = [&](size_t m) {
        FindPlateReach((*rings)[m], normals[m], fingerWidth, &reach[m]);
        grid.Update(int(m), reach[m].box);
    };
    std::vector<int> near;
    std::vector<size_t> slotted;
    for (size_t r = 0; r < records->size(); ++r) {
        const int ri = (*records)[r].x, hi = (*records)[r].y;
        std::vector<CPt3D<T>>& rim = hi < 0 ? (*rings)[size_t(ri)].oRim : (*rings)[size_t(ri)].iRims[size_t(hi)];
        if (rim.size() < 2) continue;
        const size_t k0 = size_t((*records)[r].z);
        const CPt3D<T> A = rim[k0], B = rim[(k0 + 1) % rim.size()];
        const CPt3D<double> D = Unit(ToD(B) - ToD(A));
        const CPt3D<double> N = ToD(normals[size_t(ri)]);
        const CPt3D<double> mid = (ToD(A) + ToD(B)) * 0.5;
        SBox3D side;
        side.Add(A.x, A.y, A.z);
        side.Add(B.x, B.y, B.z);
        const double largest = std::max({std::fabs(double(A.x)), std::fabs(double(A.y)), std::fabs(double(A.z)),
                                         std::fabs(double(B.x)), std::fabs(double(B.y)), std::fabs(double(B.z))});
        grid.Query(side.Grown(2e-5 * (ToD(B) - ToD(A)).Norm() + 1e-5 * largest), &near);
        const size_t before = rim.size();
        slotted.clear();
        for (const int candidate : near) {
            const size_t m = size_t(candidate);
            if (int(m) == ri) continue;
            const CRing3D<T>& other = (*rings)[m];
            const CPt3D<double> nm = ToD(normals[m]);
            const double nmLen = nm.Norm();
            if (other.oRim.empty() || !(nmLen > 0) || std::fabs(DotProduct(nm, D)) > 1e-5) continue;
            if (std::fabs(DotProduct(mid - ToD(other.oRim[0]), nm) / nmLen) > 1e-5 * fingerWidth) continue;
            if (!reach[m].current) renew(m);
            const T* mat = reach[m].mat;
            auto to2D = [&](const CPt3D<T>& p) {
                return CPt2D<T>(T(T(mat[0] * p.x + mat[1] * p.y) + mat[2] * p.z),
                                T(T(mat[3] * p.x + mat[4] * p.y) + mat[5] * p.z));
            };
            const CLine2D<T> seg(to2D(A), to2D(B));
            if (!IntsecLnRing(seg, reach[m].flat, &stretches)) continue;
            const CPt3D<double> outD = Unit(Cross(D, N));
            const CPt3D<T> outward(T(outD.x), T(outD.y), T(outD.z));
            GenMTVertex(seg, CLine3D<T>(A, B), outward, normals[m], stretches, &slots, &tenons);
            const CPt3D<double> lift = N * t;
            for (size_t g = 0; g + 3 < slots.size(); g += 4) {
                std::vector<CPt3D<T>> slot(slots.begin() + std::ptrdiff_t(g), slots.begin() + std::ptrdiff_t(g + 4));
                for (size_t s : {size_t(1), size_t(2)}) {
                    const CPt3D<double> p = ToD(slot[s]) + lift;
                    slot[s] = CPt3D<T>(T(p.x), T(p.y), T(p.z));
                }
                (*rings)[m].AddIRim(&slot);
            }
            if (slots.size() >= 4) {
                reach[m].current = false;
                slotted.push_back(m);
            }
            const size_t k = size_t((*records)[r].z);
            rim.insert(rim.begin() + std::ptrdiff_t(k + 1), tenons.begin(), tenons.end());
            // Later sides of this rim moved along by the inserted points; a rim's records are
            // listed one after another.
            for (size_t r2 = r + 1; r2 < records->size(); ++r2) {
                CPt3D<int>& rec = (*records)[r2];
                if (rec.x != ri || rec.y != hi) break;
                if (size_t(rec.z) > k) rec.z += int(tenons.size());
            }
            (*records)[r].z += int(tenons.size());
            touched.emplace_back(ri, hi);
        }
        for (size_t m : slotted) renew(m);
        if (rim.size() != before) renew(size_t(ri));
    }
    std::sort(touched.begin(), touched.end(),
              [](const CPt2D<int>& a, const CPt2D<int>& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (const CPt2D<int>& rh : touched) {
        std::vector<CPt3D<T>>& rim = rh.y < 0 ? (*rings)[size_t(rh.x)].oRim : (*rings)[size_t(rh.x)].iRims[size_t(rh.y)];
        SimplifyPolyline(&rim, true, kDegree);
    }
}

template <class T>
void CPolyMesh<T>::ExportFace(std::vector<CRing3D<T>>* rings)
{
    rings->clear();
    std::vector<CPt3D<int>> records;
    std::vector<CPt3D<T>> normals;
    std::vector<int> outputOf;   // per plate: its output ring, -1 when left out

    auto outline = [](const SFace& f) {
        std::vector<CPt3D<T>> pts;
        for (size_t k = 0; k < f.points.size(); ++k) {
            pts.push_back(f.points[k]);
            if (f.edges[k]) pts.insert(pts.end(), f.edges[k]->joint.begin(), f.edges[k]->joint.end());
        }
        SimplifyPolyline(&pts, true, kDegree);
        RemoveSelfIntsec(&pts, true);
        return pts;
    };
    // The first outline point s where a free side starts, with the side's end after it: the
    // outline's points sorted by (point, s), so a long outline is not walked once per side.
    std::vector<size_t> byPoint;
    auto freeSides = [&](const SFace& f, const std::vector<CPt3D<T>>& pts, int ring, int rim) {
        const size_t n = pts.size();
        byPoint.resize(n);
        for (size_t s = 0; s < n; ++s) byPoint[s] = s;
        std::sort(byPoint.begin(), byPoint.end(), [&pts](size_t a, size_t b) {
            return pts[a] < pts[b] || (pts[a] == pts[b] && a < b);
        });
        for (const SEdge* e : f.edges) {
            if (!e || !e->joint.empty()) continue;
            auto it = std::lower_bound(byPoint.begin(), byPoint.end(), *e->start,
                                       [&pts](size_t a, const CPt3D<T>& p) { return pts[a] < p; });
            for (; it != byPoint.end() && pts[*it] == *e->start; ++it)
                if (pts[(*it + 1) % n] == *e->end) {
                    records.emplace_back(ring, rim, int(*it));
                    break;
                }
        }
    };

    // An outline whose joints took everything away (the loops of fingers wider than a small
    // plate) is a plate of no size: no part, as one collapsed to two points.
    const CCube<T> model = vertices.empty() ? CCube<T>() : BoundingCube(vertices.data(), int(vertices.size()));
    const double extent = std::max({double(model.x1 - model.x0), double(model.y1 - model.y0), double(model.z1 - model.z0)});
    for (const SFace& f : faces) {
        if (f.parent) continue;
        std::vector<CPt3D<T>> pts = outline(f);
        if (pts.size() <= 2 || RimOfNoSize(pts, extent)) {
            outputOf.push_back(-1);
            continue;
        }
        const int r = int(rings->size());
        outputOf.push_back(r);
        freeSides(f, pts, r, -1);
        rings->emplace_back();
        CRing3D<T>& ring = rings->back();
        ring.SetORim(&pts);
        normals.push_back(f.normal);
        for (const SFace* h : f.holes) {
            std::vector<CPt3D<T>> hp = outline(*h);
            if (hp.size() <= 2 || RimOfNoSize(hp, extent)) continue;
            freeSides(*h, hp, r, ring.CountIRim());
            ring.AddIRim(&hp);
        }
    }
    GenMTJoint(&records, normals, rings);

    // Plate numbers count every outer face; renumber them to the output rings so that the
    // labels next to each plate's sides name the plate as the user sees it.
    if (neighbours.size() == outputOf.size()) {
        std::vector<std::vector<SNeiF>> renumbered;
        for (size_t i = 0; i < neighbours.size(); ++i) {
            if (outputOf[i] < 0) continue;
            renumbered.emplace_back();
            for (const SNeiF& rec : neighbours[i]) {
                if (rec.faceIndex < 0 || size_t(rec.faceIndex) >= outputOf.size() || outputOf[size_t(rec.faceIndex)] < 0)
                    continue;
                SNeiF moved = rec;
                moved.faceIndex = outputOf[size_t(rec.faceIndex)];
                renumbered.back().push_back(moved);
            }
        }
        neighbours.swap(renumbered);
    }
}

template bool RemoveSelfIntsec<float>(std::vector<CPt3D<float>>*, bool);
template bool CPolyMesh<float>::IntsecLnRing(const CLine2D<float>&, const CRing2D<float>&,
                                             std::vector<CPt2D<float>>*) const;
template void CPolyMesh<float>::GenMTVertex(const CLine2D<float>&, const CLine3D<float>&, const CPt3D<float>&,
                                            const CPt3D<float>&, const std::vector<CPt2D<float>>&,
                                            std::vector<CPt3D<float>>*, std::vector<CPt3D<float>>*) const;
template void CPolyMesh<float>::GenMTJoint(std::vector<CPt3D<int>>*, const std::vector<CPt3D<float>>&,
                                           std::vector<CRing3D<float>>*) const;
template void CPolyMesh<float>::ExportFace(std::vector<CRing3D<float>>*);

}  // namespace QOR
