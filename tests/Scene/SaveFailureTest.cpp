/*
 * Builds three sources in memory, a tree of boxes, a basic shape and a plate, and hands their STL
 * and OBJ writers to one shared check as callbacks. The shape and plate are first packed into
 * figure documents and read back through Read, so the saves run on objects filled the usual way.
 */
#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/Records.h"
#include "Scene/Axis.h"
#include "Scene/GLShape.h"
#include "Scene/Plate.h"

#include "FigureDoc.h"
#include "SceneTestObjects.h"
#include "WriteFailure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace QOR;

// Every writer of the scene and its objects on a full disk and killed halfway keeps the file
// that was there.
TEST(SaveFailure, SceneWritersKeepTheOldFile)
{
    SColorTable::Initialize();
    // Thirty boxes: 360 triangles.
    CAxis root;
    // Box k spans x from 3k to 3k + 1, so neighbours stay 2 apart and share no faces.
    for (int k = 0; k < 30; ++k)
        root.AddChild(new scene_test::Box<5>(CCube<float>(3.0f * k, 0, 0, 3.0f * k + 1, 1, 1)));

    // A basic shape of 200 triangles (code 5), in drawing order.
    std::vector<float> x;
    for (int k = 0; k < 200; ++k)
        x.insert(x.end(), {float(k), 0, 0, float(k) + 1, 0, 0, float(k), 0, 1});
    const std::vector<float> starts = {IndexToFloat(0)}, codes = {5};
    CNebFile shapeDoc = scene_test::FloatFigure(NebBasicShape, x, starts, codes);
    CglShape shape;
    ASSERT_TRUE(shape.Read(0, shapeDoc));

    // A plate of a 100-gon, 2 thick.
    std::vector<float> px, py = {2.0f, IndexToFloat(1), IndexToFloat(100)};
    // The last angle is 99 * 0.0628 = 6.217, short of a full turn (6.283), so the first vertex
    // isn't repeated. The middle 0 is model z, which keeps the ring flat.
    for (int k = 0; k < 100; ++k)
        px.insert(px.end(), {10 * float(std::cos(k * 0.0628)), 0, 10 * float(std::sin(k * 0.0628))});
    CNebFile plateDoc = scene_test::FloatFigure(NebPlate, px, py, {});
    CPlate plate;
    // A plate without triangles saves no file, so a failed read must stop the test here.
    ASSERT_TRUE(plate.Read(0, plateDoc));

    QOR::Test::ExpectSavesKeepTheOldFile({
        {"scene as STL", "scene.stl", "CAxis::SaveSTL", [&](const std::wstring& p) { return root.SaveSTL(p.c_str()); }, true},
        {"scene as OBJ", "scene.obj", "CAxis::SaveOBJ", [&](const std::wstring& p) { return root.SaveOBJ(p.c_str()); }, true},
        {"basic shape as STL", "shape.stl", "CglShape::SaveSTL",
         [&](const std::wstring& p) { return shape.SaveSTL(p.c_str()); }, true},
        {"basic shape as OBJ", "shape.obj", "CglShape::SaveOBJ",
         [&](const std::wstring& p) { return shape.SaveOBJ(p.c_str()); }},
        {"plate as STL", "plate.stl", "CPlate::SaveSTL", [&](const std::wstring& p) { return plate.SaveSTL(p.c_str()); }, true},
    });
}
