/*
 * Draws each kind of preview from small generated meshes and checks the resulting document, not
 * just the returned flag. A test loads a model, fills the working mesh its generator reads (stack,
 * hash or frmCtr, or the plate faces through CalcPlateMesh) and then calls the draw function. The
 * result is read back either as raw float arrays, to check the stored layout, or as solids, to
 * check that sheets neither overlap nor leave gaps where they cross. The colour table has to be
 * initialized before drawing, so the fixture does that for the whole suite.
 */
#include "FabMethods/WOPreview.h"
#include "FabMethods/WOCalc.h"
#include "FabMethods/WOInfo.h"
#include "Figure/NebFile.h"
#include "Foundation/ColorTable.h"
#include "Foundation/Report.h"
#include "Mesh/MeshFixtures.h"
#include "PlateSolids.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>

using namespace QOR;
using PlateSolids::SSolid;
using PlateSolids::SVec;

namespace {

// Returns nothing because ASSERT_TRUE needs a void function. A failed assertion leaves only this
// helper, and the calling test goes on with an unloaded model. The size handed to SetMesh counts
// floats, not triangles or points.
void LoadPreviewModel(SWOModel* model, const std::vector<float>& soup)
{
    CMesh<float> mesh;
    ASSERT_TRUE(mesh.SetMesh(soup.data(), int(soup.size()), nullptr));
    model->TakeMesh(&mesh);
}

// Copies one stored array of figure i into floats; an axis other than 0 or 1 reads Z. Copying
// bytes avoids any demand on the alignment of the document's buffer.
std::vector<float> FigureFloats(const CNebFile& doc, int i, int axis)
{
    const int64_t bytes = axis == 0 ? doc.XByteSize(i) : axis == 1 ? doc.YByteSize(i) : doc.ZByteSize(i);
    const unsigned char* p = axis == 0 ? doc.XPtr(i) : axis == 1 ? doc.YPtr(i) : doc.ZPtr(i);
    std::vector<float> out(size_t(bytes / 4));
    // An empty array may come with a null pointer, which memcpy must not get even for zero bytes.
    if (!out.empty())
        std::memcpy(out.data(), p, out.size() * 4);
    return out;
}

// Takes the bits of the float as an integer. Counts and start indices are stored this way, so a
// plain cast would not do: the integer 1 seen as a float is about 1.4e-45 and would convert to 0.
int AsInt(float f)
{
    int i = 0;
    std::memcpy(&i, &f, 4);
    return i;
}

// Along the line where the mid-planes of two crossing solids meet: samples that lie in both
// (interpenetration), and the runs in exactly one of them.
struct SCrossing {
    // The first counts probe points, up to nine per step; onlyA and onlyB count steps on the
    // centre line. gaps counts changes from one solid to the other with more than one empty step
    // between them.
    int both = 0, onlyA = 0, onlyB = 0, gaps = 0;
};

// Samples the line from one end of the range to the other, measured from the point p0 on both
// mid-planes, in steps of a sixteenth of T. Parallel or nearly parallel solids give all zeros, so
// a caller that only checks for zero overlap must also check that something was hit.
SCrossing WalkCrossing(const SSolid& a, const SSolid& b, double T, double from, double to)
{
    SCrossing c;
    const SVec dir = PlateSolids::Cross(a.normal, b.normal);
    const double len = std::sqrt(PlateSolids::Dot(dir, dir));
    // With unit normals, which the solution below presumes, this length is the sine of the angle
    // between the planes. Under 0.5 means less than 30 degrees, and leaving here also keeps det
    // away from zero.
    if (len < 0.5)
        return c;
    const SVec u = dir * (1 / len);
    // A point on both mid-planes: solve n_a.p = da, n_b.p = db with p in span(n_a, n_b).
    const SVec ma = a.rims[0][0] + a.Material() * (0.5 * std::fabs(a.thickness));
    // A rim point lies on one face of the plate; half the thickness along Material() brings it to
    // the middle.
    const SVec mb = b.rims[0][0] + b.Material() * (0.5 * std::fabs(b.thickness));
    const double da = PlateSolids::Dot(a.normal, ma), db = PlateSolids::Dot(b.normal, mb);
    const double k = PlateSolids::Dot(a.normal, b.normal);
    const double det = 1 - k * k;
    // Dotting p = ca n_a + cb n_b with each normal gives ca + k cb = da and k ca + cb = db. For
    // perpendicular sheets k is 0, so ca = da and cb = db.
    const double ca = (da - k * db) / det, cb = (db - k * da) / det;
    const SVec p0 = a.normal * ca + b.normal * cb;
    const double eps = 0.02 * T;
    char last = 0;   // the last material seen along the line: 'a' or 'b'
    int noneRun = 0;
    for (double t = from; t <= to; t += T / 16) {
        const SVec p = p0 + u * t;
        // Interpenetration anywhere in the crossing's T x T square.
        for (double s1 : {-0.35, 0.0, 0.35})
            for (double s2 : {-0.35, 0.0, 0.35}) {
                // Offsets of 0.35 T stay within the half thickness of 0.5 T, so on perpendicular
                // sheets of thickness T all nine points belong to the crossing square.
                const SVec q = p + a.normal * (s1 * T) + b.normal * (s2 * T);
                if (a.Inside(q, eps) && b.Inside(q, eps))
                    ++c.both;
            }
        const bool inA = a.Inside(p, eps), inB = b.Inside(p, eps);
        // A centre sample inside both solids takes neither branch: it leaves last and noneRun as
        // they were and shows up only in both.
        if (inA != inB) {
            const char now = inA ? 'a' : 'b';
            // One empty sample at a change of material is tolerated as a rounding effect of the
            // stepping: a, none, b is no gap, while a, none, none, b is one. Empty runs before the
            // first material, after the last one, or between two stretches of the same solid are
            // not counted.
            if (last && last != now && noneRun > 1)
                ++c.gaps;
            last = now;
            noneRun = 0;
            (inA ? c.onlyA : c.onlyB)++;
        } else if (!inA) {
            ++noneRun;
        }
    }
    return c;
}

class WOPreviewTest : public testing::Test {
protected:
    // googletest runs this once before the first test of the suite, not before each test.
    static void SetUpTestSuite() { SColorTable::Initialize(); }
};

}  // namespace

