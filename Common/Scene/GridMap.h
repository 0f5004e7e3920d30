#pragma once
// What the height map and the polar map share: a grid of nU columns by nV rows whose point
// (iu, iv) has the grid index k = iv * nU + iu, the sampling rule (drawing, feedback and DXF use
// every Sample-th column and row from 0; the triangle, point, OBJ and STL outputs use every grid
// point), the normals of the sampled cells, the three colour schemes and the drawing and output
// of the grid.
//
// Scene points are in drawing order (x, height, z); every output (points, triangles, STL, OBJ,
// point text, DXF) puts the height last: (scene x, scene z, scene y).
#include <cstddef>
#include <memory>
#include <ostream>
#include <vector>

#include "Scene/MeshObject.h"

namespace QOR {

class CglBuffer;
class CglSink;

class CGridMap : public CMeshObject {
public:
    // Copies take the data and normals; the recorded marks are made again.
    CGridMap(const CGridMap& o);
    CGridMap& operator=(const CGridMap& o);
    ~CGridMap() override;

    // Recomputes one normal per sample point for the current data and sample step: the cross
    // product of the two diagonals of the sampled cell at that point, not normalised; the last
    // sample column and the last sample row copy the normal before them. Nothing is computed
    // when the step reaches nU or nV.
    void CalcNormalVector();

    // Takes a changed Sample of figure i (recomputing the normals), then the base style.
    bool Update(int i, const CNebFile& doc) override;

    // Clip frame, clip planes, points, the two edge families and the surface (lit when the
    // lighting switch is on); points and edges are never lit.
    void Draw(const CSize2D<int>& canvas) override;
    // The same marks into the feedback buffer: points, edges as two-point lines, the surface as
    // one quad per sampled cell (recorded lit when the lighting switch is on).
    void DrawFB(const CSize2D<int>& canvas) override;

    // Every grid point's output point, rows outer; the number of points.
    int GetPtc(std::vector<CPt3D<float>>* pts) const override;
    // Two triangles per grid cell, rows outer, facing the side of the normals; no colours. The
    // number of floats, 18 per cell.
    int GetTri(std::vector<float>* tri, std::vector<SColor>* col) const override;
    // 2 (nU - 1) (nV - 1), from the array sizes.
    long long GetNumTri() const override;
    void WriteSTL(std::ostream& os) const override;
    // One "x y z" line per grid point.
    void WritePtc(std::ostream& os) const override;
    // One vertex line per grid point (with the true colours when the object holds them), then
    // one quad per cell with relative vertex numbers.
    void WriteOBJ(std::ostream& os) const override;
    // The sampled wireframe on layer "0": LINE entities in the per-vertex colour schemes, one
    // open 3D polyline per sample row and column in the solid scheme.
    void WriteDXF(std::ostream& os) const override;

    int GridU() const;
    int GridV() const;
    const std::vector<CPt3D<float>>& GetNormals() const { return m_vNormal; }
    const std::vector<unsigned char>& GetColorIdx() const { return m_vColorIdx; }

    // The scene point of grid point (iu, iv); the grid must be consistent (GridOk).
    CPt3D<float> GridPoint(int iu, int iv) const
    {
        const size_t k = size_t(iv) * size_t(GridU()) + size_t(iu);
        return m_bPolar ? CPt3D<float>(m_vX[k], m_vY[size_t(iv)], m_vZ[k])
                        : CPt3D<float>(m_vX[size_t(iu)], m_vY[k], m_vZ[size_t(iv)]);
    }

protected:
    explicit CGridMap(bool polar);

    // The arrays agree with one grid of at least one point, and the colour lists have one entry
    // per grid point (the true colours may be empty).
    bool GridOk() const;
    // The normals exist for this grid (they are missing when the step reaches nU or nV).
    bool HasNormals() const;
    // The colour-table index of a value between lo and hi (lo < hi): the integer part of
    // (v - lo) * 255 / (hi - lo) + 0.5 held to 0 .. 255 (NaN gives 0), in single precision as the
    // grid figures define it (the figure colours' ColorIndex works in double).
    static unsigned char GridColorIndex(float v, float lo, float hi);
    // Drops true colours whose count is not one per grid point; the true-colour schemes then
    // fall back to the solid colour.
    void DropMismatchedColors();
    // The name that failure lines carry ("CHeightMap", "CPolarMap").
    virtual const char* ClassName() const = 0;
    // The second texture coordinate of grid row iv.
    virtual float TexV(int iv) const = 0;

    // Forgets the recorded marks (after a change of data or style).
    void ClearDrawCache();

    // The drawing steps shared by both maps: the sample points row by row, one strip per sample
    // row, one strip per sample column, one triangle strip per pair of neighbouring sample rows.
    // Each step is recorded into GL buffers on its first drawing and then drawn from them; a
    // textured surface is sent call by call.
    void DrawPoint() const;
    void Draw_X_Edge() const;
    void DrawColumnEdges() const;
    void DrawSurface() const;
    void DrawPointFB() const;
    void Draw_X_EdgeFB() const;
    void DrawColumnEdgesFB() const;
    void DrawSurfaceFB() const;

    // One normal per grid point, indexed like the heights; only sample points are set and read.
    std::vector<CPt3D<float>> m_vNormal;

private:
    struct SDrawCache;
    SDrawCache& Cache() const;
    // Records the step with emit into buf unless it holds a recording, then draws buf.
    void DrawRecorded(CglBuffer* buf, void (CGridMap::*emit)(CglSink&) const) const;
    void EmitPoints(CglSink& sink) const;
    void EmitEdges(CglSink& sink, bool alongRows) const;
    void EmitRowEdges(CglSink& sink) const;
    void EmitColumnEdges(CglSink& sink) const;
    void EmitSurfaceUntextured(CglSink& sink) const;
    // texCoords: also sends each vertex's texture coordinate straight to OpenGL (sink must then
    // send its calls at once).
    void EmitSurface(CglSink& sink, bool texCoords) const;

    // The colour of grid point k in scheme t (0..13 a table entry, -2 the true colour).
    SColor VertexColor(int t, size_t k) const;
    // True when scheme t colours every vertex by itself.
    bool PerVertex(int t) const;
    // Sends the solid colour with the alpha for the solid scheme; nothing for the per-vertex ones.
    void BeginScheme(CglSink& sink, int t, const float* rgb) const;
    // Sends the colour of grid point k in a per-vertex scheme.
    void VertexColor(CglSink& sink, int t, size_t k) const;
    // The same into the feedback buffer (components / 255, no alpha).
    void VertexColorFB(int t, size_t k) const;
    // The edges along one family into the feedback buffer; rows when alongRows.
    void EdgesFB(bool alongRows) const;
    // The output point (scene x, scene z, scene y) of grid point (iu, iv).
    CPt3D<float> OutPoint(int iu, int iv) const
    {
        const CPt3D<float> p = GridPoint(iu, iv);
        return CPt3D<float>(p.x, p.z, p.y);
    }
    // The DXF colour number of grid point k in scheme t.
    int DxfColor(int t, size_t k) const;

    bool m_bPolar;
    mutable std::unique_ptr<SDrawCache> m_pCache;
};

}  // namespace QOR
