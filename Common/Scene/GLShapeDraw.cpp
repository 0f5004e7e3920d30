// Drawing and feedback recording of the basic-shape object.
#include <algorithm>
#include <vector>

#include <GL/gl.h>

#include "Foundation/ColorTable.h"
#include "Scene/FigureColor.h"
#include "Scene/GLShape.h"
#include "Scene/GLState.h"
#include "Scene/VertexFB.h"
#include "Shape/GluTess.h"

namespace QOR {

// Edges are drawn first and unlit: lighting is switched on only between the two passes and off
// again at the end, so it does not carry over to whatever is drawn next. Both passes run between
// EnableClip and DisableClip, so clipping applies to edges and surfaces alike.
void CglShape::Draw(const CSize2D<int>&)
{
    m_Clip.DrawForViewer();
    EnableClip();
    if (m_bShowEdge)
        DrawEdge();
    if (m_bLighting)
        glEnable(GL_LIGHTING);
    if (m_bShowSurf)
        DrawSurface();
    glDisable(GL_LIGHTING);
    DisableClip();
}

void CglShape::DrawEdge()
{
    // The edges sit slightly in front of the surfaces they outline.
    glDepthRange(0, 0.99);
    // Line mode lets DrawPass send the same triangles and quads for edges as for surfaces and
    // leaves the outlining to GL. Mode and depth range stay set on return, so each pass has to set
    // both itself.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    if (!m_bUseBuffers) {
        CglImmediate sink;
        DrawPassBy(sink, m_nEdgeColorTable, true);
        return;
    }
    DrawKept(m_EdgeBuf, m_bEdgeNewColours, m_nEdgeColorTable, true);
}

void CglShape::DrawSurface()
{
    // Both ranges are 0.99 wide, so a surface lands 0.005 deeper than an edge at the same place:
    // depth 0.5 becomes 0.5 here but 0.495 in the edge pass. Without that gap the two would
    // compete for equal depth values.
    glDepthRange(0.005, 0.995);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (!m_bUseBuffers) {
        CglImmediate sink;
        DrawPassBy(sink, m_nSurfColorTable, false);
        return;
    }
    DrawKept(m_SurfBuf, m_bSurfNewColours, m_nSurfColorTable, false);
}

// Brings the recording up to date with the least work, then plays it: new true colours go into the
// kept vertices, and a full recording is made only when there is none. Each pass has its own
// buffer and flag, so edges and surfaces catch up independently.
void CglShape::DrawKept(CglBuffer& buf, bool& newColours, int table, bool edge)
{
    // Only a pass in true colours shows the true colours; the others keep their recording.
    if (newColours && buf.IsRecorded() && table == -2) {
        // Recolouring replays the whole pass into the same buffer, so it must send the same points
        // in the same order as the recording did. When EndColors reports failure, Clear drops the
        // recording and the block below makes a new one, which takes in the new colours anyway.
        buf.BeginColors();
        DrawPassBy(buf, table, edge);
        if (!buf.EndColors())
            buf.Clear();
    }
    newColours = false;
    if (!buf.IsRecorded()) {
        // A pass sends every point of the figure once (solids excepted, which grow the list).
        buf.Reserve(m_vX.size() / 3);
        DrawPassBy(buf, table, edge);
        buf.Finish();
    }
    buf.Draw();
}

// The style value picks the colour source: 0 to 13 a colour table, -2 the true colours, -1 the
// object's own edge or surface colour. With any other value nothing is sent to the sink.
void CglShape::DrawPassBy(CglSink& sink, int table, bool edge) const
{
    if (table >= 0 && table <= 13)
        DrawPass(sink, EColour::Table, table, nullptr, edge);
    else if (table == -2)
        DrawPass(sink, EColour::True, table, nullptr, edge);
    else if (table == -1)
        DrawPass(sink, EColour::Solid, table, edge ? m_fEdgeRGB : m_fSurfRGB, edge);
}

void CglShape::Draw_ColorTable(int table, bool edge)
{
    CglImmediate sink;
    DrawPass(sink, EColour::Table, table, nullptr, edge);
}

// rgb must point to three floats; the opacity still comes from the object. The immediate sink is
// used directly, so the kept recordings are neither played nor changed.
void CglShape::Draw_SolidColor(const float* rgb, bool edge)
{
    CglImmediate sink;
    DrawPass(sink, EColour::Solid, -1, rgb, edge);
}

