// The real text path: the toolkit's text shape renders the text the tracer follows (under Xvfb).
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/init.h>

#include "PhotoMagic/PMCutter.h"
#include "PhotoMagic/PMTracer.h"
#include "Shape/TextDisp.h"

using namespace QOR;

namespace {

// What the panel installs: a text shape at (0, 0), unturned, top-left aligned, black, that
// renders its glyph mask at scale 1.
class CShapeTextRaster : public IPMTextRaster {
public:
    bool GetTextImage(const std::wstring& text, const SFontInfo& font, int size, CImg2D<char>* out) override
    {
        CTextDisp shape(wxString(), CPt2D<double>(0, 0), 0, HorAlignLeft, VerAlignTop, font, SColor(0, 0, 0), false);
        shape.SetText(wxString(text), size, true);
        return shape.GetTextImage(out);
    }
};

bool StartPMToolkit()
{
    static bool tried = false, started = false;
    if (tried)
        return started;
    tried = true;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return false;
    wxApp::SetInstance(new wxApp);
    int argc = 1;
    char name[] = "test_PhotoMagic";
    char* argv[] = {name, nullptr};
    started = wxEntryStart(argc, argv);
    return started;
}

}  // namespace

TEST(PMTextToolkit, TextRendersAndTracesIntoACutter)
{
    if (!StartPMToolkit())
        GTEST_SKIP() << "no display";
    struct SStop {
        ~SStop() { wxEntryCleanup(); }
    } stop;
    CShapeTextRaster raster;
    std::vector<std::vector<CPt2D<float>>> outlines;
    const SFontInfo font(12, 70, 90, 700, "Arial");
    ASSERT_TRUE(CalcBoundary(nullptr, false, L"Ob", font, &raster, &outlines, SPMReport()));
    // O and b each have an outline and a counter.
    EXPECT_EQ(outlines.size(), 4u);
    SPMParams p;
    p.m_cutPH = false;
    SPMFigure fig;
    EXPECT_TRUE(DrawCutter(p, outlines, &fig, SPMReport()));
    EXPECT_FALSE(fig.Empty());
}
