#pragma once
// The two figure objects whose marks are flat overlay shapes rather than GL geometry in data
// space: the curve (markers, error bars and a polyline) and the 2D vector map (arrows). While
// drawing, each data point is projected to window coordinates (y down from the top edge, as the
// shapes expect) with the matrices current at the start of the call, so marker sizes, widths,
// dashes and arrow heads stay in pixels whatever the zoom. WriteEPS writes the shapes as the last
// Draw placed them; only a plain curve line (a GL line strip) goes through the feedback buffer.
#include <ostream>
#include <vector>

#include "Geom2D/Pt2D.h"
#include "Scene/MeshObject.h"
#include "Shape/LineDisp.h"
#include "Shape/PolyDisp.h"
#include "Shape/PtDisp.h"

namespace QOR {

// Curve figure: Y n >= 1 values; X empty (then 0, 1, ..., n-1) or n values; Z, when it holds
// exactly n values, the full length of a symmetric error bar at each point.
class CCurve2D : public CMeshObject {
public:
    CCurve2D() = default;
    CCurve2D(const CCurve2D& o) = default;
    CCurve2D& operator=(const CCurve2D& o) = default;

    CGLObject* Clone() const override { return new CCurve2D(*this); }

    // False for an index outside the document, another figure type, a failed base read, empty Y
    // or an X that is neither empty nor of Y's count.
    bool Read(int i, const CNebFile& doc) override;
    // The GL line strip (when the line is not a polyline shape), then in window pixels the
    // polyline, the error bars and the markers of every Sample-th point.
    void Draw(const CSize2D<int>& canvas) override;
    // Records the GL line strip's segments for EPS pages.
    void DrawFB(const CSize2D<int>& canvas) override;
    // The shapes of the last Draw as EPS commands, y flipped onto the page.
    void WriteEPS(std::ostream& os, const CSize2D<int>& canvas) override;

    void DrawGradColorEdge() const;
    // True when the curve line is the polyline shape: edges shown, solid edge colour (table -1)
    // and a line width above 0 or a dashed style.
    bool UsingLineDisp() const;

protected:
    bool HasErrorBars() const { return !m_vY.empty() && m_vZ.size() == m_vY.size(); }

    CPolyDisp m_LineDisp;
    std::vector<CPtDisp> m_vPtDisp;
    std::vector<CLineDisp> m_vErrDisp;   // per point: the bar, its top cap, its bottom cap
};

// 2D vector map figure: Z holds the grid's width W and height H (positive whole numbers); X and Y
// the W x H vector components, row by row with the top row first: value k belongs to column
// k mod W and row k div W and is drawn at x = column, y = H - 1 - row. Each arrow is 0.07 H long
// in data units; its colour index comes from the vector's length.
class CVectorMap2D : public CMeshObject {
public:
    CVectorMap2D() = default;
    // The arrows are not copied: a copy is read before it is drawn or written.
    CVectorMap2D(const CVectorMap2D& o);
    CVectorMap2D& operator=(const CVectorMap2D& o) = default;

    CGLObject* Clone() const override { return new CVectorMap2D(*this); }

    // False for an index outside the document, another figure type, a failed base read, empty X,
    // Y of another count, a Z that is not two positive whole numbers W and H with W H values.
    bool Read(int i, const CNebFile& doc) override;
    // The arrows of the sampled grid points, in window pixels.
    void Draw(const CSize2D<int>& canvas) override;
    // The range of vector lengths, which the colour bar shows.
    void GetMinMax(float* min, float* max) const override;
    void WriteEPS(std::ostream& os, const CSize2D<int>& canvas) override;

protected:
    // Calls visit(k, column, row from the bottom) for the sampled grid points whose arrow is not
    // zero, in row and column order.
    template <class Visit>
    void ForSampledArrows(Visit visit) const;

    float m_fMinMag = 0;
    float m_fMaxMag = 1;
    std::vector<CPt2D<float>> m_vArrow;
    std::vector<CLineDisp> m_vArrowDisp;
};

}  // namespace QOR
