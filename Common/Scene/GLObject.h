#pragma once
// The base of everything the NEB canvas draws in 3D: a composite in which every object has a parent
// and owns an ordered list of children. The scene root holds one child per figure of its document,
// child i standing for figure i; leaf objects have no children.
//
// Points given to OpenGL are in drawing order (x, z, y); triangle lists and the file writers use
// model coordinates (x, y, z) with z vertical.
#include <ostream>
#include <vector>

#include "Foundation/Records.h"
#include "Geom2D/Pt2D.h"
#include "Mesh/Cube.h"
#include "Mesh/Pt3D.h"

namespace QOR {

class CNebFile;

class CGLObject {
public:
    CGLObject() = default;
    // Copies o's parent pointer and a clone of each of o's children, each clone parented here.
    CGLObject(const CGLObject& o);
    CGLObject& operator=(const CGLObject&) = delete;
    virtual ~CGLObject();

    // A new heap copy of this object.
    virtual CGLObject* Clone() const = 0;
    // Opaque objects are drawn in the first pass, translucent ones in the last.
    virtual bool IsOpaque() const = 0;
    // Volume objects are drawn in the second pass, after the opaque and before the translucent ones.
    virtual bool IsVolume() const { return false; }

    // Builds the object's data from figure i of doc; false when the figure cannot be shown.
    virtual bool Read(int i, const CNebFile& doc);
    // Refreshes the style from figure i; the base updates each child k from figure k.
    virtual bool Update(int i, const CNebFile& doc);
    // The base draws the children in three passes: opaque, volumes, translucent.
    virtual void Draw(const CSize2D<int>& canvas);
    // Records the primitives into the feedback buffer; the base forwards to each child.
    virtual void DrawFB(const CSize2D<int>& canvas);
    // The data range of the object; the base gives 0 and 1.
    virtual void GetMinMax(float* min, float* max) const;
    // Appends nothing: empties pts and returns the number of points given (0).
    virtual int GetPtc(std::vector<CPt3D<float>>* pts) const;
    // Nine floats per triangle (model coordinates) and one colour per vertex when col is not null;
    // returns the number of floats written. The base empties both and returns 0.
    virtual int GetTri(std::vector<float>* tri, std::vector<SColor>* col) const;
    // The base box is all zero, which counts as empty and never widens a union.
    virtual CCube<float> BoundingCube() const;

    // Transforms: i is the document figure to update with the object; the base applies the
    // transform to each child k with figure index k.
    virtual void Offset(const CPt3D<float>& v, CNebFile* doc, int i);
    virtual void Rescale(float sx, float sy, float sz, CNebFile* doc, int i);
    virtual void Rotate(double ax, double ay, double az, const CPt3D<float>& centre, CNebFile* doc, int i);
    // m: a 3x3 matrix of nine floats.
    virtual void Rotate(const float* m, const CPt3D<float>& centre, CNebFile* doc, int i);

    // Whole-object files; the base writes nothing and returns false.
    virtual bool SaveOBJ(const wchar_t* path) const;
    virtual bool SaveSTL(const wchar_t* path) const;
    // Stream writers; the base forwards to each child in order.
    virtual void WriteDXF(std::ostream& os) const;
    virtual void WriteEPS(std::ostream& os, const CSize2D<int>& canvas);
    virtual void WriteOBJ(std::ostream& os) const;
    virtual void WriteSTL(std::ostream& os) const;
    virtual void WritePtc(std::ostream& os) const;
    // The number of triangles the object writes to STL; the base has none.
    virtual long long GetNumTri() const;

    // Appends p, makes this object its parent and returns p.
    CGLObject* AddChild(CGLObject* p);
    // The child at i; null when i is out of range.
    CGLObject* GetChild(int i);
    const CGLObject* GetChild(int i) const;
    // Inserts p before i (i equal to the count appends) and parents it; out of range does nothing
    // and p stays the caller's.
    void InsertChild(int i, CGLObject* p);
    // Deletes the child at i and closes the gap; out of range does nothing.
    void RemoveChild(int i);
    // Deletes every child.
    void RemoveAllChildren();

    int GetChildCount() const { return static_cast<int>(m_vChild.size()); }
    CGLObject* GetParent() const { return m_pParent; }

protected:
    // Not owning; null for the root and for objects not in a tree.
    CGLObject* m_pParent = nullptr;
    // Owned, never null; entry i stands for figure i of the document.
    std::vector<CGLObject*> m_vChild;
};

}  // namespace QOR