void CglShape::Draw_TrueColor(bool edge)
{
    CglImmediate sink;
    DrawPass(sink, EColour::True, -2, nullptr, edge);
}

// The sink decides whether the calls reach GL at once or are recorded, so both ways share this one
// walk. Points and lines are sent only in the edge pass; triangles, quads and solids are sent
// alike in both and rely on the polygon mode set by the caller.
void CglShape::DrawPass(CglSink& sink, EColour mode, int table, const float* rgb, bool edge) const
{
    const SColor* tab = nullptr;
    if (mode == EColour::Table) {
        if (table < 0 || table > 13 || !SColorTable::ppCT[table])
            return;
        tab = SColorTable::ppCT[table];
    }
    const unsigned char alpha = AlphaByte(m_fAlpha);
    // The solid colour is set once here, and the colour lambda below then does nothing, so every
    // primitive inherits it.
    if (mode == EColour::Solid)
        sink.Color4f(rgb[0], rgb[1], rgb[2], m_fAlpha);
    // The step must be at least 1, or the sampled loops below would never advance.
    const int s = std::max(1, m_nSample);
    const float* b = m_vX.data();

    ForEachPrim([&](const SPrim& p) {
        auto colour = [&](int t) {
            // Colours are counted over the whole buffer, not per primitive: with start 30, point 2
            // of the primitive is (30 + 6) / 3 = 12.
            const int point = (p.start + 3 * t) / 3;
            if (mode == EColour::Table) {
                const SColor& c = tab[ColorIdx(point)];
                sink.Color4ub(c.r, c.g, c.b, alpha);
            } else if (mode == EColour::True) {
                const SColor c = TrueColor(point);
                sink.Color4ub(c.r, c.g, c.b, alpha);
            }
        };
        auto vertex = [&](int t) {
            const int at = p.start + 3 * t;
            sink.Vertex3f(b[at], b[at + 1], b[at + 2]);
        };
        auto point = [&](int t) {
            colour(t);
            vertex(t);
        };
        auto normal = [&](int j) {
            // The meaning of j depends on the code: one normal per triangle or quad, one per point
            // of a strip or fan, and one per point pair of a quad strip.
            const CPt3D<float> n = Nrm(p.k, j);
            sink.Normal3f(n.x, n.y, n.z);
        };
        const int n = p.points;
        switch (p.code) {
        case 1:
            if (!edge)
                break;
            sink.PointSize(3);
            sink.Begin(GL_POINTS);
            for (int j = 0; j < n; j += s)
                point(j);
            sink.End();
            break;
        case 2:
            if (!edge)
                break;
            sink.Begin(GL_LINES);
            // Sampling skips whole segments, never single ends. Five points give segments 0-1 and
            // 2-3, and the odd last point is left out.
            for (int j = 0; 2 * j + 1 < n; j += s) {
                point(2 * j);
                point(2 * j + 1);
            }
            sink.End();
            break;
        case 3:
        case 4:
            if (!edge)
                break;
            sink.Begin(p.code == 3 ? GL_LINE_STRIP : GL_LINE_LOOP);
            // Strips and loops ignore the sampling step, since dropping points would change the
            // course of the line.
            for (int j = 0; j < n; ++j)
                point(j);
            sink.End();
            break;
        case 5:
            sink.Begin(GL_TRIANGLES);
            // With 8 points only triangles 0 and 1 are complete, and the last two points are not
            // sent. A step of 2 draws triangles 0, 2, 4 and so on.
            for (int j = 0; 3 * j + 2 < n; j += s) {
                normal(j);
                for (int q = 0; q < 3; ++q)
                    point(3 * j + q);
            }
            sink.End();
            break;
        case 6:
        case 7:
            sink.Begin(p.code == 6 ? GL_TRIANGLE_STRIP : GL_TRIANGLE_FAN);
            for (int j = 0; j < n; ++j) {
                // Colour and normal come before the vertex because GL attaches the current values
                // to a vertex when it is sent.
                colour(j);
                normal(j);
                vertex(j);
            }
            sink.End();
            break;
        case 8:
            sink.Begin(GL_QUADS);
            for (int j = 0; 4 * j + 3 < n; j += s) {
                normal(j);
                for (int q = 0; q < 4; ++q)
                    point(4 * j + q);
            }
            sink.End();
            break;
        case 9:
            // At least two pairs must survive the sampling to span one quad. With a step of 2, six
            // points pass (5 < 6) and pairs 0 and 2 form the quad; five points draw nothing.
            if (2 * s + 1 >= n)
                break;
            sink.Begin(GL_QUAD_STRIP);
            for (int j = 0; 2 * j + 1 < n; j += s) {
                normal(j);
                point(2 * j);
                point(2 * j + 1);
            }
            sink.End();
            break;
        case 10:
            if (edge) {
                // The outline is sent as a line loop because the filled polygon goes through the
                // tessellator, whose inner triangle edges would otherwise show in line mode.
                sink.Begin(GL_LINE_LOOP);
                for (int j = 0; j < n; ++j)
                    point(j);
                sink.End();
            } else if (n >= 3) {
                const int start = p.start, end = p.end;
                const unsigned char index = ColorIdx(start / 3);
                const SColor first = TrueColor(start / 3);
                const CPt3D<float> nv = Nrm(p.k, 0);
                const bool table = mode == EColour::Table, truth = mode == EColour::True;
                // Everything is captured by value since a sink may run the call after this
                // primitive's locals are gone; the addresses passed on point into the lambda's own
                // copies. The whole polygon takes the colour of its first point.
                sink.Call([this, start, end, tab, index, first, nv, table, truth] {
                    Draw_Polygon(start, end, table ? tab : nullptr, table ? &index : nullptr, &nv,
                                 truth ? &first : nullptr);
                });
            }
            break;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: {
            const int block = SolidBlockSize(p.code);
            for (int j = 0; j < p.blocks; j += s) {
                // The step applies to blocks, and firstSolid + j keeps the solid matched to its
                // block even when some are skipped.
                const size_t k = size_t(p.firstSolid + j);
                // Gives the solid the colour of the first point of its block: block * j floats
                // past the start, divided by 3 to count in points.
                colour(block * j / 3);
                WithSolid(p.code, k, [&](const auto& solid) { solid.Draw(sink); });
            }
            break;
        }
        default:
            break;
        }
    });
}

