/*
 * Fills balls around source voxels of one value, and computes signed distance maps by passing
 * offset vectors from voxel to voxel. The map is made in three steps that share the destination
 * array: DistanceMap writes 0 into the object's surface voxels and kFar elsewhere,
 * CPropagation::Run replaces these with packed offsets to a surface voxel, and a last pass turns
 * the offsets into signed hundredths. The order is fixed, as each step reads what the one before
 * left there. ImgDistTrans3D picks the field width from the block's largest extent. The dilation
 * is separate: it copies first, then writes runs along x whose half length comes from BallReach.
 */
#include "Volume/VolumeDistance.h"
#include "Foundation/Report.h"
#include "Image/ImgCopy.h"
#include "Image/Region.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace QOR {

namespace {

// The casts come before the products, so nothing is multiplied in 32 bits. With w = 10 and h = 5,
// voxel (3, 2, 1) is at 3 + 10 * (2 + 5 * 1) = 73.
inline int64_t VoxelIndex(int x, int y, int z, int w, int h)
{
    return int64_t(x) + int64_t(w) * (int64_t(y) + int64_t(h) * int64_t(z));
}

// The largest a >= 0 with a^2 + rest, converted to double, at most limit; -1 when even a = 0
// fails.
int BallReach(int64_t rest, double limit, int cap)
{
    if (!(double(rest) <= limit))
        return -1;
    // The root is only a first guess, held to cap before the cast so that a huge limit stays in
    // int range. The loops then settle a by the comparison that defines the result, so rounding
    // cannot drop or add a surface voxel. With rest = 2 and limit = 6.25 the guess is 2; 4 + 2
    // fits and 9 + 2 does not.
    int a = static_cast<int>(std::min<double>(std::sqrt(std::max(limit - double(rest), 0.0)), double(cap)));
    while (a > 0 && !(double(int64_t(a) * a + rest) <= limit))
        --a;
    while (a < cap && double(int64_t(a + 1) * (a + 1) + rest) <= limit)
        ++a;
    return a;
}

// Offset vectors (|dx|, |dy|, |dz|) packed into one 64-bit value, B bits per axis, x lowest.
// Lengths are dx^2 + dy^2 + trunc(dz^2 q), integers except the weighted z term.
template <int B>
class CPropagation {
public:
    static constexpr int64_t kMask = (int64_t(1) << B) - 1;
    static constexpr int64_t kY = int64_t(1) << B;
    static constexpr int64_t kZ = int64_t(1) << (2 * B);
    // Marks a voxel that no seed has reached. Every step adds 1 to at least one field, which Offer
    // refuses here, so an unreached neighbour passes nothing on.
    static constexpr int64_t kFar = kMask | (kMask << B) | (kMask << (2 * B));

    CPropagation(long* dst, int dw, int dh, const SBoxPair& block, double q)
        : m_dst(dst), m_sy(dw), m_sz(int64_t(dw) * dh), m_q(q), m_x0(block.dx), m_y0(block.dy), m_z0(block.dz),
          m_x1(block.dx + block.cols), m_y1(block.dy + block.rows), m_z1(block.dz + block.slices),
          m_dw(dw), m_dh(dh)
    {
        // Narrow vectors: a table for every field value plus one step, so lookups need no test.
        const int64_t largest = B <= 10 ? kMask + 1 : std::max({block.cols, block.rows, block.slices}) + 1;
        // B = 10 gives 1025 entries. For B = 21 the table ends just past the largest block extent,
        // and Length sends values beyond it, such as the z field of kFar, to WeightedZ.
        m_zTerm.resize(size_t(std::min<int64_t>(largest, kMask + 1) + 1));
        for (size_t dz = 0; dz < m_zTerm.size(); ++dz)
            m_zTerm[dz] = WeightedZ(int64_t(dz));
    }

    int64_t Length(int64_t v) const { return Length(v & kMask, (v >> B) & kMask, (v >> (2 * B)) & kMask); }

    void Run()
    {
        // With an extent of 1, the unchecked sweeps would read m_x1 - 2, a voxel left of the
        // block; with 2, their inner loops would be empty and diagonal neighbours would be missed.
        if (m_x1 - m_x0 >= 3 && m_y1 - m_y0 >= 3 && m_z1 - m_z0 >= 3)
            RunSweeps();
        else
            RunCheckedSweeps();
    }

private:
    struct SBest {
        // A packed vector with its squared, z-weighted length, kept together so that comparisons
        // need not work the length out again.
        int64_t value;
        int64_t length;
    };

