// The voxel mesh nester: parts, orientations, placement and results.
#include "Pack/PackMesh.h"

#include "Volume/VolumeDistance.h"
#include "Volume/Voxelise.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace QOR {

namespace {

int Cells(double v)
{
    return v >= 0 ? int(std::min(v, 1e9)) : 0;  // NaN gives 0
}

}  // namespace

template <class T>
void CPackMesh<T>::SetPackingInfo(EPackSequence seq, int x, int y, int z, bool turn, bool floorPlacement,
                                  double toBin, double toPart)
{
    if (std::isnan(toBin) || std::isnan(toPart))
        return;
    const double d = std::max(toBin, 0.0);
    const long long minSide = 2LL * (long long)std::min(d, 1e9) + 1;
    if (minSide > z || minSide > x || minSide > y || !(toPart < 1e6))
        return;
    // The free runs of a fresh bin are counted in int.
    const long long grow = 2LL * (std::max(int(std::max(toPart, 0.0) * 0.5 - 0.5), 0) - int(d + 0.5));
    if ((long long)(x + grow) * (y + grow) * z > 0x7fffffffLL)
        return;
    sequence = seq;
    partToBin = d;
    partToPart = std::max(toPart, 0.0);
    margin = int(d + 0.5);
    halfGap = std::max(int(std::min(partToPart, 1e9) * 0.5 - 0.5), 0);
    // The working frame is the bin less the margin, widened by half a gap per side because a
    // part's grown box may reach into the margin. With toBin 2 and toPart 3, margin is 2 and
    // halfGap 1, so x = 100 gives workX 98.
    workX = x - 2 * (margin - halfGap);
    workY = y - 2 * (margin - halfGap);
    depthZ = z;
    turning = turn;
    floor = floorPlacement;
    binCount = 0;
    nextPart = 0;
    totalVolume = 0;
    parts.clear();
    regions.clear();
    freeCubes.clear();
    occupied.clear();
}

// Each call inserts four records, one per quarter turn, even for an unusable mesh, because Count
// and the 4 * p + r indexing depend on it. Records without voxels keep w == 0, which FindBestSpace
// skips.
template <class T>
void CPackMesh<T>::AddMesh(const T* vertices, int n)
{
    const int index = Count();
    const int hh = halfGap;
    // The caller's vertices stay as they are: the part is moved and turned in a copy.
    std::vector<float> v;
    bool valid = vertices && n >= 9;
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    if (valid) {
        const int used = n - n % 3;
        v.assign(vertices, vertices + used);
        for (int k = 0; k < 3; ++k) {
            lo[k] = hi[k] = v[size_t(k)];
        }
        for (int i = 0; i < used; ++i) {
            const double c = v[size_t(i)];
            if (!std::isfinite(c))
                valid = false;
            lo[i % 3] = std::min(lo[i % 3], c);
            hi[i % 3] = std::max(hi[i % 3], c);
        }
    }
    double cx = 0, cy = 0, cz = 0;
    int lenX = 0, lenY = 0, lenZ = 0;
    if (valid) {
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = float(double(v[i]) - lo[i % 3] + hh);
        cx = hi[0] - lo[0];
        cy = hi[1] - lo[1];
        cz = hi[2] - lo[2];
        lenX = Cells(cx + 2) + 2 * hh;
        lenY = Cells(cy + 2) + 2 * hh;
        lenZ = Cells(cz + 2) + 2 * hh;
    }
    std::vector<SMeshP> records;
    for (int i = 0; i < 4; ++i) {
        records.emplace_back(index, i);
        SMeshP& rec = records.back();
        if (!valid || (i > 0 && !turning))
            continue;
        // Each turn builds on the vertices of the one before, so it must run before the fit test
        // can skip this orientation. The offset sends y = hh to cy + hh and y = cy + hh to hh,
        // which keeps the gap on both sides.
        if (i > 0) {
            for (size_t k = 0; k + 1 < v.size(); k += 3) {
                const float x = v[k], y = v[k + 1];
                v[k] = float(cy + 2 * hh - y);
                v[k + 1] = x;
            }
            std::swap(cx, cy);
            std::swap(lenX, lenY);
        }
        // The fit is tested before any grid is sized, so an oversized part allocates nothing.
        if (lenX > workX || lenY > workY || lenZ > depthZ)
            continue;
        const CCube<int> cube(0, 0, 0, lenX, lenY, lenZ);
        scratch.grid.assign(size_t(lenX) * size_t(lenY) * size_t(lenZ), 0);
        ImgMaskMesh<char>(scratch.grid.data(), lenX, lenY, lenZ, cube, v.data(), int(v.size()), true);
        if (hh >= 1) {
            scratch.grid2.resize(scratch.grid.size());
            ImgDilation3D(scratch.grid.data(), lenX, lenY, lenZ, cube, scratch.grid2.data(), lenX, lenY, lenZ, cube,
                          char(2), partToPart * 0.5);
            scratch.grid.swap(scratch.grid2);
        }
        // The box is rounded tighter than the grid: with hh = 1, cx = 10.4 gives lenX 14 but w 13,
        // while cx = 10.6 gives 14 for both.
        rec.w = Cells(cx + 1.5) + 2 * hh;
        rec.h = Cells(cy + 1.5) + 2 * hh;
        rec.d = Cells(cz + 1.5) + 2 * hh;
        rec.CalcSegm(scratch.grid.data(), lenX, lenY, lenZ);
        if (i == 0)
            totalVolume += rec.volume;
    }
    // The part goes before the first earlier part whose key is smaller.
    auto key = [&](const SMeshP& r) -> std::tuple<double, double, double> {
        switch (sequence) {
        case ePackArea: return {double(r.w) * r.h, 0, 0};
        case ePackVolume: return {r.volume, 0, 0};
        case ePackWidth: return {r.w, r.d, r.h};
        case ePackHeight: return {r.h, r.d, r.w};
        case ePackDepth: return {r.d, r.h, r.w};
        default: return {0, 0, 0};
        }
    };
    size_t at = parts.size();
    const auto mine = key(records[0]);
    // Keys are kept in falling order, and equal keys stay in order of arrival because only a
    // strictly smaller key stops the search.
    for (size_t p = 0; p < parts.size(); p += 4)
        if (key(parts[p]) < mine) {
            at = p;
            break;
        }
    parts.insert(parts.begin() + long(at), std::make_move_iterator(records.begin()),
                 std::make_move_iterator(records.end()));
}

