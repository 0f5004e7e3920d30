/*
 * Turns curve and vector-map figures into marks on the canvas and into EPS commands. Read checks
 * the figure's arrays, then prepares limits, colour indices and one shape slot per value. Draw
 * projects the sampled data points to window pixels, stores the results in those slots and draws
 * them between PrepareGLWorld and RestoreGLWorld. WriteEPS projects nothing: it clones the slots
 * as they stand, so it needs an earlier Draw with the same canvas and sampling. A curve line that
 * is not a polyline shape takes another path, as a GL strip on screen and as DrawFB's segments for
 * a page.
 */
#include "Scene/Curve2D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <fstream>

#include <GL/gl.h>

#include "Figure/NebFile.h"
#include "Image/ImgStatistics.h"
#include "Scene/FigureColor.h"
#include "Scene/GLState.h"
#include "Scene/VertexFB.h"
#include "Shape/GroupDisp.h"

namespace QOR {

namespace {

// Projects data points to overlay coordinates: window pixels, y down from the canvas's top edge.
class CWinProjector {
public:
    explicit CWinProjector(const CSize2D<int>& canvas) : m_nHeight(canvas.height)
    {
        // The matrices are copied once here, so later changes to the GL state do not move points
        // projected through this object.
        glGetFloatv(GL_MODELVIEW_MATRIX, m_fMV);
        glGetFloatv(GL_PROJECTION_MATRIX, m_fPj);
        glGetFloatv(GL_VIEWPORT, m_fVP);
    }
    CPt2D<double> operator()(float x, float y) const
    {
        float w[3];
        GetWinCoord(x, y, 0, m_fMV, m_fPj, m_fVP, w);
        // GL counts window y from the bottom: on a canvas 600 high, a window y of 590 becomes 10.
        return CPt2D<double>(w[0], double(m_nHeight) - w[1]);
    }

private:
    float m_fMV[16], m_fPj[16], m_fVP[4];
    int m_nHeight;
};

// A colour of three floats 0..1 as bytes: the integer part of c * 255 + 0.5.
SColor ByteColor(const float* rgb)
{
    auto byte = [](float c) {
        const double v = double(c) * 255 + 0.5;
        // The comparisons come before the cast because converting an out-of-range double to a byte
        // is undefined. 0.5 gives 128, 1.0 gives 255.5 and is held to 255, and a NaN fails v > 0
        // and gives 0.
        return static_cast<unsigned char>(v > 0 ? (v < 255 ? v : 255) : 0);
    };
    return SColor(byte(rgb[0]), byte(rgb[1]), byte(rgb[2]));
}

// Writes the group's shapes into the EPS page with y flipped, so window coordinates land on the
// page; nothing for an empty group. The shapes write to file streams: a stream of another kind
// is reached by a file-stream object that borrows its buffer.
void WriteGroupEPS(std::ostream& os, CGroupDisp& group, const CSize2D<int>& canvas)
{
    if (group.GetCount() == 0)
        return;
    // Shape y becomes height - y: on a canvas 600 high, y = 100 lands at 500. The gsave and
    // grestore pair keeps the flip from reaching whatever is written to the page afterwards.
    os << "\ngsave\n0 " << canvas.height << " tr\n1 -1 sl\n";
    std::ofstream shim;
    // The qualified name is needed because std::ofstream declares an rdbuf() without parameters
    // that hides this one. Both streams now write to one buffer, so their output stays in order.
    // The shim's own unopened file buffer stays unused, and destroying the shim does not close the
    // buffer of os.
    shim.std::basic_ios<char>::rdbuf(os.rdbuf());
    group.WriteEPS(shim);
    shim.flush();
    os << "grestore\n";
}

}  // namespace

// ---------------------------------------------------------------- curve

bool CCurve2D::Read(int i, const CNebFile& doc)
{
    if (i < 0 || i >= doc.NebCount() || doc.GetHeader(i).nNebType != NebCurve)
        return false;
    if (!CMeshObject::Read(i, doc))
        return false;
    const size_t n = m_vY.size();
    if (n == 0 || (!m_vX.empty() && m_vX.size() != n))
        return false;
    if (m_vX.empty()) {
        m_vX.resize(n);
        for (size_t k = 0; k < n; ++k)
            m_vX[k] = float(k);
    }
    ArrayMinMax(m_vX, &m_fLim[0], &m_fLim[1]);
    ArrayMinMax(m_vY, &m_fLim[2], &m_fLim[3]);
    // The indices are taken before error bars widen the y limits, so colours follow the values
    // alone. With Y from 0 to 10 the value 5 gets index 128, even if a bar of length 4 at 10 later
    // raises the limit to 12.
    m_vColorIdx.resize(n);
    for (size_t k = 0; k < n; ++k)
        m_vColorIdx[k] = ColorIndex(m_vY[k], m_fLim[2], m_fLim[3]);
    m_vPtDisp.resize(n);
    if (HasErrorBars()) {
        m_vErrDisp.resize(3 * n);
        for (size_t k = 0; k < n; ++k) {
            const float lo = m_vY[k] - m_vZ[k] / 2, hi = m_vY[k] + m_vZ[k] / 2;
            if (lo < m_fLim[2])
                m_fLim[2] = lo;
            if (hi > m_fLim[3])
                m_fLim[3] = hi;
        }
    } else {
        m_vErrDisp.clear();
    }
    ValidateLimits();
    return true;
}

bool CCurve2D::UsingLineDisp() const
{
    // This one test divides the line between two paths: when true, Draw and WriteEPS use
    // m_LineDisp; when false, DrawGradColorEdge and DrawFB draw it. Both of those call it too, so
    // the line is not drawn twice.
    return m_bShowEdge && m_nEdgeColorTable == -1 && (m_nLineWidth > 0 || m_nLineStyle != 0);
}

void CCurve2D::Draw(const CSize2D<int>& canvas)
{
    if (!m_bShowEdge && !m_bShowPoint)
        return;
    const SColor edge = ByteColor(m_fEdgeRGB);
    const SColor solidPoint = ByteColor(m_fPointRGB);
    auto pointColor = [&](size_t k) {
        SColor c(0, 0, 0);
        // TableColor leaves its output alone when it fails, so a table number outside the built-in
        // ones gives black markers.
        if (m_nPointColorTable == -1)
            c = solidPoint;
        else
            TableColor(m_nPointColorTable, m_vColorIdx[k], &c);
        return c;
    };

    // Drawn first, while the data-space matrices are in force: the strip passes raw data
    // coordinates to GL, and the pixel shapes then go on top.
    DrawGradColorEdge();

    const bool line = UsingLineDisp();
    const size_t n = m_vY.size(), step = size_t(std::max(1, m_nSample));
    const bool bars = HasErrorBars() && m_vErrDisp.size() == 3 * n;
    if ((!m_bShowPoint && !line && !bars) || m_vPtDisp.size() != n || m_vColorIdx.size() != n)
        return;
    const CWinProjector win(canvas);
    std::vector<CPt2D<double>> polyline;
    for (size_t k = 0; k < n; k += step) {
        const CPt2D<double> p = win(m_vX[k], m_vY[k]);
        if (m_bShowPoint) {
            CPtDisp& marker = m_vPtDisp[k];
            marker.SetPoint(p);
            marker.SetColor(pointColor(k));
            marker.SetBKColor(pointColor(k));
            marker.SetStyle(m_nPointStyle);
            marker.SetSize(m_fPointSize);
            marker.SetLineWidth(m_nLineWidth);
        }
        if (line)
            polyline.push_back(p);
        if (bars) {
            // The upper end mirrors the lower one through the point.
            const CPt2D<double> b = win(m_vX[k], m_vY[k] - m_vZ[k] / 2);
            // Window y grows downwards, so the upper end has the smaller value: a point at y = 100
            // with its lower end at 130 puts the top at 70.
            const double top = 2 * p.y - b.y;
            m_vErrDisp[3 * k].m_Line.SetLine(p.x, top, b.x, b.y);
            m_vErrDisp[3 * k + 1].m_Line.SetLine(p.x - 5, top, p.x + 5, top);
            m_vErrDisp[3 * k + 2].m_Line.SetLine(b.x - 5, b.y, b.x + 5, b.y);
            for (int e = 0; e < 3; ++e) {
                m_vErrDisp[3 * k + e].SetColor(edge);
                m_vErrDisp[3 * k + e].SetLineWidth(m_nLineWidth);
            }
        }
    }

    const CPt2D<int> origin(0, 0);
    // Projection is finished by now; from here to RestoreGLWorld the shapes are drawn from their
    // stored pixel positions. The order is line, error bars, markers, so markers cover the line.
    CShape::PrepareGLWorld(canvas);
    if (line) {
        m_LineDisp = CPolyDisp(polyline, false, edge, false);
        m_LineDisp.SetLineWidth(m_nLineWidth);
        m_LineDisp.SetLineStyle(m_nLineStyle);
        m_LineDisp.glDraw(origin, 1, 1);
    }
    if (bars)
        for (size_t k = 0; k < n; k += step)
            for (int e = 0; e < 3; ++e)
                m_vErrDisp[3 * k + e].glDraw(origin, 1, 1);
    if (m_bShowPoint)
        for (size_t k = 0; k < n; k += step)
            m_vPtDisp[k].glDraw(origin, 1, 1);
    CShape::RestoreGLWorld();
}

void CCurve2D::DrawGradColorEdge() const
{
    if (!m_bShowEdge || UsingLineDisp() || m_vColorIdx.size() != m_vY.size() || m_vX.size() != m_vY.size())
        return;
    const int table = m_nEdgeColorTable;
    const bool perVertex = table != -1;
    if (!perVertex)
        glColor4f(m_fEdgeRGB[0], m_fEdgeRGB[1], m_fEdgeRGB[2], m_fAlpha);
    // Squeezes window depth into 0 to 0.99, so under the usual depth test the line wins over
    // geometry at the same depth drawn with the full range.
    glDepthRange(0, 0.99);
    glBegin(GL_LINE_STRIP);
    const size_t step = size_t(std::max(1, m_nSample));
    for (size_t k = 0; k < m_vY.size(); k += step) {
        if (perVertex) {
            SColor c(0, 0, 0);
            TableColor(table, m_vColorIdx[k], &c);
            glColor4ub(c.r, c.g, c.b, AlphaByte(m_fAlpha));
        }
        glVertex2f(m_vX[k], m_vY[k]);
    }
    glEnd();
}

void CCurve2D::DrawFB(const CSize2D<int>&)
{
    const size_t n = m_vY.size(), step = size_t(std::max(1, m_nSample));
    // A step of n or more leaves a single sampled point and therefore no segment to record.
    if (!m_bShowEdge || UsingLineDisp() || step >= n || m_vColorIdx.size() != n || m_vX.size() != n)
        return;
    if (m_nEdgeColorTable == -1)
        CVertexFB::SetColor(m_fEdgeRGB);
    // With n = 8 and a step of 3 the segments are 0-3 and 3-6. Each takes the colour of its first
    // point. For table -1 the lookup fails and the solid colour set above stays in force.
    for (size_t k = 0; k + step < n; k += step) {
        SColor c;
        if (TableColor(m_nEdgeColorTable, m_vColorIdx[k], &c)) {
            const float rgb[3] = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f};
            CVertexFB::SetColor(rgb);
        }
        CVertexFB::AddLineTok();
        CVertexFB::AddVtx(m_vX[k], m_vY[k], 0);
        CVertexFB::AddVtx(m_vX[k + step], m_vY[k + step], 0);
    }
}

