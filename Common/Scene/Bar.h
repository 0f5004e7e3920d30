#pragma once
// The bar-chart figure objects. A 2D chart draws one rectangle per value standing on the
// object's lower y limit, with an optional narrower range rectangle centred on the value; a 3D
// chart draws one box per value standing on the x-z plane at the position the X and Z data give.
//
// Data: Y the n >= 1 bar values; X the bar centres on x, empty meaning 0, 1, ..., n-1. For the 2D
// chart Z, when it holds exactly n values, gives the full height of each range rectangle; for the
// 3D chart Z gives the bar centres on z, empty meaning n values of 1. Bars are half the smallest
// spacing between two distinct positions times BarWidth wide on each side of their centre
// (BarWidth alone for a single position); bars at equal positions do not shrink the others.
// With colour table -2 (true colours) the bars take the solid colour.
#include "Scene/MeshObject.h"

namespace QOR {

class CBar2D : public CMeshObject {
public:
    CBar2D() = default;
    // The mesh-object copy; the half width and spacing start at 0 until the next Read.
    CBar2D(const CBar2D& o) : CMeshObject(o) {}
    CBar2D& operator=(const CBar2D& o);

    CGLObject* Clone() const override { return new CBar2D(*this); }

    // False for an index outside the document, another figure type, a failed base read, empty Y
    // or an X that is neither empty nor of Y's count.
    bool Read(int i, const CNebFile& doc) override;
    // Takes the BarWidth of figure i into the bar width and the widened x limits.
    bool Update(int i, const CNebFile& doc) override;
    void Draw(const CSize2D<int>& canvas) override;
    void DrawFB(const CSize2D<int>& canvas) override;
    void DrawEdgeFB() const;
    void DrawSurfaceFB() const;

    float GetHalfWidth() const { return m_fHalfWidth; }
    float GetHalfSpace() const { return m_fHalfSpace; }

protected:
    bool HasRanges() const { return !m_vY.empty() && m_vZ.size() == m_vY.size(); }
    void DrawPass(bool edge) const;

    float m_fHalfWidth = 0;
    float m_fHalfSpace = 0;
};

class CBar3D : public CMeshObject {
public:
    CBar3D() = default;
    CBar3D(const CBar3D& o) : CMeshObject(o) {}
    CBar3D& operator=(const CBar3D& o);

    CGLObject* Clone() const override { return new CBar3D(*this); }

    // As the 2D chart, with figure type Bar3D and a Z that is empty or of Y's count.
    bool Read(int i, const CNebFile& doc) override;
    bool Update(int i, const CNebFile& doc) override;
    // Clip frame, clip planes, the edge pass, lighting, the surface pass.
    void Draw(const CSize2D<int>& canvas) override;
    void DrawFB(const CSize2D<int>& canvas) override;
    void DrawEdge() const;
    void DrawSurface() const;
    void DrawEdgeFB() const;
    void DrawSurfaceFB() const;

    float GetHalfWidth() const { return m_fHalfWidth; }
    float GetHalfSpace() const { return m_fHalfSpace; }

protected:
    // One pass of boxes, to GL or (fb) to the feedback buffer.
    void DrawBoxes(bool edge, bool fb) const;

    float m_fHalfWidth = 0;
    float m_fHalfSpace = 0;
};

}  // namespace QOR
