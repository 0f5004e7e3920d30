/*
 * Resizes a box of one volume into a box of another, by nearest voxel, linear, cubic or spline. A
 * call first clips both boxes into an SPlan, then picks passes axis by axis: shrinking axes are
 * averaged in the linear path, growing ones interpolated, and the cubic and spline paths hand axes
 * that do not suit them to linear passes. Intermediate results sit at the minimum corner of the
 * destination box and grow there in place, so the order of passes and the rectangle given to each
 * must match. ResampleXYZRows stands apart: it averages whole volumes whose rows come from a
 * callback.
 */
#include "Volume/VolumeResize.h"

#include "Filter/DoubleLanes.h"
#include "Filter/FilterSupport.h"
#include "Filter/Resize.h"
#include "Filter/ResizeAxis.h"
#include "Filter/ResizeCubic.h"
#include "Foundation/Parallel.h"
#include "Foundation/Simd.h"
#include "Image/ImgCopy.h"
#include "Image/PixelCast.h"
#include "Image/Region.h"
#include "Volume/VolumeSupport.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace QOR {

namespace {

// The clipped regions of a call and their extents.
struct SPlan {
    CCube<int> s, t;
    // Source (S) and target (T) extents, at least 1 each once MakePlan has returned true.
    int Sx = 0, Sy = 0, Sz = 0, Tx = 0, Ty = 0, Tz = 0;
};

// Clips both regions and stores their extents. Callers return at once on false, so an empty region
// on either side leaves the destination untouched.
bool MakePlan(int w, int h, int d, const CCube<int>& region, int dw, int dh, int dd, const CCube<int>& dregion,
              SPlan* p)
{
    p->s = ClipToVolume(w, h, d, region);
    p->t = ClipToVolume(dw, dh, dd, dregion);
    // The extents stay 0 here, so a plan must not be used after false.
    if (p->s.IsEmpty() || p->t.IsEmpty())
        return false;
    p->Sx = p->s.Width();
    p->Sy = p->s.Height();
    p->Sz = p->s.Depth();
    p->Tx = p->t.Width();
    p->Ty = p->t.Height();
    p->Tz = p->t.Depth();
    return true;
}

// The destination region with some maximum corners replaced.
CCube<int> Block(const CCube<int>& t, int x1, int y1, int z1)
{
    // The minimum corner stays, which is what lets a later in-place pass find the intermediate
    // result where the pass before left it.
    return CCube<int>(t.x0, t.y0, t.z0, x1, y1, z1);
}

template <class T>
T* Slice(T* vol, int w, int h, int z)
{
    // The first factor is widened so that the whole product is computed in ptrdiff_t: 2048 * 2048
    // * 1024 voxels would not fit a 32-bit int.
    return vol + ptrdiff_t(w) * h * z;
}

// f(slice) for the destination slices z0 .. z1 - 1.
template <class T, class F>
void EachSlice(T* vol, int w, int h, int z0, int z1, F&& f)
{
    for (int z = z0; z < z1; ++z)
        f(Slice(vol, w, h, z));
}

// One axis of an area pass: averaged (its target samples from CAxisMap) or copied one to one.
struct SAreaAxis {
    std::vector<SAxisSample> at;
    double scale = 1.0;
    bool averaged = false;