void CCurve2D::WriteEPS(std::ostream& os, const CSize2D<int>& canvas)
{
    if (!m_bShowEdge && !m_bShowPoint)
        return;
    // Shapes are added in Draw's order, so later ones cover earlier ones on the page too. The
    // group gets copies, and the members stay ready for the next Draw.
    CGroupDisp group;
    const size_t n = m_vY.size(), step = size_t(std::max(1, m_nSample));
    if (UsingLineDisp())
        group.Add(new CPolyDisp(m_LineDisp));
    if (HasErrorBars() && m_vErrDisp.size() == 3 * n)
        for (size_t k = 0; k < n; k += step)
            for (int e = 0; e < 3; ++e)
                group.Add(m_vErrDisp[3 * k + e].Clone());
    if (m_bShowPoint && m_vPtDisp.size() == n)
        for (size_t k = 0; k < n; k += step)
            group.Add(m_vPtDisp[k].Clone());
    WriteGroupEPS(os, group, canvas);
}

// ---------------------------------------------------------------- vector map

CVectorMap2D::CVectorMap2D(const CVectorMap2D& o) : CMeshObject(o), m_fMinMag(o.m_fMinMag), m_fMaxMag(o.m_fMaxMag) {}

bool CVectorMap2D::Read(int i, const CNebFile& doc)
{
    if (i < 0 || i >= doc.NebCount() || doc.GetHeader(i).nNebType != NebVectorMap2D)
        return false;
    if (!CMeshObject::Read(i, doc))
        return false;
    const size_t n = m_vX.size();
    if (n == 0 || m_vY.size() != n || m_vZ.size() != 2 || m_vZ[0] * m_vZ[1] != float(n))
        return false;
    // The grid positions come from k mod W and k div W: W and H must be whole, and their product
    // exactly the number of vectors (the float product rounds beyond 2^24).
    const float w = m_vZ[0], h = m_vZ[1];
    // Writing !(w >= 1) also rejects NaN, and the upper bounds keep the integer casts in range.
    // The integer product matters for large grids: 4097 x 4097 is 16785409, which a float rounds
    // to 16785408, so that wrong count would pass the test above.
    if (!(w >= 1) || !(h >= 1) || w > float(n) || h > float(n) || w != std::floor(w) || h != std::floor(h) ||
        uint64_t(w) * uint64_t(h) != uint64_t(n))
        return false;

    // Filling with assign, not resize, wipes the results of an earlier Read. That matters for
    // m_vArrow, where a zero entry means that no arrow is drawn.
    m_vColorIdx.assign(n, 0);
    m_vArrow.assign(n, CPt2D<float>(0, 0));
    m_vArrowDisp.assign(n, CLineDisp());
    // The arrow length is also the margin, so an arrow at column 0 or row 0 pointing outwards
    // still fits. With W = 50 and H = 100 it is 7, and the limits are -7 to 57 and -7 to 107.
    const float g = 0.07f * h;
    m_fLim[0] = -g;
    m_fLim[1] = w + g;
    m_fLim[2] = -g;
    m_fLim[3] = h + g;
    m_fMinMag = FLT_MAX;
    m_fMaxMag = 0;
    ValidateLimits();

    std::vector<float> length(n);
    for (size_t k = 0; k < n; ++k) {
        const float u = m_vX[k], v = m_vY[k];
        const float l = std::sqrt(u * u + v * v);
        length[k] = l;
        if (l < m_fMinMag)
            m_fMinMag = l;
        if (l > m_fMaxMag)
            m_fMaxMag = l;
        // A vector without a finite length draws no arrow.
        if (l > 0 && std::isfinite(l))
            m_vArrow[k] = CPt2D<float>(u * g / l, v * g / l);
        m_vArrowDisp[k].SetLineWidth(2);
        m_vArrowDisp[k].m_bEndArrow = true;
    }
    // Equal lengths would leave an empty range: if all are 2, the range becomes 2 to 3 and each
    // vector gets index 0.
    if (m_fMinMag >= m_fMaxMag)
        m_fMaxMag = m_fMinMag + 1;
    // A second pass is needed because an index depends on the final range of lengths.
    for (size_t k = 0; k < n; ++k)
        m_vColorIdx[k] = ColorIndex(length[k], m_fMinMag, m_fMaxMag);
    return true;
}

