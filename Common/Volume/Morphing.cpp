#include "Volume/Morphing.h"

#include "Filter/Resize.h"
#include "Foundation/Binder.h"
#include "Foundation/Report.h"
#include "Image/ImgCopy.h"
#include "Image/ImgStatistics.h"
#include "Segment/BoundingShape.h"
#include "Volume/IsoSurface.h"
#include "Volume/VolumeReference.h"
#include "Volume/VolumeResize.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <utility>

namespace QOR {

namespace {

// The object rule of one image: mid level and side.
template <class T>
struct SObjectRule {
    T mid{};
    int side = 0;

    // (p - m) s > 0: float in single precision, char in integers.
    bool Background(T p) const
    {
        if constexpr (std::is_same_v<T, char>)
            return (int(static_cast<signed char>(p)) - int(static_cast<signed char>(mid))) * side > 0;
        else
            return (p - mid) * T(side) > 0;
    }
};

template <class T>
SObjectRule<T> ObjectRule(const T* img, int w, int h, const CRect<int>& r, bool differ)
{
    T lo{}, hi{};
    ImgMinMax(img, w, h, r, &lo, &hi);
    SObjectRule<T> rule;
    if constexpr (std::is_same_v<T, char>)
        rule.mid = char((int(static_cast<signed char>(lo)) + int(static_cast<signed char>(hi))) / 2);
    else
        rule.mid = (lo + hi) * 0.5f;
    const T border = ImgBoundaryMean(img, w, h, r);
    const bool above = ComparePixels(std::greater<T>(), border, rule.mid);
    const bool below = ComparePixels(std::less<T>(), border, rule.mid);
    rule.side = above ? 1 : below ? -1 : 0;
    if (!differ)
        rule.side = -rule.side;
    return rule;
}

// The bounding rectangle of the object's pixels strictly beyond the mid level.
template <class T>
CRect<int> ObjectRect(const T* img, int w, int h, const CRect<int>& r, const SObjectRule<T>& rule)
{
    if (rule.side == -1)
        return ImgBoundingRect(img, w, h, r, binder2nd<std::greater<T>>(std::greater<T>(), rule.mid));
    return ImgBoundingRect(img, w, h, r, binder2nd<std::less<T>>(std::less<T>(), rule.mid));
}

// One image with its object rectangle; a resampled copy is owned here.
template <class T>
struct SSilhouette {
    const T* img = nullptr;
    int w = 0, h = 0;
    CRect<int> rect;
    SObjectRule<T> rule;
    std::vector<T> resampled;