    // Maps n target samples onto the m source samples from start on. Without averaging m is not
    // used, and the scale stays 1, so the axis adds nothing to the divisor in AverageAxes.
    SAreaAxis(int start, int m, int n, bool average) : averaged(average)
    {
        at.resize(size_t(n));
        if (average) {
            const CAxisMap map(start, m, n);
            scale = map.Scale();
            for (int j = 0; j < n; ++j)
                at[size_t(j)] = map.At(j);
        } else {
            // i0 == i1 makes the summing loops visit just one source index for this axis.
            for (int j = 0; j < n; ++j)
                at[size_t(j)] = SAxisSample{double(start + j), start + j, start + j};
        }
    }
    // The weight of source index k in target sample a: the covered part of the sample.
    double Weight(const SAxisSample& a, int k) const
    {
        // A sample covers the span from p to p + scale, and inner indices count fully. With scale
        // 2.5, p = 2.5, i0 = 2 and i1 = 4, the weights are 2 + 1 - 2.5 = 0.5, then 1, then 2.5 +
        // 2.5 - 4 = 1, adding up to the scale.
        if (!averaged)
            return 1.0;
        if (k == a.i0)
            return a.i0 + 1 - a.p;
        return k == a.i1 ? a.p + scale - a.i1 : 1.0;
    }
};

// Area average along the chosen axes, the others copied one to one, from the source region into
// the block of the target extents at the destination corner. Slices outermost, then rows, then
// columns, in the target walk and in each sum.
template <class T>
void AverageAxes(const T* src, int w, int h, const SPlan& p, T* dst, int dw, int dh, bool ax, bool ay, bool az)
{
    // A copied axis takes its count from the source, so the caller must have made sure that the
    // target has the same extent there; the loops below do not check it.
    const int nx = ax ? p.Tx : p.Sx, ny = ay ? p.Ty : p.Sy, nz = az ? p.Tz : p.Sz;
    const SAreaAxis xs(p.s.x0, p.Sx, nx, ax), ys(p.s.y0, p.Sy, ny, ay), zs(p.s.z0, p.Sz, nz, az);
    // The covered volume of one target voxel in source voxels. Dividing by it once at the end
    // turns the weighted sum into a mean, so constant data keeps its value.
    const double area = xs.scale * ys.scale * zs.scale;
    for (int k = 0; k < nz; ++k) {
        const SAxisSample& sz = zs.at[size_t(k)];
        for (int j = 0; j < ny; ++j) {
            const SAxisSample& sy = ys.at[size_t(j)];
            T* out = dst + VoxelOffset(dw, dh, p.t.x0, p.t.y0 + j, p.t.z0 + k);
            for (int i = 0; i < nx; ++i) {
                const SAxisSample& sx = xs.at[size_t(i)];
                double sum = 0;
                for (int z = sz.i0; z <= sz.i1; ++z) {
                    const double wz = zs.Weight(sz, z);
                    for (int y = sy.i0; y <= sy.i1; ++y) {
                        // The grouping value * ((wz * wy) * wx) is repeated in GatherLine and
                        // AddRowPartsRun. Regrouping it in one place only could change the
                        // rounding and make the two ways of averaging differ.
                        const double wzy = wz * ys.Weight(sy, y);
                        const T* line = src + VoxelOffset(w, h, 0, y, z);
                        for (int x = sx.i0; x <= sx.i1; ++x)
                            sum += double(line[x]) * (wzy * xs.Weight(sx, x));
                    }
                }
                // The sum is kept in double until here, so rounding to T happens once per target
                // voxel.
                out[i] = StorePixel<T>(sum / area);
            }
        }
    }
}

// The target columns of ResampleXYZRows summed side by side in vector lanes, in runs of up to
// kRowVectors vectors of four, each run's sums held in registers while all the terms of one
// source slice are added to them. The rows are padded to whole vectors.
constexpr int kRowVectors = 8;

// One source row's part in the target rows' sums: its terms are value * (wzy * weight) (tap t of
// column i: value[t][i] * (wzy * weight[t][i])); where the row's own weight is 1, wzy is the
// slice's weight wz exactly, and the products come ready from the line's table.
struct SRowPart {
    double wzy;
    bool whole;
};

// The line's taps for every target column (value, zeros past a column's last tap and in the
// padding columns) and the products value * (wz * weight); first and last: the vectors of
// columns with a tap that is not zero (first == last when the line is all zeros).
template <class T>
inline void GatherLine(const T* line, const SAreaAxis& xs, int taps, int stride, const double* weight, double wz,
                       double* value, double* table, int* first, int* last)
{
    const int nx = int(xs.at.size());
    // Starting with lo above hi marks a line without a nonzero tap; both results then become 0 and
    // AddRowParts has nothing to do.
    int lo = stride, hi = 0;
    for (int t = 0; t < taps; ++t) {
        double* v = value + size_t(t) * size_t(stride);
        double* p = table + size_t(t) * size_t(stride);
        const double* wx = weight + size_t(t) * size_t(stride);
        for (int i = 0; i < nx; ++i) {
            const SAxisSample& sx = xs.at[size_t(i)];
            // Columns may have fewer taps than the widest one. The test keeps the read inside the
            // column's own span, and so inside the line.
            v[i] = sx.i0 + t <= sx.i1 ? double(line[sx.i0 + t]) : 0.0;
            p[i] = v[i] * (wz * wx[i]);
            // Columns lo .. hi - 1 are widened to whole vectors of four. If the nonzero columns
            // are 5 .. 9, then lo = 5 and hi = 10, giving first = 1 and last = 3, that is columns
            // 4 .. 11.
            if (v[i] != 0.0) {
                lo = std::min(lo, i);
                hi = std::max(hi, i + 1);
            }
        }
        // The vector loops read the padding columns too, so these must hold zeros and not what an
        // earlier line left.
        std::fill(v + nx, v + stride, 0.0);
        std::fill(p + nx, p + stride, 0.0);
    }
    *first = lo < hi ? lo / 4 : 0;
    *last = lo < hi ? (hi + 3) / 4 : 0;
}

// The terms of the parts, in their order, into the sums of the Vectors vectors of columns from
// at on; per column, part by part and tap by tap, as AverageAxes adds them.
template <int Vectors>
[[gnu::always_inline]] inline void AddRowPartsRun(const SRowPart* parts, int count, int taps, int stride,
                                                  const double* value, const double* table, const double* weight,
                                                  size_t at, double* sum)
{
    // Vector l holds the running sums of columns at + 4l .. at + 4l + 3. They are loaded once,
    // take all the terms of all the parts, and are stored once at the end.
    DoubleLanes s[Vectors];
    for (int l = 0; l < Vectors; ++l)
        s[l] = LoadLanes(sum + at + size_t(4 * l));
    for (int e = 0; e < count; ++e) {
        // A whole row has wzy equal to wz, so the products in table are already right and the
        // weights need not be multiplied again.
        if (parts[e].whole) {
            for (int t = 0; t < taps; ++t) {
                const double* p = table + size_t(t) * size_t(stride) + at;
                for (int l = 0; l < Vectors; ++l)
                    s[l] += LoadLanes(p + 4 * l);
            }
        } else {
            const DoubleLanes c = Broadcast(parts[e].wzy);
            for (int t = 0; t < taps; ++t) {
                const double* v = value + size_t(t) * size_t(stride) + at;
                const double* wx = weight + size_t(t) * size_t(stride) + at;
                for (int l = 0; l < Vectors; ++l)
                    s[l] += LoadLanes(v + 4 * l) * (c * LoadLanes(wx + 4 * l));
            }
        }
    }
    for (int l = 0; l < Vectors; ++l)
        StoreLanes(sum + at + size_t(4 * l), s[l]);
}

// The parts' terms into the sums of the column vectors first .. last - 1 of one target row.
inline void AddRowParts(const SRowPart* parts, int count, int taps, int stride, const double* value,
                        const double* table, const double* weight, int first, int last, double* sum)
{
    // Widths of 8, 4, 2 and 1 vectors cover any count. At most 7 are left after the loop, so each
    // smaller width runs at most once: 15 vectors go as 8 + 4 + 2 + 1. All bounds are in vectors,
    // hence the factor 4 to get columns.
    int b = first;
    for (; b + kRowVectors <= last; b += kRowVectors)
        AddRowPartsRun<kRowVectors>(parts, count, taps, stride, value, table, weight, size_t(4 * b), sum);
    if (b + 4 <= last) {
        AddRowPartsRun<4>(parts, count, taps, stride, value, table, weight, size_t(4 * b), sum);
        b += 4;
    }
    if (b + 2 <= last) {
        AddRowPartsRun<2>(parts, count, taps, stride, value, table, weight, size_t(4 * b), sum);
        b += 2;
    }
    if (b < last)
        AddRowPartsRun<1>(parts, count, taps, stride, value, table, weight, size_t(4 * b), sum);
}

// The target slices first .. last - 1 of ResampleXYZRows. Each target voxel adds its terms in
// AverageAxes's order (slices, then rows, then columns) into its own sum; the voxels of a
// target row are summed side by side in vector lanes. Terms that are zero (a row of zeros, the
// taps of a column where the line is zero or past its last tap) are left out or added as zeros:
// either leaves a sum of non-negative terms as it was. weight: taps x stride, zero padded.
template <class T>
inline void AverageRowsBody(const std::function<const T*(int, int)>& row, const SAreaAxis& xs, const SAreaAxis& ys,
                            const SAreaAxis& zs, int taps, int stride, const double* weight, int h, T* dst, int first,
                            int last)
{
    const int nx = int(xs.at.size()), ny = int(ys.at.size());
    const double area = xs.scale * ys.scale * zs.scale;
    // Source slices are the outer loop, so every row of the target slice is only partly summed
    // until the last source slice is done; sums therefore holds a full target slice. These buffers
    // belong to one call, so bands do not share them.
    std::vector<double> sums(size_t(stride) * size_t(ny)), value(size_t(taps) * size_t(stride)),
        table(size_t(taps) * size_t(stride));
    std::vector<const T*> lines(static_cast<size_t>(h));
    int linesOf = -1;   // the source slice whose rows lines holds (neighbouring target slices share one)
    std::vector<SRowPart> parts;
    for (int k = first; k < last; ++k) {
        std::fill(sums.begin(), sums.end(), 0.0);
        const SAxisSample& sz = zs.at[size_t(k)];
        for (int z = sz.i0; z <= sz.i1; ++z) {
            const double wz = zs.Weight(sz, z);
            // A null pointer from row stands for a row of zeros. The pointers are kept while the
            // slice is in use, even into the next target slice, so all h rows of a slice must stay
            // valid together.
            if (z != linesOf)
                for (int y = 0; y < h; ++y)
                    lines[size_t(y)] = row(y, z);
            linesOf = z;
            // Reset for each source slice, even when lines is reused: table contains wz, and a
            // slice shared by two target slices can weigh differently in each.
            const T* gathered = nullptr;   // the line whose taps value and table hold
            int blockFirst = 0, blockLast = 0;
            const auto gather = [&](const T* line) {
                // Lines are told apart by address alone. Two rows of a slice may share a pointer
                // only if their contents are equal; in return, repeated rows are gathered once,
                // also across neighbouring target rows.
                if (line != gathered) {
                    GatherLine(line, xs, taps, stride, weight, wz, value.data(), table.data(), &blockFirst,
                               &blockLast);
                    gathered = line;
                }
            };
            for (int j = 0; j < ny; ++j) {
                const SAxisSample& sy = ys.at[size_t(j)];
                double* sum = sums.data() + size_t(j) * size_t(stride);
                // Mostly every row of the target row that is not zeros is one line.
                const T* common = nullptr;
                // Set when the target row draws on at least two different non-null lines. Null
                // rows do not count, as they add nothing.
                bool mixed = false;
                for (int y = sy.i0; y <= sy.i1; ++y) {
                    const T* line = lines[size_t(y)];
                    if (line && common && line != common)
                        mixed = true;
                    if (line && !common)
                        common = line;
                }
                // All source rows are zeros, so the sums stay as they are.
                if (!common)
                    continue;
                parts.clear();
                for (int y = sy.i0; y <= sy.i1; ++y) {
                    const T* line = lines[size_t(y)];
                    if (!line)
                        continue;
                    const double wy = ys.Weight(sy, y);
                    // Multiplying by exactly 1 changes nothing, so for wy == 1 the products made
                    // with wz alone equal those made with wzy.
                    const SRowPart part{wz * wy, wy == 1.0};
                    // With different lines, value and table hold only one of them at a time, so
                    // each row is gathered and added before the next. This keeps the order of
                    // rows.
                    if (mixed) {
                        gather(line);
                        AddRowParts(&part, 1, taps, stride, value.data(), table.data(), weight, blockFirst,
                                    blockLast, sum);
                    } else {
                        parts.push_back(part);
                    }
                }
                // With one common line, a single gather serves all the parts, and the sums stay in
                // registers across them.
                if (!mixed) {
                    gather(common);
                    AddRowParts(parts.data(), int(parts.size()), taps, stride, value.data(), table.data(), weight,
                                blockFirst, blockLast, sum);
                }
            }
        }
        // The target is packed: rows of nx voxels without the padding, slices of nx * ny. Each k
        // writes only its own slice.
        T* out = dst + size_t(k) * size_t(nx) * size_t(ny);
        for (int j = 0; j < ny; ++j) {
            const double* sum = sums.data() + size_t(j) * size_t(stride);
            for (int i = 0; i < nx; ++i)
                out[size_t(j) * size_t(nx) + size_t(i)] = StorePixel<T>(sum[i] / area);
        }
    }
}
template <class T>
void AverageRows(const std::function<const T*(int, int)>& row, const SAreaAxis& xs, const SAreaAxis& ys,
                 const SAreaAxis& zs, int taps, int stride, const double* weight, int h, T* dst, int first, int last)
{
    AverageRowsBody(row, xs, ys, zs, taps, stride, weight, h, dst, first, last);
}
#if QOR_HAVE_AVX2_CLONES
// The same body in a function marked for AVX2. It must be called only after UseAvx2 has agreed,
// since a processor without these instructions would stop on them.
template <class T>
QOR_TARGET_AVX2 void AverageRowsAvx2(const std::function<const T*(int, int)>& row, const SAreaAxis& xs,
                                     const SAreaAxis& ys, const SAreaAxis& zs, int taps, int stride,
                                     const double* weight, int h, T* dst, int first, int last)
{
    AverageRowsBody(row, xs, ys, zs, taps, stride, weight, h, dst, first, last);
}
#endif

// The rows y0 .. y1 - 1 of a volume seen as 2D images whose columns are x and whose rows are z
// (row length w * h): the in-place 2D passes along y then work along z.
template <class T, class F>
void EachXZPlane(T* vol, int w, int y0, int y1, F&& f)
{
    // The plane for row y starts at x = 0, z = 0, so the rectangle passed to the 2D routine uses
    // absolute x and z.
    for (int y = y0; y < y1; ++y)
        f(vol + ptrdiff_t(y) * w);
}

}  // namespace

