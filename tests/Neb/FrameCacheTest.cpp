// The 3D view's kept frame: a paint of an unchanged slow scene (a window moved off the canvas) is
// served from the last rendered frame; any change of what the view shows renders anew.
#include <cstdint>
#include <functional>
#include <vector>

#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include "Figure/NebFile.h"
#include "Neb/NEBApp.h"
#include "Neb/NEBFrame.h"
#include "Neb/NEBView.h"
#include "Neb/NebFrameCache.h"
#include "Neb/NebViewState.h"
#include "Scene/Axis.h"
#include "Scene/HeightMap.h"
#include "Scene/SceneFactory.h"
#include "Shell/ShellFixture.h"

using QOR::CAxis;
using QOR::CNebFile;

namespace {

CNebFile TwoHeightMapsDoc()
{
    CNebFile doc;
    const float heights[9] = {0, 1, 0, 1, 2, 1, 0, 1, 0};
    EXPECT_TRUE(doc.ReadHMap(heights, 3, 3));
    doc.AddNeb(doc.GetHeader(0));
    doc.SetSel(0);
    return doc;
}

}  // namespace

// Each setting the scene is drawn from changes the fingerprint; an untouched copy does not.
TEST(NebFrameCache, FingerprintFollowsEveryViewChange)
{
    struct Case {
        const char* what;
        std::function<void(CNebFile*, CAxis*)> change;
    };
    const Case cases[] = {
        {"view angle", [](CNebFile* d, CAxis*) { d->GetSharedInfo().viewAngle[1] += 0.01f; }},
        {"zoom", [](CNebFile* d, CAxis*) { d->GetSharedInfo().viewport.right += 1; }},
        {"pan", [](CNebFile* d, CAxis*) { d->GetSharedInfo().viewport.left += 1; }},
        {"background", [](CNebFile* d, CAxis*) { const float c[3] = {0.1f, 0.2f, 0.3f}; d->SetBKColor(c); }},
        {"axis shown", [](CNebFile* d, CAxis*) { d->GetSharedInfo().bAxis = !d->GetSharedInfo().bAxis; }},
        {"projection", [](CNebFile* d, CAxis*) { d->GetSharedInfo().bOrthoProj = !d->GetSharedInfo().bOrthoProj; }},
        {"lighting", [](CNebFile* d, CAxis*) { d->GetSharedInfo().bLighting = !d->GetSharedInfo().bLighting; }},
        {"light moved", [](CNebFile* d, CAxis*) { d->GetSharedInfo().lightAngle[0] += 0.1f; }},
        {"ambient", [](CNebFile* d, CAxis*) { d->GetSharedInfo().ambient[2] += 0.1f; }},
        {"axis title", [](CNebFile* d, CAxis*) { d->SetTitle(2, "height"); }},
        {"selection", [](CNebFile* d, CAxis*) { d->SetSel(1); }},
        {"transparency", [](CNebFile* d, CAxis*) { d->SetAlpha(0.5f); }},
        {"surface colour", [](CNebFile* d, CAxis*) { const float c[3] = {1, 0, 0}; d->SetSurfColor(c); }},
        {"clip box", [](CNebFile* d, CAxis*) { d->SetClipZmax(0.5f); }},
        {"clip face", [](CNebFile* d, CAxis*) { d->SetClipDir(2); }},
        {"figure added", [](CNebFile* d, CAxis*) {
             const float heights[4] = {0, 1, 1, 2};
             CNebFile more;
             ASSERT_TRUE(more.ReadHMap(heights, 2, 2));
             d->AddNeb(more.GetHeader(0));
         }},
        {"axis limits", [](CNebFile*, CAxis* a) { const float lim[6] = {0, 2, 0, 2, 0, 3}; a->SetLimits(lim); }},
    };
    CNebFile doc = TwoHeightMapsDoc();
    CAxis axis;
    const std::uint64_t base = NebViewFingerprint(doc, axis);
    {
        CNebFile same = doc;
        CAxis sameAxis;
        EXPECT_EQ(NebViewFingerprint(same, sameAxis), base);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNebFile changed = doc;
        CAxis changedAxis;
        c.change(&changed, &changedAxis);
        EXPECT_NE(NebViewFingerprint(changed, changedAxis), base);
    }
}

