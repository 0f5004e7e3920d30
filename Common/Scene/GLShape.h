#pragma once
// The scene object of a BasicShape figure: a model of OpenGL primitives and the five solids.
//
// Buffers (inherited): m_vX the points, three floats each in drawing order (x, z, y); m_vY one
// slot per primitive holding the start index into m_vX (counted in floats) as the bit pattern of
// an int (FloatToIndex); m_vZ one code per primitive as a float value: 1 points, 2 lines, 3 line
// strip, 4 line loop, 5 triangles, 6 triangle strip, 7 triangle fan, 8 quads, 9 quad strip,
// 10 polygon, 11 box, 12 cylinder, 13 sphere, 14 torus, 15 brick (runs of the parameter blocks of
// Scene/Solid.h). Primitive k runs from its start to the next primitive's start (the end of m_vX
// for the last); one with a start outside 0 .. end - 1 is skipped by every operation. Points are
// taken in whole triples, solids in whole blocks; a triangle strip or fan of fewer than three
// points is skipped.
//
// One walker (ForEachPrim) visits the valid primitives for every operation, and counts the
// solids of each kind through the buffer, so block j of a run is always solid firstSolid + j of
// its kind's list.
#include <algorithm>
#include <iosfwd>
#include <vector>

#include "Scene/GLBuffer.h"
#include "Scene/MeshObject.h"
#include "Scene/Solid.h"

namespace QOR {

class CglShape : public CMeshObject {
public:
    CglShape() = default;
    // Copies the CMeshObject part and rebuilds the normals and solids from the copied buffers.
    CglShape(const CglShape& o);
    CglShape& operator=(const CglShape& o);

    CGLObject* Clone() const override { return new CglShape(*this); }

    // Figure i must be a BasicShape with at least one point and one primitive (as many codes as
    // starts); true colours that are not one per point are dropped (true-colour modes become solid).
    bool Read(int i, const CNebFile& doc) override;
    // The style; the kept GL recordings are rebuilt at the next draw.
    bool Update(int i, const CNebFile& doc) override;
    // Takes the true colours of figure i again without rebuilding the geometry: false, nothing
    // changed, unless the figure holds one colour per point of this object and the object kept
    // true colours when it was read. The kept GL recordings keep their vertices: the next draw
    // only puts the new colours into them.
    bool ReadColors(int i, const CNebFile& doc);
    // Limits, solid lists, colour-table indices (per point) and normals from the buffers.
    void CalcLimitsAndColor();
    void CalcNormalVector();
    // The triangles GetTri gives.
    long long GetNumTri() const override;

    // ---- drawing (GL context current) and feedback ----
    void Draw(const CSize2D<int>& canvas) override;
    void DrawEdge();
    void DrawSurface();
    void DrawFB(const CSize2D<int>& canvas) override;
    void DrawEdgeFB();
    void DrawSurfaceFB();
    void Draw_ColorTable(int table, bool edge);
    void Draw_SolidColor(const float* rgb, bool edge);
    void Draw_TrueColor(bool edge);
    void DrawEdgeFB_ColorTable();
    void DrawEdgeFB_SolidColor();
    void DrawEdgeFB_TrueColor();
    void DrawSurfaceFB_ColorTable();
    void DrawSurfaceFB_SolidColor();
    void DrawSurfaceFB_TrueColor();
    // Fills the polygon of floats start .. end through the tessellator, in one colour: the table
    // entry of *index, or *colour, or the current one.
    void Draw_Polygon(int start, int end, const SColor* table, const unsigned char* index,
                      const CPt3D<float>* normal, const SColor* colour) const;
    // Repaints from GL vertex buffers recorded when the figure or its style changed (on by
    // default); off, every repaint sends each vertex. The picture is the same.
    void UseGLBuffers(bool on);

    // ---- triangles, points, transforms, files ----
    int GetTri(std::vector<float>* tri, std::vector<SColor>* col) const override;
    int GetPtc(std::vector<CPt3D<float>>* pts) const override;
    void Offset(const CPt3D<float>& d, CNebFile* doc, int i) override;
    void Rescale(float sx, float sy, float sz, CNebFile* doc, int i) override;
    void Rotate(double ax, double ay, double az, const CPt3D<float>& c, CNebFile* doc, int i) override;
    void Rotate(const float* m, const CPt3D<float>& c, CNebFile* doc, int i) override;
    // Reverses the winding of every triangle, quad, quad strip, polygon, fan and strip (a strip
    // of an even count of six or more points turns over across the other diagonal of each quad).
    void ReverseVtxSeq();
    bool SaveSTL(const wchar_t* path) const override;
    void WriteSTL(std::ostream& os) const override;
    bool SaveOBJ(const wchar_t* path) const override;
    void WritePtc(std::ostream& os) const override;
    void WriteDXF(std::ostream& os) const override;
    void WriteOBJ(std::ostream& os) const override;
    void WriteDXF_ColorTable(std::ostream& os) const;
    void WriteDXF_SolidColor(std::ostream& os) const;
    void WriteDXF_TrueColor(std::ostream& os) const;
    void WriteOBJ_ColorTable(std::ostream& os) const;
    void WriteOBJ_SolidColor(std::ostream& os) const;
    void WriteOBJ_TrueColor(std::ostream& os) const;

    // ---- derived data, for the owner and tests ----
    const std::vector<int>& NormStarts() const { return m_vNormStart; }
    const std::vector<CPt3D<float>>& Normals() const { return m_vNormal; }
    const std::vector<unsigned char>& ColorIdx() const { return m_vColorIdx; }
    const std::vector<CglCube>& Cubes() const { return m_vCube; }
    const std::vector<CglCylinder>& Cylinders() const { return m_vCylinder; }
    const std::vector<CglSphere>& Spheres() const { return m_vSphere; }
    const std::vector<CglTorus>& Tori() const { return m_vTorus; }
    const std::vector<CglLego>& Legos() const { return m_vLego; }

