/*
 * Checks 3D labelling, filling and boundary extraction on small synthetic byte volumes whose right
 * answers are known. A test volume starts as all zeros and gets foreground voxels written into it;
 * a wrapper then labels its full extent, taking values above 0 as foreground. Random volumes are
 * compared with an independent flood fill, while hand-built ones pin down connectivity, numbering,
 * size limits, clipping and failure. Tests that must show which voxels stay unwritten call the
 * labelling function directly, because the wrapper zeroes the output first. The filling and
 * boundary tests use the same volume type and compare exact voxel counts.
 */
#include "Volume/VolumeLabeling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <queue>
#include <random>
#include <vector>

using namespace QOR;

namespace {

struct SVol {
    int w, h, d;
    std::vector<unsigned char> v;
    SVol(int w_, int h_, int d_) : w(w_), h(h_), d(d_), v(size_t(w_) * h_ * d_, 0) {}
    // x runs fastest, then y, then z: in a 4 x 4 x 4 volume (1, 1, 1) is 1 + 4 * (1 + 4 * 1) = 21.
    // No range check is made, so callers test coordinates first.
    size_t At(int x, int y, int z) const { return size_t(x) + size_t(w) * (size_t(y) + size_t(h) * z); }
    unsigned char& operator()(int x, int y, int z) { return v[At(x, y, z)]; }
    // Boxes are half-open: the second corner lies one past the last voxel on each axis.
    CCube<int> All() const { return CCube<int>(0, 0, 0, w, h, d); }
};

// The output is resized and zeroed on each call, so one vector can serve several calls. The
// defaults of 0 for both sizes set no limit.
int Label(const SVol& s, int conn, std::vector<unsigned short>* labels, int minSize = 0, int maxSize = 0,
          std::vector<CCube<int>>* cubes = nullptr, std::vector<int>* counts = nullptr)
{
    labels->assign(s.v.size(), 0);
    return ImgLabeling3D(s.v.data(), s.w, s.h, s.d, s.All(), labels->data(), s.w, s.h, s.d, s.All(),
                         bind2nd(std::greater<unsigned char>(), 0), conn, minSize, maxSize, cubes, counts);
}

// Reference: breadth-first flood over the Euclidean neighbourhood, components numbered in
// raster order of their first voxel.
std::vector<unsigned short> Reference(const SVol& s, int conn, int* n)
{
    // conn 0 means the 6 face neighbours, conn 1 the 26 surrounding voxels, and a larger conn a
    // ball of that radius.
    const int reach = conn <= 0 ? 1 : conn;
    // Squared radius, which avoids square roots. For conn 1 it is 3, since the corner offset (1,
    // 1, 1) gives 1 + 1 + 1. For conn 2 it is 4, so (1, 1, 1) is a neighbour and (2, 1, 0), with
    // 5, is not.
    const int r2 = conn <= 0 ? 1 : conn == 1 ? 3 : conn * conn;
    std::vector<unsigned short> out(s.v.size(), 0);
    *n = 0;
    for (int z = 0; z < s.d; ++z)
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) {
                // A voxel already reached by an earlier flood is skipped, so a new number is given
                // just at the first voxel of a component in raster order.
                if (!s.v[s.At(x, y, z)] || out[s.At(x, y, z)])
                    continue;
                const unsigned short label = static_cast<unsigned short>(++*n);
                std::queue<CPt3D<int>> q;
                q.push(CPt3D<int>(x, y, z));
                // Marked when queued, not when taken out: the output doubles as the visited set,
                // and no voxel enters the queue twice.
                out[s.At(x, y, z)] = label;
                while (!q.empty()) {
                    const CPt3D<int> p = q.front();
                    q.pop();
                    for (int c = -reach; c <= reach; ++c)
                        for (int b = -reach; b <= reach; ++b)
                            for (int a = -reach; a <= reach; ++a) {
                                if (a * a + b * b + c * c > r2)
                                    continue;
                                const int X = p.x + a, Y = p.y + b, Z = p.z + c;
                                // Must come before the lookups below, since a negative x would
                                // otherwise index a voxel of the neighbouring row.
                                if (X < 0 || Y < 0 || Z < 0 || X >= s.w || Y >= s.h || Z >= s.d)
                                    continue;
                                if (s.v[s.At(X, Y, Z)] && !out[s.At(X, Y, Z)]) {
                                    out[s.At(X, Y, Z)] = label;
                                    q.push(CPt3D<int>(X, Y, Z));
                                }
                            }
                }
            }
    return out;
}

}  // namespace