void CglShape::Draw_Polygon(int start, int end, const SColor* table, const unsigned char* index,
                            const CPt3D<float>* normal, const SColor* colour) const
{
    // Needs at least nine floats, that is three points: start 0 with end 9 passes, end 8 does not.
    // The last test keeps the copy below within m_vX.
    if (start < 0 || start + 8 >= end || size_t(end) > m_vX.size())
        return;
    // The tessellator keeps the addresses until EndPolygon: the list lives past it.
    std::vector<double> xyz(m_vX.begin() + start, m_vX.begin() + end);
    const unsigned char alpha = AlphaByte(m_fAlpha);
    // A table colour needs both pointers. A colour given as well is set afterwards and wins; with
    // neither, the current GL colour stays.
    if (table && index)
        glColor4ub(table[*index].r, table[*index].g, table[*index].b, alpha);
    if (colour)
        glColor4ub(colour->r, colour->g, colour->b, alpha);
    if (normal)
        glNormal3f(normal->x, normal->y, normal->z);
    // BeginPolygon gets the number of floats but DrawContour the number of points: a square passes
    // 12 and 4.
    CgluTess::BeginPolygon(end - start);
    CgluTess::DrawContour(xyz.data(), (end - start) / 3);
    CgluTess::EndPolygon();
}

// ---------------------------------------------------------------------------------------------
// Feedback

void CglShape::DrawFB(const CSize2D<int>&)
{
    // The lighting flag is static and shared by all feedback recording, so it is raised only
    // around the surfaces and lowered again before returning. Edges are therefore recorded unlit,
    // as in Draw.
    if (m_bShowEdge)
        DrawEdgeFB();
    if (m_bLighting)
        CVertexFB::s_bLighting = true;
    if (m_bShowSurf)
        DrawSurfaceFB();
    CVertexFB::s_bLighting = false;
}

void CglShape::DrawEdgeFB()
{
    if (m_nEdgeColorTable >= 0 && m_nEdgeColorTable <= 13)
        DrawEdgeFB_ColorTable();
    else if (m_nEdgeColorTable == -2)
        DrawEdgeFB_TrueColor();
    else if (m_nEdgeColorTable == -1)
        DrawEdgeFB_SolidColor();
}

void CglShape::DrawSurfaceFB()
{
    if (m_nSurfColorTable >= 0 && m_nSurfColorTable <= 13)
        DrawSurfaceFB_ColorTable();
    else if (m_nSurfColorTable == -2)
        DrawSurfaceFB_TrueColor();
    else if (m_nSurfColorTable == -1)
        DrawSurfaceFB_SolidColor();
}

