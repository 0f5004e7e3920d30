#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "Neb/NEBFrame.h"
#include "ShellFixture.h"
#include "MenuTable.h"
#include "VY/VYCommands.h"
#include "VY/VYFrame.h"
#include "VY/VYMenus.h"

namespace {

struct SMenuCount {
    int items = 0;
    int separators = 0;
    int checks = 0;
    int radios = 0;
    int submenus = 0;
    std::set<int> ids;
};

void Count(const wxMenu* menu, SMenuCount* count)
{
    for (const wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSubMenu()) {
            ++count->submenus;
            Count(item->GetSubMenu(), count);
        } else if (item->IsSeparator()) {
            ++count->separators;
        } else {
            ++count->items;
            count->checks += item->IsCheck();
            count->radios += item->IsRadio();
            count->ids.insert(item->GetId());
        }
    }
}

SMenuCount CountBar(const wxMenuBar* bar)
{
    SMenuCount count;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        Count(bar->GetMenu(i), &count);
    return count;
}

std::vector<wxString> MenuTitles(const wxMenuBar* bar)
{
    std::vector<wxString> titles;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        titles.push_back(bar->GetMenuLabel(i));
    return titles;
}

bool Enabled(wxFrame* frame, int id)
{
    wxUpdateUIEvent update(id);
    update.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(update);
    return !update.GetSetEnabled() || update.GetEnabled();
}

}  // namespace

class WindowMenus : public CShellTest {};

TEST_F(WindowMenus, NebMenusToolbarAndBatchRules)
{
    CNEBFrame* frame = Neb().CreateFrame();
    EXPECT_EQ(frame->GetSize(), wxSize(600, 550));
    EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 2);

    wxMenuBar* bar = frame->GetMenuBar();
    EXPECT_EQ(MenuTitles(bar), (std::vector<wxString>{"&File", "&Batch", "&Edit", "&View", "&Mesh", "&Object",
                                                      "&Draw", "&Help"}));
    SMenuCount count = CountBar(bar);
    EXPECT_EQ(count.items, 231);
    EXPECT_EQ(count.submenus, 22);
    EXPECT_EQ(count.checks, 47);
    EXPECT_EQ(count.radios, 2);
    // Every own id from 6003 to 6223 and the ten stock ids.
    for (int id = 6003; id <= 6223; ++id)
        EXPECT_TRUE(count.ids.count(id)) << id;
    EXPECT_EQ(bar->GetLabel(wxID_EXIT), "Exit\tCtrl+Q");
    EXPECT_EQ(bar->GetLabel(ID_NEB_FILE_EXIT_ALL), "Exit all\tCtrl+Shift+Q");
    EXPECT_TRUE(bar->FindItem(ID_NEB_FILE_SET_DATA_REC)->IsCheck());

    SMenuCount popup;
    Count(frame->m_pShapeMenu, &popup);
    EXPECT_EQ(popup.items, 8);
    EXPECT_EQ(popup.separators, 2);
    EXPECT_EQ(popup.ids, (std::set<int>{6213, 6214, 6215, 6216, 6217, 6218, 6219, 6220}));

    // 19 tools and the two controls; the four mouse-mode tools are check tools.
    wxToolBar* toolbar = frame->GetToolBar();
    EXPECT_EQ(toolbar->GetToolsCount(), 21u);
    EXPECT_EQ(toolbar->GetToolShortHelp(6069), "Show / Hide &Axis");
    EXPECT_EQ(toolbar->GetToolShortHelp(6151), "Normal");
    for (int id : {6158, 6159, 6160, 6161})
        EXPECT_EQ(toolbar->FindById(id)->GetKind(), wxITEM_CHECK) << id;
    EXPECT_EQ(toolbar->FindById(6152)->GetKind(), wxITEM_NORMAL);
    ASSERT_NE(frame->m_pSliderObject, nullptr);
    EXPECT_FALSE(frame->m_pSliderObject->IsEnabled());
    EXPECT_EQ(frame->m_pSliderObject->GetValue(), 50);
    EXPECT_EQ(frame->m_pSliderObject->GetMin(), 0);
    EXPECT_EQ(frame->m_pSliderObject->GetMax(), 100);
    EXPECT_EQ(frame->m_pObjectName->GetLabel(), "");

    // A rebuild (language switch) keeps the slider's state and the label; no duplicates.
    frame->m_pSliderObject->SetRange(0, 4);
    frame->m_pSliderObject->SetValue(3);
    frame->m_pSliderObject->Enable(true);
    frame->m_pObjectName->SetLabel("Curve 3");
    Neb().SetLanguage(QOR::LangEnglish);
    EXPECT_EQ(bar, frame->GetMenuBar());
    EXPECT_EQ(bar->GetMenuCount(), 8u);
    EXPECT_EQ(CountBar(bar).items, 231);
    EXPECT_EQ(toolbar->GetToolsCount(), 21u);
    EXPECT_TRUE(frame->m_pSliderObject->IsEnabled());
    EXPECT_EQ(frame->m_pSliderObject->GetValue(), 3);
    EXPECT_EQ(frame->m_pSliderObject->GetMax(), 4);
    EXPECT_EQ(frame->m_pObjectName->GetLabel(), "Curve 3");

    // Batch items: Load stays on; the rest need a batch, the navigation a place to go.
    const int load = 6035, merge = 6037, first = 6060, last = 6061, previous = 6064, next = 6065;
    EXPECT_TRUE(Enabled(frame, load));
    EXPECT_FALSE(Enabled(frame, merge));
    frame->m_vBatch = {"a.stl", "b.stl", "c.stl"};
    frame->m_nBatchIdx = 0;
    EXPECT_TRUE(Enabled(frame, merge));
    EXPECT_FALSE(Enabled(frame, first));
    EXPECT_FALSE(Enabled(frame, previous));
    EXPECT_TRUE(Enabled(frame, last));
    EXPECT_TRUE(Enabled(frame, next));
    frame->m_nBatchIdx = 2;
    EXPECT_TRUE(Enabled(frame, first));
    EXPECT_FALSE(Enabled(frame, next));
    frame->m_nInputShape = 0;  // a shape is being drawn
    EXPECT_FALSE(Enabled(frame, first));
    frame->m_nInputShape = -1;
    const wxString prompt = "Figure 1";
    std::vector<CNEBFrame*> picks;
    frame->SelectFrame(&prompt, 1, 6003, &picks);  // the window takes part in a selection
    EXPECT_FALSE(Enabled(frame, first));
    EXPECT_FALSE(Enabled(frame, merge));
    EXPECT_TRUE(Enabled(frame, load));
}