TEST(VolumeLabeling, MatchesFloodReferenceForEachConnectivity)
{
    // The fixed seed gives the same volumes on each run, so a failure can be repeated.
    std::mt19937 rng(17);
    for (int density : {25, 45, 60}) {
        SVol s(13, 11, 9);
        // Foreground values span 1 to 200, so some lie above 127 and would turn negative if read
        // as signed bytes.
        for (auto& v : s.v)
            v = static_cast<unsigned char>(int(rng() % 100) < density ? 1 + rng() % 200 : 0);
        for (int conn : {0, 1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "density " << density << " conn " << conn);
            int expectedN = 0;
            const std::vector<unsigned short> expected = Reference(s, conn, &expectedN);
            std::vector<unsigned short> labels;
            std::vector<int> counts;
            std::vector<CCube<int>> cubes;
            ASSERT_EQ(Label(s, conn, &labels, 0, 0, &cubes, &counts), expectedN);
            EXPECT_EQ(labels, expected);
            ASSERT_EQ(int(counts.size()), expectedN);
            std::vector<int> n(static_cast<size_t>(expectedN), 0);
            // The expected boxes grow by union with one-voxel boxes, whose upper corner is x + 1,
            // y + 1, z + 1.
            std::vector<CCube<int>> box(static_cast<size_t>(expectedN));
            for (int z = 0; z < s.d; ++z)
                for (int y = 0; y < s.h; ++y)
                    for (int x = 0; x < s.w; ++x)
                        if (int l = expected[s.At(x, y, z)]) {
                            // Labels start at 1 because 0 is background, so label l has its count
                            // and box at index l - 1.
                            ++n[size_t(l - 1)];
                            box[size_t(l - 1)] |= CCube<int>(x, y, z, x + 1, y + 1, z + 1);
                        }
            EXPECT_EQ(counts, n);
            EXPECT_EQ(cubes, box);
        }
    }
}

TEST(VolumeLabeling, NeighbourhoodEdgeCases)
{
    struct Case {
        std::vector<CPt3D<int>> voxels;
        int conn;
        int labels;
    };
    const Case cases[] = {
        {{{1, 1, 1}, {2, 2, 1}}, 0, 2},  // edge contact, face connectivity
        {{{1, 1, 1}, {2, 2, 1}}, 1, 1},  // edge contact, 26 neighbours
        {{{1, 1, 1}, {2, 2, 2}}, 1, 1},  // corner contact
        {{{1, 1, 1}, {3, 1, 1}}, 1, 2},  // one gap voxel
        {{{1, 1, 1}, {3, 1, 1}}, 2, 1},
        {{{0, 0, 0}, {1, 1, 1}}, 2, 1},  // sqrt(3) <= 2
        {{{0, 0, 0}, {2, 1, 0}}, 2, 2},  // sqrt(5) > 2
        {{{0, 0, 0}, {0, 2, 1}}, 2, 2},
        {{{0, 0, 0}, {0, 0, 2}}, 2, 1},
        {{{1, 1, 0}, {1, 1, 1}}, 0, 1},  // face contact along z
    };
    for (const Case& c : cases) {
        // The trace prints the second voxel to tell the cases apart, so each case needs at least
        // two voxels.
        SCOPED_TRACE(testing::Message() << "conn " << c.conn << " second " << c.voxels[1].x << c.voxels[1].y
                                        << c.voxels[1].z);
        SVol s(5, 5, 4);
        for (const auto& p : c.voxels)
            s(p.x, p.y, p.z) = 9;
        std::vector<unsigned short> labels;
        EXPECT_EQ(Label(s, c.conn, &labels), c.labels);
    }
}