// The kept frame serves only the key it was rendered for, and only renders at or above the
// threshold are kept.
TEST(NebFrameCache, ServesOnlyItsKeyAndKeepsOnlySlowRenders)
{
    struct Worth { double renderMs, minMs; bool kept; };
    const Worth worth[] = {{79.9, 80, false}, {80, 80, true}, {3000, 80, true}, {0, 0, true}, {5000, -1, false}};
    for (const Worth& w : worth) {
        SCOPED_TRACE(w.renderMs);
        EXPECT_EQ(CNebFrameCache::Worth(w.renderMs, w.minMs), w.kept);
    }

    const SNebFrameKey key{4, 3, 77};
    CNebFrameCache cache;
    EXPECT_FALSE(cache.Serves(key));
    cache.Keep(key, std::vector<unsigned char>(4 * 3 * 4, 9));
    EXPECT_TRUE(cache.Serves(key));
    struct Other { const char* what; SNebFrameKey key; };
    const Other others[] = {{"wider", {5, 3, 77}}, {"taller", {4, 4, 77}}, {"other view", {4, 3, 78}}};
    for (const Other& o : others) {
        SCOPED_TRACE(o.what);
        EXPECT_FALSE(cache.Serves(o.key));
    }
    cache.Drop();
    EXPECT_FALSE(cache.Serves(key));
    EXPECT_TRUE(cache.Pixels().empty());
    // Pixels that do not fit the key are never painted.
    cache.Keep(key, std::vector<unsigned char>(10, 9));
    EXPECT_FALSE(cache.Serves(key));
}

namespace {

class NebFrameCacheWindow : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        QOR::RegisterSceneClass(QOR::NebHeightMap, &QOR::MakeSceneObject<QOR::CHeightMap>,
                                &QOR::IsSceneObject<QOR::CHeightMap>, nullptr);
        // Every render counts as slow.
        m_KeptMs = CNEBView::s_dKeepFrameMs;
        CNEBView::s_dKeepFrameMs = 0;
        m_pFrame = Neb().CreateFrame();
        ASSERT_NE(m_pFrame, nullptr);
        const float heights[9] = {0, 1, 0, 1, 2, 1, 0, 1, 0};
        ASSERT_TRUE(m_pFrame->m_NebFile.ReadHMap(heights, 3, 3));
        m_pFrame->m_NebFile.SetSel(0);
        m_pFrame->SynScene();
        m_pFrame->UpdateDisp(0);
        Pump();
        m_pView = m_pFrame->m_pView;
        ASSERT_NE(m_pView, nullptr);
        WatchPaints();
    }
    void TearDown() override
    {
        // The window goes after the test: its paints no longer reach the fixture.
        if (m_pView)
            m_pView->m_fnBeforeSwap = nullptr;
        CNEBView::s_dKeepFrameMs = m_KeptMs;
        CShellTest::TearDown();
    }

    // Paints until the view has been drawn and the display has nothing left to ask.
    void Settle()
    {
        for (int k = 0; k < 5; ++k) {
            Pump();
            gdk_display_sync(gdk_display_get_default());
            wxMilliSleep(20);
        }
        m_pView->Update();
    }

    // A window of the program's own covers the canvas and goes, as a dialog does: the display
    // asks for the uncovered canvas to be painted again, nothing in the program asks. Other
    // programs' windows on the same display may hold that expose back; the toolkit's own
    // invalidation of the canvas, which is what an expose becomes, stands in for it then.
    void ExposeCanvas()
    {
        const wxPoint at = m_pView->GetScreenPosition();
        const wxSize size = m_pView->GetClientSize();
        auto* cover = new wxFrame(nullptr, wxID_ANY, "cover", at, size, wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP | wxBORDER_NONE);
        cover->SetBackgroundColour(*wxGREEN);
        cover->Show();
        Settle();
        cover->Destroy();
        Settle();
        gdk_window_invalidate_rect(m_pView->GTKGetDrawingWindow(), nullptr, TRUE);
        Settle();
    }

    // What the canvas's last paint showed: its back buffer right before the swap, RGB rows from
    // the top.
    std::vector<unsigned char> Shown(int* width, int* height)
    {
        Settle();
        *width = m_ShownWidth;
        *height = m_ShownHeight;
        return m_Shown;
    }
    void WatchPaints()
    {
        m_pView->m_fnBeforeSwap = [this] {
            m_pView->ReadColorBuffer(&m_Shown, &m_ShownWidth, &m_ShownHeight);
        };
    }
    // The share of the last painted pixels in this colour.
    double ShareOf(const unsigned char (&colour)[3])
    {
        int w = 0, h = 0;
        const std::vector<unsigned char> rgb = Shown(&w, &h);
        if (rgb.empty())
            return -1;
        size_t same = 0;
        for (size_t k = 0; k + 2 < rgb.size(); k += 3)
            same += rgb[k] == colour[0] && rgb[k + 1] == colour[1] && rgb[k + 2] == colour[2];
        return double(same) / double(size_t(w) * size_t(h));
    }

    std::vector<unsigned char> m_Shown;
    int m_ShownWidth = 0, m_ShownHeight = 0;
    double m_KeptMs = 0;
    CNEBFrame* m_pFrame = nullptr;
    CNEBView* m_pView = nullptr;
};

}  // namespace