// Averages along all three axes, and only if each of them really shrinks; otherwise it returns
// without writing. ImgResize3DLinear tests the same condition before calling.
template <class T>
void ResampleXYZ(const T* src, int w, int h, int d, const CCube<int>& region, T* dst, int dw, int dh, int dd,
                 const CCube<int>& dregion)
{
    SPlan p;
    if (!MakePlan(w, h, d, region, dw, dh, dd, dregion, &p) || !(p.Sx > p.Tx && p.Sy > p.Ty && p.Sz > p.Tz))
        return;
    AverageAxes(src, w, h, p, dst, dw, dh, true, true, true);
}

// Averages a whole w x h x d volume down to a packed nx x ny x nz one, fetching the source by
// row(y, z). Each axis must shrink and each target count be positive, or nothing is written.
template <class T>
void ResampleXYZRows(const std::function<const T*(int y, int z)>& row, int w, int h, int d, T* dst, int nx, int ny,
                     int nz)
{
    if (!(w > nx && h > ny && d > nz && nx > 0 && ny > 0 && nz > 0))
        return;
    const SAreaAxis xs(0, w, nx, true), ys(0, h, ny, true), zs(0, d, nz, true);
    // Tap t of target column i is source column i0 + t, weighted as AverageAxes weighs it; the
    // taps past a column's last, and the columns that pad the rows to whole vectors, weigh 0.
    int taps = 1;
    // The widest column sets the number of taps. A column covering source indices 2 .. 4 needs 4 -
    // 2 + 1 = 3.
    for (const SAxisSample& sx : xs.at)
        taps = std::max(taps, sx.i1 - sx.i0 + 1);
    // Rounds up to a multiple of four: 10 columns give a stride of 12, two of them padding.
    const int stride = (nx + 3) / 4 * 4;
    std::vector<double> weight(size_t(taps) * size_t(stride), 0.0);
    for (int t = 0; t < taps; ++t)
        for (int i = 0; i < nx; ++i) {
            const SAxisSample& sx = xs.at[size_t(i)];
            weight[size_t(t) * size_t(stride) + size_t(i)] = sx.i0 + t <= sx.i1 ? xs.Weight(sx, sx.i0 + t) : 0.0;
        }
    const bool avx2 = UseAvx2();
    // The bands divide the target slices, and each band writes only its own. The axes and weights
    // are shared but only read. If bands run at the same time, row is called from several of them
    // and must allow that.
    ForEachRowBand(nz, 1, [&](int first, int last) {
#if QOR_HAVE_AVX2_CLONES
        if (avx2) {
            AverageRowsAvx2(row, xs, ys, zs, taps, stride, weight.data(), h, dst, first, last);
            return;
        }
#endif
        (void)avx2;
        AverageRows(row, xs, ys, zs, taps, stride, weight.data(), h, dst, first, last);
    });
}

