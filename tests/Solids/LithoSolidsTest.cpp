// The twelve lithophane shapes through the panel's preview and "Save model" pipeline, over real
// photos, photos one pixel thin, no photo and the ends of the fields' ranges: every written part
// is audited exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "Figure/NebFile.h"
#include "Foundation/Binder.h"
#include "Foundation/TempFiles.h"
#include "Neb/Litho/LithoPanelModel.h"
#include "Scene/Axis.h"
#include "Segment/BoundingShape.h"
#include "Image/ImgStatistics.h"
#include "Solids/SolidSweep.h"

using namespace QOR;
using solids::EBody;

namespace {

// The record every case starts from: the panel's defaults at a resolution that keeps the
// table quick (the large table draws finer).
SLithoParams LithoSweepBase(int shape)
{
    SLithoParams p;
    p.m_shape = shape;
    p.m_resolution = solids::LargeTable() ? 0.25 : 0.8;
    return p;
}

// One row of the table. `set` is a plain function pointer, so it takes only lambdas that capture
// nothing, and it edits the record in place. A row that stops after `set` leaves both flags false,
// so it runs in both tables over the real photos alone.
struct SLithoSweepCase {
    const char* variant;
    int shape;
    void (*set)(SLithoParams*);
    bool large = false;   // only in the large table
    bool ends = false;    // also over the photo sizes' ends (one pixel high, one wide, none)
};

// The photo inputs of a case: the real photos, and with ends also a photo one pixel high, one
// pixel wide, and none.
struct SLithoSweepInput {
    // The name labels the failure trace and the tally; it also picks out the one photo a balloon
    // is run with.
    std::string name;
    // An empty vector means no photo at all, which is a different input from a vector holding a
    // very small photo.
    std::vector<CFltImg> photos;
};

// Cuts the middle row or the middle column out of a photo as an image of its own. The source needs
// at least one pixel, since the middle is read without a check.
CFltImg LithoSweepStrip(const CFltImg& from, bool row)
{
    const int w = row ? from.Width() : 1, h = row ? 1 : from.Height();
    CFltImg out;
    out.Alloc(w, h);
    // One loop serves both directions by fixing one source coordinate. For a photo 5 wide and 3
    // high, the row reads index 1 * 5 + x for x from 0 to 4, and the column reads y * 5 + 2 for y
    // from 0 to 2.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.Data()[y * w + x] = from.Data()[(row ? from.Height() / 2 : y) * from.Width() + (row ? x : from.Width() / 2)];
    return out;
}

// Builds a new list on each call, holding copies of the photos, so the caller may move them out
// without spoiling the next case's inputs.
std::vector<SLithoSweepInput> LithoSweepInputs(bool ends)
{
    std::vector<SLithoSweepInput> inputs;
    for (const solids::SPhotoInput& in : solids::Photos()) {
        SLithoSweepInput one{in.name, {}};
        one.photos.push_back(in.photo);
        inputs.push_back(std::move(one));
    }
    // The strips are cut from the first photo, so the list must hold one: front() on an empty
    // vector is undefined.
    if (ends && !solids::Photos().empty()) {
        const CFltImg& first = solids::Photos().front().photo;
        inputs.push_back({"row", {}});
        inputs.back().photos.push_back(LithoSweepStrip(first, true));
        inputs.push_back({"column", {}});
        inputs.back().photos.push_back(LithoSweepStrip(first, false));
        // This entry keeps its photo vector empty, so the preview is asked to draw the shape
        // without a photo.
        inputs.push_back({"none", {}});
    }
    return inputs;
}

// The balloon's template as the panel takes it: the bounding rectangle of the pixels above the
// middle grey, one pixel wider on each side, sets model size Z from X.
CRect<int> LithoSweepTemplateRect(const CFltImg& tmpl, SLithoParams* p)
{
    const int w = tmpl.Width(), h = tmpl.Height();
    float lo = 0, hi = 0;
    ImgMinMax(tmpl.Data(), w, h, CRect<int>(0, 0, w, h), &lo, &hi);
    // The comparison below is strict. With values from 0 to 200 the threshold is 100 and only
    // brighter pixels count. In a template of one even value the threshold equals that value, so
    // no pixel passes, and the checks for an empty rectangle cover that.
    const float t = (lo + hi) / 2;
    CRect<int> rect = ImgBoundingRect(tmpl.Data(), w, h, CRect<int>(0, 0, w, h), bind2nd(std::greater<float>(), t));
    // Widening may step outside the image, so the result is cut back to it. In an image 100 wide,
    // a rectangle from 0 to 40 becomes -1 to 41 and then 0 to 41.
    if (!rect.IsEmpty())
        rect = CRect<int>(rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1) & CRect<int>(0, 0, w, h);
    // Keeps the template's proportions: a rectangle 40 wide and 80 high makes Z twice X. An empty
    // rectangle falls back to a square model, which also avoids dividing by a zero width.
    p->m_modelZ = rect.IsEmpty() ? p->m_modelX : p->m_modelX * rect.Height() / rect.Width();
    return rect;
}

// The faults known to be open: delete a line once its mend merges.
using solids::ETable;
const std::vector<solids::SKnownFault> kLithoKnown = {
};

}  // namespace

