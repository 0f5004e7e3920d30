/*
 * Keeps a tree of drawable objects and passes requests down it. Drawing, feedback, updates,
 * transforms and the stream writers walk the child list in order, while bounds, point and triangle
 * queries answer for the object alone, with empty results. A child's position doubles as its
 * figure index, so inserting or removing one changes the figure that later calls give to the
 * children behind it. Deleting an object deletes its whole subtree through the destructors.
 */
#include "Scene/GLObject.h"

#include <GL/gl.h>

namespace QOR {

CGLObject::CGLObject(const CGLObject& o) : m_pParent(o.m_pParent)
{
    m_vChild.reserve(o.m_vChild.size());
    // Clone is virtual, so each child keeps its concrete type. AddChild then overwrites whatever
    // parent the clone copied from its source.
    for (const CGLObject* child : o.m_vChild)
        AddChild(child->Clone());
}

CGLObject::~CGLObject()
{
    RemoveAllChildren();
}

bool CGLObject::Read(int, const CNebFile&)
{
    return true;
}

bool CGLObject::Update(int, const CNebFile& doc)
{
    // The children's results are ignored: one that returns false does not stop those after it.
    for (int k = 0; k < GetChildCount(); ++k)
        m_vChild[k]->Update(k, doc);
    return true;
}

void CGLObject::Draw(const CSize2D<int>& canvas)
{
    for (CGLObject* child : m_vChild)
        if (child->IsOpaque())
            child->Draw(canvas);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (CGLObject* child : m_vChild)
        if (child->IsVolume())
            child->Draw(canvas);

    // Translucent objects neither write depth nor hide each other; their back faces are culled.
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Drawing order swaps y and z, which mirrors the geometry: a triangle counter-clockwise in
    // model coordinates arrives clockwise.
    glFrontFace(GL_CW);
    for (CGLObject* child : m_vChild)
        if (!child->IsOpaque() && !child->IsVolume())
            child->Draw(canvas);

    glDisable(GL_CULL_FACE);
    // Clearing the depth buffer obeys this mask too, so leaving it off would carry old depths into
    // the next frame.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void CGLObject::DrawFB(const CSize2D<int>& canvas)
{
    for (CGLObject* child : m_vChild)
        child->DrawFB(canvas);
}

void CGLObject::GetMinMax(float* min, float* max) const
{
    *min = 0;
    *max = 1;
}

int CGLObject::GetPtc(std::vector<CPt3D<float>>* pts) const
{
    pts->clear();
    return 0;
}

int CGLObject::GetTri(std::vector<float>* tri, std::vector<SColor>* col) const
{
    tri->clear();
    if (col)
        col->clear();
    return 0;
}

CCube<float> CGLObject::BoundingCube() const
{
    return CCube<float>();
}

void CGLObject::Offset(const CPt3D<float>& v, CNebFile* doc, int)
{
    for (int k = 0; k < GetChildCount(); ++k)
        m_vChild[k]->Offset(v, doc, k);
}

void CGLObject::Rescale(float sx, float sy, float sz, CNebFile* doc, int)
{
    for (int k = 0; k < GetChildCount(); ++k)
        m_vChild[k]->Rescale(sx, sy, sz, doc, k);
}

void CGLObject::Rotate(double ax, double ay, double az, const CPt3D<float>& centre, CNebFile* doc, int)
{
    for (int k = 0; k < GetChildCount(); ++k)
        m_vChild[k]->Rotate(ax, ay, az, centre, doc, k);
}

void CGLObject::Rotate(const float* m, const CPt3D<float>& centre, CNebFile* doc, int)
{
    for (int k = 0; k < GetChildCount(); ++k)
        m_vChild[k]->Rotate(m, centre, doc, k);
}

bool CGLObject::SaveOBJ(const wchar_t*) const
{
    return false;
}

bool CGLObject::SaveSTL(const wchar_t*) const
{
    return false;
}

void CGLObject::WriteDXF(std::ostream& os) const
{
    for (const CGLObject* child : m_vChild)
        child->WriteDXF(os);
}

void CGLObject::WriteEPS(std::ostream& os, const CSize2D<int>& canvas)
{
    for (CGLObject* child : m_vChild)
        child->WriteEPS(os, canvas);
}

void CGLObject::WriteOBJ(std::ostream& os) const
{
    for (const CGLObject* child : m_vChild)
        child->WriteOBJ(os);
}

void CGLObject::WriteSTL(std::ostream& os) const
{
    for (const CGLObject* child : m_vChild)
        child->WriteSTL(os);
}

void CGLObject::WritePtc(std::ostream& os) const
{
    for (const CGLObject* child : m_vChild)
        child->WritePtc(os);
}

long long CGLObject::GetNumTri() const
{
    return 0;
}

// Takes ownership. p must not be null or still belong to another parent, which would delete it a
// second time.
CGLObject* CGLObject::AddChild(CGLObject* p)
{
    m_vChild.push_back(p);
    p->m_pParent = this;
    return p;
}

CGLObject* CGLObject::GetChild(int i)
{
    return i >= 0 && i < GetChildCount() ? m_vChild[i] : nullptr;
}

const CGLObject* CGLObject::GetChild(int i) const
{
    return i >= 0 && i < GetChildCount() ? m_vChild[i] : nullptr;
}

void CGLObject::InsertChild(int i, CGLObject* p)
{
    if (i < 0 || i > GetChildCount())
        return;
    // With three children, inserting at 1 turns the former child 1 into child 2, and Update then
    // gives it figure 2.
    m_vChild.insert(m_vChild.begin() + i, p);
    p->m_pParent = this;
}

void CGLObject::RemoveChild(int i)
{
    if (i < 0 || i >= GetChildCount())
        return;
    CGLObject* child = m_vChild[i];
    m_vChild.erase(m_vChild.begin() + i);
    delete child;
}

void CGLObject::RemoveAllChildren()
{
    std::vector<CGLObject*> children;
    // The list is already empty while the destructors run, so none of them can reach a deleted
    // sibling through it.
    children.swap(m_vChild);
    for (CGLObject* child : children)
        delete child;
}

}  // namespace QOR
