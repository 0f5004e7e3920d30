/*
 * Turns an oriented or unoriented point cloud into triangles by way of a sampled signed distance.
 * Both PtcToSurf forms build a k-d tree, derive a disc radius for each point from its neighbours
 * and end in SurfFromPtsNVs. The form without normals first fits a plane per point and makes the
 * signs agree, then works on the fitted centres instead of the points. Point, normal, radius and
 * tree node share one index throughout, so these arrays must keep the same order and length.
 */
#include "Volume/PointCloudSurface.h"

#include "Foundation/Report.h"
#include "Mesh/Fit3D.h"
#include "Mesh/Ring3D.h"
#include "Volume/IsoSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <numeric>
#include <queue>
#include <tuple>

namespace QOR {

namespace {

// Lets unique_ptr own the tree, so it is released on each return and also when a later allocation
// throws.
struct STreeDeleter {
    void operator()(CKDNode<float, 3>* tree) const { delete tree; }
};
using TreePtr = std::unique_ptr<CKDNode<float, 3>, STreeDeleter>;

const float* Coords(const CPt3D<float>& p)
{
    return &p.x;
}

// Products are formed in double, which keeps float rounding out of the sign tests and the division
// that use the result.
double Dot(const CPt3D<float>& a, const CPt3D<float>& b)
{
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

// Distance from each point to its k-th nearest point (itself counting as the first), times
// |factor|; the k nearest ids of every point go to neighbours when asked (k per point, fewer
// entries padded by -1).
void Radii(const CPt3D<float>* points, int n, int k, float factor, const CKDNode<float, 3>* tree,
           std::vector<float>* radii, std::vector<int>* neighbours)
{
    radii->assign(size_t(n), 0.0f);
    if (neighbours)
        neighbours->assign(size_t(n) * size_t(k), -1);
    std::vector<int> ids;
    std::vector<double> sq;
    for (int i = 0; i < n; ++i) {
        ids.clear();
        sq.clear();
        // The last entry is taken as the farthest, so this relies on ids and sq coming back in
        // ascending distance. With fewer than k points in the cloud, found is smaller and the
        // radius reaches the farthest point there is.
        const int found = tree->ClosestPoints(Coords(points[i]), k, &ids, &sq);
        if (found > 0)
            (*radii)[size_t(i)] = float(std::sqrt(sq[size_t(found - 1)])) * std::fabs(factor);
        if (neighbours)
            std::copy(ids.begin(), ids.begin() + found, neighbours->begin() + std::ptrdiff_t(i) * k);
    }
}

}  // namespace

// Sizes a grid from the bounding box and point density, stores a scaled distance to the nearest
// point's plane in each sample, extracts level 0 and maps the vertices back to cloud coordinates.
// The count returned is floats, not triangles.
int SurfFromPtsNVs(const CPt3D<float>* points, const CPt3D<float>* normals, const float* radii, int n,
                   const CKDNode<float, 3>* tree, std::vector<float>* triangles)
{
    triangles->clear();
    if (n < 1 || !tree)
        return 0;
    CPt3D<float> lo = points[0], hi = points[0];
    for (int i = 1; i < n; ++i) {
        lo = CPt3D<float>(std::min(lo.x, points[i].x), std::min(lo.y, points[i].y), std::min(lo.z, points[i].z));
        hi = CPt3D<float>(std::max(hi.x, points[i].x), std::max(hi.y, points[i].y), std::max(hi.z, points[i].z));
    }
    const float ex = hi.x - lo.x, ey = hi.y - lo.y, ez = hi.z - lo.z;
    // Written as a negated test so that NaN extents are rejected too. A single point has zero
    // extents and also stops here.
    if (!(ex > 0 && ey > 0 && ez > 0))
        return 0;
    // For a 10 x 10 x 10 box with 1000 points the volume per point is 1, so c = 0.5.
    float c = 0.5f * std::pow(ey * ex * ez / float(n), 0.33f);
    // The mapping back divides by 1 - c, so a cell size next to 1 is moved to about 1.1.
    if (std::fabs(c - 1.0f) < 0.0001f)
        c += 0.1f;
    // With extent 10 and c = 0.5 this gives trunc(27.5) = 27 samples, running from lo - 3c to hi +
    // 3c. The sizes stay in double so that their product can be tested before anything is narrowed
    // to int.
    const double sx = std::trunc(double(ex / c) + 7.5), sy = std::trunc(double(ey / c) + 7.5),
                 sz = std::trunc(double(ez / c) + 7.5);
    // The grid follows the volume rule: fewer than 2^31 voxels (a NaN size fails here too).
    if (!(c > 0 && sx * sy * sz < 2147483648.0)) {
        ReportError("SurfFromPtsNVs", "Insufficient memory.");
        return 0;
    }
    const int nx = int(sx), ny = int(sy), nz = int(sz);
    std::vector<char> grid;
    try {
        grid.assign(size_t(nx) * size_t(ny) * size_t(nz), 0);
    } catch (const std::bad_alloc&) {
        ReportError("SurfFromPtsNVs", "Insufficient memory.");
        return 0;
    }
    // The running index matches the loop nesting: x fastest, then y, then z.
    size_t at = 0;
    float qz = lo.z - 3 * c;
    for (int z = 0; z < nz; ++z, qz += c) {
        float qy = lo.y - 3 * c;
        for (int y = 0; y < ny; ++y, qy += c) {
            float qx = lo.x - 3 * c;
            for (int x = 0; x < nx; ++x, qx += c, ++at) {
                const CPt3D<float> q(qx, qy, qz);
                const int id = tree->ClosestNode(Coords(q))->id;
                const CPt3D<float>& P = points[id];
                const CPt3D<float>& N = normals[id];
                const double nn = Dot(N, N);
                if (nn == 0) {
                    grid[at] = 127;
                    continue;
                }
                // Positive where q lies behind the plane, negative on the side the normal points
                // to. The normal's length scales L but leaves its zero in place.
                const double L = double(P.x - q.x) * N.x + double(P.y - q.y) * N.y + double(P.z - q.z) * N.z;
                // Dividing by the squared length makes the projection right for normals of any
                // length. With P at the origin, N = (0,0,2) and q = (1,0,3): L = -6, t = -1.5,
                // foot = (1,0,0), which is 1 away from P.
                const double t = L / nn;
                const CPt3D<float> foot(float(q.x + t * N.x), float(q.y + t * N.y), float(q.z + t * N.z));
                const double fx = double(foot.x) - P.x, fy = double(foot.y) - P.y, fz = double(foot.z) - P.z;
                if (std::sqrt(fx * fx + fy * fy + fz * fz) > double(radii[id])) {
                    grid[at] = 127;
                    continue;
                }
                // With a unit normal one cell of distance is 60 steps, so values saturate a little
                // beyond two cells. Halves round away from zero: -30.6 becomes -31.
                const float v = float(L) * 60.0f / c;
                if (v < -127.0f)
                    grid[at] = -127;
                else if (v > 127.0f)
                    grid[at] = 127;
                else
                    grid[at] = char(int(v > 0 ? v + 0.5f : v - 0.5f));
            }
        }
    }
    if (ImgIsoSurface(grid.data(), nx, ny, nz, CCube<int>(0, 0, 0, nx, ny, nz), char(0), triangles) == 0)
        return 0;
    // One cell per grid step, the grid's middle on the box centre.
    const float mid[3] = {(hi.x + lo.x) * 0.5f, (hi.y + lo.y) * 0.5f, (hi.z + lo.z) * 0.5f};
    const int size[3] = {nx, ny, nz};
    // F is the point that scaling by c leaves fixed, chosen so that index (size - 1) / 2 lands on
    // mid. With size 27, c = 0.5 and mid 5, F = -3: index 13 maps to (13 + 3) * 0.5 - 3 = 5, and
    // index 0 to -1.5.
    float F[3];
    for (int a = 0; a < 3; ++a)
        F[a] = (mid[a] - float(size[a] - 1) * c * 0.5f) / (1.0f - c);
    std::vector<float>& t = *triangles;
    for (size_t i = 0; i < t.size(); ++i) {
        const float f = F[i % 3];
        t[i] = (t[i] - f) * c + f;
    }
    return int(t.size());
}

// Uses the normals as given, sign included; only the radii are computed here.
int PtcToSurf(const CPt3D<float>* points, const CPt3D<float>* normals, int n, int k, float factor,
              std::vector<float>* triangles)
{
    triangles->clear();
    if (n < 1)
        return 0;
    try {
        const TreePtr tree(ConstructKDTree(points, n));
        std::vector<float> radii;
        Radii(points, n, std::max(k, 3), factor, tree.get(), &radii, nullptr);
        return SurfFromPtsNVs(points, normals, radii.data(), n, tree.get(), triangles);
    } catch (const std::bad_alloc&) {
        ReportError("PtcToSurf", "Insufficient memory.");
        triangles->clear();
        return 0;
    }
}

int PtcToSurf(const CPt3D<float>* points, int n, int k, float factor, std::vector<float>* triangles)
{
    triangles->clear();
    if (n < 1)
        return 0;
    try {
        k = std::max(k, 3);
        const TreePtr tree(ConstructKDTree(points, n));
        std::vector<float> radii;
        std::vector<int> neighbours;
        Radii(points, n, k, factor, tree.get(), &radii, &neighbours);
        // Tangent planes of the neighbourhoods; the seed is the highest centre.
        std::vector<CPt3D<float>> centres(static_cast<size_t>(n)), normals(static_cast<size_t>(n)), local;
        float highest = points[0].z;
        int seed = 0;
        // After the fitting loop, counts[i] is the number of valid ids in row i, and the later
        // loops use it to stay clear of the -1 padding.
        std::vector<int> counts(size_t(n), 0);
        for (int i = 0; i < n; ++i) {
            local.clear();
            const int* ids = neighbours.data() + size_t(i) * size_t(k);
            while (counts[size_t(i)] < k && ids[counts[size_t(i)]] >= 0)
                local.push_back(points[ids[counts[size_t(i)]++]]);
            // A zero normal marks the point as having no plane, and SurfFromPtsNVs then treats
            // samples nearest to it as missing.
            if (!FitPlane(local.data(), int(local.size()), &centres[size_t(i)], &normals[size_t(i)]))
                normals[size_t(i)] = CPt3D<float>(0, 0, 0);
            if (centres[size_t(i)].z > highest) {
                highest = centres[size_t(i)].z;
                seed = i;
            }
        }
        // Confidence: how well a normal agrees with its neighbours'.
        std::vector<float> confidence(size_t(n), 0.0f);
        for (int i = 0; i < n; ++i) {
            const int count = counts[size_t(i)];
            const int* ids = neighbours.data() + size_t(i) * size_t(k);
            // The absolute value is needed because signs are still arbitrary here. A normal
            // (0,0,1) with neighbours (0,0,1), (0,0,-1) and (1,0,0) scores 2/3.
            float sum = 0;
            for (int m = 0; m < count; ++m)
                sum += std::fabs(float(Dot(normals[size_t(ids[m])], normals[size_t(i)])));
            confidence[size_t(i)] = count > 0 ? sum / float(count) : 0.0f;
        }
        // Orientation, component by component: the most confident oriented point passes its side
        // on to its neighbours (ties: the one queued first). Each new seed is the highest point
        // left (the first of equal heights), turned to face up.
        std::vector<int> byHeight(static_cast<size_t>(n));
        std::iota(byHeight.begin(), byHeight.end(), 0);
        std::stable_sort(byHeight.begin(), byHeight.end(),
                         [&](int a, int b) { return centres[size_t(a)].z > centres[size_t(b)].z; });
        std::vector<char> done(size_t(n), 0);
        using SEntry = std::tuple<float, int64_t, int>;  // confidence, -(queue order), index
        // The tuple's largest entry comes out first. Negating the order settles ties: of orders 4
        // and 7, -4 is larger, so 4 leaves first.
        std::priority_queue<SEntry> queue;
        int64_t order = 0;
        size_t nextHigh = 0;
        int remaining = n;
        while (remaining > 0) {
            if (seed < 0 || done[size_t(seed)]) {
                // nextHigh only moves forward, so all these searches together cost one pass. It
                // cannot run off the end, since remaining > 0 means some point is not done.
                while (done[size_t(byHeight[nextHigh])])
                    ++nextHigh;
                seed = byHeight[nextHigh];
            }
            CPt3D<float>& sn = normals[size_t(seed)];
            if (sn.z < 0)
                sn = CPt3D<float>(-sn.x, -sn.y, -sn.z);
            done[size_t(seed)] = 1;
            --remaining;
            queue.emplace(confidence[size_t(seed)], -order++, seed);
            // Neighbour lists are one-way: a point is reached only if an already oriented point
            // lists it. Points left over wait for a new seed.
            while (!queue.empty()) {
                const int current = std::get<2>(queue.top());
                queue.pop();
                const int* ids = neighbours.data() + size_t(current) * size_t(k);
                for (int m = 0; m < counts[size_t(current)]; ++m) {
                    const int j = ids[m];
                    if (done[size_t(j)])
                        continue;
                    CPt3D<float>& nj = normals[size_t(j)];
                    // A zero normal gives 0 here, so it is never flipped, and it passes no side
                    // on.
                    if (Dot(nj, normals[size_t(current)]) < 0)
                        nj = CPt3D<float>(-nj.x, -nj.y, -nj.z);
                    // Marked when queued, not when taken out, so each point enters the queue once
                    // and its sign is settled by the first point to reach it.
                    done[size_t(j)] = 1;
                    --remaining;
                    queue.emplace(confidence[size_t(j)], -order++, j);
                }
            }
            seed = -1;
        }
        // The first tree indexes the original points; the nearest-plane search needs one over the
        // centres. The radii still come from the original points.
        const TreePtr centreTree(ConstructKDTree(centres.data(), n));
        return SurfFromPtsNVs(centres.data(), normals.data(), radii.data(), n, centreTree.get(), triangles);
    } catch (const std::bad_alloc&) {
        ReportError("PtcToSurf", "Insufficient memory.");
        // The failure may come after triangles were partly written, so the output is emptied
        // again.
        triangles->clear();
        return 0;
    }
}

}  // namespace QOR