// Averages x and z while y is copied, so the source and target must have equally many rows; any
// other combination writes nothing.
template <class T>
void ResampleXZ(const T* src, int w, int h, int d, const CCube<int>& region, T* dst, int dw, int dh, int dd,
                const CCube<int>& dregion)
{
    SPlan p;
    if (!MakePlan(w, h, d, region, dw, dh, dd, dregion, &p) || !(p.Sx > p.Tx && p.Sz > p.Tz && p.Sy == p.Ty))
        return;
    AverageAxes(src, w, h, p, dst, dw, dh, true, false, true);
}

template <class T>
void ResampleYZ(const T* src, int w, int h, int d, const CCube<int>& region, T* dst, int dw, int dh, int dd,
                const CCube<int>& dregion)
{
    SPlan p;
    if (!MakePlan(w, h, d, region, dw, dh, dd, dregion, &p) || !(p.Sy > p.Ty && p.Sz > p.Tz && p.Sx == p.Tx))
        return;
    AverageAxes(src, w, h, p, dst, dw, dh, false, true, true);
}

// Changes the depth only, with equal widths and heights required: equal depths copy, a smaller
// target averages, a larger one interpolates between slices.
template <class T>
void ResampleZ(const T* src, int w, int h, int d, const CCube<int>& region, T* dst, int dw, int dh, int dd,
               const CCube<int>& dregion)
{
    SPlan p;
    if (!MakePlan(w, h, d, region, dw, dh, dd, dregion, &p) || p.Sx != p.Tx || p.Sy != p.Ty)
        return;
    if (p.Sz == p.Tz) {
        ImgCopy3D(src, w, h, d, p.s, dst, dw, dh, dd, p.t);
    } else if (p.Sz > p.Tz) {
        AverageAxes(src, w, h, p, dst, dw, dh, false, false, true);
    } else {
        // The map starts at p.s.z0, so its indices are absolute slice numbers. That is why column
        // below points at slice 0 and not at the region's first slice.
        const CAxisMap zs(p.s.z0, p.Sz, p.Tz);
        const ptrdiff_t slice = ptrdiff_t(w) * h;
        for (int k = 0; k < p.Tz; ++k) {
            const SAxisSample at = zs.At(k);
            for (int j = 0; j < p.Sy; ++j) {
                const T* column = src + VoxelOffset(w, h, p.s.x0, p.s.y0 + j, 0);
                T* out = dst + VoxelOffset(dw, dh, p.t.x0, p.t.y0 + j, p.t.z0 + k);
                // The step from one sample to the next along z is a whole source slice.
                for (int i = 0; i < p.Sx; ++i)
                    out[i] = StorePixel<T>(zs.Value(column + i, slice, at));
            }
        }
    }
}