    // Resamples the rectangle to width x height (linear) and makes the copy the image. False,
    // without a message, for a width of 0; std::bad_alloc when the copy cannot be held.
    bool ResampleTo(int width, int height)
    {
        if (width < 1)
            return false;
        std::vector<T> copy(size_t(width) * size_t(height));
        ImgResize(img, w, h, rect, copy.data(), width, height, CRect<int>(0, 0, width, height), 1);
        resampled.swap(copy);
        img = resampled.data();
        w = width;
        h = height;
        rect = CRect<int>(0, 0, width, height);
        return true;
    }
    bool Background(int column, int row) const
    {
        return rule.Background(img[size_t(rect.top + row) * size_t(w) + size_t(rect.left + column)]);
    }
    // Row row of the rectangle: out[column] = object ? object : 0 for its columns.
    template <class V>
    void ObjectRow(int row, V object, V* out) const
    {
        const T* line = img + size_t(rect.top + row) * size_t(w) + size_t(rect.left);
        const int width = rect.Width();
        for (int column = 0; column < width; ++column)
            out[column] = rule.Background(line[column]) ? V(0) : object;
    }
};

template <class T>
bool FindSilhouette(const T* img, int w, int h, const CRect<int>& region, bool differ, SSilhouette<T>* s)
{
    const CRect<int> r = CRect<int>(0, 0, w, h) & region;
    if (r.IsEmpty())
        return false;
    s->img = img;
    s->w = w;
    s->h = h;
    s->rule = ObjectRule(img, w, h, r, differ);
    s->rect = ObjectRect(img, w, h, r, s->rule);
    return !s->rect.IsEmpty();
}

// What carving the block came to.
enum class EMorphCarve { Done, NoObject, NoMemory };

// The two silhouettes brought to one height (the taller one resampled): nx, ny, nz are then the
// first's width, the second's width and their height.
template <class T>
EMorphCarve MatchSilhouettes(const T* image1, int w1, int h1, const CRect<int>& region1, const T* image2, int w2,
                             int h2, const CRect<int>& region2, bool differ, SSilhouette<T>* first,
                             SSilhouette<T>* second)
{
    if (!FindSilhouette(image1, w1, h1, region1, differ, first) ||
        !FindSilhouette(image2, w2, h2, region2, differ, second))
        return EMorphCarve::NoObject;
    try {
        const int64_t W1 = first->rect.Width(), H1 = first->rect.Height();
        const int64_t W2 = second->rect.Width(), H2 = second->rect.Height();
        if (H1 < H2 && !second->ResampleTo(int(W2 * H1 / H2), int(H1)))
            return EMorphCarve::NoObject;
        if (H2 < H1 && !first->ResampleTo(int(W1 * H2 / H1), int(H2)))
            return EMorphCarve::NoObject;
    } catch (const std::bad_alloc&) {
        return EMorphCarve::NoMemory;
    }
    return EMorphCarve::Done;
}

// The voxel count of the block padded by pad on every side, in 64 bits; the block must count
// fewer than 2^31 voxels.
template <class T>
int64_t PaddedVoxels(const SSilhouette<T>& first, const SSilhouette<T>& second, int pad)
{
    return (int64_t(first.rect.Width()) + 2 * int64_t(pad)) * (int64_t(second.rect.Width()) + 2 * int64_t(pad)) *
           (int64_t(first.rect.Height()) + 2 * int64_t(pad));
}

// The first silhouette's rows as voxel rows of the block padded by pad: row i (of the block's
// height) holds 127 where the first image's pixel (j, i) is object, at x = pad + j, else 0.
template <class T, class V>
std::vector<V> FirstSilhouetteRows(const SSilhouette<T>& first, int pad)
{
    const int sx = first.rect.Width(), sz = first.rect.Height();
    const size_t px = size_t(sx) + 2 * size_t(pad);
    std::vector<V> rows(px * size_t(sz), V(0));
    for (int i = 0; i < sz; ++i)
        first.ObjectRow(i, V(127), rows.data() + size_t(i) * px + size_t(pad));
    return rows;
}

// The block of two matched silhouettes inside an array padded by pad zero voxels on every side
// (pad 0: the block itself); 127 where both pixels are object.
template <class T, class V>
EMorphCarve CarveMatched(const SSilhouette<T>& first, const SSilhouette<T>& second, int pad, std::vector<V>* volume)
{
    try {
        const int sy = second.rect.Width(), sz = first.rect.Height();
        // The size in 64 bits before anything is allocated.
        if (PaddedVoxels(first, second, pad) >= (int64_t(1) << 31))
            return EMorphCarve::NoMemory;
        const size_t px = size_t(first.rect.Width()) + 2 * size_t(pad), py = size_t(sy) + 2 * size_t(pad);
        const std::vector<V> rows = FirstSilhouetteRows<T, V>(first, pad);
        volume->assign(px * py * (size_t(sz) + 2 * size_t(pad)), V(0));
        // Per slice: the first image's row gives the object columns of every y row; a y row whose
        // second-image pixel is background stays 0.
        V* v = volume->data();
        for (int i = 0; i < sz; ++i) {
            V* slice = v + size_t(i + pad) * px * py;
            for (int k = 0; k < sy; ++k)
                if (!second.Background(k, i))
                    std::copy(rows.begin() + std::ptrdiff_t(size_t(i) * px),
                              rows.begin() + std::ptrdiff_t(size_t(i + 1) * px), slice + size_t(k + pad) * px);
        }
    } catch (const std::bad_alloc&) {
        volume->clear();
        return EMorphCarve::NoMemory;
    }
    return EMorphCarve::Done;
}

template <class T, class V>
EMorphCarve CarveMorph(const T* image1, int w1, int h1, const CRect<int>& region1, const T* image2, int w2, int h2,
                       const CRect<int>& region2, bool differ, std::vector<V>* volume, int* nx, int* ny, int* nz)
{
    SSilhouette<T> first, second;
    const EMorphCarve matched =
        MatchSilhouettes(image1, w1, h1, region1, image2, w2, h2, region2, differ, &first, &second);
    if (matched != EMorphCarve::Done)
        return matched;
    const EMorphCarve carved = CarveMatched(first, second, 0, volume);
    if (carved == EMorphCarve::Done) {
        *nx = first.rect.Width();
        *ny = second.rect.Width();
        *nz = first.rect.Height();
    }
    return carved;
}

// The mesh form's surface of the padded block, as the spacing form of ImgIsoSurface makes it.
// When the sampling grid is coarser than the voxels along every axis, the block is not built:
// its resampling reads each voxel row straight from the first silhouette's rows (or skips it as
// zeros where the second silhouette is background). pad: gap + window.
template <class T>
EMorphCarve MorphSurface(const T* image1, int w1, int h1, const CRect<int>& region1, const T* image2, int w2, int h2,
                         const CRect<int>& region2, bool differ, int gap, int window, bool reference,
                         std::vector<float>* triangles, int* depth, bool* surface)
{
    SSilhouette<T> first, second;
    const EMorphCarve matched =
        MatchSilhouettes(image1, w1, h1, region1, image2, w2, h2, region2, differ, &first, &second);
    if (matched != EMorphCarve::Done)
        return matched;
    const int pad = gap + window;
    if (PaddedVoxels(first, second, pad) >= (int64_t(1) << 31))
        return EMorphCarve::NoMemory;
    const int nx = first.rect.Width(), ny = second.rect.Width(), nz = first.rect.Height();
    const int px = nx + 2 * pad, py = ny + 2 * pad, pz = nz + 2 * pad;
    *depth = pz;
    SIsoGrid grid;
    if (!IsoSurfaceGrid(px, py, pz, 1.0, 1.0, 1.0, gap, &grid)) {
        *surface = false;   // the spacing form said why
        return EMorphCarve::Done;
    }
    if (reference || !(grid.nx < px && grid.ny < py && grid.nz < pz)) {
        std::vector<unsigned char> padded;
        const EMorphCarve carved = CarveMatched(first, second, pad, &padded);
        if (carved != EMorphCarve::Done)
            return carved;
        *surface = ImgIsoSurface(padded.data(), px, py, pz, CCube<int>(0, 0, 0, px, py, pz), 1.0, 1.0, 1.0,
                                 (unsigned char)64, gap, window, triangles) != 0;
        return EMorphCarve::Done;
    }
    std::vector<unsigned char> samples;
    try {
        const std::vector<unsigned char> rows = FirstSilhouetteRows<T, unsigned char>(first, pad);
        // The second silhouette's object pixels, row i of the block's height at [i * ny, (i + 1) * ny).
        std::vector<unsigned char> objectOfSecond(size_t(ny) * size_t(nz));
        for (int i = 0; i < nz; ++i)
            second.ObjectRow(i, (unsigned char)1, objectOfSecond.data() + size_t(i) * size_t(ny));
        samples.resize(size_t(grid.nx) * size_t(grid.ny) * size_t(grid.nz));
        const std::function<const unsigned char*(int, int)> row = [&](int y, int z) -> const unsigned char* {
            const int i = z - pad, k = y - pad;
            if (i < 0 || i >= nz || k < 0 || k >= ny || !objectOfSecond[size_t(i) * size_t(ny) + size_t(k)])
                return nullptr;
            return rows.data() + size_t(i) * size_t(px);
        };
        ResampleXYZRows(row, px, py, pz, samples.data(), grid.nx, grid.ny, grid.nz);
    } catch (const std::bad_alloc&) {
        return EMorphCarve::NoMemory;
    }
    *surface = ImgIsoSurfaceOfGrid(&samples, grid, (unsigned char)64, window, triangles) != 0;
    return EMorphCarve::Done;
}

template <class T>
bool MorphingMesh(const T* image1, int w1, int h1, const CRect<int>& region1, const T* image2, int w2, int h2,
                  const CRect<int>& region2, bool differ, int gap, int window, std::vector<float>* triangles,
                  bool reference)
{
    triangles->clear();
    gap = std::max(gap, 1);
    window = std::max(window, 1);
    int pz = 0;
    bool surface = false;
    const EMorphCarve r = MorphSurface(image1, w1, h1, region1, image2, w2, h2, region2, differ, gap, window,
                                       reference, triangles, &pz, &surface);
    if (r == EMorphCarve::NoObject) {
        ReportError("ImgMorphing", "No object in an image.");
        return false;
    }
    if (r == EMorphCarve::NoMemory) {
        ReportError("ImgMorphing", "Insufficient memory.");
        return false;
    }
    if (!surface)
        return false;
    // Mirror z so that the images' top rows come out on top; swapping two corners keeps the
    // normals pointing out.
    const float top = float(pz - 1);
    float* t = triangles->data();
    const size_t n = triangles->size() / 9 * 9;
    for (size_t i = 0; i < n; i += 9) {
        float* c = t + i;
        const float x0 = c[0], y0 = c[1], z0 = c[2];
        c[0] = c[6], c[1] = c[7], c[2] = top - c[8];
        c[5] = top - c[5];
        c[6] = x0, c[7] = y0, c[8] = top - z0;
    }
    return true;
}

}  // namespace

template <class T, class V>
bool ImgMorphing(const T* image1, int w1, int h1, const CRect<int>& region1, const T* image2, int w2, int h2,
                 const CRect<int>& region2, bool differ, std::vector<V>* volume, int* nx, int* ny, int* nz)
{
    const EMorphCarve r = CarveMorph(image1, w1, h1, region1, image2, w2, h2, region2, differ, volume, nx, ny, nz);
    if (r == EMorphCarve::NoMemory)
        ReportError("ImgMorphing", "Insufficient memory.");
    return r == EMorphCarve::Done;
}

template <class T>
bool ImgMorphing(const T* image1, int w1, int h1, const CRect<int>& region1, const T* image2, int w2, int h2,
                 const CRect<int>& region2, bool differ, int gap, int window, std::vector<float>* triangles)
{
    return MorphingMesh(image1, w1, h1, region1, image2, w2, h2, region2, differ, gap, window, triangles, false);
}

template <class T>
bool ImgMorphingReference(const T* image1, int w1, int h1, const CRect<int>& region1, const T* image2, int w2, int h2,
                          const CRect<int>& region2, bool differ, int gap, int window, std::vector<float>* triangles)
{
    return MorphingMesh(image1, w1, h1, region1, image2, w2, h2, region2, differ, gap, window, triangles, true);
}

template bool ImgMorphing<float, unsigned char>(const float*, int, int, const CRect<int>&, const float*, int, int,
                                                const CRect<int>&, bool, std::vector<unsigned char>*, int*, int*, int*);
template bool ImgMorphing<char, unsigned char>(const char*, int, int, const CRect<int>&, const char*, int, int,
                                               const CRect<int>&, bool, std::vector<unsigned char>*, int*, int*, int*);
template bool ImgMorphing<float>(const float*, int, int, const CRect<int>&, const float*, int, int, const CRect<int>&,
                                 bool, int, int, std::vector<float>*);
template bool ImgMorphing<char>(const char*, int, int, const CRect<int>&, const char*, int, int, const CRect<int>&,
                                bool, int, int, std::vector<float>*);
template bool ImgMorphingReference<float>(const float*, int, int, const CRect<int>&, const float*, int, int,
                                          const CRect<int>&, bool, int, int, std::vector<float>*);
template bool ImgMorphingReference<char>(const char*, int, int, const CRect<int>&, const char*, int, int,
                                         const CRect<int>&, bool, int, int, std::vector<float>*);

}  // namespace QOR
