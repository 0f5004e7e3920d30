// Tool > Geometry, second group: outer corners, hulls, bounding boxes, circles and polygons of
// every object, and the Delaunay triangulation and k-d partition of the objects' centroids, drawn
// as the window's shapes.
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <wx/intl.h>

#include "Foundation/Binder.h"
#include "Geom2D/Hull.h"
#include "Geom2D/Nearest.h"
#include "Geom2D/RectRot.h"
#include "Segment/BoundingShape.h"
#include "Segment/Boundary.h"
#include "Segment/Labeling.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYTool.h"
#include "VY/VYToolGeom.h"

namespace {

// Measures labelled objects and draws the shapes over the source window instead of creating a
// result frame. VYGeomMeasure labels the image into an integer map and visits the labels one by
// one, gathering either a shape per object or a list of centroids. For the centroid commands a
// second stage builds triangles or split lines from the whole list. The handler turns the answer
// into arguments, clears the old shapes, and draws from the returned SVYGeomResult, whose filled
// lists depend on the command id.
const double kVYGeomShapePi = 3.141592653589793;



}  // namespace

int VYGeomAngleDegrees(double radians)
{
    const double d = radians * 180 / kVYGeomShapePi;
    // The limit is tested before rounding because lround has no defined result for NaN or values
    // beyond its range; those give 0. For example 0.5236 rad is 30.0 degrees and returns 30.
    return std::isfinite(d) && std::fabs(d) < 1e9 ? static_cast<int>(std::lround(d)) : 0;
}

// *result is replaced at the very end, so a refused id or an allocation exception leaves it as it
// was.
bool VYGeomMeasure(int id, const float* img, int w, int h, float threshold, int connectivity, int minSize,
                   int maxSize, double angle, SVYGeomResult* result)
{
    if (id < EVYCmd::ToolGeomOthersOuterCorners || id > EVYCmd::ToolGeomOthersKDTreeSpacePartition)
        return false;
    // For this command the third number of the answer is the angle. Without the reset, "127 1 30"
    // would also be taken as a minimum size and drop objects under 30 pixels.
    if (id == EVYCmd::ToolGeomOthersFixedAngleBoundingBox)
        minSize = maxSize = 0;
    SVYGeomResult r;
    const QOR::CRect<int> whole(0, 0, w, h);
    std::vector<int> labels(size_t(w) * size_t(h), 0);
    std::vector<QOR::CRect<int>> rects;
    r.n = QOR::ImgLabeling(img, w, h, whole, labels.data(), w, h, whole,
                           QOR::binder2nd(std::greater<float>(), threshold), connectivity, minSize, maxSize, &rects,
                           static_cast<std::vector<int>*>(nullptr));
    using SClock = std::chrono::steady_clock;
    SClock::duration spent{};
    const int* L = labels.data();
    for (int k = 1; k <= r.n; ++k) {
        const QOR::CRect<int>& rect = rects[size_t(k) - 1];
        // Selects the pixels of label k, so parts of other objects inside the same bounding
        // rectangle do not count.
        const auto is = QOR::binder2nd(std::equal_to<int>(), k);
        SVYGeomObject o;
        const SClock::time_point start = SClock::now();
        switch (id) {
        case EVYCmd::ToolGeomOthersOuterCorners: o.bFound = QOR::ImgOuterCorners(L, w, h, rect, is, &o.points) > 0; break;
        case EVYCmd::ToolGeomOthersConvexHull: o.bFound = QOR::ImgConvexHull(L, w, h, rect, is, &o.points) > 0; break;
        case EVYCmd::ToolGeomOthersFixedAngleBoundingBox:
        case EVYCmd::ToolGeomOthersSmallestBoundingBox: {
            QOR::CSize2D<double> size;
            o.bFound = id == EVYCmd::ToolGeomOthersFixedAngleBoundingBox ? QOR::ImgBoundingBox(L, w, h, rect, is, angle, &o.centre, &size)
                                  : QOR::ImgMinBoundingBox(L, w, h, rect, is, &o.centre, &size, &o.angle);
            // ImgBoundingBox takes the angle as input, whereas the smallest box search writes the
            // one it found to o.angle. Storing it here lets the drawing code treat both boxes
            // alike.
            if (id == EVYCmd::ToolGeomOthersFixedAngleBoundingBox)
                o.angle = angle;
            o.width = size.width;
            o.height = size.height;
            break;
        }
        case EVYCmd::ToolGeomOthersSmallestBoundingCircle: o.bFound = QOR::ImgMinBoundingCircle(L, w, h, rect, is, &o.centre, &o.radius); break;
        case EVYCmd::ToolGeomOthersSmallestBoundingPolygon: o.bFound = QOR::ImgMinBoundingPolygon(L, w, h, rect, is, &o.points) > 0; break;
        // The id range was checked on entry, so just the triangulation and k-d commands arrive
        // here.
        default: {
            double cx = 0, cy = 0;
            // Centroids are rounded to whole pixels by adding 0.5 and truncating: 12.4 gives 12,
            // 12.5 gives 13. An object without a centroid adds nothing, so the index in this list
            // need not be its label minus 1.
            if (QOR::ImgCentroid(L, w, h, rect, is, &cx, &cy))
                r.centroids.emplace_back(static_cast<int>(cx + 0.5), static_cast<int>(cy + 0.5));
            // Continues the for loop, not the switch. It skips the timing and the push_back below,
            // so objects stays empty for the centroid commands and their time excludes the
            // centroids.
            continue;
        }
        }
        spent += SClock::now() - start;
        r.objects.push_back(std::move(o));
    }
    const SClock::time_point start = SClock::now();
    const int m = static_cast<int>(r.centroids.size());
    // A triangle needs three points; with fewer centroids the list stays empty and the handler
    // reports 0 triangles.
    if (id == EVYCmd::ToolGeomOthersDelaunayTriangulation && m >= 3)
        QOR::DelaunayTriangulation(r.centroids.data(), m, &r.triangles);
    if (id == EVYCmd::ToolGeomOthersKDTreeSpacePartition && m > 0) {
        // The unique_ptr owns the tree and deletes it at the end of this block, after the split
        // lines have been written to r.
        const std::unique_ptr<QOR::CKDNode<int, 2>> tree(QOR::ConstructKDTree(r.centroids.data(), m));
        QOR::KDTreePartition(tree.get(), whole, &r.splits);
    }
    // Relies on the two centroid commands having the highest ids in the range. The shape commands
    // have already summed their time inside the loop.
    if (id >= EVYCmd::ToolGeomOthersDelaunayTriangulation)
        spent += SClock::now() - start;
    r.microseconds = std::chrono::duration_cast<std::chrono::microseconds>(spent).count();
    *result = std::move(r);
    return true;
}

