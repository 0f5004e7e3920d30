/*
 * Turns the flat contour of a cut into a closed chain of crossings on mesh edges, then sorts the
 * mesh vertices by their side of such chains. GetMinPath samples vertex quality on cross-sections
 * along the contour into a grid with one row per section, has a minimum path found through it,
 * smooths that path and maps it back to points on faces. FilterPath thins those points, PathToEdge
 * joins them by tracing planes with IntsecSegment, and RemoveRedundantFace strips loops before the
 * seam is handed out. SplitVtx_QG takes finished seams and relies on face k holding the step from
 * point k to point k + 1. Nothing is kept between calls; all state travels through the arguments.
 */
#include "Fabricate/NaturalSeam.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <new>

#include "Filter/MeanFilter.h"
#include "Foundation/Report.h"
#include "Mesh/Geom3D.h"
#include "Mesh/Planar.h"
#include "Segment/Profile.h"

namespace QOR {

namespace {


// Fills the cells of GetMinPath's cost grid for which no section point was accepted. ImgMinPathY
// receives it as an ordinary cost, so such cells are priced rather than excluded.
constexpr double kNoSample = 31.41592653589793;

template <class T>
CPt3D<T> SeamScaled(const CPt3D<T>& a, double s) { return CPt3D<T>(T(a.x * s), T(a.y * s), T(a.z * s)); }
template <class T>
CPt3D<T> SeamUnit(const CPt3D<T>& a)
{
    // A zero vector comes back unchanged instead of being divided by its length, so callers may
    // pass one and get zero projections.
    const double l = a.Norm();
    return l > 0 ? SeamScaled(a, 1 / l) : a;
}
int SeamSign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

template <class T>
bool ValidFace(const CMesh<T>& mesh, int f) { return f >= 0 && size_t(f) < mesh.faces.size(); }

// The normal of the plane through the step from a to b that lies closest to the cut plane.
template <class T>
CPt3D<T> StepPlane(const CPt3D<T>& normal, const CPt3D<T>& a, const CPt3D<T>& b, const CPt3D<T>& centre)
{
    // d x (normal x d) is the normal with its part along d removed, scaled by the squared length
    // of d. For normal (0, 0, 1) and d = (1, 0, 1) it gives (-1, 0, 1), which is perpendicular to
    // d. The result is not of unit length.
    const CPt3D<T> d = b - a;
    CPt3D<T> n = CrossProduct(d, CrossProduct(normal, d));
    // The product vanishes when the step runs along the normal; the plane is then the one through
    // the step and the centre of the path. A step of zero length still yields a zero normal.
    if (n == CPt3D<T>()) n = CrossProduct(d, centre - a);
    return n;
}

}  // namespace

// Progress is the sum of the steps' projections on direction, not the length walked, so a step
// that turns back lowers it. Only the size of height is compared with that sum; its sign just
// picks the way round. For a negative height the caller therefore has to pass a direction already
// turned to the negative side, as GetMinPath does.
template <class T>
int PointAlongSection(double height, const CPt3D<T>* p, int n, const CPt3D<T>& direction, CPt3D<T>* point)
{
    if (!p || n < 1) return -1;
    const CPt3D<T> u = SeamUnit(direction);
    const double target = std::fabs(height);
    auto step = [&](const CPt3D<T>& a, const CPt3D<T>& b) { return DotProduct(b - a, u); };
    auto place = [&](const CPt3D<T>& a, const CPt3D<T>& b, double before) {
        if (a == b) {
            *point = SeamScaled(a + b, 0.5);
            return;
        }
        const double f = (target - before) / (b - a).Norm();
        *point = CPt3D<T>(T(a.x * (1 - f) + b.x * f), T(a.y * (1 - f) + b.y * f), T(a.z * (1 - f) + b.z * f));
    };
    if (height >= 0) {
        // Has to be settled before the walk: GetMinPath passes a zero direction for height 0,
        // every projection would then be 0, and the loop would stop at p[1] instead of p[0].
        if (height == 0) {
            *point = p[0];
            return 0;
        }
        // For (0,0,0), (0,0,2), (0,0,5), direction (0,0,1) and height 3, the first step brings the
        // sum to 2 and the second to 5. The point is then placed between p[1] and p[2] with before
        // = 2, a third of the way along, at z = 3, and 1 is returned.
        double sum = 0, before = 0;
        int k = 1;
        for (; k < n; ++k) {
            before = sum;
            sum += step(p[k - 1], p[k]);
            if (sum >= target) break;
        }
        // No step inside the list reached the target, so the step from the last point back to p[0]
        // is tried as well; its index is n - 1.
        const bool closing = k >= n;
        if (closing) {
            before = sum;
            sum += step(p[n - 1], p[0]);
        }
        if (sum < target) return -1;
        // An exact hit returns the point itself and its own index, so no interpolation rounding
        // creeps in.
        if (sum == target) {
            *point = closing ? p[0] : p[k];
            return closing ? n - 1 : k;
        }
        if (closing) place(p[n - 1], p[0], before);
        else place(p[k - 1], p[k], before);
        return closing ? n - 1 : k - 1;
    }
    // The backward walk starts with the closing step from p[0] to p[n - 1] and ends at p[0]. The
    // index returned is the lower end of the segment in list order, as in the forward walk, so
    // callers can pair it with index + 1 modulo n either way.
    int k = n - 1;
    double before = 0;
    double sum = step(p[0], p[n - 1]);
    bool closing = true;
    while (sum < target && k > 0) {
        before = sum;
        sum += step(p[k], p[k - 1]);
        --k;
        closing = false;
    }
    if (sum < target) return -1;
    if (sum == target) {
        *point = p[k];
        return k;
    }
    if (closing) place(p[0], p[n - 1], before);
    else place(p[k + 1], p[k], before);
    return k;
}

void SmoothPath(const std::vector<int>& path, int n, bool cyclic, std::vector<double>* smoothed)
{
    // A path shorter than n shortens the result instead of being read past its end; GetMinPath
    // detects that by comparing sizes.
    n = std::max(0, std::min(n, int(path.size())));
    smoothed->assign(path.begin(), path.begin() + n);
    if (n == 0) return;
    // The filter writes to a second buffer and the two are swapped after each pass, so a pass
    // never reads values it has just written.
    std::vector<double> next(size_t(n), 0.0);
    const CRect<int> row(0, 0, n, 1);
    for (int pass = 0; pass < n / 30 + 1; ++pass) {
        ImgFltMean(smoothed->data(), n, 1, row, next.data(), n, 1, row, 3, 3);
        smoothed->swap(next);
        if (cyclic && n > 1) {
            const double a = smoothed->front(), b = smoothed->back();
            // Both ends are read before either is changed. Ends 0 and 9 become 3 and 6: the gap
            // where the cycle closes shrinks to a third on each pass.
            smoothed->front() = (2 * a + b) / 3;
            smoothed->back() = (2 * b + a) / 3;
        }
    }
}

// The point need not lie exactly on a face: the line through it along the face normal has to meet
// the triangle. An invalid index counts as not holding the point. When f1 and f2 are the same face
// both tests agree, so the result is -1.
template <class T>
int WhichFace(const CMesh<T>& mesh, CPt3D<T> point, int f1, int f2)
{
    auto holds = [&](int f) {
        if (!ValidFace(mesh, f)) return false;
        const typename CMesh<T>::SFace& face = mesh.faces[size_t(f)];
        const CPt3D<T> tri[3] = {mesh.Corner(face, 0), mesh.Corner(face, 1), mesh.Corner(face, 2)};
        CPt3D<T> hit;
        return IntsecLnPy3D(NormalVector(tri[0], tri[1], tri[2]), point, tri, 3, &hit) > 0;
    };
    const bool a = holds(f1), b = holds(f2);
    if (a && !b) return f1;
    if (b && !a) return f2;
    return -1;
}

template <class T>
void FilterPath(std::vector<CPt3D<T>>* points, std::vector<int>* faces)
{
    std::vector<CPt3D<T>>& pts = *points;
    std::vector<int>& fs = *faces;
    // Points and faces are parallel lists; any surplus in the longer one is dropped so that every
    // later index is valid in both.
    const size_t count = std::min(pts.size(), fs.size());
    pts.resize(count);
    fs.resize(count);
    if (count >= 10) {
        double mean = 0;
        for (size_t i = 1; i < count; ++i) mean += Distance(pts[i - 1], pts[i]);
        mean /= double(count - 1);
        std::vector<size_t> jumps;
        // Each entry is the index of the point before a long step, so the points between two
        // neighbouring jumps p and q are p + 1 to q. The mean is taken once and is not updated as
        // points are removed.
        for (size_t i = 0; i + 1 < count; ++i)
            if (Distance(pts[i], pts[i + 1]) > 3 * mean) jumps.push_back(i);
        // The shortest stretch between two jumps goes first; if it is too long to count as a
        // detour, so are the others and the loop ends. The gap must stay below a tenth of the
        // current size in integer division, so with fewer than 20 points nothing is removed.
        while (jumps.size() >= 2) {
            size_t q = 0;
            for (size_t k = 1; k + 1 < jumps.size(); ++k)
                if (jumps[k + 1] - jumps[k] < jumps[q + 1] - jumps[q]) q = k;
            const size_t gap = jumps[q + 1] - jumps[q];
            if (gap >= pts.size() / 10) break;
            pts.erase(pts.begin() + std::ptrdiff_t(jumps[q] + 1), pts.begin() + std::ptrdiff_t(jumps[q + 1] + 1));
            fs.erase(fs.begin() + std::ptrdiff_t(jumps[q] + 1), fs.begin() + std::ptrdiff_t(jumps[q + 1] + 1));
            // Both jumps that bounded the stretch are forgotten, and the new step across the hole
            // is not measured again. Later jumps move down by the number of erased points: with
            // jumps 40, 43 and 70, points 41 to 43 go and 70 becomes 67.
            jumps.erase(jumps.begin() + std::ptrdiff_t(q), jumps.begin() + std::ptrdiff_t(q + 2));
            for (size_t k = q; k < jumps.size(); ++k) jumps[k] -= gap;
        }
    }
    // One point per run of equal faces: the run's mean point.
    std::vector<CPt3D<T>> mergedPts;
    std::vector<int> mergedFaces;
    for (size_t i = 0; i < pts.size();) {
        size_t j = i;
        double sx = 0, sy = 0, sz = 0;
        while (j < pts.size() && fs[j] == fs[i]) {
            sx += pts[j].x;
            sy += pts[j].y;
            sz += pts[j].z;
            ++j;
        }
        const double m = double(j - i);
        mergedPts.emplace_back(T(sx / m), T(sy / m), T(sz / m));
        mergedFaces.push_back(fs[i]);
        i = j;
    }
    // The list is a cycle, so the first and last runs are one run when their faces match. Their
    // mean points are averaged without regard to run length. Afterwards no two neighbours share a
    // face, the last and first included.
    if (mergedFaces.size() >= 2 && mergedFaces.front() == mergedFaces.back()) {
        mergedPts.front() = SeamScaled(mergedPts.front() + mergedPts.back(), 0.5);
        mergedPts.pop_back();
        mergedFaces.pop_back();
    }
    pts.swap(mergedPts);
    fs.swap(mergedFaces);
}

// The branches advance in step, one face per round, so the one that crosses the fewest faces
// arrives first. Crossings are collected per branch and appended only on arrival, which leaves
// points and faces untouched when false is returned.
template <class T>
bool IntsecSegment(const CMesh<T>& mesh, const CPt3D<T>& planeNormal, const CPt3D<T>& start,
                   const CPt3D<T>&, int fromFace, int toFace, bool close, std::vector<CPt3D<T>>* points,
                   std::vector<int>* faces)
{
    if (!ValidFace(mesh, fromFace) || !ValidFace(mesh, toFace)) return false;
    // Success without any point appended: both ends lie in one face and no edge has to be crossed.
    // Callers must not take true to mean that the lists grew.
    if (fromFace == toFace) return true;
    constexpr uint32_t kNone = CMesh<T>::kNoFace;
    // One walk across the mesh: face is the face it stands in, entry the edge it came in by. pts
    // and fs grow together, one crossing and the face left through it.
    struct SBranch {
        uint32_t face;
        const typename CMesh<T>::SEdge* entry;
        std::vector<CPt3D<T>> pts;
        std::vector<int> fs;
        bool alive;
    };
    std::vector<SBranch> branches;
    bool hitOpen = false;
    const typename CMesh<T>::SFace& from = mesh.faces[size_t(fromFace)];
    for (uint32_t ei : from.edge) {
        if (ei == CMesh<T>::kNoEdge) continue;
        const typename CMesh<T>::SEdge* e = &mesh.edges[ei];
        CPt3D<T> x;
        if (e->IntsecPl(mesh, planeNormal, start, &x) <= 0) continue;
        SBranch b{kNone, e, {x}, {fromFace}, true};
        const uint32_t next = e->Across(uint32_t(fromFace));
        if (next == kNone) {
            hitOpen = true;
            continue;
        }
        if (int(next) == toFace) {
            points->insert(points->end(), b.pts.begin(), b.pts.end());
            faces->insert(faces->end(), b.fs.begin(), b.fs.end());
            return true;
        }
        b.face = next;
        branches.push_back(std::move(b));
    }
    // Tested only after all sides of fromFace were tried, so a side leading straight into toFace
    // wins over an open one. In the rounds below, an open side ends a closing trace at once, even
    // while other branches are still alive.
    if (close && hitOpen) return false;
    // Bounds the walk: a branch that circles without meeting toFace would otherwise never end.
    const size_t limit = mesh.faces.size() + 1;
    for (size_t round = 0; round < limit; ++round) {
        bool any = false;
        for (SBranch& b : branches) {
            if (!b.alive) continue;
            const typename CMesh<T>::SEdge* exit = nullptr;
            CPt3D<T> x;
            for (uint32_t ei : mesh.faces[b.face].edge) {
                if (ei == CMesh<T>::kNoEdge) continue;
                const typename CMesh<T>::SEdge* e = &mesh.edges[ei];
                // Skips the edge the branch came in by, which the plane also crosses; without this
                // the walk would turn straight back.
                if (e->SameEnds(mesh.faces, *b.entry)) continue;
                if (e->IntsecPl(mesh, planeNormal, start, &x) > 0) {
                    exit = e;
                    break;
                }
            }
            if (!exit) {
                b.alive = false;
                continue;
            }
            // When the plane passes through a shared vertex, neighbouring edges give the same
            // crossing. The branch still moves on to the next face, but neither the point nor the
            // face is recorded again, so neighbouring points of a branch differ.
            if (x != b.pts.back()) {
                b.pts.push_back(x);
                b.fs.push_back(int(b.face));
            }
            const uint32_t next = exit->Across(b.face);
            if (next == kNone) {
                b.alive = false;
                if (close) return false;
                continue;
            }
            if (int(next) == toFace) {
                points->insert(points->end(), b.pts.begin(), b.pts.end());
                faces->insert(faces->end(), b.fs.begin(), b.fs.end());
                return true;
            }
            b.face = next;
            b.entry = exit;
            any = true;
        }
        if (!any) break;
    }
    return false;
}

// The edits are made on copies, so a false result leaves both lists as they were passed in. mesh
// and normal take no part.
template <class T>
bool RemoveRedundantFace(const CMesh<T>&, const CPt3D<T>&, std::vector<CPt3D<T>>* points,
                         std::vector<int>* faces)
{
    // Work on the cycle of (point, face) entries; the closing point is put back at the end.
    std::vector<CPt3D<T>> pts = *points;
    std::vector<int> fs = *faces;
    if (pts.size() == fs.size() + 1 && !pts.empty()) pts.pop_back();
    if (pts.size() != fs.size()) return false;
    bool changed = true;
    // Every change shortens the cycle, so the loop ends. It restarts after each one because the
    // indices found before no longer fit.
    while (changed && fs.size() >= 3) {
        changed = false;
        const size_t n = fs.size();
        // Back-and-forth visits: the chain leaves a face and comes straight back.
        for (size_t o = 0; o < n && !changed; ++o)
            if (fs[o] == fs[(o + 2) % n] && fs[o] != fs[(o + 1) % n]) {
                // Faces 1 2 1 3 4 become 1 3 4: entries 1 and 2 go, and the step from point 0 to
                // old point 3 still lies in face 1. The indices may wrap around, so the larger one
                // is erased first to keep the smaller one valid.
                const size_t a = (o + 1) % n, b = (o + 2) % n;
                for (size_t at : {std::max(a, b), std::min(a, b)}) {
                    pts.erase(pts.begin() + std::ptrdiff_t(at));
                    fs.erase(fs.begin() + std::ptrdiff_t(at));
                }
                changed = true;
            }
        if (changed) continue;
        // Loops: a face met twice splits the cycle in two; the shorter one is cut off.
        for (size_t i = 0; i < n && !changed; ++i)
            for (size_t j = i + 1; j < n && !changed; ++j) {
                if (fs[i] != fs[j]) continue;
                // Points i and i + 1 lie on the repeated face, and so do points j and j + 1.
                // Either half can thus be closed by one step inside that face. With n = 8, i = 0
                // and j = 3, the inner half has 3 entries against 5 and is cut; on a tie the inner
                // half goes too.
                const size_t inner = j - i;   // entries i + 1 .. j
                if (inner <= n - inner) {
                    pts.erase(pts.begin() + std::ptrdiff_t(i + 1), pts.begin() + std::ptrdiff_t(j + 1));
                    fs.erase(fs.begin() + std::ptrdiff_t(i + 1), fs.begin() + std::ptrdiff_t(j + 1));
                } else {
                    std::vector<CPt3D<T>> keepPts(pts.begin() + std::ptrdiff_t(i + 1), pts.begin() + std::ptrdiff_t(j + 1));
                    std::vector<int> keepFs(fs.begin() + std::ptrdiff_t(i + 1), fs.begin() + std::ptrdiff_t(j + 1));
                    pts.swap(keepPts);
                    fs.swap(keepFs);
                }
                changed = true;
            }
    }
    if (fs.size() < 3) return false;
    std::vector<int> sorted = fs;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return false;
    // Restores the form of a closed seam, with one point more than faces.
    pts.push_back(pts.front());
    points->swap(pts);
    faces->swap(fs);
    return true;
}

// Failures before the final swap leave the lists as they were; after it, they hold the traced
// chain even when RemoveRedundantFace returns false.
template <class T>
bool PathToEdge(const CMesh<T>& mesh, const CPt3D<T>& normal, std::vector<CPt3D<T>>* points,
                std::vector<int>* faces)
{
    const std::vector<CPt3D<T>>& pts = *points;
    const std::vector<int>& fs = *faces;
    const size_t n = std::min(pts.size(), fs.size());
    if (n == 0) return false;
    double sx = 0, sy = 0, sz = 0;
    for (size_t i = 0; i < n; ++i) {
        sx += pts[i].x;
        sy += pts[i].y;
        sz += pts[i].z;
    }
    const CPt3D<T> centre(T(sx / double(n)), T(sy / double(n)), T(sz / double(n)));
    std::vector<CPt3D<T>> newPts;
    std::vector<int> newFs;
    // a is the last point reached and b the one tried next. If the step cannot be traced, b is
    // skipped and the step from a to the following point is tried: when 1 to 2 fails, 1 to 3 is
    // next. The last point cannot be skipped, so its failure ends the method.
    size_t a = 0, b = 1;
    while (b < n) {
        if (IntsecSegment(mesh, StepPlane(normal, pts[a], pts[b], centre), pts[a], pts[b], fs[a], fs[b], false,
                          &newPts, &newFs))
            a = b;
        else if (b + 1 >= n)
            return false;
        ++b;
    }
    // Nothing was crossed when there is a single point or when all points lie in one face, and
    // then there is no chain to close.
    if (newPts.empty()) return false;
    const size_t last = a;
    if (IntsecSegment(mesh, StepPlane(normal, pts[last], pts[0], centre), pts[last], pts[0], fs[last], fs[0], true,
                      &newPts, &newFs)) {
        // Closed: the last crossing also starts the chain.
    } else {
        // The plane is the same as before up to rounding, but the branches now grow from fs[0], so
        // the trace may arrive where the forward one ran onto an open side. Separate lists are
        // needed because these crossings come in reverse order.
        std::vector<CPt3D<T>> backPts;
        std::vector<int> backFs;
        if (!IntsecSegment(mesh, StepPlane(normal, pts[0], pts[last], centre), pts[0], pts[last], fs[0], fs[last],
                           true, &backPts, &backFs))
            return false;
        // Walked backwards: the step arriving at each crossing lies in the face after it.
        for (size_t k = backPts.size(); k-- > 0;) {
            newPts.push_back(backPts[k]);
            // With backFs holding A and B, crossing 1 is added first with fs[last] and crossing 0
            // second with B. A is fs[0], the face in which the chain already begins.
            newFs.push_back(k + 1 < backFs.size() ? backFs[k + 1] : fs[last]);
        }
    }
    if (newFs.empty()) return false;
    // Crossing k was recorded with the face the chain crossed to reach it; with the last crossing
    // put in front as well, face k holds the step from point k to point k + 1.
    newPts.insert(newPts.begin(), newPts.back());
    points->swap(newPts);
    faces->swap(newFs);
    return RemoveRedundantFace(mesh, normal, points, faces);
}

template <class T>
bool GetMinPath(const CMesh<T>& mesh, const CPt3D<T>& normal, const std::vector<double>& quality,
                const std::vector<CPt3D<T>>& contour, const std::vector<int>& edges,
                std::vector<CPt3D<T>>* seam, std::vector<int>* faces)
{
    seam->clear();
    faces->clear();
    const int n = int(std::min(contour.size(), edges.size()));
    if (n < 3 || quality.size() < mesh.vertices.size()) return false;
    // Decided by exact equality of the end points, so a closed contour has to repeat its first
    // point unchanged.
    const bool closed = contour.front() == contour[size_t(n - 1)];
    const double ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    // The band is sized by the mesh box along the axis with the largest part of the normal; x wins
    // a tie with y, and z has to be strictly larger than both.
    int axis = ax >= ay ? 0 : 1;
    if (az > ax && az > ay) axis = 2;
    const double extent = axis == 0 ? double(mesh.box.x1) - mesh.box.x0
                                    : (axis == 1 ? double(mesh.box.y1) - mesh.box.y0 : double(mesh.box.z1) - mesh.box.z0);
    double length = 0;
    for (int i = 1; i < n; ++i) length += Distance(contour[size_t(i - 1)], contour[size_t(i)]);
    const double L = length / n;
    // Written as a negated test so that NaN is refused along with zero; L is a divisor in the next
    // step.
    if (!(L > 0)) return false;
    const double half = std::trunc(0.1 * extent / L);
    // A band wider than the mesh has faces cannot find more samples; it only costs time.
    if (!(half >= 0) || half > 4096) return false;
    // The grid has m columns on each side of the contour, spaced L apart. With extent 100 and L =
    // 0.5, m is 20 and W is 41, so the samples reach 10 units, a tenth of the extent, to either
    // side.
    const int m = int(half);
    const int W = 2 * m + 1;
    const double R = 10 * L;
    const CPt3D<T> unitNormal = SeamUnit(normal);
    std::vector<double> costs;
    std::vector<std::vector<CPt3D<T>>> rowPts;
    std::vector<std::vector<int>> rowFaces, rowEdges;
    std::vector<char> visited(mesh.edges.size());
    std::vector<CPt3D<T>> secPts;
    std::vector<int> secEdges, secFaces;
    // Starting at R makes the first contour point a candidate at once.
    double acc = R;
    CPt3D<T> reference = contour[0];
    // A closed contour ends with a copy of its first point, which would produce the same section
    // twice.
    const int lastIndex = closed ? n - 2 : n - 1;
    for (int i = 0; i <= lastIndex; ++i) {
        const CPt3D<T>& pi = contour[size_t(i)];
        acc += Distance(pi, reference);
        if (acc < R) continue;
        acc = 0;
        const int e = edges[size_t(i)];
        if (e < 0 || size_t(e) >= mesh.edges.size()) continue;
        // The tangent serves as the normal of the section plane, so the section runs across the
        // contour. Central differences are used except at the ends of the list.
        CPt3D<T> tangent;
        if (i == 0) tangent = contour[1] - contour[0];
        else if (i == n - 1) tangent = pi - contour[size_t(i - 1)];
        else tangent = contour[size_t(i + 1)] - contour[size_t(i - 1)];
        std::fill(visited.begin(), visited.end(), 0);
        const int count = mesh.TrackIntsec(tangent, pi, pi, &mesh.edges[size_t(e)], &visited, &secPts, &secEdges, &secFaces);
        // The orientation test below reads points 2 and cnt - 2, and the face list must hold one
        // face per step before it is padded.
        if (count < 5 || secPts.size() != secEdges.size() || secFaces.size() + 1 != secPts.size()) continue;
        // Heights are measured from the contour point, so a section that does not contain exactly
        // that point cannot be used.
        const auto at = std::find(secPts.begin(), secPts.end(), pi);
        if (at == secPts.end()) continue;
        reference = pi;
        const bool secClosed = secPts.front() == secPts.back();
        // Adds an entry for the closing step, so that the three lists have equal length and can be
        // rotated together.
        secFaces.push_back(secClosed ? secFaces.front() : secFaces.back());
        const size_t cnt = secPts.size();
        // After the rotation pi is point 0 and height 0 falls on the contour. The repeated end
        // point of a closed section then gives a step of zero length somewhere in the list.
        const size_t shift = size_t(at - secPts.begin());
        std::rotate(secPts.begin(), secPts.begin() + std::ptrdiff_t(shift), secPts.end());
        std::rotate(secEdges.begin(), secEdges.begin() + std::ptrdiff_t(shift), secEdges.end());
        std::rotate(secFaces.begin(), secFaces.begin() + std::ptrdiff_t(shift), secFaces.end());
        // Forward has to lead to the side the normal points to, since positive columns are sampled
        // forward. Entries two places away are compared because the repeated end point of a closed
        // section may sit directly beside point 0.
        if (DotProduct(secPts[2] - secPts[cnt - 2], normal) < 0) {
            // Walk the other way round: point k becomes point -k, and the step from it holds the
            // face of the old step arriving there.
            std::vector<CPt3D<T>> p2(cnt);
            std::vector<int> e2(cnt), f2(cnt);
            for (size_t k = 0; k < cnt; ++k) {
                const size_t src = (cnt - k) % cnt;
                p2[k] = secPts[src];
                e2[k] = secEdges[src];
                f2[k] = secFaces[(src + cnt - 1) % cnt];
            }
            secPts.swap(p2);
            secEdges.swap(e2);
            secFaces.swap(f2);
        }
        std::vector<double> row(size_t(W), kNoSample);
        for (int k = -m; k <= m; ++k) {
            // The direction turns with the sign of k, so that the projections add up to a positive
            // height on both sides; for k = 0 it is zero.
            const CPt3D<T> dir = SeamScaled(unitNormal, SeamSign(k));
            CPt3D<T> P;
            const int j = PointAlongSection(k * L, secPts.data(), int(cnt), dir, &P);
            if (j < 0) continue;
            // Drops a sample seen from pi at more than 60 degrees from the wanted side, as happens
            // where the section bends away. The cell then keeps kNoSample. Column 0 has no
            // direction and is exempt.
            if (k != 0 && DotProduct(SeamUnit(P - pi), dir) < 0.5) continue;
            const size_t ja = size_t(j), jb = (size_t(j) + 1) % cnt;
            const CPt3D<T>& a = secPts[ja];
            const CPt3D<T>& b = secPts[jb];
            const double qa = mesh.edges[size_t(secEdges[ja])].GetQualAt(mesh, quality, a);
            const double qb = mesh.edges[size_t(secEdges[jb])].GetQualAt(mesh, quality, b);
            const double da = Distance(a, P), db = Distance(b, P);
            // Each end's quality is weighted by the distance to the other end, so the nearer one
            // counts more: qa = 1, qb = 3, da = 1 and db = 3 give 1.5. If all three points
            // coincide, qa is used instead of dividing by zero.
            row[size_t(k + m)] = da + db > 0 ? (qb * da + qa * db) / (da + db) : qa;
        }
        // Appended only once the section has passed all checks, so row r of costs belongs to entry
        // r of rowPts and rowFaces.
        costs.insert(costs.end(), row.begin(), row.end());
        rowPts.push_back(secPts);
        rowFaces.push_back(secFaces);
        rowEdges.push_back(secEdges);
    }
    const int H = int(rowPts.size());
    if (H == 0) return false;
    std::vector<int> path;
    ImgMinPathY(costs.data(), W, H, CRect<int>(0, 0, W, H), closed, &path);
    std::vector<double> smoothed;
    SmoothPath(path, H, closed, &smoothed);
    // Catches a path with fewer entries than rows, which SmoothPath would have shortened silently.
    if (int(smoothed.size()) != H) return false;
    std::vector<CPt3D<T>> pts;
    std::vector<int> fs;
    for (int r = 0; r < H; ++r) {
        // Back from column to signed offset in units of L, fractional after smoothing: with m =
        // 20, column 23.5 means 3.5 L on the normal's side.
        const double o = smoothed[size_t(r)] - m;
        CPt3D<T> P;
        const std::vector<CPt3D<T>>& sec = rowPts[size_t(r)];
        const int j = PointAlongSection(o * L, sec.data(), int(sec.size()), SeamScaled(unitNormal, SeamSign(o)), &P);
        if (j < 0) continue;
        const std::vector<int>& rf = rowFaces[size_t(r)];
        const int f = WhichFace(mesh, P, rf[size_t(j)], rf[(size_t(j) + 1) % rf.size()]);
        // Rows without a clear face are left out; PathToEdge bridges the hole by tracing from the
        // point before it to the next one.
        if (f < 0) continue;
        pts.push_back(P);
        fs.push_back(f);
    }
    FilterPath(&pts, &fs);
    // The work is done on local lists, so the outputs cleared at the start stay empty on every
    // failure.
    if (!PathToEdge(mesh, normal, &pts, &fs)) return false;
    seam->swap(pts);
    faces->swap(fs);
    return true;
}

template <class T>
bool SplitVtx_QG(const CMesh<T>& mesh, const CPt3D<T>& normal, const CPt3D<T>& point,
                 const std::vector<std::vector<CPt3D<T>>>& seams, const std::vector<std::vector<int>>& seamFaces,
                 std::vector<char>* sides)
{
    try {
        const size_t nv = mesh.vertices.size();
        // While the method runs, 2 marks a vertex not yet reached and 3 one gathered into the
        // current seamless part. Both are replaced by 1, 0 or -1 before it returns true.
        sides->assign(nv, 2);
        std::vector<double> acc(nv, 0.0);
        std::vector<int> front;
        for (size_t s = 0; s < seams.size() && s < seamFaces.size(); ++s) {
            const std::vector<CPt3D<T>>& pts = seams[s];
            const std::vector<int>& fs = seamFaces[s];
            for (size_t k = 0; k < fs.size() && k + 1 < pts.size(); ++k) {
                if (!ValidFace(mesh, fs[k])) continue;
                const CPt3D<T> d = pts[k + 1] - pts[k];
                // g is perpendicular to the step and leans to the normal's side: for normal (0, 0,
                // 1) and d = (1, 0, 0), sv is (0, 1, 0) and g is (0, 0, 1).
                const CPt3D<T> sv = SeamUnit(CrossProduct(normal, d));
                const CPt3D<T> g = CrossProduct(d, sv);
                if (g == CPt3D<T>()) break;
                const double gl = g.Norm();
                for (uint32_t vi : mesh.faces[size_t(fs[k])].vtx) {
                    // A vertex shared by several seam faces adds up its signed distances to the
                    // planes through their steps, and the sign of the total decides. Distances 0.2
                    // and -0.5 give -0.3, hence side -1.
                    acc[vi] += DotProduct(mesh.vertices[vi].pos - pts[k], g) / gl;
                    (*sides)[vi] = char(SeamSign(acc[vi]));
                    front.push_back(int(vi));
                }
            }
        }
        // Neighbouring seam faces share vertices, so duplicates are removed before the front
        // starts to grow.
        std::sort(front.begin(), front.end());
        front.erase(std::unique(front.begin(), front.end()), front.end());
        std::vector<int> next;
        while (!front.empty()) {
            next.clear();
            for (int vi : front)
                for (uint32_t f : mesh.FacesOf(size_t(vi)))
                    for (uint32_t wi : mesh.faces[f].vtx) {
                        // A side once set is never overwritten here, so the values found at the
                        // seams stand and each vertex enters the front at most once, which ends
                        // the loop.
                        if ((*sides)[wi] != 2) continue;
                        (*sides)[wi] = (*sides)[size_t(vi)];
                        next.push_back(int(wi));
                    }
            front.swap(next);
        }
        // Parts no seam reaches go whole to the side their centroid lies on.
        std::vector<int> part;
        for (size_t start = 0; start < nv; ++start) {
            if ((*sides)[start] != 2) continue;
            part.assign(1, int(start));
            (*sides)[start] = 3;
            double sx = 0, sy = 0, sz = 0;
            // part grows while it is read, so the loop goes by index; push_back may move the
            // storage and would invalidate iterators.
            for (size_t q = 0; q < part.size(); ++q) {
                const typename CMesh<T>::SVertex& v = mesh.vertices[size_t(part[q])];
                sx += v.pos.x;
                sy += v.pos.y;
                sz += v.pos.z;
                for (uint32_t f : mesh.FacesOf(size_t(part[q])))
                    for (uint32_t wi : mesh.faces[f].vtx) {
                        if ((*sides)[wi] == 2) {
                            (*sides)[wi] = 3;
                            part.push_back(int(wi));
                        }
                    }
            }
            const double c = double(part.size());
            // Only the sign is used, so the normal need not have unit length.
            const double dist = (sx / c - point.x) * normal.x + (sy / c - point.y) * normal.y + (sz / c - point.z) * normal.z;
            const char side = dist > 0 ? 1 : -1;
            for (int vi : part) (*sides)[size_t(vi)] = side;
        }
        return true;
    } catch (const std::bad_alloc&) {
        // Half-filled sides still contain working marks, so the list is emptied rather than left
        // for the caller to read.
        sides->clear();
        ReportError("CMesh::SplitVtx_QG", "Insufficient memory.");
        return false;
    }
}

// The chain is written twice, once as points and once as a strip, followed by the corners of its
// faces in a second colour. Invalid face indices are skipped.
template <class T>
void PrintPath(const CMesh<T>& mesh, const std::vector<CPt3D<T>>& points, const std::vector<int>& faces)
{
    std::cout << "RGB 255 255 255\n";
    std::cout << "GL_POINTS\n";
    for (const CPt3D<T>& p : points) std::cout << p.x << ' ' << p.y << ' ' << p.z << '\n';
    std::cout << "GL_LINE_STRIP\n";
    for (const CPt3D<T>& p : points) std::cout << p.x << ' ' << p.y << ' ' << p.z << '\n';
    std::cout << "RGB 200 200 200\n";
    std::cout << "GL_TRIANGLES\n";
    for (int f : faces) {
        if (!ValidFace(mesh, f)) continue;
        for (uint32_t v : mesh.faces[size_t(f)].vtx) {
            const CPt3D<T>& p = mesh.vertices[v].pos;
            std::cout << p.x << ' ' << p.y << ' ' << p.z << '\n';
        }
    }
}

// The templates are defined in this source file, so other units can link only against the types
// instantiated here. A new public template has to be added to the list; SmoothPath is an ordinary
// function and needs no entry.
#define QOR_NATURAL_SEAM(T)                                                                             \
    template bool GetMinPath<T>(const CMesh<T>&, const CPt3D<T>&, const std::vector<double>&,             \
                                const std::vector<CPt3D<T>>&, const std::vector<int>&, std::vector<CPt3D<T>>*, \
                                std::vector<int>*);                                                        \
    template int WhichFace<T>(const CMesh<T>&, CPt3D<T>, int, int);                                       \
    template void FilterPath<T>(std::vector<CPt3D<T>>*, std::vector<int>*);                               \
    template bool PathToEdge<T>(const CMesh<T>&, const CPt3D<T>&, std::vector<CPt3D<T>>*, std::vector<int>*); \
    template bool IntsecSegment<T>(const CMesh<T>&, const CPt3D<T>&, const CPt3D<T>&, const CPt3D<T>&, int, int, \
                                   bool, std::vector<CPt3D<T>>*, std::vector<int>*);                       \
    template bool RemoveRedundantFace<T>(const CMesh<T>&, const CPt3D<T>&, std::vector<CPt3D<T>>*,        \
                                         std::vector<int>*);                                               \
    template bool SplitVtx_QG<T>(const CMesh<T>&, const CPt3D<T>&, const CPt3D<T>&,                       \
                                 const std::vector<std::vector<CPt3D<T>>>&, const std::vector<std::vector<int>>&, \
                                 std::vector<char>*);                                                      \
    template void PrintPath<T>(const CMesh<T>&, const std::vector<CPt3D<T>>&, const std::vector<int>&);   \
    template int PointAlongSection<T>(double, const CPt3D<T>*, int, const CPt3D<T>&, CPt3D<T>*);
QOR_NATURAL_SEAM(float)
QOR_NATURAL_SEAM(double)
#undef QOR_NATURAL_SEAM

}  // namespace QOR