void CVectorMap2D::GetMinMax(float* min, float* max) const
{
    *min = m_fMinMag;
    *max = m_fMaxMag;
}

template <class Visit>
void CVectorMap2D::ForSampledArrows(Visit visit) const
{
    if (m_vZ.size() != 2 || m_vArrow.empty())
        return;
    const int w = int(m_vZ[0]), h = int(m_vZ[1]);
    const int step = std::max(1, m_nSample);
    // Starting at step / 2 centres the samples in their cells: a step of 4 over 10 columns visits
    // 2 and 6. A step of 21 would start at 10 and visit none.
    for (int j = step / 2; j < h; j += step)
        for (int c = step / 2; c < w; c += step) {
            // j counts from the bottom while the data starts with the top row. With W = 3 and H =
            // 2, column 1 of the bottom row is k = 1 * 3 + 1 = 4.
            const size_t k = size_t(h - 1 - j) * size_t(w) + size_t(c);
            if (k < m_vArrow.size() && (m_vArrow[k].x != 0 || m_vArrow[k].y != 0))
                visit(k, c, j);
        }
}

void CVectorMap2D::Draw(const CSize2D<int>& canvas)
{
    if (!m_bShowEdge)
        return;
    const SColor solid = ByteColor(m_fEdgeRGB);
    // The head size follows the canvas but not the zoom: 800 x 600 gives about 17 pixels, and
    // small canvases keep at least 3.
    const double head = std::max(3.0, std::sqrt(double(canvas.width) * double(canvas.height)) / 40);
    const CWinProjector win(canvas);
    std::vector<size_t> drawn;
    ForSampledArrows([&](size_t k, int c, int j) {
        SColor colour(0, 0, 0);
        if (m_nEdgeColorTable == -1)
            colour = solid;
        else
            TableColor(m_nEdgeColorTable, m_vColorIdx[k], &colour);
        const CPt2D<double> start = win(float(c), float(j));
        const CPt2D<double> end = win(float(c) + m_vArrow[k].x, float(j) + m_vArrow[k].y);
        CLineDisp& arrow = m_vArrowDisp[k];
        arrow.SetColor(colour);
        arrow.SetBKColor(colour);
        arrow.SetArrowSize(head);
        arrow.m_Line.SetLine(start, end);
        drawn.push_back(k);
    });
    CShape::PrepareGLWorld(canvas);
    for (size_t k : drawn)
        m_vArrowDisp[k].glDraw(CPt2D<int>(0, 0), 1, 1);
    CShape::RestoreGLWorld();
}

void CVectorMap2D::WriteEPS(std::ostream& os, const CSize2D<int>& canvas)
{
    if (!m_bShowEdge)
        return;
    CGroupDisp group;
    // Visits the same grid points as Draw as long as the sampling is unchanged, so the cloned
    // arrows are ones that Draw has placed.
    ForSampledArrows([&](size_t k, int, int) { group.Add(m_vArrowDisp[k].Clone()); });
    WriteGroupEPS(os, group, canvas);
}

}  // namespace QOR