TEST(VolumeLabeling, LabelsFollowFirstVoxelInSliceOrder)
{
    SVol s(6, 6, 3);
    // With 6 x 6 slices this voxel has index 5 + 6 * 5 = 35, just before (0, 0, 1) at 36. The two
    // voxels at x = y = 0 touch by a face along z and share label 2.
    s(5, 5, 0) = 1;  // first in z: label 1 though it lies at large x and y
    s(0, 0, 1) = 1;
    s(0, 0, 2) = 1;
    std::vector<unsigned short> labels;
    ASSERT_EQ(Label(s, 0, &labels), 2);
    EXPECT_EQ(labels[s.At(5, 5, 0)], 1);
    EXPECT_EQ(labels[s.At(0, 0, 1)], 2);
    EXPECT_EQ(labels[s.At(0, 0, 2)], 2);
}

TEST(VolumeLabeling, SizeLimitsDropAndRenumberWithoutWriting)
{
    SVol s(8, 4, 2);
    s(0, 0, 0) = s(1, 0, 0) = 1;                   // 2 voxels
    s(4, 0, 0) = s(5, 0, 0) = s(6, 0, 0) = 1;      // 3 voxels
    s(0, 3, 1) = s(1, 3, 1) = s(2, 3, 1) = s(3, 3, 1) = 1;  // 4 voxels
    // 77 is neither background nor an expected label, so it reveals voxels that were not written.
    std::vector<unsigned short> labels(s.v.size(), 77);
    std::vector<int> counts;
    std::vector<CCube<int>> cubes;
    int n = ImgLabeling3D(s.v.data(), s.w, s.h, s.d, s.All(), labels.data(), s.w, s.h, s.d, s.All(),
                          bind2nd(std::greater<unsigned char>(), 0), 0, 3, 0, &cubes, &counts);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(labels[s.At(0, 0, 0)], 77);  // dropped: left unwritten
    // The first component in raster order was dropped, so the 3-voxel one moves up from 2 to 1 and
    // the numbering has no gap.
    EXPECT_EQ(labels[s.At(4, 0, 0)], 1);
    EXPECT_EQ(labels[s.At(3, 3, 1)], 2);
    // Background is written as 0, unlike the voxels of a dropped component.
    EXPECT_EQ(labels[s.At(2, 0, 0)], 0);
    EXPECT_EQ(counts, (std::vector<int>{3, 4}));
    EXPECT_EQ(cubes[1], CCube<int>(0, 3, 1, 4, 4, 2));

    std::vector<unsigned short> all;
    EXPECT_EQ(Label(s, 0, &all, 1, 0), 3);  // maxSize 0: no upper limit
    EXPECT_EQ(Label(s, 0, &all, 1, 1), 0);  // every component too large
    // The upper limit is inclusive: sizes 2 and 3 stay, 4 goes.
    EXPECT_EQ(Label(s, 0, &all, 0, 3), 2);
}

