/*
 * Keeps a table, indexed by figure type, of the functions that create, recognise and list the
 * layers of each scene class. Lookups tolerate unregistered types, whose entries stay null.
 * Registration at run time changes the same table that the lookups read.
 */
#include "Scene/SceneFactory.h"

#include <array>

namespace QOR {

namespace {

struct SSceneClass {
    SceneObjectMaker make = nullptr;
    SceneObjectTest is = nullptr;
    SceneObjectLayers layers = nullptr;
};

#define SCENE_CLASS(type, T) list[type] = SSceneClass{&MakeSceneObject<T>, &IsSceneObject<T>, &SceneObjectLayersOf<T>}

// Index: the figure type.
std::array<SSceneClass, 11>& Classes()
{
    // Built on the first call, so registration works at any point of program start.
    static std::array<SSceneClass, 11> table = [] {
        std::array<SSceneClass, 11> list{};
        // One line per figure class, e.g. SCENE_CLASS(NebBasicShape, CglShape);
        return list;
    }();
    return table;
}

#undef SCENE_CLASS

}  // namespace

CGLObject* CreateSceneObject(int nebType)
{
    if (nebType <= 0 || nebType >= static_cast<int>(Classes().size()) || !Classes()[nebType].make)
        return nullptr;
    return Classes()[nebType].make();
}

int SceneObjectType(const CGLObject* p)
{
    if (!p)
        return 0;
    // The test accepts derived classes too, so the lowest matching type wins.
    for (int type = 1; type < static_cast<int>(Classes().size()); ++type)
        if (Classes()[type].is && Classes()[type].is(p))
            return type;
    return 0;
}

bool AppendSceneObjectLayers(CGLObject* p, int startLayer, std::vector<SLayer>* layers)
{
    const int type = SceneObjectType(p);
    return type > 0 && Classes()[type].layers && Classes()[type].layers(p, startLayer, layers);
}

void RegisterSceneClass(int nebType, SceneObjectMaker make, SceneObjectTest is, SceneObjectLayers layers)
{
    if (nebType <= 0 || nebType >= static_cast<int>(Classes().size()))
        return;
    // A null make clears the whole entry, test and layers included.
    Classes()[nebType] = make ? SSceneClass{make, is, layers} : SSceneClass{};
}

}  // namespace QOR
