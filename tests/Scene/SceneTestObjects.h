#pragma once
// Figure objects of the scene-root tests: closed boxes that give triangles, points, STL and OBJ
// like the real figure objects, built on the mesh-object base. Box<T> stands for figure type T.
#include <ostream>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "Figure/NebFile.h"
#include "Mesh/StlFile.h"
#include "Scene/MeshObject.h"
#include "Scene/VertexFB.h"
#include "Shape/Layer.h"

namespace scene_test {

using namespace QOR;

class CTestBox : public CMeshObject {
public:
    CTestBox() = default;
    explicit CTestBox(const CCube<float>& box, bool coloured = false) : m_bColoured(coloured) { SetBox(box); }

    CGLObject* Clone() const override { return new CTestBox(*this); }

    // Figure i becomes a unit box centred at (3i, 0, 0); a figure named "bad" cannot be read.
    bool Read(int i, const CNebFile& doc) override
    {
        if (doc.GetInfo(i).name == "bad")
            return false;
        SetBox(CCube<float>(3.0f * i - 0.5f, -0.5f, -0.5f, 3.0f * i + 0.5f, 0.5f, 0.5f));
        return true;
    }
    bool Update(int, const CNebFile&) override { return true; }

    void SetBox(const CCube<float>& box)
    {
        m_Box = box;
        const float lim[6] = {box.x0, box.x1, box.y0, box.y1, box.z0, box.z1};
        SetLimits(lim);
    }
    const CCube<float>& Box() const { return m_Box; }

    // The box's front face (z0) as one filled quad in red.
    void Draw(const CSize2D<int>&) override
    {
        glColor3f(1, 0, 0);
        glBegin(GL_QUADS);
        glVertex3f(m_Box.x0, m_Box.y0, m_Box.z0);
        glVertex3f(m_Box.x1, m_Box.y0, m_Box.z0);
        glVertex3f(m_Box.x1, m_Box.y1, m_Box.z0);
        glVertex3f(m_Box.x0, m_Box.y1, m_Box.z0);
        glEnd();
    }
    // The same face as one recorded polygon.
    void DrawFB(const CSize2D<int>&) override
    {
        const float red[3] = {1, 0, 0};
        CVertexFB::SetColor(red);
        CVertexFB::AddPolyTok(4);
        CVertexFB::AddVtx(m_Box.x0, m_Box.y0, m_Box.z0);
        CVertexFB::AddVtx(m_Box.x1, m_Box.y0, m_Box.z0);
        CVertexFB::AddVtx(m_Box.x1, m_Box.y1, m_Box.z0);
        CVertexFB::AddVtx(m_Box.x0, m_Box.y1, m_Box.z0);
    }

    int GetTri(std::vector<float>* tri, std::vector<SColor>* col) const override
    {
        tri->assign(108, 0);
        m_Box.GetTri(tri->data());
        if (col) {
            col->clear();
            if (m_bColoured)
                col->assign(36, SColor{10, 20, 30});
        }
        return 108;
    }
    long long GetNumTri() const override { return 12; }
    void WriteSTL(std::ostream& os) const override
    {
        std::vector<float> tri;
        GetTri(&tri, nullptr);
        QOR::WriteSTL(os, tri.data(), static_cast<int>(tri.size()));
    }
    // Eight corners, then twelve triangles by negative indices; coloured corners carry r g b.
    void WriteOBJ(std::ostream& os) const override
    {
        const CCube<float>& b = m_Box;
        const CPt3D<float> c[8] = {b.LTF(), b.RTF(), b.RBF(), b.LBF(), b.LTB(), b.RTB(), b.RBB(), b.LBB()};
        for (const CPt3D<float>& p : c) {
            os << "v " << p.x << ' ' << p.y << ' ' << p.z;
            if (m_bColoured)
                os << " 0.039 0.078 0.118";
            os << '\n';
        }
        // Corner k of c is written -8 + k; each face counter-clockwise seen from outside.
        static const int kFaces[12][3] = {{0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}, {0, 1, 5}, {0, 5, 4},
                                          {3, 7, 6}, {3, 6, 2}, {0, 3, 2}, {0, 2, 1}, {4, 5, 6}, {4, 6, 7}};
        for (const auto& f : kFaces)
            os << "f " << f[0] - 8 << ' ' << f[1] - 8 << ' ' << f[2] - 8 << '\n';
    }
    int GetPtc(std::vector<CPt3D<float>>* pts) const override
    {
        const CCube<float>& b = m_Box;
        *pts = {b.LTF(), b.RTF(), b.RBF(), b.LBF(), b.LTB(), b.RTB(), b.RBB(), b.LBB()};
        return 8;
    }
    void Offset(const CPt3D<float>& v, CNebFile*, int) override
    {
        SetBox(CCube<float>(m_Box.x0 + v.x, m_Box.y0 + v.y, m_Box.z0 + v.z, m_Box.x1 + v.x, m_Box.y1 + v.y,
                            m_Box.z1 + v.z));
    }
    void Rotate(double ax, double ay, double az, const CPt3D<float>&, CNebFile*, int) override
    {
        m_vRotations.push_back({ax, ay, az});
    }

    std::vector<std::vector<double>> m_vRotations;

private:
    CCube<float> m_Box;
    bool m_bColoured = false;
};

template <int Type>
class Box : public CTestBox {
public:
    using CTestBox::CTestBox;
    CGLObject* Clone() const override { return new Box(*this); }
};

// A plate-like object with two DXF layers.
class CTestPlate : public CTestBox {
public:
    CGLObject* Clone() const override { return new CTestPlate(*this); }
    void SetStartLayer(int n)
    {
        if (n >= 0)
            m_nStartLayer = n;
    }
    void GetDXFLayer(std::vector<SLayer>* layers) const
    {
        layers->clear();
        layers->push_back(SLayer(1, "P" + std::to_string(m_nStartLayer)));
        layers->push_back(SLayer(2, "Q" + std::to_string(m_nStartLayer)));
    }
    int m_nStartLayer = -1;
};

}  // namespace scene_test