TEST_F(WindowMenus, VYMenusAndToolbar)
{
    CVYFrame* frame = VY().CreateFrame("scan", 0, 0, 0);
    EXPECT_EQ(frame->GetTitle(), "scan");
    EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 4);

    // The whole menu table, as a bar of a scratch frame.
    auto* scratch = new wxFrame(nullptr, wxID_ANY, "scratch");
    RebuildMenuBar(scratch, kVYMenuRows, kVYMenuRowCount, VY().m_Text);
    wxMenuBar* table = scratch->GetMenuBar();
    EXPECT_EQ(MenuTitles(table), (std::vector<wxString>{"&File", "&Batch", "&View", "&Tool", "&3D", "&Draw", "&Help"}));
    SMenuCount count = CountBar(table);
    EXPECT_EQ(count.items, 397);
    EXPECT_EQ(count.separators, 41);
    EXPECT_EQ(count.submenus, 43);
    EXPECT_EQ(count.checks, 22);
    EXPECT_EQ(count.radios, 0);
    // No DICOM import, no metrology, instrument or developer entries.
    for (int id : {6013, 6127, 6134, 6326, 6371, 6445, 6458, 6462, 6466})
        EXPECT_FALSE(count.ids.count(id)) << id;
    EXPECT_EQ(table->GetLabel(6209), "Projective deformation");
    EXPECT_EQ(table->GetLabel(6064), "Average of batch");
    EXPECT_EQ(table->FindItem(6170)->GetHelp(), "Press Ctrl + Left or + Right to change color map");
    EXPECT_EQ(table->FindItem(6146)->GetHelp(), "");
    scratch->Destroy();

    // The window shows exactly the items whose command has a handler.
    wxMenuBar* bar = frame->GetMenuBar();
    std::set<int> handled;
    for (int id : count.ids)
        if (FindVYCommand(id))
            handled.insert(id);
    EXPECT_EQ(CountBar(bar).ids, handled);
    EXPECT_EQ(MenuTitles(bar).front(), "&File");
    EXPECT_EQ(MenuTitles(bar).back(), "&Help");

    // The pop-up menu repeats Draw > Current selection as the bar shows it.
    SMenuCount popup;
    Count(frame->m_pShapeMenu, &popup);
    std::set<int> selectionItems;
    for (int id : handled)
        if (id >= 6423 && id <= 6436)
            selectionItems.insert(id);
    EXPECT_EQ(popup.ids, selectionItems);

    wxToolBar* toolbar = frame->GetToolBar();
    EXPECT_EQ(toolbar->GetToolsCount(), 21u);
    EXPECT_EQ(toolbar->GetToolShortHelp(ID_VY_FILE_CAMERA_RECORD), "Start recording");
    EXPECT_EQ(toolbar->GetToolShortHelp(ID_VY_FILE_CAMERA_SUBTRACTION), "Start subtraction");
    EXPECT_EQ(toolbar->GetToolShortHelp(6305), "Histogram\tH");
    EXPECT_EQ(toolbar->GetToolLongHelp(6399), "Volume");

    VY().SetLanguage(QOR::LangEnglish);
    EXPECT_EQ(frame->GetMenuBar(), bar);
    EXPECT_EQ(CountBar(bar).ids, handled);
    EXPECT_EQ(toolbar->GetToolsCount(), 21u);

    // An empty window's display update clears its title and the readout fields.
    frame->SetStatusText("12, 34", 1);
    frame->UpdateDisp(true, 0);
    EXPECT_EQ(frame->GetTitle(), "");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), "");
}