// Ids count from zero and labels from one: (2, 0, 1) reads 3.1.2. A third number of -1 is left
// out, and a prefix goes directly in front.
TEST_F(WOPreviewTest, Labels)
{
    EXPECT_EQ(SheetPartLabel(CPt3D<int>(0, 4, -1)), "1.5");
    EXPECT_EQ(SheetPartLabel(CPt3D<int>(2, 0, 1)), "3.1.2");
    EXPECT_EQ(SheetPartLabel(CPt3D<int>(1, 0, -1), "X"), "X2.1");
}

// Slices the same sphere along each axis and checks the stored arrays of each plate against the
// part it came from.
TEST_F(WOPreviewTest, StackOfASphere)
{
    for (int direction : {2, 1, 0}) {
        SCOPED_TRACE(direction);
        SWOModel model;
        LoadPreviewModel(&model, MeshFixtures::Sphere(40, 20, 50));
        model.stack = model.mesh;
        SWOSettings s;
        s.WO_SDIR = direction;
        s.WO_SHEET_T = 10;
        CNebFile doc;
        doc.SetXAngle(0.5f);
        std::string canvas = "old";
        SWOReport report;
        report.canvas = [&canvas](const std::string& t) { canvas = t; };
        ASSERT_TRUE(DrawStack(s, &model, &doc, report));
        EXPECT_EQ(canvas, "");
        EXPECT_FLOAT_EQ(doc.GetSharedInfo().viewAngle[0], 0.5f);   // the view settings kept
        const size_t parts = model.m_sheetParts.size();
        // A ball 100 across in sheets of 10 makes about ten layers; the lower limit leaves room
        // for thin caps at the poles.
        ASSERT_GE(parts, 8u);
        ASSERT_EQ(doc.NebCount(), int(parts));
        std::set<int> layers;
        double length = 0;
        for (int i = 0; i < doc.NebCount(); ++i) {
            ASSERT_EQ(doc.GetNebType(i), NebPlate);
            const std::vector<float> x = FigureFloats(doc, i, 0), y = FigureFloats(doc, i, 1), z = FigureFloats(doc, i, 2);
            // The first Y value is the signed plate thickness, here 0.7 of the sheet's: 7 for a
            // sheet of 10. That is where the 3.5 used further down comes from.
            EXPECT_FLOAT_EQ(y[0], float(-0.7 * 10));
            const CRing2D<float>& part = model.m_sheetParts[size_t(i)];
            ASSERT_EQ(AsInt(y[1]), part.CountIRim() + 1);
            int vertices = 0;
            // Y holds the thickness, the rim count and one vertex count per rim, while X holds
            // three floats per vertex. A ring with two rims of 40 points has 4 values in Y and 240
            // in X.
            for (int r = 0; r < AsInt(y[1]); ++r)
                vertices += AsInt(y[2 + size_t(r)]);
            EXPECT_EQ(size_t(3 * vertices), x.size());
            EXPECT_EQ(y.size(), size_t(2 + AsInt(y[1])));
            const std::string label = SheetPartLabel(model.m_sheetPartIds[size_t(i)]);
            EXPECT_EQ(doc.GetNebName(i), label);
            // The label is stored as one float per character, plus one further value.
            ASSERT_EQ(z.size(), label.size() + 1);
            EXPECT_EQ(z[0], float(label[0]));
            layers.insert(model.m_sheetPartIds[size_t(i)].x);
            length += part.Perimeter();
        }
        // One plate per layer (a solid sphere's sections are single discs or rings).
        EXPECT_EQ(layers.size(), parts);
        EXPECT_EQ(model.info.parts, std::to_string(parts));
        // The perimeters summed over all parts must lead to the same time text, so a part missed
        // or counted twice in the generator's length can show here.
        EXPECT_EQ(model.info.machineTime, UpdateInfo(3, length, -1, int(parts)).machineTime);
        // No two sheets overlap.
        const std::vector<SSolid> solids = PlateSolids::Read(doc);
        // Only neighbours in document order are compared. Writing a + 1 < size() keeps the
        // unsigned arithmetic from wrapping when there are no solids.
        for (size_t a = 0; a + 1 < solids.size(); ++a) {
            const SSolid& A = solids[a];
            const SSolid& B = solids[a + 1];
            EXPECT_NEAR(std::fabs(PlateSolids::Dot(A.normal, B.normal)), 1, 1e-5);
            const SVec c = A.rims[0][0] + A.Material() * 3.5;
            EXPECT_FALSE(B.Inside(c, 0.01));
        }
    }
}