TEST(VolumeLabeling, OffsetDestinationAndClippedRegions)
{
    SVol s(4, 4, 4);
    s(1, 1, 1) = s(2, 1, 1) = 1;
    std::vector<unsigned short> dst(size_t(6) * 6 * 6, 9);
    std::vector<CCube<int>> cubes;
    // The source box reaches past the volume and is clipped to x, y, z from 1 to 3. Its corner (1,
    // 1, 1) lands on (2, 2, 2) in the destination, so each coordinate shifts by 1.
    const int n = ImgLabeling3D(s.v.data(), 4, 4, 4, CCube<int>(1, 1, 1, 9, 9, 9), dst.data(), 6, 6, 6,
                                CCube<int>(2, 2, 2, 6, 6, 6), bind2nd(std::greater<unsigned char>(), 0), 1, 0, 0,
                                &cubes, nullptr);
    ASSERT_EQ(n, 1);
    auto at = [](int x, int y, int z) { return size_t(x) + 6 * (size_t(y) + 6 * size_t(z)); };
    EXPECT_EQ(dst[at(2, 2, 2)], 1);
    EXPECT_EQ(dst[at(3, 2, 2)], 1);
    EXPECT_EQ(dst[at(4, 2, 2)], 0);
    EXPECT_EQ(dst[at(1, 1, 1)], 9);  // outside the destination block
    // Boxes are in destination coordinates; in the source the same pair spans (1, 1, 1) to (3, 2,
    // 2).
    EXPECT_EQ(cubes[0], CCube<int>(2, 2, 2, 4, 3, 3));
    // Empty regions: nothing written, 0 labels.
    std::vector<unsigned short> untouched(s.v.size(), 5);
    // x runs from 3 to 1, so the source box is empty. The box list still holds an entry from the
    // call above, which shows that it gets cleared.
    EXPECT_EQ(ImgLabeling3D(s.v.data(), 4, 4, 4, CCube<int>(3, 0, 0, 1, 4, 4), untouched.data(), 4, 4, 4,
                            s.All(), bind2nd(std::greater<unsigned char>(), 0), 0, 0, 0, &cubes, nullptr),
              0);
    EXPECT_TRUE(cubes.empty());
    EXPECT_EQ(untouched, std::vector<unsigned short>(s.v.size(), 5));
}

TEST(VolumeLabeling, MoreThan65535LabelsFailBeforeWriting)
{
    // A 3D checkerboard: 65536 isolated voxels under face connectivity.
    SVol s(64, 64, 32);
    for (int z = 0; z < s.d; ++z)
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
                s(x, y, z) = (x + y + z) % 2 == 0 ? 1 : 0;
    // Both outputs start with recognisable content: on failure the labels must keep it, while the
    // counts must come back empty.
    std::vector<unsigned short> labels(s.v.size(), 3);
    std::vector<int> counts{1, 2};
    testing::internal::CaptureStderr();
    const int n = ImgLabeling3D(s.v.data(), s.w, s.h, s.d, s.All(), labels.data(), s.w, s.h, s.d, s.All(),
                                bind2nd(std::greater<unsigned char>(), 0), 0, 0, 0, nullptr, &counts);
    const std::string err = testing::internal::GetCapturedStderr();
    // 64 * 64 * 32 / 2 = 65536 components, one more than an unsigned short can number.
    EXPECT_EQ(n, -1);
    EXPECT_NE(err.find("[ImgLabeling3D]"), std::string::npos);
    EXPECT_EQ(labels, std::vector<unsigned short>(s.v.size(), 3));
    EXPECT_TRUE(counts.empty());
    std::vector<unsigned short> ok;
    EXPECT_EQ(Label(s, 1, &ok), 1);  // 26 neighbours join the whole board
}

TEST(VolumeFilling, HollowBoxAndGaps)
{
    // A 3 x 3 x 3 shell of 5 (centre empty) inside a 7 x 7 x 7 region.
    auto make = [] {
        SVol s(7, 7, 7);
        for (int z = 2; z <= 4; ++z)
            for (int y = 2; y <= 4; ++y)
                for (int x = 2; x <= 4; ++x)
                    if (!(x == 3 && y == 3 && z == 3))
                        s(x, y, z) = 5;
        return s;
    };
    for (int gap : {0, 1, 2}) {
        SCOPED_TRACE(gap);
        SVol s = make();
        // 5 is both the value the predicate compares with to find walls and the value written into
        // filled voxels.
        ImgFilling3D(s.v.data(), 7, 7, 7, s.All(), (unsigned char)5, std::equal_to<unsigned char>(),
                     CPt3D<int>(0, 0, 0), gap);
        EXPECT_EQ(s(6, 6, 6), 5);
        EXPECT_EQ(s(0, 3, 3), 5);
        // The centre is 2 steps from the nearest outside voxel, such as (1, 3, 3), and its 26
        // direct neighbours are all wall. A gap of 1 therefore cannot get in, but 2 jumps the
        // shell.
        EXPECT_EQ(s(3, 3, 3), gap >= 2 ? 5 : 0);
        // The count includes the shell itself: 7 * 7 * 7 = 343, or one less when the centre stays
        // 0.
        EXPECT_EQ(std::count(s.v.begin(), s.v.end(), 5), gap >= 2 ? 343 : 342);
    }
    // A seed on a wall or outside the region changes nothing.
    for (CPt3D<int> seed : {CPt3D<int>(2, 2, 2), CPt3D<int>(9, 0, 0)}) {
        SVol s = make();
        const std::vector<unsigned char> before = s.v;
        ImgFilling3D(s.v.data(), 7, 7, 7, s.All(), (unsigned char)5, std::equal_to<unsigned char>(), seed, 1);
        EXPECT_EQ(s.v, before);
    }
    // The fill stays inside the region.
    SVol s(5, 5, 5);
    ImgFilling3D(s.v.data(), 5, 5, 5, CCube<int>(1, 1, 1, 4, 4, 4), (unsigned char)8,
                 std::equal_to<unsigned char>(), CPt3D<int>(2, 2, 2), 0);
    // The upper corner 4 is excluded, leaving 3 * 3 * 3 voxels.
    EXPECT_EQ(std::count(s.v.begin(), s.v.end(), 8), 27);
    EXPECT_EQ(s(0, 0, 0), 0);
}