    int64_t WeightedZ(int64_t dz) const
    {
        // Clamped so that an extreme weight cannot overflow the sum of the three terms.
        const double t = double(dz * dz) * m_q;
        // Truncation keeps lengths whole, so comparing them is exact: q = 2.25 and dz = 3 give 20,
        // not 20.25.
        return t < 1e18 ? static_cast<int64_t>(t) : int64_t(1e18);
    }
    int64_t Length(int64_t dx, int64_t dy, int64_t dz) const
    {
        if constexpr (B <= 10)
            return dx * dx + dy * dy + m_zTerm[size_t(dz)];
        else
            return dx * dx + dy * dy + (dz < int64_t(m_zTerm.size()) ? m_zTerm[size_t(dz)] : WeightedZ(dz));
    }

    SBest Own(const long* p) const { return SBest{*p, Length(*p)}; }

    // The neighbour's vector one step further (ax, ay, az in {0, 1}); taken when strictly shorter.
    // A step that would leave a field is no candidate (it cannot be nearer than anything real).
    void Offer(SBest& best, long nb, int ax, int ay, int az) const
    {
        const int64_t dx = (nb & kMask) + ax, dy = ((nb >> B) & kMask) + ay, dz = ((nb >> (2 * B)) & kMask) + az;
        if (dx > kMask || dy > kMask || dz > kMask)
            return;
        const int64_t len = Length(dx, dy, dz);
        // The strict test lets the earlier candidate win a tie, so the order of the Offer calls
        // decides between equally long vectors.
        if (len < best.length) {
            best.length = len;
            // One sum steps all fields, since the test above rules out a carry into the next
            // field. With B = 10, stepping (2, 0, 1) by (1, 1, 0) adds 1 + 1024 and gives (3, 1,
            // 1).
            best.value = nb + ax + ay * kY + az * kZ;
        }
    }
    // Its length loses to any accepted offer. If all offers are refused, Choose keeps the voxel's
    // own vector, so the 0 here is never taken for a seed.
    static SBest None() { return SBest{0, std::numeric_limits<int64_t>::max()}; }
    // A masked update whose first candidate is the row neighbour (x -/+ 1) and whose later
    // candidates were gathered in rest: the first candidate of smallest length in the order own,
    // row neighbour, rest. Gathering rest apart keeps the row's serial dependence short.
    long Choose(const long* p, long rowNeighbour, const SBest& rest) const
    {
        SBest best = Own(p);
        Offer(best, rowNeighbour, 1, 0, 0);
        if (rest.length < best.length)
            best = rest;
        return static_cast<long>(best.value);
    }
    // Writes in place, so calls along a row hand a vector on: from a seed at x = 4, voxels 5, 6
    // and 7 can get dx = 1, 2 and 3 in one pass.
    void Update(long* p, const long* nb, int ax, int ay, int az) const
    {
        SBest best = Own(p);
        Offer(best, *nb, ax, ay, az);
        *p = static_cast<long>(best.value);
    }

    long* Row(int y, int z) const { return m_dst + VoxelIndex(0, y, z, m_dw, m_dh); }

    // The nine voxels of the neighbouring slice at q (the same x and y), row y - 1 first.
    void OfferSlice(SBest& best, const long* q) const
    {
        // Nothing is tested here: the caller must keep x and y at least one voxel inside the
        // block's edges.
        const int64_t sy = m_sy;
        Offer(best, q[-sy - 1], 1, 1, 1);
        Offer(best, q[-sy], 0, 1, 1);
        Offer(best, q[-sy + 1], 1, 1, 1);
        Offer(best, q[-1], 1, 0, 1);
        Offer(best, q[0], 0, 0, 1);
        Offer(best, q[1], 1, 0, 1);
        Offer(best, q[sy - 1], 1, 1, 1);
        Offer(best, q[sy], 0, 1, 1);
        Offer(best, q[sy + 1], 1, 1, 1);
    }