// Tests both sides of the limit: 1000 parts are still drawn as separate plates, 1001 become a
// single line figure.
TEST_F(WOPreviewTest, ThousandPlatesOrOneOutline)
{
    for (int n : {1000, 1001}) {
        SCOPED_TRACE(n);
        SWOModel model;
        SWOSettings s;
        std::vector<float> values;
        for (int i = 0; i < n; ++i) {
            CRing2D<float> square;
            // Squares of side 2 at a pitch of 3, forty to a row, never touch each other. Part 1000
            // starts row 25 at (0, 75).
            const float x = float(i % 40) * 3, y = float(i / 40) * 3;
            square.SetORim({{x, y}, {x + 2, y}, {x + 2, y + 2}, {x, y + 2}});
            model.m_sheetParts.push_back(square);
            model.m_sheetPartIds.emplace_back(i, 0, -1);
            values.push_back(float(i));
        }
        CNebFile doc;
        const double length = DrawStackParts(s, &model, values, &doc);
        // Each square has a perimeter of 8, and the returned length must be the full sum whichever
        // way the parts are drawn.
        EXPECT_NEAR(length, 8.0 * n, 1e-6);
        if (n == 1000) {
            EXPECT_EQ(doc.NebCount(), 1000);
        } else {
            ASSERT_EQ(doc.NebCount(), 1);
            EXPECT_EQ(doc.GetNebType(0), NebBasicShape);
            EXPECT_EQ(FigureFloats(doc, 0, 1).size(), size_t(n));   // one line loop per part
            EXPECT_EQ(FigureFloats(doc, 0, 2)[0], 4.0f);
        }
    }
}

