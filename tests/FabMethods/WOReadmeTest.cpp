/*
 * Checks the readme text written beside exported parts. The Stack text at default settings is
 * compared in full, both as a string and as the bytes SavePara writes; the other methods are
 * checked by a characteristic passage each. The model supplies the sizes and the part and time
 * texts, the settings supply the rest.
 */
#include "FabMethods/WOInfo.h"
#include "FabMethods/WOReadme.h"
#include "Foundation/TempFiles.h"
#include "Mesh/MeshFixtures.h"

#include <gtest/gtest.h>

using namespace QOR;

namespace {

// Closing text expected after the times. Its leading newline makes the blank line that follows the
// total.
const char* const kReadmeNotes =
    "\n2D assembly files are stored in the Asm_* folders.\n3D assembly is stored in the Asm3D.* files."
    "\nCutting files are stored in the Cut_* folders.\nThe unit of the cutting data is millimeter."
    "\n3D printing files are stored in the Print folder.\n\nDXF and SVG format can be read by most CAD software."
    "\nNBS native format can be read by 3D window.\nSHP native format can be read by 2D window.\n";

// Only the height varies; 45.5 shows that a fraction is kept while 120 and 80 print without
// decimals.
void ReadmeModel(SWOModel* model, float z)
{
    std::vector<float> soup = MeshFixtures::Box(0, 0, 0, 120, 80, z);
    CMesh<float> mesh;
    ASSERT_TRUE(mesh.SetMesh(soup.data(), int(soup.size()), nullptr));
    model->TakeMesh(&mesh);
}

}  // namespace

TEST(WOReadme, StackAtTheDefaults)
{
    SWOModel model;
    ReadmeModel(&model, 45.5f);
    // Must come before the text is built, since the last four lines are taken from the model's
    // info.
    model.info = UpdateInfo(3, 2000, -1, 12);
    SWOSettings s;
    s.WO_METHOD = WO_Stack;
    const std::string expected = std::string(
        ">>>>>> Wexlo settings <<<<<<\n"
        "Method: Stack\n"
        "Unit:   mm\n"
        "Model size X: 120\n"
        "Model size Y: 80\n"
        "Model size Z: 45.5\n"
        "Sheet width:     800\n"
        "Sheet height:    400\n"
        "Sheet thickness: 3.2\n"
        "Nesting: compact\n"
        "Direction:  2\n"
        "Dowel size: 5\n"
        "Ring width: 15\n"
        "Parts:         12\n"
        "Machine time:  4 min\n"
        "Assembly time: 10 min\n"
        "Total time:    14 min\n") + kReadmeNotes;
    EXPECT_EQ(WOReadmeText(s, model), expected);

    QOR::Test::TempFolder folder("wexlo-wo-readme");
    ASSERT_TRUE(SavePara(s, model, folder.path.wstring(), "Ball:1"));
    // The colon of the given name, which Windows does not allow in file names, is replaced by a
    // dash.
    EXPECT_EQ(QOR::Test::ReadBytes(folder.WPath("Ball-1_Readme.txt")), expected);
    // A folder that does not exist is reported as failure.
    EXPECT_FALSE(SavePara(s, model, folder.WPath("missing"), "Ball"));
}

TEST(WOReadme, MethodBlocksAndUnits)
{
    SWOModel model;
    ReadmeModel(&model, 45.5f);
    struct Case {
        int method, unit, nesting;
        const char* contains;
    };
    // The unit changes only its own line: under inch the sizes still read 120 and 80. Method 11
    // has no block of its own and reads as Null.
    const Case cases[] = {
        {WO_Hash, 4, 2, "Unit:   inch\nModel size X: 120\nModel size Y: 80\nModel size Z: 45.5\nSheet width:     800\n"},
        {WO_Hash, 3, 2, "Nesting: ordered\nTolerance:            0\nOrthogonal or radial: 1\n"},
        {WO_Plate, 0, 0, "Unit:   meter\n"},
        {WO_Plate, 3, 0, "Nesting: balanced\nTolerance:    0\nFinger width: 15\nText size:    0.05\nMold making:  0\nParts:"},
        {WO_Module, 3, 1, "Model size Z: 45.5\nPrinter bed shape: 0\nPrinter D:         340\n"},
        {WO_Module, 3, 1, "Start number:           1\nPrefix:                 \nParts:         \n"},
        {WO_Spin, 3, 1, "Method: Spin\nUnit:   mm\nModel size X: 120\nModel size Y: 80\nModel size Z: 45.5\nSpin space:      0\n"},
        {WO_Wave, 3, 1, "Active source:           2\nX:                       0.5\nY:                       -0.5\n"},
        {WO_Null, 3, 1, "Method: Null\n"},
        {11, 3, 1, "Method: Null\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contains);
        SWOSettings s;
        s.WO_METHOD = c.method;
        s.WO_UNIT = c.unit;
        s.WO_NESTING = c.nesting;
        s.WO_WSRC = 4;
        // The active source counts from zero, so 1 is printed as source 2 and selects the position
        // shown in the Wave case. The other methods are given it too, without effect on the
        // passages they look for.
        s.WO_WSACT = 1;
        const std::string text = WOReadmeText(s, model);
        EXPECT_NE(text.find(c.contains), std::string::npos) << text;
    }
}