// Treats each xz plane as an image with row length w * h, so the 2D pass along y changes the
// depth. The region gives the present depth and newDepth the wanted one, counted from r.z0; the
// callers here pass a depth that fits their target box.
template <class T>
void ResampleZInPlace(T* vol, int w, int h, int d, const CCube<int>& region, int newDepth)
{
    const CCube<int> r = ClipToVolume(w, h, d, region);
    if (r.IsEmpty())
        return;
    const CRect<int> plane(r.x0, r.z0, r.x1, r.z1);
    EachXZPlane(vol, w, r.y0, r.y1, [&](T* img) { ResampleYInPlace(img, w * h, d, plane, newDepth); });
}

template <class T>
void ResampleZCubicInPlace(T* vol, int w, int h, int d, const CCube<int>& region, int newDepth, const double* basis)
{
    const CCube<int> r = ClipToVolume(w, h, d, region);
    if (r.IsEmpty())
        return;
    const CRect<int> plane(r.x0, r.z0, r.x1, r.z1);
    EachXZPlane(vol, w, r.y0, r.y1, [&](T* img) { ResampleYCubicInPlace(img, w * h, d, plane, newDepth, basis); });
}

template <class T>
void ResampleZSplineInPlace(T* vol, int w, int h, int d, const CCube<int>& region, int newDepth)
{
    const CCube<int> r = ClipToVolume(w, h, d, region);
    if (r.IsEmpty())
        return;
    const CRect<int> plane(r.x0, r.z0, r.x1, r.z1);
    EachXZPlane(vol, w, r.y0, r.y1, [&](T* img) { ResampleYSplineInPlace(img, w * h, d, plane, newDepth); });
}

template <class T>
void ImgResize3DNearest(const T* src, int w, int h, int d, const CCube<int>& region, T* dst, int dw, int dh, int dd,
                        const CCube<int>& dregion)
{
    SPlan p;
    if (!MakePlan(w, h, d, region, dw, dh, dd, dregion, &p))
        return;
    // Equal sizes need no scaling, so the box is copied directly.
    if (p.s.Size() == p.t.Size()) {
        ImgCopy3D(src, w, h, d, p.s, dst, dw, dh, dd, p.t);
        return;
    }
    const double rz = double(p.Sz) / double(p.Tz);
    const CRect<int> from(p.s.x0, p.s.y0, p.s.x1, p.s.y1), to(p.t.x0, p.t.y0, p.t.x1, p.t.y1);
    for (int k = 0; k < p.Tz; ++k) {
        // The position is cut down to a whole slice. With 3 source slices from z0 = 10 and 5
        // target slices, rz = 0.6 and the slices read are 10, 10, 11, 11, 12. The minimum keeps
        // rounding from reaching z1.
        const int z = std::min(int(p.s.z0 + k * rz), p.s.z1 - 1);
        ImgResizeNearest(Slice(src, w, h, z), w, h, from, Slice(dst, dw, dh, p.t.z0 + k), dw, dh, to);
    }
}