// Covers straight, tilted and non-orthogonal sheets. Each X sheet is walked against each Z sheet,
// which must neither share material nor leave a gap.
TEST_F(WOPreviewTest, HashSheetsInterlockInPlace)
{
    struct Case { bool orthogonal; int tilt; };
    for (const Case& c : {Case{true, 0}, Case{true, 10}, Case{false, 0}}) {
        SCOPED_TRACE(testing::Message() << c.orthogonal << " " << c.tilt);
        SWOModel model;
        LoadPreviewModel(&model, MeshFixtures::Sphere(40, 20, 50));
        model.hash = model.mesh;
        SWOSettings s;
        s.WO_ORT = c.orthogonal;
        s.WO_TILT = c.tilt;
        s.WO_X_LAYER = 3;
        s.WO_Z_LAYER = 3;
        const double T = s.WO_SHEET_T;
        CNebFile doc;
        ASSERT_TRUE(DrawHash(s, &model, &doc, SWOReport()));
        const std::vector<SSolid> solids = PlateSolids::Read(doc);
        ASSERT_EQ(solids.size(), model.m_xSheetParts.size() + model.m_sheetParts.size());
        int crossings = 0;
        for (const SSolid& a : solids)
            for (const SSolid& b : solids) {
                // Names start with the letter of the sheet's set, so this keeps each X and Z pair
                // once and drops pairs within a set.
                if (a.name[0] != 'X' || b.name[0] != 'Z')
                    continue;
                const SCrossing w = WalkCrossing(a, b, T, -120, 120);
                EXPECT_EQ(w.both, 0) << a.name << " " << b.name;
                EXPECT_EQ(w.gaps, 0) << a.name << " " << b.name;
                // Pairs that never meet pass the two checks above with zeros. Counting real
                // crossings, with a minimum after the loops, stops the test from passing on sheets
                // that all miss each other.
                if (w.onlyA > 0 && w.onlyB > 0)
                    ++crossings;
            }
        EXPECT_GE(crossings, 4);
        EXPECT_EQ(model.info.parts, std::to_string(solids.size()));
    }
}

TEST_F(WOPreviewTest, PlatesOfACubeMeetAtTheirFingers)
{
    for (bool mold : {false, true}) {
        SCOPED_TRACE(mold);
        SWOModel model;
        LoadPreviewModel(&model, MeshFixtures::Box(0, 0, 0, 100, 100, 100));
        // The plate faces must exist before DrawPlate; the cube's triangles are merged here into
        // its six sides.
        ASSERT_TRUE(CalcPlateMesh(&model, true, SWOReport()));
        ASSERT_EQ(model.plateFaces.size(), 6u);
        SWOSettings s;
        s.WO_MOLD = mold;
        s.WO_FINGER_W = 15;
        const double T = s.WO_SHEET_T;
        CNebFile doc;
        ASSERT_TRUE(DrawPlate(s, &model, &doc, SWOReport()));
        ASSERT_EQ(doc.NebCount(), 6);
        ASSERT_EQ(model.m_plateNeighbours.size(), 6u);
        const std::vector<SSolid> solids = PlateSolids::Read(doc);
        ASSERT_EQ(solids.size(), 6u);
        EXPECT_EQ(solids[0].name, "1");
        // Mold making puts the plates outside the model's surface, otherwise inside.
        int inside = 0;
        for (const SSolid& p : solids) {
            SVec c;
            for (const SVec& v : p.rims[0])
                c = c + v * (1.0 / double(p.rims[0].size()));
            const SVec m = c + p.Material() * (0.5 * T);
            // Adds 0 or 1 per plate for the centre of its material. For an outline on the side x =
            // 0 and a thickness of 3.2, m.x would be 1.6 inside and -1.6 outside.
            inside += m.x > 0 && m.x < 100 && m.y > 0 && m.y < 100 && m.z > 0 && m.z < 100;
        }
        EXPECT_EQ(inside, mold ? 0 : 6);
        // Along every shared edge the corner strip is filled by the two plates' fingers in turn.
        int edges = 0;
        for (size_t i = 0; i < 6; ++i)
            for (size_t k = 0; k < model.m_plateNeighbours[i].size(); ++k) {
                // Neighbour numbers index plates in the same order as the solids read from the
                // document, so changing the drawing order would pair the wrong plates.
                const size_t j = size_t(model.m_plateNeighbours[i][k]);
                const SSolid& a = solids[i];
                const SSolid& b = solids[j];
                const SCrossing w = WalkCrossing(a, b, T, -200, 200);
                EXPECT_EQ(w.both, 0) << i << " " << j;
                // Both counts must be positive: a strip filled by one plate alone would have no
                // gap and no overlap, yet no joint either.
                EXPECT_GT(w.onlyA, 0) << i << " " << j;
                EXPECT_GT(w.onlyB, 0) << i << " " << j;
                EXPECT_EQ(w.gaps, 0) << i << " " << j;
                ++edges;
            }
        // A cube has 12 edges and each is listed by both of its plates, so 6 plates with 4
        // neighbours give 24.
        EXPECT_EQ(edges, 24);
        EXPECT_EQ(model.info.parts, "6");
    }
}

