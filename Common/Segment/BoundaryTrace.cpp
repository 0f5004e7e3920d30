/*
 * Outlines objects and holes by labelling the same padded image twice, once for pixels above the
 * threshold and once for the rest. Each labelling yields components whose contours are followed
 * one at a time and moved back to region coordinates. Both passes add to one list, which is then
 * thinned of outlines lying close to longer ones and smoothed into the caller's polylines. The
 * label buffer is shared, so the first pass must be collected before the second begins.
 */
#include "Segment/BoundaryTrace.h"

#include "Filter/PathTrace.h"
#include "Foundation/Binder.h"
#include "Foundation/Report.h"
#include "Image/ImgStatistics.h"
#include "Image/Region.h"
#include "Segment/Boundary.h"
#include "Segment/Labeling.h"

#include <cstddef>
#include <functional>
#include <new>

namespace QOR {

namespace {

// Appends the ordered outline of every component of the label image, except the component that
// owns the frame (the label of the padded image's corner, 0 when the frame belongs to none).
void CollectOutlines(const std::vector<int>& labels, int pw, int ph, const std::vector<CRect<int>>& rects,
                     std::vector<std::vector<CPt2D<int>>>* outlines)
{
    // All frame pixels hold the same value, so the corner's label speaks for the whole frame.
    // Labels start at 1, so a corner label of 0 skips nothing.
    const int frameLabel = labels[0];
    std::vector<CPt2D<int>> outline;
    for (size_t k = 1; k <= rects.size(); ++k) {
        if (int(k) == frameLabel)
            continue;
        ImgBoundaryOrdered(labels.data(), pw, ph, rects[k - 1], binder2nd(std::equal_to<int>(), int(k)), &outline);
        // Removes the one-pixel padding offset. Components without the frame have no pixel in the
        // band, so the shifted points stay within 0..W - 1 and 0..H - 1.
        for (CPt2D<int>& p : outline)
            p -= CPt2D<int>(1, 1);
        outlines->push_back(outline);
    }
}

}  // namespace

template <class TS, class TP>
int ImgTraceBoundary(const TS* src, int w, int h, const CRect<int>& roi, TS threshold, int passes,
                     std::vector<std::vector<CPt2D<TP>>>* polylines)
{
    const CRect<int> r = ClipToImage(w, h, roi);
    polylines->clear();
    if (r.IsEmpty())
        return 0;
    const int W = r.Width(), H = r.Height(), pw = W + 2, ph = H + 2;
    const TS m = ImgBoundaryMean(src, w, h, r);
    std::vector<TS> padded;
    std::vector<int> labels;
    try {
        // Everything is filled with the border mean, then the region is copied over the inside,
        // which leaves the mean in the outer band only.
        padded.assign(size_t(pw) * size_t(ph), m);
        labels.assign(padded.size(), 0);
    } catch (const std::bad_alloc&) {
        ReportError("ImgTraceBoundary", "Insufficient memory.");
        return 0;
    }
    for (int y = 0; y < H; ++y) {
        const TS* s = src + size_t(r.top + y) * size_t(w) + size_t(r.left);
        // Row y lands one row down and one column in: for W = 3, pw is 5 and row 0 starts at index
        // 6.
        std::copy(s, s + W, padded.begin() + std::ptrdiff_t(size_t(y + 1) * size_t(pw) + 1));
    }
    const CRect<int> all(0, 0, pw, ph);
    std::vector<CRect<int>> rects;
    std::vector<std::vector<CPt2D<int>>> outlines;
    ImgLabeling(padded.data(), pw, ph, all, labels.data(), pw, ph, all, binder2nd(std::greater<TS>(), threshold), 1, 0,
                0, &rects, nullptr);
    CollectOutlines(labels, pw, ph, rects, &outlines);
    // The complementary test turns holes into components of their own, so their outlines run
    // through the hole's pixels and not through the object around it.
    ImgLabeling(padded.data(), pw, ph, all, labels.data(), pw, ph, all, binder2nd(std::less_equal<TS>(), threshold), 1,
                0, 0, &rects, nullptr);
    CollectOutlines(labels, pw, ph, rects, &outlines);

    // Objects and holes are thinned together, so a hole's outline can also be dropped for lying
    // close to its object's.
    RemoveNearbyShortPath(&outlines);
    std::vector<bool> closed;
    SmoothTracedPaths(outlines, passes, polylines, &closed);
    return static_cast<int>(polylines->size());
}

template int ImgTraceBoundary<char, float>(const char*, int, int, const CRect<int>&, char, int,
                                           std::vector<std::vector<CPt2D<float>>>*);
template int ImgTraceBoundary<float, float>(const float*, int, int, const CRect<int>&, float, int,
                                            std::vector<std::vector<CPt2D<float>>>*);
template int ImgTraceBoundary<float, double>(const float*, int, int, const CRect<int>&, float, int,
                                             std::vector<std::vector<CPt2D<double>>>*);

}  // namespace QOR