void CglShape::DrawEdgeFB_ColorTable() { EdgeFB(EColour::Table); }
void CglShape::DrawEdgeFB_SolidColor() { EdgeFB(EColour::Solid); }
void CglShape::DrawEdgeFB_TrueColor() { EdgeFB(EColour::True); }
void CglShape::DrawSurfaceFB_ColorTable() { SurfaceFB(EColour::Table); }
void CglShape::DrawSurfaceFB_SolidColor() { SurfaceFB(EColour::Solid); }
void CglShape::DrawSurfaceFB_TrueColor() { SurfaceFB(EColour::True); }

namespace {

// Sets the feedback colour of a point by the pass's colour source.
struct SFbColour {
    // At most one of the two members is set. Both unset means a solid colour, which Start has
    // already passed on, so the call operator leaves it alone.
    const SColor* table = nullptr;
    bool truth = false;
    // Takes the pass's colour source: the colour table of index tableIndex (false when there is
    // none), the true colours, or else the solid colour rgb, set at once.
    bool Start(bool byTable, bool byTrueColour, int tableIndex, const float* rgb)
    {
        if (byTable) {
            // On false the caller returns before recording anything, as DrawPass does for a
            // missing table.
            if (tableIndex < 0 || tableIndex > 13 || !SColorTable::ppCT[tableIndex])
                return false;
            table = SColorTable::ppCT[tableIndex];
        } else if (byTrueColour) {
            truth = true;
        } else {
            CVertexFB::SetColor(rgb);
        }
        return true;
    }
    void operator()(unsigned char index, const SColor& trueColour) const
    {
        const SColor* c = table ? &table[index] : truth ? &trueColour : nullptr;
        if (!c)
            return;
        // Feedback colours are floats from 0 to 1, so byte 51 becomes 0.2.
        const float rgb[3] = {c->r / 255.0f, c->g / 255.0f, c->b / 255.0f};
        CVertexFB::SetColor(rgb);
    }
};

}  // namespace

// There is no polygon mode to rely on here, so each outline is broken into separate two-point line
// tokens. Sampling and completeness tests follow DrawPass.
void CglShape::EdgeFB(EColour mode) const
{
    SFbColour set;
    if (!set.Start(mode == EColour::Table, mode == EColour::True, m_nEdgeColorTable, m_fEdgeRGB))
        return;
    const int s = std::max(1, m_nSample);
    const float* b = m_vX.data();
    ForEachPrim([&](const SPrim& p) {
        auto put = [&](int t) {
            const int at = p.start + 3 * t;
            set(ColorIdx(at / 3), TrueColor(at / 3));
            CVertexFB::AddVtx(b[at], b[at + 1], b[at + 2]);
        };
        auto segment = [&](int a, int c) {
            CVertexFB::AddLineTok();
            put(a);
            put(c);
        };
        const int n = p.points;
        switch (p.code) {
        case 1:
            for (int j = 0; j < n; j += s) {
                const int at = p.start + 3 * j;
                set(ColorIdx(at / 3), TrueColor(at / 3));
                CVertexFB::AddPointTok();
                CVertexFB::AddVtx(b[at], b[at + 1], b[at + 2]);
            }
            break;
        case 2:
            for (int j = 0; 2 * j + 1 < n; j += s)
                segment(2 * j, 2 * j + 1);
            break;
        case 3:
        case 4:
        case 10:
            for (int j = 0; j + 1 < n; ++j)
                segment(j, j + 1);
            // Loops and polygons are closed, a line strip stays open. Below three points the
            // closing segment would only retrace the single one already recorded.
            if (p.code != 3 && n >= 3)
                segment(n - 1, 0);
            break;
        case 5:
            for (int j = 0; 3 * j + 2 < n; j += s) {
                // Each triangle records its own three sides, so a side shared by two triangles
                // appears twice.
                segment(3 * j, 3 * j + 1);
                segment(3 * j + 1, 3 * j + 2);
                segment(3 * j + 2, 3 * j);
            }
            break;
        case 6:
            // Every edge of the strip once: the two rails' steps and the diagonals.
            for (int t = 0; t + 1 < n; ++t)
                segment(t, t + 1);
            for (int t = 0; t + 2 < n; ++t)
                segment(t, t + 2);
            break;
        case 7:
            // First the spokes from point 0, then the rim. Five points give four spokes and three
            // rim segments.
            for (int t = 1; t < n; ++t)
                segment(0, t);
            for (int t = 1; t + 1 < n; ++t)
                segment(t, t + 1);
            break;
        case 8:
            for (int j = 0; 4 * j + 3 < n; j += s)
                for (int q = 0; q < 4; ++q)
                    segment(4 * j + q, 4 * j + (q + 1) % 4);
            break;
        case 9:
            if (2 * s + 1 >= n)
                break;
            // The first cross edge is recorded once; each step then adds the far cross edge and
            // the two rails leading to it. Six points at step 1 give 1 + 2 * 3 = 7 segments.
            segment(0, 1);
            for (int j = 0; 2 * (j + s) + 1 < n; j += s) {
                segment(2 * (j + s), 2 * (j + s) + 1);
                segment(2 * j, 2 * (j + s));
                segment(2 * j + 1, 2 * (j + s) + 1);
            }
            break;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: {
            const int block = SolidBlockSize(p.code);
            for (int j = 0; j < p.blocks; j += s) {
                const size_t k = size_t(p.firstSolid + j);
                const int at = p.start + block * j;
                set(ColorIdx(at / 3), TrueColor(at / 3));
                WithSolid(p.code, k, [&](const auto& solid) { solid.DrawEdgeFB(); });
            }
            break;
        }
        default:
            break;
        }
    });
}