// Each case edits a base record, which is checked against the panel's ranges and then copied for
// each input. The copy goes through the preview, is turned upright if tilted, and is exported to a
// folder of its own, where the tally judges the files.
TEST(LithoSolids, EveryShapeWritesClosedParts)
{
    // Without photos the input list would be empty even for the cases with `ends`, so every loop
    // would run zero times and the test would pass having checked nothing. Skipping makes that
    // visible.
    if (solids::Photos().empty())
        GTEST_SKIP() << "the photos of python3-skimage are not installed";
    // The trailing flags are positional: a lone `true` marks a row for the large table only, while
    // `false, true` runs it in both tables and adds the thin and missing photos.
    const SLithoSweepCase cases[] = {
        {"flat", LPFlat, [](SLithoParams*) {}, false, true},
        {"flat slant 0", LPFlat, [](SLithoParams* p) { p->m_slant = 0; }},
        {"flat slant 30", LPFlat, [](SLithoParams* p) { p->m_slant = 30; }},
        {"flat no foot", LPFlat, [](SLithoParams* p) { p->m_baseLength = 0; }},
        {"flat foot without socket", LPFlat, [](SLithoParams* p) { p->m_socketDiameter = 0; }},
        {"flat socket U", LPFlat, [](SLithoParams* p) { p->m_socketType = 1; }},
        {"flat no border", LPFlat, [](SLithoParams* p) { p->m_borderSize = 0; }},
        {"flat bright border", LPFlat, [](SLithoParams* p) { p->m_brightBorder = true; }},
        {"flat hanger", LPFlat, [](SLithoParams* p) { p->m_hanger = true; }},
        {"flat support", LPFlat, [](SLithoParams* p) { p->m_support = true; }},
        {"flat negative", LPFlat, [](SLithoParams* p) { p->m_positive = false; }},
        // The thickness range at its ends: nearly no relief, and a border exactly 1.05 times the
        // maximum thickness.
        {"flat thin range", LPFlat, [](SLithoParams* p) { p->m_minThick = 3.19; }},
        {"flat border at 1.05 max", LPFlat, [](SLithoParams* p) { p->m_maxThick = 6; p->m_borderThick = 6.3; }},
        {"flat tiny min", LPFlat, [](SLithoParams* p) { p->m_minThick = 0.01; }, true},
        {"arc", LPArc, [](SLithoParams*) {}, false, true},
        {"arc 1", LPArc, [](SLithoParams* p) { p->m_arcAngle = 1; }},
        {"arc 300 on base", LPArc, [](SLithoParams* p) { p->m_arcAngle = 300; }},
        {"arc 300.1", LPArc, [](SLithoParams* p) { p->m_arcAngle = 300.1; }},
        {"arc 349.9", LPArc, [](SLithoParams* p) { p->m_arcAngle = 349.9; }},
        {"arc 350", LPArc, [](SLithoParams* p) { p->m_arcAngle = 350; }},
        {"arc 360", LPArc, [](SLithoParams* p) { p->m_arcAngle = 360; }},
        {"arc 350 hanger", LPArc, [](SLithoParams* p) { p->m_arcAngle = 350; p->m_hanger = true; }},
        {"arc 350 interior", LPArc, [](SLithoParams* p) { p->m_arcAngle = 350; p->m_exterior = false; }},
        {"arc 350 support", LPArc, [](SLithoParams* p) { p->m_arcAngle = 350; p->m_support = true; }, true},
        {"arc 350 no border", LPArc, [](SLithoParams* p) { p->m_arcAngle = 350; p->m_borderSize = 0; }, true},
        {"arc 359.99", LPArc, [](SLithoParams* p) { p->m_arcAngle = 359.99; }, true},
        {"arc interior", LPArc, [](SLithoParams* p) { p->m_exterior = false; }},
        {"arc no base", LPArc, [](SLithoParams* p) { p->m_baseLength = 0; }},
        {"arc hanger", LPArc, [](SLithoParams* p) { p->m_hanger = true; }, true},
        {"box", LPRectangle, [](SLithoParams*) {}, false, true},
        {"box assembly", LPRectangle, [](SLithoParams* p) { p->m_oneBody = false; }},
        {"box assembly no pillar", LPRectangle, [](SLithoParams* p) { p->m_oneBody = false; p->m_pillar = false; }},
        {"box no socket", LPRectangle, [](SLithoParams* p) { p->m_socketDiameter = 0; }},
        {"box hanger", LPRectangle, [](SLithoParams* p) { p->m_hanger = true; }},
        {"box inverted", LPRectangle, [](SLithoParams* p) { p->m_upright = false; }, true},
        {"box assembly tolerance 0", LPRectangle, [](SLithoParams* p) { p->m_oneBody = false; p->m_tolerance = 0; }, true},
        {"hexagon", LPHexagon, [](SLithoParams*) {}, false, true},
        {"hexagon assembly", LPHexagon, [](SLithoParams* p) { p->m_oneBody = false; }},
        {"octagon", LPOctagon, [](SLithoParams*) {}, false, true},
        {"octagon assembly", LPOctagon, [](SLithoParams* p) { p->m_oneBody = false; }, true},
        {"dodecagon", LPDodecagon, [](SLithoParams*) {}, false, true},
        {"dodecagon assembly", LPDodecagon, [](SLithoParams* p) { p->m_oneBody = false; }},
        {"dodecagon hanger", LPDodecagon, [](SLithoParams* p) { p->m_hanger = true; }, true},
        {"cylinder", LPCylinder, [](SLithoParams*) {}, false, true},
        {"cylinder interior", LPCylinder, [](SLithoParams* p) { p->m_exterior = false; }},
        {"cylinder hollow base", LPCylinder, [](SLithoParams* p) { p->m_solidBase = false; }},
        {"cylinder hollow no socket", LPCylinder, [](SLithoParams* p) { p->m_solidBase = false; p->m_socketDiameter = 0; }},
        {"cylinder socket U", LPCylinder, [](SLithoParams* p) { p->m_solidBase = false; p->m_socketType = 1; }, true},
        {"cone", LPCone, [](SLithoParams*) {}, false, true},
        {"cone wider top", LPCone, [](SLithoParams* p) { p->m_topDiameter = 70; }},
        {"cone interior", LPCone, [](SLithoParams* p) { p->m_exterior = false; }},
        {"cone hollow base", LPCone, [](SLithoParams* p) { p->m_solidBase = false; }, true},
        {"vase", LPVase, [](SLithoParams*) {}, false, true},
        {"vase 7 knots", LPVase,
         [](SLithoParams* p) {
             // The count and the number of scales copied below must agree; with fewer values, the
             // later knots would keep the scales they had before.
             p->m_knotCount = 7;
             const double k[7] = {1, 0.6, 0.3, 0.5, 0.9, 1, 0.7};
             std::copy(k, k + 7, p->m_knotScale);
         }},
        {"vase knots near 0", LPVase,
         [](SLithoParams* p) {
             // Only the second knot is pinched; the knot count and the other scales stay at their
             // defaults.
             p->m_knotScale[1] = 0.01;
         }},
        {"vase interior", LPVase, [](SLithoParams* p) { p->m_exterior = false; }},
        {"vase hollow base", LPVase, [](SLithoParams* p) { p->m_solidBase = false; }, true},
        {"sphere", LPSphere, [](SLithoParams*) {}, false, true},
        {"sphere 10", LPSphere, [](SLithoParams* p) { p->m_sphereAngle = 10; }},
        {"sphere 350", LPSphere, [](SLithoParams* p) { p->m_sphereAngle = 350; }},
        {"sphere top", LPSphere, [](SLithoParams* p) { p->m_align = 0; }, false, true},
        {"sphere bottom", LPSphere, [](SLithoParams* p) { p->m_align = 2; }, false, true},
        {"sphere top offset 5", LPSphere, [](SLithoParams* p) { p->m_align = 0; p->m_topOffset = 5; }},
        {"sphere bottom offset 5", LPSphere, [](SLithoParams* p) { p->m_align = 2; p->m_bottomOffset = 5; }},
        {"sphere interior", LPSphere, [](SLithoParams* p) { p->m_exterior = false; }, false, true},
        {"sphere no socket", LPSphere, [](SLithoParams* p) { p->m_socketDiameter = 0; }},
        {"sphere hanger", LPSphere, [](SLithoParams* p) { p->m_hanger = true; }, true},
        {"spiral", LPSpiral, [](SLithoParams*) {}, false, true},
        {"spiral small diameter", LPSpiral, [](SLithoParams* p) { p->m_modelDiameter = 5; }},
        {"balloon", LPBalloon, [](SLithoParams*) {}},
        {"balloon interior", LPBalloon, [](SLithoParams* p) { p->m_exterior = false; }},
        {"balloon no extra space", LPBalloon, [](SLithoParams* p) { p->m_extraSpace = 0; p->m_expansion = 3; }},
    };
    solids::CSweepTally tally("Litho");
    const bool large = solids::LargeTable();
    // May be null when that photo is absent; the balloon branch tests it before use.
    const CFltImg* horse = solids::PhotoNamed("horse");
    for (const SLithoSweepCase& c : cases) {
        if (c.large && !large)
            continue;
        // The shape and resolution go in first, so a case's own edits have the last word.
        SLithoParams base = LithoSweepBase(c.shape);
        c.set(&base);
        {
            // The check takes a pointer and can alter what it is given, so it works on a copy and
            // the swept record keeps the case's exact values.
            SLithoParams checked = base;
            std::vector<std::string> changed;
            ValidateLithoParams(&checked, &changed);
            // A bad row ends the whole test here, not just its case. The message is built only on
            // failure, when the list has an entry, so front() is valid.
            ASSERT_TRUE(changed.empty()) << c.variant << ": the table's record is out of range at " << changed.front();
        }
        for (SLithoSweepInput& in : LithoSweepInputs(c.ends)) {
            // Balloons take a single photo, since their outline comes from the template instead.
            if (c.shape == LPBalloon && in.name != "camera")
                continue;
            SCOPED_TRACE(std::string(c.variant) + " @ " + in.name);
            // A fresh copy for each input: the balloon branch writes model size Z and the preview
            // gets a pointer to the record, so changes must not carry over to the next photo.
            SLithoParams p = base;
            std::vector<std::string> said;
            SLithoReport report;
            // Gathers the messages for the tally. The lambda holds `said` by reference, so the
            // report must not outlive this pass of the loop.
            report.message = [&said](const std::string& m) { said.push_back(m); };
            SLithoInput lin;
            // Leaves the input's photo list moved from; only its name may be relied on after this.
            lin.photos = std::move(in.photos);
            std::string input = in.name;
            if (c.shape == LPBalloon) {
                if (!horse)
                    continue;
                // Sets model size Z in `p`, so it has to run before the balloon calculation is
                // handed that record.
                const CRect<int> rect = LithoSweepTemplateRect(*horse, &p);
                // Fills the balloon part of the input, which the preview below receives, so it
                // must come before drawing.
                CalcBln(p, *horse, rect, lin.photos, &lin.balloon, report);
                input = "horse template, camera";
            }
            CNebFile doc;
            CAxis axis;
            std::vector<std::vector<SColor>> backup;
            const SLithoDrawn drawn = DrawLithoPreview(&p, &lin, &doc, &axis, L"", &backup, nullptr, report);
            // These checks do not stop the case, so a failed preview still goes on to export and
            // judging.
            EXPECT_FALSE(drawn.memoryFailure);
            EXPECT_EQ(drawn.failure, "");
            // "Save model" turns a tilted plate upright again before it writes.
            if (drawn.slanted)
                axis.Rotate(p.m_slant * std::numbers::pi / 180, 0, 0, CPt3D<float>(0, 0, 0), &doc, 0);
            // A folder for each input keeps one run's files from being judged as part of
            // another's.
            QOR::Test::TempFolder folder("solids_litho");
            ASSERT_TRUE(folder.Ok());
            if (drawn.added || doc.NebCount() > 0) {
                SLithoExportHooks hooks;
                // Reports success without writing anything, so the export goes on and no figure
                // file lands in the folder.
                hooks.saveFigure = [](const std::wstring&) { return true; };
                EXPECT_TRUE(WriteLithoExport(&doc, &axis, p, L"photo", folder.path.wstring(), hooks).failed.empty());
            }
            // Parts made of several bodies: the support (two fins and their bridge blocks), the
            // assembly's base and cap (the frame and its corner pillars), a model with hangers
            // (each tab a solid of its own standing on the edge), a balloon (a cushion per region
            // of the template).
            const bool apart = p.m_hanger || c.shape == LPBalloon;
            // Decides file by file how many bodies to expect. The marks are matched anywhere in
            // the name, so a file with "_Cap" in it may hold several bodies even when the model's
            // other files must be one.
            auto body = [apart](const std::string& file) {
                const bool several = apart || file.find("_Support") != std::string::npos ||
                                     file.find("_Base") != std::string::npos || file.find("_Cap") != std::string::npos;
                return several ? EBody::Several : EBody::One;
            };
            // Runs even when nothing was drawn or exported, so an input that leaves an empty
            // folder still reaches the tally, along with the messages it gave.
            tally.Judge(c.variant, input, folder.path, said, body, kLithoKnown);
        }
    }
}