// An expose of the unchanged scene copies the kept frame back, pixel for pixel, with the
// message drawn over it anew.
TEST_F(NebFrameCacheWindow, AnExposeOfAnUnchangedSceneIsServedFromTheKeptFrame)
{
    m_pFrame->UpdateDisp(0);
    Settle();
    ASSERT_TRUE(m_pView->HasKeptFrame());
    int w = 0, h = 0;
    const std::vector<unsigned char> before = Shown(&w, &h);
    ASSERT_FALSE(before.empty());
    const int renders = m_pView->m_nRenders, kept = m_pView->m_nKeptPaints;
    ExposeCanvas();
    EXPECT_EQ(m_pView->m_nRenders, renders);
    EXPECT_GT(m_pView->m_nKeptPaints, kept);
    EXPECT_EQ(Shown(&w, &h), before);

    // A message (a cancelled preview says so) is drawn over the kept frame.
    m_pFrame->SetMessage("The preview was cancelled.");
    Settle();
    EXPECT_EQ(m_pView->m_nRenders, renders);
    EXPECT_NE(Shown(&w, &h), before);
    m_pFrame->SetMessage(wxEmptyString);
    Settle();
    EXPECT_EQ(m_pView->m_nRenders, renders);
    EXPECT_EQ(Shown(&w, &h), before);
}

// Each change of what the view shows renders anew and shows the new picture, whether the
// change asked for a repaint (the window's refresh) or not (then the next expose finds it).
TEST_F(NebFrameCacheWindow, ARealChangeRendersAnewAndShowsTheNewPixels)
{
    struct Case {
        const char* what;
        const unsigned char* background;  // the colour most of the canvas shows after, if known
        std::function<void(CNEBFrame*)> change;
    };
    static const unsigned char red[3] = {255, 0, 0}, blue[3] = {0, 0, 255};
    const Case cases[] = {
        {"background, redrawn", red, [](CNEBFrame* f) {
             const float c[3] = {1, 0, 0};
             f->m_NebFile.SetBKColor(c);
             f->UpdateDisp(0);
         }},
        {"background, not redrawn", blue, [](CNEBFrame* f) {
             const float c[3] = {0, 0, 1};
             f->m_NebFile.SetBKColor(c);
         }},
        {"zoom", blue, [](CNEBFrame* f) {
             f->m_pView->ChangeScale(1);
             f->UpdateDisp(0);
         }},
        {"figure moved", blue, [](CNEBFrame* f) {
             const wxSize size = f->m_pView->GetClientSize();
             PanView(&f->m_NebFile, size.x / 4, size.y / 5, QOR::CSize2D<int>(size.x, size.y));
             f->UpdateDisp(0);
         }},
        {"figure replaced", nullptr, [](CNEBFrame* f) {
             const float heights[4] = {0, 3, 3, 6};
             ASSERT_TRUE(f->m_NebFile.ReadHMap(heights, 2, 2));
             f->SynScene();
             f->UpdateDisp(0);
         }},
    };
    m_pFrame->m_NebFile.GetSharedInfo().bAxis = false;
    m_pFrame->UpdateDisp(0);
    Settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int w = 0, h = 0;
        const std::vector<unsigned char> before = Shown(&w, &h);
        ASSERT_TRUE(m_pView->HasKeptFrame());
        const int renders = m_pView->m_nRenders;
        c.change(m_pFrame);
        ExposeCanvas();
        EXPECT_GT(m_pView->m_nRenders, renders);
        const std::vector<unsigned char> after = Shown(&w, &h);
        EXPECT_NE(after, before);
        // What is shown is the new scene, as a fresh render gives it.
        if (c.background) {
            const unsigned char colour[3] = {c.background[0], c.background[1], c.background[2]};
            EXPECT_GT(ShareOf(colour), 0.3);
        }
        m_pView->FlushFrameBuffer();
        std::vector<unsigned char> flushed;
        int fw = 0, fh = 0;
        ASSERT_TRUE(m_pView->ReadColorBuffer(&flushed, &fw, &fh));
        EXPECT_EQ(flushed, after);
    }
}

// Fast scenes keep nothing: the canvas paints as it always did.
TEST_F(NebFrameCacheWindow, FastRendersKeepNoFrame)
{
    CNEBView::s_dKeepFrameMs = 1e9;
    m_pFrame->UpdateDisp(0);
    Settle();
    EXPECT_FALSE(m_pView->HasKeptFrame());
    const int renders = m_pView->m_nRenders, kept = m_pView->m_nKeptPaints;
    ExposeCanvas();
    EXPECT_GT(m_pView->m_nRenders, renders);
    EXPECT_EQ(m_pView->m_nKeptPaints, kept);
}