    // One valid primitive as the walker gives it.
    struct SPrim {
        int k;           // index in m_vY / m_vZ
        int code;        // 1 .. 15, or 0 for any other code value
        int start, end;  // float range in m_vX
        int points;      // whole points in the range
        int firstSolid;  // codes 11 .. 15: index of the run's first block in its kind's list
        int blocks;      // codes 11 .. 15: whole blocks in the run
    };
    // Calls f(const SPrim&) for every valid primitive in buffer order.
    template <class F>
    void ForEachPrim(F&& f) const;

protected:
    enum class EColour { Table, Solid, True };
    // One pass of Draw (edge or surface) through the sink, with the pass's colour source.
    void DrawPass(CglSink& sink, EColour mode, int table, const float* rgb, bool edge) const;
    void DrawPassBy(CglSink& sink, int table, bool edge) const;
    void EdgeFB(EColour mode) const;
    void SurfaceFB(EColour mode) const;
    enum class EDxfColour { Table, Solid, True };
    void WriteDXFBy(std::ostream& os, EDxfColour mode) const;
    void WriteOBJBy(std::ostream& os, EColour mode) const;
    // Appends the triangles of one primitive as GetTri gives them (with their colours when col is
    // given and the shape has true colours).
    void AppendPrimTri(const SPrim& p, std::vector<float>* tri, std::vector<SColor>* col) const;
    // Normal j of primitive k; zero when the list does not hold it.
    CPt3D<float> Nrm(int k, int j) const;
    // The buffer triple at a float index, as stored (drawing order).
    CPt3D<float> Pt(int at) const { return CPt3D<float>(m_vX[size_t(at)], m_vX[size_t(at) + 1], m_vX[size_t(at) + 2]); }
    // The model point of a buffer triple.
    CPt3D<float> ModelPt(int at) const { return CPt3D<float>(m_vX[size_t(at)], m_vX[size_t(at) + 2], m_vX[size_t(at) + 1]); }
    // A point's true colour and colour-table index; black and 0 when the lists do not hold it.
    SColor TrueColor(int point) const
    {
        return size_t(point) < m_vColor.size() ? m_vColor[size_t(point)] : SColor(0, 0, 0);
    }
    unsigned char ColorIdx(int point) const
    {
        return size_t(point) < m_vColorIdx.size() ? m_vColorIdx[size_t(point)] : 0;
    }
    // Whether the transform may change figure i of doc: a float BasicShape of this object's size.
    bool CanWriteBack(const CNebFile* doc, int i) const;
    void WriteBack(CNebFile* doc, int i) const;
    void InvalidateBuffers();
    // Draws a pass from its kept recording: recorded first when there is none, recoloured first
    // when the true colours changed since.
    void DrawKept(CglBuffer& buf, bool& newColours, int table, bool edge);
    // Calls f(solid) on solid k of the list of solid code 11 .. 15 when the list holds it.
    template <class F>
    void WithSolid(int code, size_t k, F&& f) const;

    std::vector<int> m_vNormStart;
    std::vector<CPt3D<float>> m_vNormal;
    std::vector<CglCube> m_vCube;
    std::vector<CglCylinder> m_vCylinder;
    std::vector<CglSphere> m_vSphere;
    std::vector<CglTorus> m_vTorus;
    std::vector<CglLego> m_vLego;

private:
    bool m_bUseBuffers = true;
    CglBuffer m_EdgeBuf, m_SurfBuf;
    // The true colours changed since the recording of each pass.
    bool m_bEdgeNewColours = false, m_bSurfNewColours = false;
};

// Block sizes of the solid codes 11 .. 15 (0 for other codes).
int SolidBlockSize(int code);

template <class F>
void CglShape::WithSolid(int code, size_t k, F&& f) const
{
    if (code == 11 && k < m_vCube.size())
        f(m_vCube[k]);
    else if (code == 12 && k < m_vCylinder.size())
        f(m_vCylinder[k]);
    else if (code == 13 && k < m_vSphere.size())
        f(m_vSphere[k]);
    else if (code == 14 && k < m_vTorus.size())
        f(m_vTorus[k]);
    else if (code == 15 && k < m_vLego.size())
        f(m_vLego[k]);
}

template <class F>
void CglShape::ForEachPrim(F&& f) const
{
    const int count = static_cast<int>(std::min(m_vY.size(), m_vZ.size()));
    const long long floats = static_cast<long long>(m_vX.size());
    int solids[5] = {0, 0, 0, 0, 0};
    for (int k = 0; k < count; ++k) {
        const long long start = FloatToIndex(m_vY[size_t(k)]);
        const long long end = k + 1 < static_cast<int>(m_vY.size()) ? FloatToIndex(m_vY[size_t(k) + 1]) : floats;
        if (start < 0 || start >= end || end > floats)
            continue;
        const float z = m_vZ[size_t(k)];
        int code = 0;
        for (int c = 1; c <= 15; ++c)
            if (z == static_cast<float>(c))
                code = c;
        SPrim p{k, code, static_cast<int>(start), static_cast<int>(end), static_cast<int>((end - start) / 3), 0, 0};
        const int block = SolidBlockSize(code);
        if (block > 0) {
            p.firstSolid = solids[code - 11];
            p.blocks = static_cast<int>((end - start) / block);
            solids[code - 11] += p.blocks;
        }
        if ((code == 6 || code == 7) && p.points < 3)
            continue;
        f(p);
    }
}

}  // namespace QOR