    // Rows from..to of one slice visited downwards with the upper half mask (from <= to), or
    // upwards with the lower one (from >= to). slice: the neighbouring slice's offset (-m_sz,
    // +m_sz), or 0 for a pass within the slice.
    void DownRows(int z, int64_t slice, int from, int to) const
    {
        const int64_t sy = m_sy;
        for (int y = from; y <= to; ++y) {
            long* row = Row(y, z);
            // The end voxels are left out because the mask reads x - 1 and x + 1. Going left to
            // right, p[-1] already holds its new value.
            for (int x = m_x0 + 1; x <= m_x1 - 2; ++x) {
                long* p = row + x;
                SBest rest = None();
                Offer(rest, p[-sy], 0, 1, 0);
                Offer(rest, p[-sy - 1], 1, 1, 0);
                Offer(rest, p[-sy + 1], 1, 1, 0);
                if (slice)
                    OfferSlice(rest, p + slice);
                *p = Choose(p, p[-1], rest);
            }
            // The way back carries vectors from right to left, which the mask above cannot do, and
            // gives voxel m_x0 its in-row update.
            for (int x = m_x1 - 2; x >= m_x0; --x)
                Update(row + x, row + x + 1, 1, 0, 0);
            // Both loops skip the last voxel, so it is served here.
            Update(row + m_x1 - 1, row + m_x1 - 2, 1, 0, 0);
        }
    }
    // Mirrors DownRows: the mask runs from right to left, the way back from left to right.
    void UpRows(int z, int64_t slice, int from, int to) const
    {
        const int64_t sy = m_sy;
        for (int y = from; y >= to; --y) {
            long* row = Row(y, z);
            for (int x = m_x1 - 2; x >= m_x0 + 1; --x) {
                long* p = row + x;
                SBest rest = None();
                Offer(rest, p[sy], 0, 1, 0);
                Offer(rest, p[sy - 1], 1, 1, 0);
                Offer(rest, p[sy + 1], 1, 1, 0);
                if (slice)
                    OfferSlice(rest, p + slice);
                *p = Choose(p, p[1], rest);
            }
            for (int x = m_x0 + 1; x <= m_x1 - 1; ++x)
                Update(row + x, row + x - 1, 1, 0, 0);
            Update(row + m_x0, row + m_x0 + 1, 1, 0, 0);
        }
    }

    void RowPasses(long* row) const
    {
        for (int x = m_x0 + 1; x < m_x1; ++x)
            Update(row + x, row + x - 1, 1, 0, 0);
        for (int x = m_x1 - 2; x >= m_x0; --x)
            Update(row + x, row + x + 1, 1, 0, 0);
    }

    // Two sweeps along z over a block of at least 3 voxels in every direction.
    void RunSweeps() const
    {
        // Slice m_z0 has no slice before it, so this sweep only reads it; its own updates come in
        // the second sweep.
        for (int z = m_z0 + 1; z <= m_z1 - 1; ++z) {
            DownRows(z, -m_sz, m_y0 + 1, m_y1 - 2);
            // The last row has no row below it for the mask of UpRows. It takes vectors from the
            // row above first, so that UpRows then reads it up to date.
            long* last = Row(m_y1 - 1, z);
            for (int x = m_x0; x < m_x1; ++x)
                Update(last + x, last + x - m_sy, 0, 1, 0);
            // The last row of the last slice gets no in-row pass from either sweep otherwise.
            if (z == m_z1 - 1)
                RowPasses(last);
            UpRows(z, 0, m_y1 - 2, m_y0);
        }
        // The last slice is only read here, as it was finished by the first sweep.
        for (int z = m_z1 - 2; z >= m_z0; --z) {
            UpRows(z, m_sz, m_y1 - 2, m_y0 + 1);
            long* first = Row(m_y0, z);
            for (int x = m_x0; x < m_x1; ++x)
                Update(first + x, first + x + m_sy, 0, 1, 0);
            // Likewise the first row of the first slice.
            if (z == m_z0)
                RowPasses(first);
            DownRows(z, 0, m_y0 + 1, m_y1 - 1);
        }
    }

