/*
 * Gathers what the children hold into whole-scene results: STL and OBJ files, one mesh, a point
 * list, DXF layers and EPS, and also moves the children apart or resets their rotation. The file
 * writers go through ReplaceFile with a callback that fills the stream. The EPS path sets up the
 * same OpenGL view as the screen, projects the frame and grids through the stored matrices, and
 * collects the children's primitives through the static state of CVertexFB, which it must fill
 * before drawing and clear afterwards.
 */
#include <climits>
#include <cstdint>
#include <fstream>
#include <new>

#include "Figure/NebFile.h"
#include "Foundation/FileReplace.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Mesh/StlFile.h"
#include "Scene/Axis.h"
#include "Scene/GLState.h"
#include "Scene/SceneFactory.h"
#include "Scene/VertexFB.h"

namespace QOR {

// ---------------------------------------------------------------- whole-scene output

long long CAxis::GetSTLFileSize() const
{
    long long n = 0;
    for (const CGLObject* child : m_vChild)
        n += child->GetNumTri();
    return 80 + 50 * n;
}

bool CAxis::SaveSTL(const wchar_t* path) const
{
    // Counted before writing because the triangle count stands ahead of the triangles in the file;
    // it has to equal what WriteSTL puts out. A scene with no triangles fails without a message.
    long long n = 0;
    for (const CGLObject* child : m_vChild)
        n += child->GetNumTri();
    if (m_vChild.empty() || n <= 0)
        return false;
    // The file's triangle count is 32 bits.
    if (n > static_cast<long long>(UINT32_MAX)) {
        ReportError("CAxis::SaveSTL", "Too many triangles for an STL file: " + std::to_string(n));
        return false;
    }
    return ReplaceFile(path, "CAxis::SaveSTL", [&](std::ostream& os) {
        WriteSTLHeader(os, static_cast<uint32_t>(n));
        WriteSTL(os);
        return true;
    });
}

bool CAxis::SaveOBJ(const wchar_t* path) const
{
    return ReplaceFile(path, "CAxis::SaveOBJ", [this](std::ostream& os) {
        os << "# QOR++\n";
        WriteOBJ(os);
        return true;
    });
}

bool CAxis::GetMesh(CMesh<float>* mesh) const
{
    mesh->Clear();
    try {
        std::vector<float> tri, childTri;
        std::vector<SColor> col, childCol;
        bool anyColour = false;
        const SColor white{255, 255, 255};
        for (const CGLObject* child : m_vChild) {
            childTri.clear();
            childCol.clear();
            // One child without triangles fails the whole mesh, which is left cleared.
            if (child->GetTri(&childTri, &childCol) <= 0)
                return false;
            if (!childCol.empty()) {
                anyColour = true;
                // There is one colour per vertex, that is per three floats, so earlier uncoloured
                // children are filled with white before colours are added. Two plain triangles (18
                // floats) followed by one coloured triangle give 6 white entries plus 3 colours,
                // matching 27 / 3 = 9.
                col.resize(tri.size() / 3, white);
            }
            if (tri.empty() && col.empty()) {   // the first child's lists are taken, not copied
                tri.swap(childTri);
                col.swap(childCol);
            } else {
                tri.insert(tri.end(), childTri.begin(), childTri.end());
                col.insert(col.end(), childCol.begin(), childCol.end());
            }
        }
        // SetMesh takes the number of floats as an int, so the size is checked before the cast.
        if (tri.size() > static_cast<size_t>(INT_MAX)) {
            ReportError("CAxis::GetMesh", "Too many triangles for one mesh.");
            return false;
        }
        const int n = static_cast<int>(tri.size());
        if (anyColour) {
            // Fills in white for uncoloured children that came after the last coloured one.
            col.resize(tri.size() / 3, white);
            mesh->SetMesh(tri.data(), n, col.data());
        } else {
            mesh->SetMesh(tri.data(), n, nullptr);
        }
    } catch (const std::bad_alloc&) {
        mesh->Clear();
        ReportError("CAxis::GetMesh", "Insufficient memory.");
        return false;
    }
    return !mesh->IsEmpty();
}

int CAxis::GetPtc(std::vector<CPt3D<float>>* pts) const
{
    pts->clear();
    std::vector<CPt3D<float>> own;
    for (const CGLObject* child : m_vChild)
        if (child->GetPtc(&own) > 0)
            pts->insert(pts->end(), own.begin(), own.end());
    return static_cast<int>(pts->size());
}

CCube<float> CAxis::BoundingCube() const
{
    // The limits are stored as a low and high pair per axis, while the cube is given the three
    // lows first and then the three highs. This is the box of the axis limits, not a fresh measure
    // of the children.
    return CCube<float>(m_fLim[0], m_fLim[2], m_fLim[4], m_fLim[1], m_fLim[3], m_fLim[5]);
}

void CAxis::Explode(double sx, double sy, double sz, CNebFile* doc)
{
    if (!(sx > 0) || !(sy > 0) || !(sz > 0) || m_vChild.empty())
        return;
    if (sx == m_dExplode[0] && sy == m_dExplode[1] && sz == m_dExplode[2])
        return;
    // The centre is taken before any child moves, since each move would shift the common box and
    // so the target of the next child.
    CCube<float> all;
    for (const CGLObject* child : m_vChild)
        all |= child->BoundingCube();
    const CPt3D<float> centre = all.Center();
    // The factors passed in are absolute, but the children already stand at the old ones, so only
    // the change is applied. Going from 2 to 3 gives fx = 0.5: a child 4 from the centre moves 2
    // more, to 6.
    const float fx = static_cast<float>(sx / m_dExplode[0] - 1);
    const float fy = static_cast<float>(sy / m_dExplode[1] - 1);
    const float fz = static_cast<float>(sz / m_dExplode[2] - 1);
    for (int i = 0; i < GetChildCount(); ++i) {
        const CPt3D<float> c = m_vChild[i]->BoundingCube().Center();
        const CPt3D<float> offset(fx * (c.x - centre.x), fy * (c.y - centre.y), fz * (c.z - centre.z));
        m_vChild[i]->Offset(offset, doc, i);
    }
    m_dExplode[0] = sx;
    m_dExplode[1] = sy;
    m_dExplode[2] = sz;

    // While exploded the limits stay where they were; back at 1 they follow the data again.
    const bool on = sx > 0.99 && sx < 1.01 && sy > 0.99 && sy < 1.01 && sz > 0.99 && sz < 1.01;
    // Called before the flags change below, so the export still sees which limits were automatic.
    ExportAutoLimitsTicks(doc);
    for (int k = 0; k < 3; ++k) {
        m_bAutoLim[k] = on;
        if (doc)
            doc->EnableAutoLimit(k, on);
    }
}

void CAxis::ResetCoord(CNebFile* doc)
{
    if (doc) {
        const float* a = doc->GetSharedInfo().viewAngle;
        for (int i = 0; i < GetChildCount(); ++i)
            m_vChild[i]->Rotate(a[0], a[2], a[1], CPt3D<float>(0, 0, 0), doc, i);
    }
    CalcAxisLimits();
    // With the factors at 1, the next Explode treats the positions as they now stand as its
    // starting point.
    m_dExplode[0] = m_dExplode[1] = m_dExplode[2] = 1;
}

void CAxis::GetDXFLayer(std::vector<SLayer>* layers)
{
    layers->clear();
    // The number of layers collected so far is passed along, so each child can tell how many came
    // before its own.
    for (CGLObject* child : m_vChild)
        AppendSceneObjectLayers(child, static_cast<int>(layers->size()), layers);
}

// ---------------------------------------------------------------- EPS

void CAxis::WriteEPS_Axis(std::ostream& os) const
{
    // The operators below pair with exactly four vertices, so an empty frame writes nothing. Short
    // names such as mt and lt are not PostScript's own and must be defined earlier in the output.
    const std::vector<CPt3D<float>> v = AxisVertices();
    if (v.size() != 4)
        return;
    static const char* const kOps[4] = {" mt ", " lt ", " lt ", " lt st\n"};
    for (int k = 0; k < 4; ++k) {
        const CPt3D<float> w = GetWinCoord(v[k].x, v[k].y, v[k].z, m_fMV, m_fPj, m_fVP);
        os << w.x << ' ' << w.y << kOps[k];
    }
}

void CAxis::WriteEPS_Grid(std::ostream& os, int axis) const
{
    const std::vector<CPt3D<float>> ends = GridLines(axis);
    for (size_t k = 0; k + 1 < ends.size(); k += 2) {
        const CPt3D<float> a = GetWinCoord(ends[k].x, ends[k].y, ends[k].z, m_fMV, m_fPj, m_fVP);
        const CPt3D<float> b = GetWinCoord(ends[k + 1].x, ends[k + 1].y, ends[k + 1].z, m_fMV, m_fPj, m_fVP);
        os << a.x << ' ' << a.y << " mt " << b.x << ' ' << b.y << " lt st\n";
    }
}

void CAxis::WriteEPS_X_Grid(std::ostream& os) const
{
    WriteEPS_Grid(os, 0);
}

void CAxis::WriteEPS_Y_Grid(std::ostream& os) const
{
    WriteEPS_Grid(os, 1);
}

void CAxis::WriteEPS_Z_Grid(std::ostream& os) const
{
    WriteEPS_Grid(os, 2);
}

// PostScript has no depth buffer, so later output covers earlier: frame, grids and texts come
// first and the depth-sorted primitives last. Titles and tick texts are written as the last layout
// left them, because none is run here.
void CAxis::WriteEPS(std::ostream& os, const CSize2D<int>& canvas)
{
    PushEnvironment();
    PrepareGLWorld(canvas);
    os << "0 lw\n";
    if (m_bShowAxis) {
        os << m_fAxisRGB[0] << ' ' << m_fAxisRGB[1] << ' ' << m_fAxisRGB[2] << " sc\n";
        WriteEPS_Axis(os);
        os << "[2 6] 0 setdash\n";
        if (m_bGrid[0])
            WriteEPS_X_Grid(os);
        if (m_bGrid[1])
            WriteEPS_Y_Grid(os);
        if (m_bGrid[2])
            WriteEPS_Z_Grid(os);
        // Back to solid lines, or everything stroked later would be dashed as well.
        os << "[] 0 setdash\n";
        // The text shapes count y from the top-left corner.
        os << "gsave\n0 " << canvas.height << " tr\n1 -1 sl\n";
        // The text shapes write to file streams: a stream of another kind (the one of a file
        // being replaced, say) is reached by a file-stream object that borrows its buffer.
        std::ofstream shim;
        // The qualified call swaps the buffer that the base stream writes to; ofstream's own rdbuf
        // only returns its file buffer. The borrowed buffer is not destroyed with the shim, and
        // the formatting settings of os do not carry over.
        shim.std::basic_ios<char>::rdbuf(os.rdbuf());
        for (int k = 0; k < 3; ++k) {
            m_Title[k].WriteEPS(shim);
            for (CTextDisp& text : m_vTickText[k])
                text.WriteEPS(shim);
        }
        shim.flush();
        // A failed write marks only the shim, so it is passed on for the caller of os to notice.
        if (!shim)
            os.setstate(std::ios::badbit);
        os << "grestore\n";
    }

    std::vector<float> buf;
    // The buffer has to be registered before DrawFB, because the children append their primitives
    // to it through static calls.
    CVertexFB::SetEnv(m_bFixedAspect, m_fMV, m_fPj, m_fVP, m_fAmbient, m_fLightPos, Range(0), Range(1), Range(2),
                      &buf);
    CGLObject::DrawFB(canvas);
    CVertexFB::s_bLighting = false;
    CVertexFB::s_pvBuf = nullptr;  // the buffer lives for this call only
    PopEnvironment();

    CGLObject::WriteEPS(os, canvas);
    CVertexFB::WriteSorted(os, buf);
}

}  // namespace QOR
