#pragma once
// Fixtures of the photo-magic tests: synthetic photos, a block-letter text rasteriser, and the
// scratch document and scene in which the generators' figures become triangles.
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Display/FltImg.h"
#include "Figure/NebFile.h"
#include "Foundation/ExternalTools.h"
#include "PhotoMagic/PMFigure.h"
#include "Scene/Axis.h"
#include "SolidAudit.h"

namespace pm_test {

using namespace QOR;

// A w x h photo holding 1 on the ring between the radii about the centre (inner 0: a disc) and 0
// elsewhere, or the other way round when dark.
inline CFltImg DiscPhoto(int w, int h, double outer, double inner, bool dark)
{
    CFltImg img;
    img.Alloc(w, h, 0.0f);
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double r = std::hypot(x - cx, y - cy);
            const bool in = r <= outer && r >= inner;
            img.Data()[y * w + x] = (in != dark) ? 1.0f : 0.0f;
        }
    return img;
}

// Filled rectangles (x0, y0, x1, y1 inclusive) of value 1 on a dark photo.
inline CFltImg BlobPhoto(int w, int h, const std::vector<std::tuple<int, int, int, int>>& rects)
{
    CFltImg img;
    img.Alloc(w, h, 0.0f);
    for (const auto& [x0, y0, x1, y1] : rects)
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                img.Data()[y * w + x] = 1;
    return img;
}

inline SPMReport Collect(std::wstring* said)
{
    SPMReport r;
    r.message = [said](const std::wstring& text) { *said += text + L"\n"; };
    return r;
}

// Letters as blocks on a grid of size / 8 pixels a cell, each letter 5 cells wide and 8 tall
// with one blank cell between letters: 'I' a bar, 'O' a square ring, a blank nothing, anything
// else a full block. A text of blanks still renders (an empty raster).
class CBlockTextRaster : public IPMTextRaster {
public:
    int lastSize = 0;
    bool GetTextImage(const std::wstring& text, const SFontInfo&, int size, CImg2D<char>* out) override
    {
        lastSize = size;
        const int cell = std::max(size / 8, 1);
        const int w = int(text.size()) * 6 * cell + cell, h = 10 * cell;
        out->Alloc(w, h, char(0));
        auto fill = [&](int cx0, int cy0, int cx1, int cy1) {
            for (int y = cy0 * cell; y < cy1 * cell; ++y)
                for (int x = cx0 * cell; x < cx1 * cell; ++x)
                    out->Ptr()[y * w + x] = 127;
        };
        for (size_t i = 0; i < text.size(); ++i) {
            const int left = 1 + int(i) * 6;
            switch (text[i]) {
            case L' ': break;
            case L'I': fill(left + 2, 1, left + 3, 9); break;
            case L'O':
                fill(left, 1, left + 5, 9);
                for (int y = 3 * cell; y < 7 * cell; ++y)
                    for (int x = (left + 1) * cell; x < (left + 4) * cell; ++x)
                        out->Ptr()[y * w + x] = 0;
                break;
            default: fill(left, 1, left + 5, 9);
            }
        }
        return true;
    }
};

// The figures in a scratch document, through the scene: every triangle (nine floats each).
struct SPMScene {
    CNebFile doc;
    CAxis scene;
    std::vector<float> tri;

    explicit SPMScene(std::vector<SPMFigure>& figures)
    {
        for (SPMFigure& f : figures)
            AddPMFigure(&doc, f);
        scene.SynNebFile(&doc);
        for (int i = 0; i < scene.GetChildCount(); ++i) {
            std::vector<float> t;
            scene.GetChild(i)->GetTri(&t, nullptr);
            tri.insert(tri.end(), t.begin(), t.end());
        }
    }
};

// Every directed edge met by exactly one reverse edge, vertices compared exactly; returns the
// enclosed volume, or -1 when the surface is not closed.
inline double ClosedVolume(const std::vector<float>& t)
{
    const solid_audit::SAudit a = solid_audit::Audit(t, 0);
    return a.unpaired == 0 && a.nonFinite == 0 ? a.volume : -1;
}

// Writes the scene as STL and, where admesh is installed, checks it is a closed solid.
inline void ExpectAdmeshClosed(const CAxis& scene, const std::filesystem::path& stl)
{
    ASSERT_TRUE(scene.SaveSTL(stl.wstring().c_str()));
    if (!QOR::Test::HaveTool(QOR::Test::kAdmeshProbe))
        return;
    const QOR::Test::SAdmeshReport r = QOR::Test::CheckSTL(stl);
    EXPECT_TRUE(r.Closed()) << "facets " << r.facets << " disconnected " << r.disconnectedFacets << " degenerate "
                            << r.degenerateFacets << " backwards " << r.backwardsEdges << " reversed "
                            << r.facetsReversed << " volume " << r.volume;
}

}  // namespace pm_test