    bool Inside(int x, int y, int z) const
    {
        return x >= m_x0 && x < m_x1 && y >= m_y0 && y < m_y1 && z >= m_z0 && z < m_z1;
    }
    void OfferAt(SBest& best, int x, int y, int z, int ox, int oy, int oz) const
    {
        // The signs of ox, oy and oz matter for the address only; the vector counts the size of
        // the step.
        if (Inside(x + ox, y + oy, z + oz))
            Offer(best, m_dst[VoxelIndex(x + ox, y + oy, z + oz, m_dw, m_dh)], ox != 0, oy != 0, oz != 0);
    }
    void MaskAt(int x, int y, int z, int oy, int oz) const
    {
        long* p = m_dst + VoxelIndex(x, y, z, m_dw, m_dh);
        SBest best = Own(p);
        // The row neighbour must be one this pass has already visited: x - 1 in the passes with
        // rising x, which are those with oy < 0, and x + 1 in the others.
        OfferAt(best, x, y, z, oy < 0 ? -1 : 1, 0, 0);
        OfferAt(best, x, y, z, 0, oy, 0);
        OfferAt(best, x, y, z, -1, oy, 0);
        OfferAt(best, x, y, z, 1, oy, 0);
        if (oz)
            for (int b = -1; b <= 1; ++b)
                for (int a = -1; a <= 1; ++a)
                    OfferAt(best, x, y, z, a, b, oz);
        *p = static_cast<long>(best.value);
    }
    void RowPass(int y, int z, int dir) const
    {
        if (dir > 0) {
            for (int x = m_x0 + 1; x < m_x1; ++x) {
                long* p = m_dst + VoxelIndex(x, y, z, m_dw, m_dh);
                Update(p, p - 1, 1, 0, 0);
            }
        } else {
            for (int x = m_x1 - 2; x >= m_x0; --x) {
                long* p = m_dst + VoxelIndex(x, y, z, m_dw, m_dh);
                Update(p, p + 1, 1, 0, 0);
            }
        }
    }
    // Thin blocks: the same two sweeps over every voxel, each neighbour tested against the block.
    void RunCheckedSweeps() const
    {
        for (int z = m_z0; z < m_z1; ++z) {
            for (int y = m_y0; y < m_y1; ++y) {
                for (int x = m_x0; x < m_x1; ++x)
                    MaskAt(x, y, z, -1, -1);
                // Runs against the direction of the mask pass before it, so vectors travel both
                // ways along the row.
                RowPass(y, z, -1);
            }
            for (int y = m_y1 - 1; y >= m_y0; --y) {
                for (int x = m_x1 - 1; x >= m_x0; --x)
                    MaskAt(x, y, z, 1, 0);
                RowPass(y, z, 1);
            }
        }
        for (int z = m_z1 - 1; z >= m_z0; --z) {
            for (int y = m_y1 - 1; y >= m_y0; --y) {
                for (int x = m_x1 - 1; x >= m_x0; --x)
                    MaskAt(x, y, z, 1, 1);
                RowPass(y, z, 1);
            }
            for (int y = m_y0; y < m_y1; ++y) {
                for (int x = m_x0; x < m_x1; ++x)
                    MaskAt(x, y, z, -1, 0);
                RowPass(y, z, -1);
            }
        }
    }

    long* m_dst;
    // Steps to the next row and slice of the whole destination volume, not of the block.
    int64_t m_sy, m_sz;
    double m_q;
    // Block bounds in destination coordinates, the upper ones exclusive.
    int m_x0, m_y0, m_z0, m_x1, m_y1, m_z1;
    int m_dw, m_dh;
    std::vector<int64_t> m_zTerm;
};

// src and dst must not share memory: the sign is taken from src after dst has been filled.
template <int B, class P>
void DistanceMap(const unsigned char* src, int w, int h, const CCube<int>& R, long* dst, int dw, int dh,
                 const SBoxPair& block, P pred, double q)
{
    using CProp = CPropagation<B>;
    // Seeds: object voxels with a face neighbour outside the clipped source region or not object.
    const int64_t sy = w, sz = int64_t(w) * h;
    for (int k = 0; k < block.slices; ++k)
        for (int j = 0; j < block.rows; ++j) {
            const int x = block.sx, y = block.sy + j, z = block.sz + k;
            const unsigned char* s = src + VoxelIndex(x, y, z, w, h);
            long* t = dst + VoxelIndex(block.dx, block.dy + j, block.dz + k, dw, dh);
            for (int i = 0; i < block.cols; ++i) {
                const unsigned char* v = s + i;
                bool far = false;
                if (pred(*v)) {
                    const int xi = x + i;
                    // Each bounds test stands before its read, so && stops short of voxels outside
                    // R. The tests use R, not the block, so a source neighbour that the
                    // destination cuts off still counts.
                    far = xi - 1 >= R.x0 && pred(v[-1]) && xi + 1 < R.x1 && pred(v[1]) && y - 1 >= R.y0 &&
                          pred(v[-sy]) && y + 1 < R.y1 && pred(v[sy]) && z - 1 >= R.z0 && pred(v[-sz]) &&
                          z + 1 < R.z1 && pred(v[sz]);
                } else {
                    far = true;
                }
                t[i] = far ? static_cast<long>(CProp::kFar) : 0L;
            }
        }
    CProp prop(dst, dw, dh, block, q);
    prop.Run();
    for (int k = 0; k < block.slices; ++k)
        for (int j = 0; j < block.rows; ++j) {
            const unsigned char* s = src + VoxelIndex(block.sx, block.sy + j, block.sz + k, w, h);
            long* t = dst + VoxelIndex(block.dx, block.dy + j, block.dz + k, dw, dh);
            for (int i = 0; i < block.cols; ++i) {
                // Vector (3, 4, 0) has length 25 and gives 500; (1, 1, 0) gives 141. With no
                // object voxel, every vector is still kFar: for B = 10 and q = 1 that is sqrt(3 *
                // 1023^2) * 100, stored as -177188.
                const long v = static_cast<long>(std::sqrt(double(prop.Length(t[i]))) * 100.0);
                t[i] = pred(s[i]) ? v : -v;
            }
        }
}

}  // namespace