template <class T>
void ImgResize3DLinear(const T* src, int w, int h, int d, const CCube<int>& region, T* dst, int dw, int dh, int dd,
                       const CCube<int>& dregion)
{
    SPlan p;
    if (!MakePlan(w, h, d, region, dw, dh, dd, dregion, &p))
        return;
    const CCube<int>& t = p.t;
    // True only for axes that really shrink; equal extents count as not shrinking. Shrinking axes
    // combined with z are averaged together in one pass before another axis grows, so each
    // intermediate box fits inside the target.
    const bool xs = p.Sx > p.Tx, ys = p.Sy > p.Ty, zs = p.Sz > p.Tz;
    if (xs && ys && zs) {
        ResampleXYZ(src, w, h, d, p.s, dst, dw, dh, dd, t);
    } else if (xs && zs) {
        // Here y does not shrink, so its p.Sy rows fit into the target. Going from 100 x 50 x 80
        // to 40 x 60 x 20 first gives 40 x 50 x 20, then y grows from 50 to 60 in each slice.
        ResampleXZ(src, w, h, d, p.s, dst, dw, dh, dd, Block(t, t.x1, t.y0 + p.Sy, t.z1));
        if (p.Sy != p.Ty) {
            const CRect<int> rect(t.x0, t.y0, t.x1, t.y0 + p.Sy);
            EachSlice(dst, dw, dh, t.z0, t.z1, [&](T* s) { ResampleYInPlace(s, dw, dh, rect, p.Ty); });
        }
    } else if (ys && zs) {
        ResampleYZ(src, w, h, d, p.s, dst, dw, dh, dd, Block(t, t.x0 + p.Sx, t.y1, t.z1));
        if (p.Sx != p.Tx) {
            const CRect<int> rect(t.x0, t.y0, t.x0 + p.Sx, t.y1);
            EachSlice(dst, dw, dh, t.z0, t.z1, [&](T* s) { ResampleXInPlace(s, dw, dh, rect, p.Tx); });
        }
    } else if (zs) {
        // Neither x nor y shrinks, so the source-sized rows and columns fit. The x pass comes
        // first and widens the rows, which is why the y rectangle below spans p.Tx columns.
        ResampleZ(src, w, h, d, p.s, dst, dw, dh, dd, Block(t, t.x0 + p.Sx, t.y0 + p.Sy, t.z1));
        if (p.Sx != p.Tx) {
            const CRect<int> rect(t.x0, t.y0, t.x0 + p.Sx, t.y0 + p.Sy);
            EachSlice(dst, dw, dh, t.z0, t.z1, [&](T* s) { ResampleXInPlace(s, dw, dh, rect, p.Tx); });
        }
        if (p.Sy != p.Ty) {
            const CRect<int> rect(t.x0, t.y0, t.x0 + p.Tx, t.y0 + p.Sy);
            EachSlice(dst, dw, dh, t.z0, t.z1, [&](T* s) { ResampleYInPlace(s, dw, dh, rect, p.Ty); });
        }
    } else {
        const CRect<int> from(p.s.x0, p.s.y0, p.s.x1, p.s.y1), to(t.x0, t.y0, t.x1, t.y1);
        // Depth does not shrink here, so p.Sz finished slices fit at the front of the target box,
        // and the z pass spreads them over p.Tz. It has to come last, because it reads those
        // slices.
        for (int k = 0; k < p.Sz; ++k)
            ImgResizeLinear(Slice(src, w, h, p.s.z0 + k), w, h, from, Slice(dst, dw, dh, t.z0 + k), dw, dh, to);
        ResampleZInPlace(dst, dw, dh, dd, Block(t, t.x1, t.y1, t.z0 + p.Sz), p.Tz);
    }
}

template <class T>
void ImgResize3DCubic(const T* src, int w, int h, int d, const CCube<int>& region, T* dst, int dw, int dh, int dd,
                      const CCube<int>& dregion, const double* basis)
{
    SPlan p;
    if (!MakePlan(w, h, d, region, dw, dh, dd, dregion, &p))
        return;
    const CCube<int>& t = p.t;
    // An axis goes through the cubic passes chosen here only if it grows and has at least 4
    // samples. Growing from 3 to 10 or shrinking from 10 to 5 falls to the linear or averaging
    // passes.
    const auto qualifies = [](int s, int n) { return n > s && s >= 4; };
    const bool qx = qualifies(p.Sx, p.Tx), qy = qualifies(p.Sy, p.Ty), qz = qualifies(p.Sz, p.Tz);
    if (qz) {
        const CRect<int> from(p.s.x0, p.s.y0, p.s.x1, p.s.y1), to(t.x0, t.y0, t.x1, t.y1);
        for (int k = 0; k < p.Sz; ++k)
            ImgResizeCubic(Slice(src, w, h, p.s.z0 + k), w, h, from, Slice(dst, dw, dh, t.z0 + k), dw, dh, to, basis);
        ResampleZCubicInPlace(dst, dw, dh, dd, Block(t, t.x1, t.y1, t.z0 + p.Sz), p.Tz, basis);
    } else if (qx && qy) {
        // Depth is settled first, by copy, average or linear steps, so that the cubic passes below
        // find all p.Tz slices filled.
        ResampleZ(src, w, h, d, p.s, dst, dw, dh, dd, Block(t, t.x0 + p.Sx, t.y0 + p.Sy, t.z1));
        const CRect<int> first(t.x0, t.y0, t.x0 + p.Sx, t.y0 + p.Sy), second(t.x0, t.y0, t.x0 + p.Tx, t.y0 + p.Sy);
        EachSlice(dst, dw, dh, t.z0, t.z1, [&](T* s) { ResampleXCubicInPlace(s, dw, dh, first, p.Tx, basis); });
        EachSlice(dst, dw, dh, t.z0, t.z1, [&](T* s) { ResampleYCubicInPlace(s, dw, dh, second, p.Ty, basis); });
    } else if (qx) {
        // The block keeps the source width, so the linear resize leaves x alone and settles y and
        // z. From 64 x 100 x 100 to 128 x 50 x 50 it yields 64 x 50 x 50, and the cubic pass then
        // takes x to 128.
        ImgResize3DLinear(src, w, h, d, p.s, dst, dw, dh, dd, Block(t, t.x0 + p.Sx, t.y1, t.z1));
        const CRect<int> rect(t.x0, t.y0, t.x0 + p.Sx, t.y1);
        EachSlice(dst, dw, dh, t.z0, t.z1, [&](T* s) { ResampleXCubicInPlace(s, dw, dh, rect, p.Tx, basis); });
    } else if (qy) {
        ImgResize3DLinear(src, w, h, d, p.s, dst, dw, dh, dd, Block(t, t.x1, t.y0 + p.Sy, t.z1));
        const CRect<int> rect(t.x0, t.y0, t.x1, t.y0 + p.Sy);
        EachSlice(dst, dw, dh, t.z0, t.z1, [&](T* s) { ResampleYCubicInPlace(s, dw, dh, rect, p.Ty, basis); });
    } else {
        ImgResize3DLinear(src, w, h, d, p.s, dst, dw, dh, dd, t);
    }
}

