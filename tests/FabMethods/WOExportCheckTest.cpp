// The check every fabrication export makes before it writes: a model whose shells all enclose no
// volume makes nothing in any method.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FabMethods/WOExportCheck.h"
#include "Fabricate/CutShapes.h"
#include "Mesh/MeshFixtures.h"

using namespace QOR;

TEST(WOExportCheck, OnlyShellsOfNoVolumeMakeNothingInEveryMethod)
{
    const MeshFixtures::SBoxAndFin boxAndFin;
    std::vector<float> sheetBothSides = MeshFixtures::Sheet(3);
    const std::vector<float> back = MeshFixtures::Reversed(sheetBothSides);
    sheetBothSides.insert(sheetBothSides.end(), back.begin(), back.end());
    std::vector<float> finAndSheet = MeshFixtures::SBoxAndFin::Joined(boxAndFin.fin, sheetBothSides);
    struct Case {
        const char* name;
        std::vector<float> soup;
        bool nothing;
    };
    const Case cases[] = {
        {"box", boxAndFin.box, false},
        // The fin is left out with a note; the box is made.
        {"box and fin", boxAndFin.both, false},
        // An open sheet is no shell of no volume: the methods name its parts as open.
        {"open sheet", MeshFixtures::Sheet(3), false},
        // A prism over a self-crossing quadrilateral of equal lobes sums to no volume, but each
        // lobe holds material.
        {"self-crossing prism", CutShapes::SelfCrossingPrism(), false},
        {"fin", boxAndFin.fin, true},
        {"sheet drawn on both sides", sheetBothSides, true},
        {"fin and sheet", finAndSheet, true},
        {"no faces", {}, true},
    };
    for (const Case& c : cases) {
        SWOModel model;
        if (!c.soup.empty()) {
            CMesh<float> mesh;
            ASSERT_TRUE(mesh.SetMesh(c.soup.data(), int(c.soup.size()), nullptr));
            model.TakeMesh(&mesh);
        }
        for (int method = WO_Null; method <= WO_Wireframe; ++method) {
            SCOPED_TRACE(std::string(c.name) + ", method " + std::to_string(method));
            SWOSettings s;
            s.WO_METHOD = method;
            const bool nothing = c.nothing && method != WO_Null;
            EXPECT_EQ(WONothingToMake(s, model), nothing ? std::string(kWONothingToMake) : std::string());
        }
    }
}