TEST(VolumeFilling, EdgeContactNeedsGapOne)
{
    // Two empty voxels meeting at an edge, every other voxel a wall (>= 1).
    for (int gap : {0, 1}) {
        SVol s(4, 4, 1);
        std::fill(s.v.begin(), s.v.end(), 1);
        s(1, 1, 0) = 0;
        s(2, 2, 0) = 0;
        ImgFilling3D(s.v.data(), 4, 4, 1, s.All(), (unsigned char)1, std::greater_equal<unsigned char>(),
                     CPt3D<int>(1, 1, 0), gap);
        // Gap 0 moves through faces alone, so the diagonal voxel stays empty; gap 1 also crosses
        // edges.
        EXPECT_EQ(s(2, 2, 0), gap == 1 ? 1 : 0) << gap;
    }
    // Signed bytes: -1 is below the wall value 1, so it is filled.
    std::vector<char> c(27, char(-1));
    // Index 13 is the centre, 1 + 3 * (1 + 3 * 1). The fill goes around it, and the final 27 is
    // this wall plus 26 filled voxels.
    c[13] = 1;
    ImgFilling3D(c.data(), 3, 3, 3, CCube<int>(0, 0, 0, 3, 3, 3), char(1), std::greater_equal<char>(),
                 CPt3D<int>(0, 0, 0), 0);
    EXPECT_EQ(std::count(c.begin(), c.end(), char(1)), 27);
}

TEST(VolumeBoundary, BlockInsideAndTouchingTheRegion)
{
    SVol s(5, 5, 5);
    for (int z = 1; z <= 3; ++z)
        for (int y = 1; y <= 3; ++y)
            for (int x = 1; x <= 3; ++x)
                s(x, y, z) = 200;
    std::vector<CPt3D<int>> pts;
    const auto pred = bind2nd(std::greater<unsigned char>(), 100);
    // Of the 27 block voxels, just the centre (2, 2, 2) has no neighbour outside the block.
    EXPECT_EQ(ImgBoundaryUnordered3D(s.v.data(), 5, 5, 5, s.All(), pred, &pts), 26);
    EXPECT_TRUE(std::find(pts.begin(), pts.end(), CPt3D<int>(2, 2, 2)) == pts.end());
    EXPECT_TRUE(pts.front() == CPt3D<int>(1, 1, 1));
    EXPECT_TRUE(pts.back() == CPt3D<int>(3, 3, 3));
    // Region cut through the block's middle plane: that plane's face voxels count as boundary.
    EXPECT_EQ(ImgBoundaryUnordered3D(s.v.data(), 5, 5, 5, CCube<int>(0, 0, 0, 5, 5, 3), pred, &pts), 18);
    // z runs from 4 to 2, an empty region, which yields 0 points.
    EXPECT_EQ(ImgBoundaryUnordered3D(s.v.data(), 5, 5, 5, CCube<int>(0, 0, 4, 5, 5, 2), pred, &pts), 0);
}