template <class T>
void ImgResize3DSpline(const T* src, int w, int h, int d, const CCube<int>& region, T* dst, int dw, int dh, int dd,
                       const CCube<int>& dregion)
{
    SPlan p;
    if (!MakePlan(w, h, d, region, dw, dh, dd, dregion, &p))
        return;
    const CCube<int>& t = p.t;
    // As in the cubic resize, but 3 samples are enough.
    const auto qualifies = [](int s, int n) { return n > s && s >= 3; };
    const bool qx = qualifies(p.Sx, p.Tx), qy = qualifies(p.Sy, p.Ty), qz = qualifies(p.Sz, p.Tz);
    const CRect<int> from(p.s.x0, p.s.y0, p.s.x1, p.s.y1);
    // Works on every target slice t.z0 .. t.z1 - 1, so the depth must be final before this or
    // splineY runs. The rectangle describes the data present at that moment, before x grows.
    const auto splineX = [&](const CRect<int>& rect) {
        EachSlice(dst, dw, dh, t.z0, t.z1, [&](T* s) { ResampleXSplineInPlace(s, dw, dh, rect, p.Tx); });
    };
    const auto splineY = [&](const CRect<int>& rect) {
        EachSlice(dst, dw, dh, t.z0, t.z1, [&](T* s) { ResampleYSplineInPlace(s, dw, dh, rect, p.Ty); });
    };
    if (qx && qy && qz) {
        // All three axes grow, so the source box fits into the target's corner. The z pass then
        // runs on the smallest cross-section, y on source-wide rows, and x last over the full p.Ty
        // rows.
        ImgCopy3D(src, w, h, d, p.s, dst, dw, dh, dd, Block(t, t.x0 + p.Sx, t.y0 + p.Sy, t.z0 + p.Sz));
        ResampleZSplineInPlace(dst, dw, dh, dd, Block(t, t.x0 + p.Sx, t.y0 + p.Sy, t.z0 + p.Sz), p.Tz);
        splineY(CRect<int>(t.x0, t.y0, t.x0 + p.Sx, t.y0 + p.Sy));
        splineX(CRect<int>(t.x0, t.y0, t.x0 + p.Sx, t.y0 + p.Ty));
    } else if (qx && qz) {
        // y does not qualify, so each slice is resized along y while it is read from the source.
        // The width stays p.Sx, and the same rectangle serves splineX once the depth has grown.
        const CRect<int> to(t.x0, t.y0, t.x0 + p.Sx, t.y1);
        for (int k = 0; k < p.Sz; ++k)
            ResampleY(Slice(src, w, h, p.s.z0 + k), w, h, from, Slice(dst, dw, dh, t.z0 + k), dw, dh, to);
        ResampleZSplineInPlace(dst, dw, dh, dd, Block(t, t.x0 + p.Sx, t.y1, t.z0 + p.Sz), p.Tz);
        splineX(to);
    } else if (qy && qz) {
        const CRect<int> to(t.x0, t.y0, t.x1, t.y0 + p.Sy);
        for (int k = 0; k < p.Sz; ++k)
            ResampleX(Slice(src, w, h, p.s.z0 + k), w, h, from, Slice(dst, dw, dh, t.z0 + k), dw, dh, to);
        ResampleZSplineInPlace(dst, dw, dh, dd, Block(t, t.x1, t.y0 + p.Sy, t.z0 + p.Sz), p.Tz);
        splineY(to);
    } else if (qz) {
        // Only z qualifies: x and y are finished slice by slice, then the spline spreads the p.Sz
        // slices over the depth.
        const CRect<int> to(t.x0, t.y0, t.x1, t.y1);
        for (int k = 0; k < p.Sz; ++k)
            ImgResizeLinear(Slice(src, w, h, p.s.z0 + k), w, h, from, Slice(dst, dw, dh, t.z0 + k), dw, dh, to);
        ResampleZSplineInPlace(dst, dw, dh, dd, Block(t, t.x1, t.y1, t.z0 + p.Sz), p.Tz);
    } else if (qx && qy) {
        ResampleZ(src, w, h, d, p.s, dst, dw, dh, dd, Block(t, t.x0 + p.Sx, t.y0 + p.Sy, t.z1));
        splineY(CRect<int>(t.x0, t.y0, t.x0 + p.Sx, t.y0 + p.Sy));
        splineX(CRect<int>(t.x0, t.y0, t.x0 + p.Sx, t.y0 + p.Ty));
    } else if (qx) {
        ImgResize3DLinear(src, w, h, d, p.s, dst, dw, dh, dd, Block(t, t.x0 + p.Sx, t.y1, t.z1));
        splineX(CRect<int>(t.x0, t.y0, t.x0 + p.Sx, t.y1));
    } else if (qy) {
        ImgResize3DLinear(src, w, h, d, p.s, dst, dw, dh, dd, Block(t, t.x1, t.y0 + p.Sy, t.z1));
        splineY(CRect<int>(t.x0, t.y0, t.x1, t.y0 + p.Sy));
    } else {
        ImgResize3DLinear(src, w, h, d, p.s, dst, dw, dh, dd, t);
    }
}

