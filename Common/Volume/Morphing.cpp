#include "Volume/Morphing.h"

#include "Filter/Resize.h"
#include "Foundation/Binder.h"
#include "Foundation/Report.h"
#include "Image/ImgCopy.h"
#include "Image/ImgStatistics.h"
#include "Segment/BoundingShape.h"
#include "Volume/IsoSurface.h"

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

// The block of the two silhouettes, nx x ny x nz voxels, inside an array padded by pad zero
// voxels on every side (pad 0: the block itself); 127 where both pixels are object.
template <class T, class V>
EMorphCarve CarveMorph(const T* image1, int w1, int h1, const CRect<int>& region1, const T* image2, int w2, int h2,
                       const CRect<int>& region2, bool differ, int pad, std::vector<V>* volume, int* nx, int* ny,
                       int* nz)
{
    SSilhouette<T> first, second;
    if (!FindSilhouette(image1, w1, h1, region1, differ, &first) ||
        !FindSilhouette(image2, w2, h2, region2, differ, &second))
        return EMorphCarve::NoObject;
    try {
        const int64_t W1 = first.rect.Width(), H1 = first.rect.Height();
        const int64_t W2 = second.rect.Width(), H2 = second.rect.Height();
        if (H1 < H2 && !second.ResampleTo(int(W2 * H1 / H2), int(H1)))
            return EMorphCarve::NoObject;
        if (H2 < H1 && !first.ResampleTo(int(W1 * H2 / H1), int(H2)))
            return EMorphCarve::NoObject;
        const int sx = first.rect.Width(), sy = second.rect.Width(), sz = first.rect.Height();
        // The size in 64 bits before anything is allocated.
        const int64_t px = int64_t(sx) + 2 * int64_t(pad), py = int64_t(sy) + 2 * int64_t(pad),
                      pz = int64_t(sz) + 2 * int64_t(pad);
        if (px * py * pz >= (int64_t(1) << 31))
            return EMorphCarve::NoMemory;
        volume->assign(size_t(px * py * pz), V(0));
        *nx = sx;
        *ny = sy;
        *nz = sz;
        // Per slice: the first image's row gives the object columns of every y row; a y row whose
        // second-image pixel is background stays 0.
        std::vector<V> row(static_cast<size_t>(sx));
        V* v = volume->data();
        for (int i = 0; i < sz; ++i) {
            for (int j = 0; j < sx; ++j)
                row[size_t(j)] = first.Background(j, i) ? V(0) : V(127);
            V* slice = v + size_t(i + pad) * size_t(px * py);
            for (int k = 0; k < sy; ++k)
                if (!second.Background(k, i))
                    std::copy(row.begin(), row.end(), slice + size_t(k + pad) * size_t(px) + size_t(pad));
        }
    } catch (const std::bad_alloc&) {
        volume->clear();
        return EMorphCarve::NoMemory;
    }
    return EMorphCarve::Done;
}

}  // namespace

template <class T, class V>
bool ImgMorphing(const T* image1, int w1, int h1, const CRect<int>& region1, const T* image2, int w2, int h2,
                 const CRect<int>& region2, bool differ, std::vector<V>* volume, int* nx, int* ny, int* nz)
{
    const EMorphCarve r =
        CarveMorph(image1, w1, h1, region1, image2, w2, h2, region2, differ, 0, volume, nx, ny, nz);
    if (r == EMorphCarve::NoMemory)
        ReportError("ImgMorphing", "Insufficient memory.");
    return r == EMorphCarve::Done;
}

template <class T>
bool ImgMorphing(const T* image1, int w1, int h1, const CRect<int>& region1, const T* image2, int w2, int h2,
                 const CRect<int>& region2, bool differ, int gap, int window, std::vector<float>* triangles)
{
    triangles->clear();
    gap = std::max(gap, 1);
    window = std::max(window, 1);
    const int v = gap + window;
    // Carved straight into the padded block: one volume in memory, not two.
    std::vector<unsigned char> padded;
    int nx = 0, ny = 0, nz = 0;
    const EMorphCarve r =
        CarveMorph(image1, w1, h1, region1, image2, w2, h2, region2, differ, v, &padded, &nx, &ny, &nz);
    if (r == EMorphCarve::NoObject) {
        ReportError("ImgMorphing", "No object in an image.");
        return false;
    }
    if (r == EMorphCarve::NoMemory) {
        ReportError("ImgMorphing", "Insufficient memory.");
        return false;
    }
    const int px = nx + 2 * v, py = ny + 2 * v, pz = nz + 2 * v;
    if (ImgIsoSurface(padded.data(), px, py, pz, CCube<int>(0, 0, 0, px, py, pz), 1.0, 1.0, 1.0, (unsigned char)64, gap,
                      window, triangles) == 0)
        return false;
    // Mirror z so that the images' top rows come out on top; swapping two corners keeps the
    // normals pointing out.
    const float top = float(pz - 1);
    std::vector<float>& t = *triangles;
    for (size_t i = 0; i + 8 < t.size(); i += 9) {
        for (int c = 0; c < 3; ++c)
            std::swap(t[i + size_t(c)], t[i + 6 + size_t(c)]);
        for (int c = 0; c < 3; ++c)
            t[i + 2 + 3 * size_t(c)] = top - t[i + 2 + 3 * size_t(c)];
    }
    return true;
}

template bool ImgMorphing<float, unsigned char>(const float*, int, int, const CRect<int>&, const float*, int, int,
                                                const CRect<int>&, bool, std::vector<unsigned char>*, int*, int*, int*);
template bool ImgMorphing<char, unsigned char>(const char*, int, int, const CRect<int>&, const char*, int, int,
                                               const CRect<int>&, bool, std::vector<unsigned char>*, int*, int*, int*);
template bool ImgMorphing<float>(const float*, int, int, const CRect<int>&, const float*, int, int, const CRect<int>&,
                                 bool, int, int, std::vector<float>*);
template bool ImgMorphing<char>(const char*, int, int, const CRect<int>&, const char*, int, int, const CRect<int>&,
                                bool, int, int, std::vector<float>*);

}  // namespace QOR
