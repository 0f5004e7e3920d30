#include "Scene/SceneFactory.h"

#include <array>

#include "Figure/NebFile.h"
#include "Scene/Bar.h"
#include "Scene/Curve2D.h"
#include "Scene/GLShape.h"
#include "Scene/HeightMap.h"
#include "Scene/Plate.h"
#include "Scene/PolarMap.h"
#include "Scene/Text3D.h"
#include "Scene/Volume.h"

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
    static std::array<SSceneClass, 11> table = [] {
        std::array<SSceneClass, 11> list{};
        // One line per figure class.
        SCENE_CLASS(NebBasicShape, CglShape);
        SCENE_CLASS(NebHeightMap, CHeightMap);
        SCENE_CLASS(NebPolarMap, CPolarMap);
        // Plate layers keep their names unique across the scene: the hook sees the names before.
        list[NebPlate] = SSceneClass{&MakeSceneObject<CPlate>, &IsSceneObject<CPlate>, &AppendPlateLayers};
        SCENE_CLASS(NebBar2D, CBar2D);
        SCENE_CLASS(NebCurve, CCurve2D);
        SCENE_CLASS(NebVolume, CVolume);
        SCENE_CLASS(NebVectorMap2D, CVectorMap2D);
        SCENE_CLASS(NebBar3D, CBar3D);
        SCENE_CLASS(NebText3D, CText3D);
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
    Classes()[nebType] = make ? SSceneClass{make, is, layers} : SSceneClass{};
}

}  // namespace QOR