template <class T>
void ImgResize3D(const T* src, int w, int h, int d, const CCube<int>& region, T* dst, int dw, int dh, int dd,
                 const CCube<int>& dregion, int method)
{
    SPlan p;
    if (method < 0 || method > 4 || !MakePlan(w, h, d, region, dw, dh, dd, dregion, &p))
        return;
    // Passes write into dst before all of src has been read, so shared voxels would be overwritten
    // too early. On overlap the call is reported and dst is left unchanged.
    if (VoxelsOverlap(src, w, h, p.s, dst, dw, dh, p.t)) {
        ReportOverlap("ImgResize3D");
        return;
    }
    switch (method) {
    case 0:
        ImgResize3DNearest(src, w, h, d, p.s, dst, dw, dh, dd, p.t);
        break;
    case 1:
        ImgResize3DLinear(src, w, h, d, p.s, dst, dw, dh, dd, p.t);
        break;
    case 2:
    case 3: {
        // Method 2 uses the B-spline table, whose curve smooths and need not pass through the
        // samples; method 3 uses Catmull-Rom, whose curve does pass through them.
        const double* table = method == 2 ? kCubicBSplineBasis : kCatmullRomBasis;
        double basis[16];
        std::copy(table, table + 16, basis);
        ImgResize3DCubic(src, w, h, d, p.s, dst, dw, dh, dd, p.t, basis);
        break;
    }
    // Only method 4 gets here, since other values were turned away above.
    default:
        ImgResize3DSpline(src, w, h, d, p.s, dst, dw, dh, dd, p.t);
        break;
    }
}

// The templates are defined in this source file, so other files can link only against the
// instances named here. A new voxel type needs its own line.
#define QOR_RESIZE3D_LINEAR(T)                                                                                 \
    template void ImgResize3DLinear<T>(const T*, int, int, int, const CCube<int>&, T*, int, int, int,          \
                                       const CCube<int>&);                                                     \
    template void ResampleXYZ<T>(const T*, int, int, int, const CCube<int>&, T*, int, int, int, const CCube<int>&); \
    template void ResampleXZ<T>(const T*, int, int, int, const CCube<int>&, T*, int, int, int, const CCube<int>&); \
    template void ResampleYZ<T>(const T*, int, int, int, const CCube<int>&, T*, int, int, int, const CCube<int>&); \
    template void ResampleZ<T>(const T*, int, int, int, const CCube<int>&, T*, int, int, int, const CCube<int>&);  \
    template void ResampleZInPlace<T>(T*, int, int, int, const CCube<int>&, int);
// The linear family exists for 8-bit and 16-bit voxels; the instances after it, including the
// ImgResize3D dispatcher, are for 8-bit voxels only.
QOR_RESIZE3D_LINEAR(unsigned char)
QOR_RESIZE3D_LINEAR(unsigned short)
#undef QOR_RESIZE3D_LINEAR

template void ImgResize3D<unsigned char>(const unsigned char*, int, int, int, const CCube<int>&, unsigned char*, int,
                                         int, int, const CCube<int>&, int);
template void ImgResize3DNearest<unsigned char>(const unsigned char*, int, int, int, const CCube<int>&,
                                                unsigned char*, int, int, int, const CCube<int>&);
template void ImgResize3DCubic<unsigned char>(const unsigned char*, int, int, int, const CCube<int>&, unsigned char*,
                                              int, int, int, const CCube<int>&, const double*);
template void ImgResize3DSpline<unsigned char>(const unsigned char*, int, int, int, const CCube<int>&, unsigned char*,
                                               int, int, int, const CCube<int>&);
template void ResampleZCubicInPlace<unsigned char>(unsigned char*, int, int, int, const CCube<int>&, int,
                                                   const double*);
template void ResampleZSplineInPlace<unsigned char>(unsigned char*, int, int, int, const CCube<int>&, int);
template void ResampleXYZRows<unsigned char>(const std::function<const unsigned char*(int, int)>&, int, int, int,
                                             unsigned char*, int, int, int);

}  // namespace QOR
