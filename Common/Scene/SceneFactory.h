#pragma once
// Which scene object stands for which figure type. The scene root asks here for the object of
// each figure; a figure type whose class is not part of the build gives no object, and the root
// keeps the figure's place in the tree with a CSkippedFigure.
#include <vector>

#include "Scene/GLObject.h"
#include "Shape/Layer.h"

namespace QOR {

// A new scene object for a figure type (ENebType 1..10); null for a type without a class.
CGLObject* CreateSceneObject(int nebType);
// The figure type of an object of one of those classes; 0 for any other object.
int SceneObjectType(const CGLObject* p);
// For an object whose class has plate layers: stores startLayer as its first layer number and
// appends its DXF layers; false, nothing appended, for other objects.
bool AppendSceneObjectLayers(CGLObject* p, int startLayer, std::vector<SLayer>* layers);

// Registers (or replaces) the class of a figure type at run time; make null removes it.
// Classes built into the program are listed in SceneFactory.cpp; this serves tests and tools.
using SceneObjectMaker = CGLObject* (*)();
using SceneObjectTest = bool (*)(const CGLObject*);
using SceneObjectLayers = bool (*)(CGLObject*, int startLayer, std::vector<SLayer>*);
void RegisterSceneClass(int nebType, SceneObjectMaker make, SceneObjectTest is, SceneObjectLayers layers);

// The three functions of a scene class T.
template <class T>
CGLObject* MakeSceneObject()
{
    return new T;
}

template <class T>
bool IsSceneObject(const CGLObject* p)
{
    return dynamic_cast<const T*>(p) != nullptr;
}

// Classes with plate layers (SetStartLayer, GetDXFLayer) give them; the others none.
template <class T>
bool SceneObjectLayersOf(CGLObject* p, int startLayer, std::vector<SLayer>* layers)
{
    if constexpr (requires(T& t, std::vector<SLayer>* v) {
                      t.SetStartLayer(0);
                      t.GetDXFLayer(v);
                  }) {
        T* object = dynamic_cast<T*>(p);
        if (!object)
            return false;
        object->SetStartLayer(startLayer);
        std::vector<SLayer> own;
        object->GetDXFLayer(&own);
        layers->insert(layers->end(), own.begin(), own.end());
        return true;
    } else {
        return false;
    }
}

// The stand-in child for a figure that has no object: it keeps child i at figure i, shows
// nothing, writes nothing and has an empty box.
class CSkippedFigure : public CGLObject {
public:
    CSkippedFigure() = default;
    CSkippedFigure(const CSkippedFigure&) : CGLObject() {}
    CGLObject* Clone() const override { return new CSkippedFigure(*this); }
    bool IsOpaque() const override { return true; }
};

}  // namespace QOR