void CVYFrame::OnToolGeomOthers(wxCommandEvent& event)
{
    const int id = event.GetId();
    // The same id range as in VYGeomMeasure, which is why its return value is not looked at below.
    if (id < EVYCmd::ToolGeomOthersOuterCorners || id > EVYCmd::ToolGeomOthersKDTreeSpacePartition || m_FltImg.IsEmpty())
        return;
    const wxString caption = Caption(id);
    const wxString answer =
        id == EVYCmd::ToolGeomOthersFixedAngleBoundingBox ? ToolAsk(wxGetTranslation("Enter threshold, connectivity and bounding box angle.\n\nExample: 127 "
                                              "1 30 (Pixels > 127 are object.\n8-neighbor labeling, angle: 30 "
                                              "degree)\n"),
                             caption, "127 1 30")
                   : ToolAsk(wxGetTranslation(kVYLabelingPrompt), caption, "127 1");
    if (answer.empty())
        return;
    const QOR::CToken tokens = VYAnswerTokens(answer);
    // Old shapes go once an answer has been accepted, so cancelling the prompt keeps them. They
    // are already gone if the measurement then runs out of memory.
    m_DispMgr.Clear(-1);
    EndCreateShape();
    const int W = m_FltImg.Width(), H = m_FltImg.Height();
    SVYGeomResult r;
    try {
        // The third number is passed twice, as minimum size and as an angle converted to radians
        // (30 becomes 0.5236). VYGeomMeasure uses the one that suits the id.
        VYGeomMeasure(id, m_FltImg.Data(), W, H, tokens.ToFloat(0, 0), tokens.ToInt(0, 1), tokens.ToInt(0, 2),
                      tokens.ToInt(0, 3), tokens.ToDouble(0, 2) * kVYGeomShapePi / 180, &r);
    } catch (const std::bad_alloc&) {
        ToolNoMemory();
        return;
    }
    const QOR::SColor red(255, 0, 0), blue(0, 200, 255), green(0, 255, 100);
    // Empty for the triangulation and k-d commands, which are drawn further below from centroids,
    // triangles and splits.
    for (const SVYGeomObject& o : r.objects) {
        if (!o.bFound)
            continue;
        switch (id) {
        case EVYCmd::ToolGeomOthersOuterCorners:
            for (const QOR::CPt2D<int>& p : o.points)
                m_DispMgr.AddPoint(p, 0, 1, red, false);
            break;
        case EVYCmd::ToolGeomOthersConvexHull:
            m_DispMgr.AddPolygon(QOR::CPoly2D<int>(o.points), true, QOR::SColor(127, 255, 0), false);
            for (const QOR::CPt2D<int>& p : o.points)
                m_DispMgr.AddPoint(p, 0, 2, red, false);
            break;
        case EVYCmd::ToolGeomOthersFixedAngleBoundingBox:
        case EVYCmd::ToolGeomOthersSmallestBoundingBox: {
            // The measured extent is enlarged by one pixel for both drawing and text: a width of 9
            // is shown as 10.0.
            const double bw = o.width + 1, bh = o.height + 1;
            const int index = m_DispMgr.AddRectRot(QOR::CRectRot<double>(o.centre, bw, bh, o.angle), blue, false);
            m_DispMgr.SetInfo(index, wxString::Format("W: %.1f\nH: %.1f\nAngle: %d", bw, bh,
                                                      VYGeomAngleDegrees(o.angle)));
            break;
        }
        case EVYCmd::ToolGeomOthersSmallestBoundingCircle: {
            // Just the drawn circle is enlarged. A measured radius of 12.5 is drawn as 13.5 but
            // reported as 12.50.
            const int index = m_DispMgr.AddCircle(QOR::CCircle<double>(o.centre, o.radius + 1), blue, false);
            m_DispMgr.SetInfo(index, wxString::Format("Center: (%.1f, %.1f)\nRadius: %.2f", o.centre.x, o.centre.y,
                                                      o.radius));
            break;
        }
        // In practice the smallest bounding polygon, since the centroid commands leave no objects
        // to loop over.
        default: m_DispMgr.AddPolygon(QOR::CPoly2D<int>(o.points), true, blue, false); break;
        }
    }
    const int ms = static_cast<int>(r.microseconds / 1000);
    if (id == EVYCmd::ToolGeomOthersDelaunayTriangulation) {
        // Three consecutive indices form a triangle: 12 indices make 4, and triangle 1 uses
        // entries 3, 4 and 5.
        const int T = static_cast<int>(r.triangles.size() / 3);
        for (int t = 0; t < T; ++t) {
            // The indices point into r.centroids, so that list must keep its order between
            // measuring and drawing.
            const QOR::CPt2D<int> tri[3] = {r.centroids[size_t(r.triangles[size_t(3 * t)])],
                                            r.centroids[size_t(r.triangles[size_t(3 * t + 1)])],
                                            r.centroids[size_t(r.triangles[size_t(3 * t + 2)])]};
            m_DispMgr.AddPolygon(QOR::CPoly2D<int>(tri, 3), true, green, false);
        }
        for (const QOR::CPt2D<int>& p : r.centroids)
            m_DispMgr.AddPoint(p, 8, 6, red, false);
        m_DispMgr.AddText(wxString::Format(wxGetTranslation("Time: %dms, %d objects; %d triangles"), ms, r.n, T));
    } else if (id == EVYCmd::ToolGeomOthersKDTreeSpacePartition) {
        for (const QOR::CLine2D<int>& line : r.splits)
            m_DispMgr.AddLine(line, green, false);
        for (const QOR::CPt2D<int>& p : r.centroids)
            m_DispMgr.AddPoint(p, 8, 6, red, false);
        m_DispMgr.AddText(wxString::Format(wxGetTranslation("K-D Tree: %dms, %d objects"), ms, r.n));
    } else {
        // r.n counts the labelled objects, including those for which no shape was found and
        // nothing was drawn.
        m_DispMgr.AddText(wxString::Format(wxGetTranslation("Time: %dms, %d objects"), ms, r.n));
    }
    UpdateDisp(false, 0);
}