TEST_F(WOPreviewTest, FailedGeneratorBlanksTheInfo)
{
    SWOModel model;
    LoadPreviewModel(&model, MeshFixtures::Sphere(16, 8, 10));
    model.stack = model.mesh;
    // Filled in beforehand, so that the empty texts below prove the failure cleared them.
    model.info = UpdateInfo(3, 100, -1, 5);
    SWOSettings s;
    s.WO_CONTOUR_W = -1;
    CNebFile doc;
    std::string canvas;
    SWOReport report;
    report.canvas = [&canvas](const std::string& t) { canvas = t; };
    EXPECT_FALSE(DrawStack(s, &model, &doc, report));
    EXPECT_EQ(canvas, "Failed to generate stack.");
    EXPECT_EQ(model.info.parts, "");
    EXPECT_EQ(model.info.totalTime, "");
    // Without a mesh nothing happens.
    SWOModel empty;
    EXPECT_FALSE(DrawHash(s, &empty, &doc, report));
}

// Contours are drawn as one line figure instead of plates. Its Y array holds a start index per rim
// and its Z array a code per rim, inner rims included.
TEST_F(WOPreviewTest, ContourOutlinesOnTheirPlanes)
{
    SWOModel model;
    LoadPreviewModel(&model, MeshFixtures::Sphere(32, 16, 40));
    model.frmCtr = model.mesh;
    SWOSettings s;
    s.WO_SHEET_T = 10;
    s.WO_FRMSHAPE = 1;
    CNebFile doc;
    ASSERT_TRUE(DrawFrmCtr(s, &model, &doc, SWOReport()));
    ASSERT_EQ(doc.NebCount(), 1);
    ASSERT_EQ(doc.GetNebType(0), NebBasicShape);
    const std::vector<float> x = FigureFloats(doc, 0, 0), starts = FigureFloats(doc, 0, 1), codes = FigureFloats(doc, 0, 2);
    size_t rims = 0;
    std::set<float> planes;
    for (const CRing2D<float>& part : model.m_sheetParts)
        rims += 1 + size_t(part.CountIRim());
    EXPECT_EQ(starts.size(), rims);
    EXPECT_EQ(codes, std::vector<float>(rims, 4.0f));
    EXPECT_EQ(AsInt(starts[0]), 0);
    for (size_t k = 1; k < x.size(); k += 3)
        planes.insert(x[k]);   // Z slicing: the height is the stored second coordinate
    // The set compares floats exactly, so this holds only if the points of a part share one
    // identical height and no two parts share a plane.
    EXPECT_EQ(planes.size(), model.m_sheetParts.size());
    EXPECT_EQ(model.info.parts, std::to_string(model.m_sheetParts.size()));
    EXPECT_FALSE(model.info.machineTime.empty());
}

// The Stack counts what it would make before it starts: a sheet thickness the typed rule lets
// through (> 0) but that would cut a ball of 100 into 10^8 layers, and a model of 10 m broken to
// the sheet, are refused at once with the count; the bounds themselves still draw.
TEST_F(WOPreviewTest, StackRefusesWhatItCannotMakeWithTheCount)
{
    SWOModel model;
    LoadPreviewModel(&model, MeshFixtures::Sphere(24, 12, 50));
    model.stack = model.mesh;
    struct Case {
        double thickness;
        double scale;
        bool drawn;
        std::string said;
    };
    // Layers are extent times scale over thickness: 100 / 0.0199 gives 5025 and 100 x 100 / 3.2
    // gives 3125. At 13 x 26 = 338 sheets each, the latter makes 1056250 parts.
    const Case cases[] = {
        {1e-6, 1.0, false, FillIn(kWOTooManyLayers, {"100000000", "5000"})},
        {0.02, 1.0, true, ""},                        // 5000 layers exactly
        {0.0199, 1.0, false, FillIn(kWOTooManyLayers, {"5025", "5000"})},
        // 3125 layers of 13 x 26 sheets.
        {3.2, 100.0, false, FillIn(kWOTooManyParts, {"1056250", "100000"})},
        {3.2, 10.0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thickness);
        SWOSettings s;
        s.WO_METHOD = WO_Stack;
        s.WO_SHEET_T = c.thickness;
        // One model serves all cases, so its scale has to be set again for each.
        model.modelScale = c.scale;
        std::vector<std::string> said;
        SWOReport report;
        report.box = [&said](const std::string& t) { said.push_back(t); };
        CNebFile doc;
        if (c.drawn) {
            EXPECT_TRUE(WOStackRefusal(WOStackBound(s, model.stack, c.scale), report).empty());
            continue;   // within the bounds: the generator's own time, not this test's
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(DrawStack(s, &model, &doc, report));
        // The time limit shows that the refusal comes from the count and not after slicing.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0], c.said);
        EXPECT_TRUE(model.m_sheetParts.empty());
    }
}