// No free region is larger than the whole working frame, so inserting it in front keeps regions
// sorted by falling volume, and its index is 0. The bin number doubles as the index into occupied.
template <class T>
int CPackMesh<T>::GenNewBin()
{
    regions.insert(regions.begin(), SMeshS());
    SMeshS fresh(binCount, workX, workY, depthZ);
    regions.front().Swap(fresh);
    freeCubes.insert(freeCubes.begin(), SCbS(binCount, CCube<int>(0, 0, 0, workX, workY, depthZ)));
    occupied.emplace_back();
    ++binCount;
    return 0;
}

// Chooses the smallest free region that takes the part and collects the orientations to try there.
// Until one is found, the list holds the orientations that fit an empty bin, ready for a new one.
template <class T>
int CPackMesh<T>::FindBestSpace(int p, std::vector<int>* orientations)
{
    orientations->clear();
    int result = -1;
    for (int r = 0; r < 4; ++r) {
        const SMeshP& rec = parts[size_t(4 * p + r)];
        if (rec.w == 0 || rec.w > workX || rec.h > workY || rec.d > depthZ)
            continue;
        if (result == -1)
            orientations->push_back(r);
        // Needs regions sorted largest first. With volumes 900, 400 and 120 and a part of 300,
        // first is index 2, so the search starts at 400 and goes on to 900.
        const auto first = std::partition_point(regions.begin(), regions.end(),
                                                [&](const SMeshS& s) { return !SMeshS::CmpVS(rec.volume, s); });
        const int start = int(first - regions.begin()) - 1;
        if (start < 0 || start < result)
            continue;
        for (int k = start; k >= 0; --k) {
            // This orientation fits no region smaller than the chosen one. It is added without a
            // fit test, since FindBestPosition gets no positions from it if it does not fit.
            if (k == result) {
                orientations->push_back(r);
                break;
            }
            if (regions[size_t(k)].CanPack(rec, floor)) {
                orientations->clear();
                result = k;
                orientations->push_back(r);
                break;
            }
        }
    }
    if (result != -1)
        return result;
    if (orientations->empty())
        return -1;
    return GenNewBin();
}