void ImgDilation3D(const char* src, int w, int h, int d, const CCube<int>& region, char* dst, int dw, int dh, int dd,
                   const CCube<int>& dregion, char value, double radius)
{
    // The copy must come before the balls, or it would overwrite them.
    ImgCopy3D(src, w, h, d, region, dst, dw, dh, dd, dregion);
    SBoxPair block;
    // The negated test also stops a NaN radius, after the copy is made.
    if (!PairBoxes(w, h, d, region, dw, dh, dd, dregion, &block) || !(radius >= 0))
        return;
    const CCube<int> Rd = ClipToVolume(dw, dh, dd, dregion);
    // Offsets beyond the destination region can never land in it.
    const int cap = std::max({Rd.Width(), Rd.Height(), Rd.Depth()});
    // R is whole but limit keeps the full radius: 1.5 gives R = 1 and limit 2.25, so offset (1, 1,
    // 0) with sum 2 is filled and (1, 1, 1) with sum 3 is not.
    const int R = static_cast<int>(std::min(std::trunc(radius), double(cap)));
    const double limit = radius * radius;
    for (int k = 0; k < block.slices; ++k)
        for (int j = 0; j < block.rows; ++j) {
            const char* s = src + VoxelIndex(block.sx, block.sy + j, block.sz + k, w, h);
            for (int i = 0; i < block.cols; ++i) {
                // Reading src rather than the copy keeps new voxels from spreading, which holds
                // only while the two arrays do not overlap.
                if (s[i] != value)
                    continue;
                const int x = block.dx + i, y = block.dy + j, z = block.dz + k;
                // Clipping the offsets keeps z + c and y + b inside Rd, so the row pointer below
                // needs no test.
                for (int c = std::max(-R, Rd.z0 - z); c <= std::min(R, Rd.z1 - 1 - z); ++c)
                    for (int b = std::max(-R, Rd.y0 - y); b <= std::min(R, Rd.y1 - 1 - y); ++b) {
                        const int reach = BallReach(int64_t(b) * b + int64_t(c) * c, limit, R);
                        if (reach < 0)
                            continue;
                        const int xa = std::max(x - reach, Rd.x0), xb = std::min(x + reach, Rd.x1 - 1);
                        char* row = dst + VoxelIndex(0, y + b, z + c, dw, dh);
                        for (int xt = xa; xt <= xb; ++xt)
                            row[xt] = value;
                    }
            }
        }
}

template <class P>
bool ImgDistTrans3D(const unsigned char* src, int w, int h, int d, const CCube<int>& region, long* dst, int dw,
                    int dh, int dd, const CCube<int>& dregion, P pred, double zWeight)
{
    SBoxPair block;
    if (!PairBoxes(w, h, d, region, dw, dh, dd, dregion, &block))
        return true;
    const CCube<int> R = ClipToVolume(w, h, d, region);
    const double q = zWeight * zWeight;
    // Squaring drops the weight's sign. Testing the square also refuses finite weights whose
    // square overflows, such as 1e200.
    if (!std::isfinite(q)) {
        ReportError("ImgDistTrans3D", "The z weight is not a finite number.");
        return false;
    }
    const int largest = std::max({block.cols, block.rows, block.slices});
    // Offsets across 1024 voxels reach at most 1023, the largest 10-bit value. The block's extents
    // count, not the source region's, so a small destination keeps the vectors narrow.
    if (largest <= 1024)
        DistanceMap<10>(src, w, h, R, dst, dw, dh, block, pred, q);
    else if (largest <= 2097151)
        DistanceMap<21>(src, w, h, R, dst, dw, dh, block, pred, q);
    else {
        ReportError("ImgDistTrans3D", "A region extent above 2097151 voxels is not supported.");
        return false;
    }
    return true;
}

// The template body is in this source file, so other files can link only against the predicate
// types instantiated here.
template bool ImgDistTrans3D<binder2nd<std::greater<unsigned char>>>(const unsigned char*, int, int, int,
                                                                      const CCube<int>&, long*, int, int, int,
                                                                      const CCube<int>&,
                                                                      binder2nd<std::greater<unsigned char>>, double);
template bool ImgDistTrans3D<binder2nd<std::greater_equal<unsigned char>>>(
    const unsigned char*, int, int, int, const CCube<int>&, long*, int, int, int, const CCube<int>&,
    binder2nd<std::greater_equal<unsigned char>>, double);

}  // namespace QOR