// Filled counterpart of EdgeFB: points and lines have no surface and fall through to the default
// case. Each polygon token states its number of corners before they are added.
void CglShape::SurfaceFB(EColour mode) const
{
    SFbColour set;
    if (!set.Start(mode == EColour::Table, mode == EColour::True, m_nSurfColorTable, m_fSurfRGB))
        return;
    const int s = std::max(1, m_nSample);
    const float* b = m_vX.data();
    ForEachPrim([&](const SPrim& p) {
        auto put = [&](int t) {
            const int at = p.start + 3 * t;
            set(ColorIdx(at / 3), TrueColor(at / 3));
            CVertexFB::AddVtx(b[at], b[at + 1], b[at + 2]);
        };
        auto normal = [&](int j) {
            const CPt3D<float> v = Nrm(p.k, j);
            CVertexFB::SetNV(v.x, v.y, v.z);
        };
        const int n = p.points;
        switch (p.code) {
        case 5:
            for (int j = 0; 3 * j + 2 < n; j += s) {
                CVertexFB::AddPolyTok(3);
                normal(j);
                for (int q = 0; q < 3; ++q)
                    put(3 * j + q);
            }
            break;
        case 6:
        case 7:
            // Triangle t of a strip or fan carries the normal stored for its last point.
            for (int t = 0; t + 2 < n; ++t) {
                CVertexFB::AddPolyTok(3);
                normal(t + 2);
                // A strip moves its first corner along with t, while every triangle of a fan
                // starts at point 0.
                put(p.code == 6 ? t : 0);
                put(t + 1);
                put(t + 2);
            }
            break;
        case 8:
            for (int j = 0; 4 * j + 3 < n; j += s) {
                CVertexFB::AddPolyTok(4);
                normal(j);
                for (int q = 0; q < 4; ++q)
                    put(4 * j + q);
            }
            break;
        case 9:
            if (2 * s + 1 >= n)
                break;
            for (int j = 0; 2 * (j + s) + 1 < n; j += s) {
                // The corners go round the quad, not in strip order: points 0, 1, 3, 2 for the
                // first one, since 0, 1, 2, 3 would cross itself. Each pair of corners has its own
                // normal.
                CVertexFB::AddPolyTok(4);
                normal(j);
                put(2 * j);
                put(2 * j + 1);
                normal(j + s);
                put(2 * (j + s) + 1);
                put(2 * (j + s));
            }
            break;
        case 10:
            if (n >= 3) {
                normal(0);
                // The polygon is recorded whole with n corners and one normal, without the
                // tessellator, and each corner keeps its own colour.
                CVertexFB::AddPolyTok(n);
                for (int t = 0; t < n; ++t)
                    put(t);
            }
            break;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: {
            const int block = SolidBlockSize(p.code);
            for (int j = 0; j < p.blocks; j += s) {
                const size_t k = size_t(p.firstSolid + j);
                const int at = p.start + block * j;
                set(ColorIdx(at / 3), TrueColor(at / 3));
                // The colour set just before applies to the whole solid, which records its own
                // faces.
                WithSolid(p.code, k, [&](const auto& solid) { solid.DrawSurfaceFB(); });
            }
            break;
        }
        default:
            break;
        }
    });
}

}  // namespace QOR