// Ranks the candidate corners by the top of the bin's occupied box after placing, then by that
// box's volume, then by the residual sizes from freeCubes, where the lexicographically larger list
// wins.
template <class T>
bool CPackMesh<T>::FindBestPosition(int p, const std::vector<int>& orientations, int b)
{
    const SMeshS& region = regions[size_t(b)];
    const int bin = region.bin;
    const CCube<int>& occ = occupied[size_t(bin)];
    SCurBest best;
    std::vector<CPt3D<int>> positions;
    std::vector<double> res;
    for (int r : orientations) {
        const SMeshP& rec = parts[size_t(4 * p + r)];
        region.GetAllPackPos(occ.z1, rec, floor, &positions);
        for (const CPt3D<int>& q : positions) {
            const CCube<int> cube(q.x, q.y, q.z, q.x + rec.w, q.y + rec.h, q.z + rec.d);
            const CCube<int> box = cube | occ;
            const double vol = double(box.Width()) * box.Height() * box.Depth();
            const double bestVol = double(best.box.Width()) * best.box.Height() * best.box.Depth();
            if (best.orientation < 0 || box.z1 < best.box.z1 || (box.z1 == best.box.z1 && vol < bestVol)) {
                best.Set(r, cube, box);
            } else if (box.z1 == best.box.z1 && vol == bestVol) {
                // Residuals are computed only on a tie; an empty list means that best was set
                // without them.
                if (best.residual.empty())
                    SCbS::ResidualSpaceSize(freeCubes, 0, best.cube, bin, &best.residual);
                SCbS::ResidualSpaceSize(freeCubes, 0, cube, bin, &res);
                if (std::lexicographical_compare(best.residual.begin(), best.residual.end(), res.begin(), res.end()))
                    best.Set(r, cube, box, &res);
            }
        }
    }
    if (best.orientation < 0)
        return false;
    SMeshP& chosen = parts[size_t(4 * p + best.orientation)];
    chosen.bin = bin;
    chosen.x = best.cube.x0;
    chosen.y = best.cube.y0;
    chosen.z = best.cube.z0;
    // The placed orientation moves to the first of the part's four slots, where UpdateSpaceList,
    // GetUsage and GetPackedInfo look for it.
    if (best.orientation != 0)
        chosen.Swap(parts[size_t(4 * p)]);
    return true;
}

template <class T>
void CPackMesh<T>::UpdateSpaceList(int p, int b)
{
    const SMeshP& rec = parts[size_t(4 * p)];
    const CCube<int> cube = rec.BoundingCube();
    occupied[size_t(rec.bin)] |= cube;
    std::vector<SMeshS> fresh;
    regions[size_t(b)].Update(rec, floor, &fresh);
    // What is left of region b takes its place. Update returns it largest first, so both halves
    // are sorted as inplace_merge requires, and the order FindBestSpace searches by is kept.
    regions.erase(regions.begin() + b);
    const size_t old = regions.size();
    for (SMeshS& s : fresh) {
        regions.emplace_back();
        regions.back().Swap(s);
    }
    std::inplace_merge(regions.begin(), regions.begin() + long(old), regions.end(), SMeshS::CmpV);
    SCbS::UpdateSpaceList(freeCubes, 0, cube, rec.bin);
}

// Takes the next n parts and can be called again to go on: with 10 parts, three calls of Pack(4)
// handle 4, 4 and 2. A part that finds no place keeps bin == -1 and nextPart moves past it.
template <class T>
void CPackMesh<T>::Pack(int n)
{
    if (n < 0 || workX <= 0 || nextPart >= Count())
        return;
    std::vector<int> orientations;
    int p = nextPart;
    for (; p < Count() && p < nextPart + n; ++p) {
        const int b = FindBestSpace(p, &orientations);
        if (b != -1 && FindBestPosition(p, orientations, b))
            UpdateSpaceList(p, b);
    }
    nextPart = p;
}

template <class T>
double CPackMesh<T>::GetUsage() const
{
    if (totalVolume == 0 || binCount == 0)
        return 0;
    double placed = 0;
    for (size_t p = 0; p < parts.size(); p += 4)
        if (parts[p].bin >= 0)
            placed += parts[p].volume;
    // The placed volumes include the voxels added by growing for the gap, and they are set against
    // the working frame, not the full bin.
    return placed / (double(workX) * binCount * workY * depthZ);
}

template <class T>
void CPackMesh<T>::GetPackedInfo(std::vector<CPt3D<int>>* info, std::vector<CPt3D<int>>* positions) const
{
    const size_t n = parts.size() / 4;
    if (info)
        info->resize(n);
    if (positions)
        positions->resize(n);
    for (size_t p = 0; p < n; ++p) {
        const SMeshP& r = parts[4 * p];
        if (info)
            (*info)[p] = CPt3D<int>(r.index, r.bin, r.orientation);
        // The working frame starts at margin - halfGap in the bin and the mesh starts halfGap
        // inside its grown box, so the halfGap terms cancel and x + margin remains.
        if (positions)
            (*positions)[p] = CPt3D<int>(r.x + margin, r.y + margin, r.z);
    }
}

template class CPackMesh<float>;

}  // namespace QOR
