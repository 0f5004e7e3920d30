/*
 * Checks the menus, toolbars and status bars of the two kinds of window against the tables they
 * are built from. Menu rows are first counted and filtered as plain data; then real frames are
 * created and their items compared with that data. A menu id leads through a command table to a
 * handler, and an item is expected in a window only if its command has one, so the contents of a
 * window's menu bar are computed from the tables and not written out. The window tests also set
 * the language to cause a rebuild, and the NEB one sends update events to learn which commands are
 * enabled.
 */
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "Neb/NEBFrame.h"
#include "Neb/NebCommandIds.h"
#include "Neb/NebMenus.h"
#include "ShellFixture.h"
#include "MenuTable.h"
#include "VY/VYCommandIds.h"
#include "VY/VYCommands.h"
#include "VY/VYFrame.h"
#include "VY/VYMenus.h"

namespace {

// Check and radio items are counted in items too; separators and submenus are not. As ids is a
// set, an id used by two items appears once, so its size can be smaller than items.
struct SMenuCount {
    int items = 0;
    int separators = 0;
    int checks = 0;
    int radios = 0;
    int submenus = 0;
    std::set<int> ids;
};

// Adds to the counts it is given and calls itself for each submenu, so one struct collects a whole
// tree. It has to start from zeros, as a new SMenuCount does.
void Count(const wxMenu* menu, SMenuCount* count)
{
    for (const wxMenuItem* item : menu->GetMenuItems()) {
        // The entry that opens a submenu is no command, so its id is not recorded; only the items
        // inside it are.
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

// Covers what is inside the menus. The menus of the bar themselves are not counted; the tests read
// their number from GetMenuCount.
SMenuCount CountBar(const wxMenuBar* bar)
{
    SMenuCount count;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        Count(bar->GetMenu(i), &count);
    return count;
}

// The same counts over rows of a menu table.
struct SMenuRowCount {
    int tops = 0;
    int items = 0;
    int submenus = 0;
    int checks = 0;
    int radios = 0;
    std::set<int> ids;

    // Separator and End rows match none of the kinds and add nothing. A Check or Radio row raises
    // items as well as its own counter, the same way as Count does, so the two results can be
    // compared.
    void Add(const SMenuRow& row)
    {
        tops += row.kind == EMenuRow::Top;
        submenus += row.kind == EMenuRow::Sub;
        const bool item = row.kind == EMenuRow::Item || row.kind == EMenuRow::Check || row.kind == EMenuRow::Radio;
        items += item;
        checks += row.kind == EMenuRow::Check;
        radios += row.kind == EMenuRow::Radio;
        if (item)
            ids.insert(row.id);
    }
};

// GetMenuLabel keeps the mnemonic, so the expected titles read "&File" and not "File".
std::vector<wxString> MenuTitles(const wxMenuBar* bar)
{
    std::vector<wxString> titles;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        titles.push_back(bar->GetMenuLabel(i));
    return titles;
}

// Sends the frame the kind of event with which wxWidgets itself asks for the state of a command,
// so the real update handlers answer without a menu being opened.
bool Enabled(wxFrame* frame, int id)
{
    wxUpdateUIEvent update(id);
    update.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(update);
    // If no handler calls Enable, GetSetEnabled stays false and the command counts as enabled. An
    // id without an update handler therefore reads as enabled too.
    return !update.GetSetEnabled() || update.GetEnabled();
}

}  // namespace

// Every form a menu label takes in the catalogues: "&V" anywhere, "(&V)" after the word (with or
// without a blank, at the end, before the accelerator, or inside a title made of two labels),
// "&&" for one ampersand, and a tab before the accelerator.
TEST(MenuTable, PlainTextKeepsNoMnemonicOrAccelerator)
{
    struct Case { const char* label; const char* plain; };
    // Brackets go only when they hold one letter with its ampersand: "Ovrin (&Z)" becomes "Ovrin",
    // without the blank, while "(&DIC)" loses just the ampersand. In "(&&)" the pair stands for
    // one ampersand and is no mnemonic, so the brackets stay. A lone ampersand at the end is
    // dropped.
    const Case cases[] = {
        {"&Open\tCtrl+O", "Open"},
        {"Mirror &X", "Mirror X"},
        {"Gamma transform\tG", "Gamma transform"},
        {"AOTF (Gooch && Housego)", "AOTF (Gooch & Housego)"},
        {"Image correlation (&DIC)", "Image correlation (DIC)"},
        {"Ovrin (&Z)", "Ovrin"},
        {"\xe9\x98\x88\xe5\x80\xbc(&T)", "\xe9\x98\x88\xe5\x80\xbc"},                     // 阈值(&T)
        {"\xe6\x89\x93\xe5\xbc\x80(&O)\tCtrl+O", "\xe6\x89\x93\xe5\xbc\x80"},             // 打开(&O)
        {"\xe9\x98\x88\xe5\x80\xbc(&T) (\xe6\x89\x8b\xe5\x8a\xa8)",
         "\xe9\x98\x88\xe5\x80\xbc (\xe6\x89\x8b\xe5\x8a\xa8)"},                          // 阈值(&T) (手动)
        {"\xe5\xaf\xbc\xe5\x87\xba(&E)...", "\xe5\xaf\xbc\xe5\x87\xba..."},                 // 导出(&E)...
        {"(&&)", "(&)"},
        {"Trailing &", "Trailing "},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both conversions name UTF-8, so the Chinese labels do not depend on the locale of the
        // test run.
        EXPECT_EQ(MenuTextPlain(wxString::FromUTF8(c.label)).utf8_string(), c.plain);
    }
}

// Fixture of the tests that create frames. The tests that only read tables use plain TEST.
class WindowMenus : public CShellTest {};

// The menu table and the command table as data: every item of the eight menus, with the
// handler the command table routes it to.
TEST(NebCommandTable, MenusAndRoutes)
{
    SMenuRowCount full;
    for (size_t i = 0; i < kNebMenuRowCount; ++i)
        full.Add(kNebMenuRows[i]);
    EXPECT_EQ(full.tops, 8);
    // The 231 include the 47 check and the 2 radio rows counted below.
    EXPECT_EQ(full.items, 231);
    EXPECT_EQ(full.submenus, 22);
    EXPECT_EQ(full.checks, 47);
    EXPECT_EQ(full.radios, 2);
    // Every own id from FileMerge to HelpMask and the ten stock ids, each routed by a menu row.
    for (int id = ENebCmd::FileMerge; id <= ENebCmd::HelpMask; ++id)
        EXPECT_TRUE(full.ids.count(id)) << id;
    for (int id :
         {ENebCmd::FileOpen, ENebCmd::FileClose, ENebCmd::FileNew, ENebCmd::FileSave, ENebCmd::FileExit,
          ENebCmd::ViewCopy, ENebCmd::ViewPaste, ENebCmd::ViewZoom100, ENebCmd::ViewZoomIn, ENebCmd::ViewZoomOut})
        EXPECT_TRUE(full.ids.count(id)) << id;
    for (int id : full.ids)
        EXPECT_NE(FindNebCommand(ENebEvent::Menu, id), nullptr) << id;

    // A row covers the ids from id to lastId, and there are also rows for update, scroll and close
    // events, so this number does not follow the number of menu items.
    EXPECT_EQ(kNebCommandCount, 153u);
    // No two rows of one event type overlap, so the search order never matters.
    for (size_t a = 0; a < kNebCommandCount; ++a)
        for (size_t b = a + 1; b < kNebCommandCount; ++b) {
            // Only rows of the same event type are compared, as one id may have a menu row and an
            // update row. Both ends of a range belong to it: 10 to 12 and 12 to 14 overlap, 10 to
            // 12 and 13 to 14 do not.
            const SNebCommand& x = kNebCommands[a];
            const SNebCommand& y = kNebCommands[b];
            if (x.type == y.type) {
                EXPECT_TRUE(x.lastId < y.id || y.lastId < x.id) << x.handler << " " << y.handler;
            }
        }
    struct Route { ENebEvent type; int id; const char* handler; };
    // Some handlers serve several ids, such as OnFileExit for both exit commands, and the same
    // lookup also has to work for update, scroll and close events.
    const Route routes[] = {
        {ENebEvent::Menu, ENebCmd::FileExit, "OnFileExit"},
        {ENebEvent::Menu, ENebCmd::FileExitAll, "OnFileExit"},
        {ENebEvent::Menu, ENebCmd::DevSphere, "OnDevSphere"},
        {ENebEvent::Menu, ENebCmd::ViewZoomFit, "OnViewZoom"},
        {ENebEvent::Menu, ENebCmd::BatchGotoPageDown, "OnBatchGoto"},
        {ENebEvent::UpdateUI, ENebCmd::BatchExportDXF, "OnUpdateBatch"},
        {ENebEvent::ScrollThumbTrack, ENebCmd::SliderObject, "OnSliderObject"},
        {ENebEvent::Close, 17, "OnClose"},
        {ENebEvent::UpdateUI, ENebCmd::EditSample, "OnUpdateEditOthers"},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.id);
        const SNebCommand* row = FindNebCommand(route.type, route.id);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->handler, route.handler);
    }
    // HelpMask is the end of the own ids, so the id after it must find no row, not the nearest
    // one.
    EXPECT_EQ(FindNebCommand(ENebEvent::Menu, ENebCmd::HelpMask + 1), nullptr);

    // The pop-up menu repeats Draw > Current selection.
    const std::vector<SMenuRow> all(kNebMenuRows, kNebMenuRows + kNebMenuRowCount);
    // The submenu is found by its text index and not by its row number, so rows added before it do
    // not disturb the test.
    size_t sub = 0;
    while (sub < all.size() && !(all[sub].kind == EMenuRow::Sub && all[sub].text == kNebShapeSubmenuText))
        ++sub;
    // Without a match sub equals the size, and the loop below would read past the end of the
    // vector.
    ASSERT_LT(sub, all.size());
    std::set<int> selection;
    // The first End row is taken as the end of this submenu, so a submenu nested inside it would
    // cut the collection short.
    for (size_t i = sub + 1; all[i].kind != EMenuRow::End; ++i)
        if (all[i].kind == EMenuRow::Item)
            selection.insert(all[i].id);
    EXPECT_EQ(selection, (std::set<int>{ENebCmd::DrawSelDuplicate, ENebCmd::DrawSelDelete, ENebCmd::DrawSelMoveToFront,
                                        ENebCmd::DrawSelMoveToBack, ENebCmd::DrawSelCopyto, ENebCmd::DrawSelRescale,
                                        ENebCmd::DrawSelRotate, ENebCmd::DrawSelProp}));
}

// Items whose command has no handler leave the menus; empty submenus and menus go with them
// and no separator is left dangling or doubled.
TEST(NebCommandTable, MenusShowOnlyHandledCommands)
{
    const std::vector<SMenuRow> all(kNebMenuRows, kNebMenuRows + kNebMenuRowCount);
    auto same = [](const std::vector<SMenuRow>& a, const std::vector<SMenuRow>& b) {
        // The sizes must be equal before the loop may use one index for both vectors.
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].kind != b[i].kind || a[i].text != b[i].text || a[i].id != b[i].id)
                return false;
        return true;
    };
    // The two extremes: keeping each handler has to give back the table row for row, and keeping
    // none has to leave nothing at all, not even Top or End rows.
    EXPECT_TRUE(same(NebMenuRowsShown([](const char*) { return true; }), all));
    EXPECT_TRUE(NebMenuRowsShown([](const char*) { return false; }).empty());

    // Only Draw > Current selection > Duplicate and Delete: no separator after them.
    const std::vector<SMenuRow> draw = NebMenuRowsShown([](const char* name) {
        // The filter works on handler names, and this one handler serves four of the ids, so four
        // items are kept.
        return std::string(name) == "OnDrawSel";
    });
    // The rows are Top, Sub, two items, a separator, two more items and End. The separator stays
    // because there are kept items on both sides of it, and End closes the submenu. The assertion
    // guards the fixed indexes below.
    ASSERT_EQ(draw.size(), 8u);
    EXPECT_EQ(draw[0].kind, EMenuRow::Top);
    EXPECT_EQ(draw[0].text, 251);
    EXPECT_EQ(draw[1].kind, EMenuRow::Sub);
    EXPECT_EQ(draw[1].text, kNebShapeSubmenuText);
    EXPECT_EQ(draw[2].id, ENebCmd::DrawSelDuplicate);
    EXPECT_EQ(draw[3].id, ENebCmd::DrawSelDelete);
    EXPECT_EQ(draw[4].kind, EMenuRow::Separator);
    EXPECT_EQ(draw[5].id, ENebCmd::DrawSelMoveToFront);
    EXPECT_EQ(draw[6].id, ENebCmd::DrawSelMoveToBack);
    EXPECT_EQ(draw[7].kind, EMenuRow::End);

    // A separator between kept items stays; one before a dropped tail goes.
    const SMenuRow rows[] = {
        {EMenuRow::Top, 1}, {EMenuRow::Separator}, {EMenuRow::Item, 2, 10}, {EMenuRow::Separator},
        {EMenuRow::Separator}, {EMenuRow::Item, 3, 11}, {EMenuRow::Separator}, {EMenuRow::Item, 4, 12},
        {EMenuRow::Top, 5}, {EMenuRow::Item, 6, 13},
    };
    // Only id 12 is dropped. The separator right after the first Top goes, the two between 10 and
    // 11 become one, and the one before 12 goes because nothing in that menu follows it any more.
    const std::vector<SMenuRow> kept = FilterMenuRows(rows, std::size(rows), [](int id) { return id != 12; });
    std::vector<int> shape;
    // Packs a row into one number so that the result compares as a plain list: 0 for a separator,
    // the negated text index for a Top row, and the id for an item.
    for (const SMenuRow& row : kept)
        shape.push_back(row.kind == EMenuRow::Separator ? 0 : row.kind == EMenuRow::Top ? -row.text : row.id);
    EXPECT_EQ(shape, (std::vector<int>{-1, 10, 0, 11, -5, 13}));
}

TEST_F(WindowMenus, NebMenusToolbarAndBatchRules)
{
    CNEBFrame* frame = Neb().CreateFrame();
    EXPECT_EQ(frame->GetSize(), wxSize(600, 550));
    EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 2);

    // The bar holds exactly the items whose command the window handles.
    const std::vector<SMenuRow> shown = NebMenuRowsShown([](const char* name) { return CNEBFrame::HasHandler(name); });
    // Counted from the same filtered rows that the bar should show, so the expected numbers follow
    // when a handler is added to the window.
    SMenuRowCount expected;
    for (const SMenuRow& row : shown)
        expected.Add(row);
    wxMenuBar* bar = frame->GetMenuBar();
    SMenuCount count = CountBar(bar);
    EXPECT_EQ(static_cast<int>(bar->GetMenuCount()), expected.tops);
    // The number and the set of ids are both needed: the set finds a wrong or missing command, the
    // number finds an item that was added twice.
    EXPECT_EQ(count.items, expected.items);
    EXPECT_EQ(count.ids, expected.ids);
    for (int id : count.ids)
        EXPECT_TRUE(CNEBFrame::HasHandler(FindNebCommand(ENebEvent::Menu, id)->handler)) << id;
    EXPECT_EQ(MenuTitles(bar).front(), "&File");
    // wxWidgets reads the shortcut from the part after the tab, so that part has to be kept in the
    // label.
    EXPECT_EQ(bar->GetLabel(wxID_OPEN), "&Open\tCtrl+O");
    EXPECT_EQ(bar->GetLabel(wxID_EXIT), "Exit\tCtrl+Q");
    EXPECT_EQ(bar->GetLabel(ENebCmd::FileExitAll), "Exit all\tCtrl+Shift+Q");
    EXPECT_TRUE(bar->FindItem(ENebCmd::FileSetDataRec)->IsCheck());
    EXPECT_NE(bar->FindItem(ENebCmd::DrawCreatePoint), nullptr);  // Draw > Point has its command

    SMenuCount popup;
    Count(frame->m_pShapeMenu, &popup);
    // The pop-up menu is expected to hold only those selection commands that the bar shows. The
    // loop relies on the ids from DrawSelDuplicate to DrawSelProp being consecutive.
    std::set<int> popupIds;
    for (int id = ENebCmd::DrawSelDuplicate; id <= ENebCmd::DrawSelProp; ++id)
        if (count.ids.count(id))
            popupIds.insert(id);
    EXPECT_EQ(popup.ids, popupIds);

    // The tools of handled commands and the two controls; the mouse-mode tools are check tools.
    wxToolBar* toolbar = frame->GetToolBar();
    const int toolIds[] = {ENebCmd::FileOpen, ENebCmd::FileSave, ENebCmd::FileSetDataRec, ENebCmd::EditAxisSH,
                           ENebCmd::EditLightEnableOrDisable, ENebCmd::EditPointShowOrHide, ENebCmd::EditEdgeShowOrHide,
                           ENebCmd::EditSurfShowOrHide, ENebCmd::EditColorSchemeDefault, ENebCmd::EditColorSchemeGray,
                           ENebCmd::EditSample, ENebCmd::ViewViewingAngleNormal, ENebCmd::ViewViewingAngleX,
                           ENebCmd::ViewViewingAngleY, ENebCmd::ViewViewingAngleZ, ENebCmd::ViewMouseCodeShift,
                           ENebCmd::ViewMouseCodeRotate, ENebCmd::ViewMouseCodeClip, ENebCmd::ViewMouseCodeMoveLight};
    size_t tools = 0;
    for (int id : toolIds) {
        // A tool has to exist exactly when the menu item with the same id does. As ids is a set,
        // count gives 0 or 1 and can be added to the total below.
        EXPECT_EQ(toolbar->FindById(id) != nullptr, count.ids.count(id) == 1) << id;
        tools += count.ids.count(id);
        if (toolbar->FindById(id)) {
            // The kind is decided by the order of the ids: from ViewMouseCodeShift upwards a check
            // tool is expected. A normal tool added to the list must therefore have a lower id.
            EXPECT_EQ(toolbar->FindById(id)->GetKind(), id >= ENebCmd::ViewMouseCodeShift ? wxITEM_CHECK : wxITEM_NORMAL) << id;
        }
    }
    // GetToolsCount includes separators, so this also shows that the toolbar has none.
    EXPECT_EQ(toolbar->GetToolsCount(), tools + 2);
    // Tooltips reuse menu texts without mnemonic and accelerator.
    EXPECT_EQ(toolbar->GetToolShortHelp(wxID_OPEN), "Open");
    // The lines below use the pointer, so the test has to stop here if there is no slider.
    ASSERT_NE(frame->m_pSliderObject, nullptr);
    EXPECT_FALSE(frame->m_pSliderObject->IsEnabled());
    EXPECT_EQ(frame->m_pSliderObject->GetValue(), 50);
    EXPECT_EQ(frame->m_pSliderObject->GetMin(), 0);
    EXPECT_EQ(frame->m_pSliderObject->GetMax(), 100);
    EXPECT_EQ(frame->m_pObjectName->GetLabel(), "");

    // A rebuild (language switch) keeps the slider's state and the label; no duplicates.
    frame->m_pSliderObject->SetRange(0, 4);
    // The range is set before the value because a slider's value has to lie within it. 3 in 0 to 4
    // differs from the start state, 50 in 0 to 100, so a slider that was made again with its
    // defaults would be noticed.
    frame->m_pSliderObject->SetValue(3);
    frame->m_pSliderObject->Enable(true);
    frame->m_pObjectName->SetLabel("Curve 3");
    Neb().SetLanguage(QOR::LangEnglish);
    // The same object as before: the rebuild changes the menus inside the bar, so the pointer
    // stays valid.
    EXPECT_EQ(bar, frame->GetMenuBar());
    EXPECT_EQ(static_cast<int>(bar->GetMenuCount()), expected.tops);
    EXPECT_EQ(CountBar(bar).items, expected.items);
    EXPECT_EQ(toolbar->GetToolsCount(), tools + 2);
    EXPECT_TRUE(frame->m_pSliderObject->IsEnabled());
    EXPECT_EQ(frame->m_pSliderObject->GetValue(), 3);
    EXPECT_EQ(frame->m_pSliderObject->GetMax(), 4);
    EXPECT_EQ(frame->m_pObjectName->GetLabel(), "Curve 3");

    // Batch items: Load stays on; the rest need a batch, the navigation a place to go.
    const int load = ENebCmd::BatchLoad, merge = ENebCmd::BatchMerge, first = ENebCmd::BatchGotoFirst,
              last = ENebCmd::BatchGotoLast, previous = ENebCmd::BatchGotoPreviousUpOrLeft,
              next = ENebCmd::BatchGotoNextDownOrRight;
    EXPECT_TRUE(Enabled(frame, load));
    EXPECT_FALSE(Enabled(frame, merge));
    frame->m_vBatch = {"a.stl", "b.stl", "c.stl"};
    // The batch is written straight into the members, so the files need not exist. With three
    // names, index 0 leaves no way back and index 2 no way forward, while Merge only needs the
    // batch.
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
    // Back to no shape being drawn, so that the next checks depend on the selection alone.
    frame->m_nInputShape = -1;
    const wxString prompt = "Figure 1";
    std::vector<CNEBFrame*> picks;
    frame->SelectFrame(&prompt, 1, ENebCmd::FileMerge, &picks);  // the window takes part in a selection
    // The index is still 2, where First was enabled before, so only the running selection can have
    // switched it off.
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
    // The rows go in unfiltered here, whereas a CVYFrame shows only commands with a handler, so
    // the totals of the whole table can be read only from a separate frame.
    RebuildMenuBar(scratch, kVYMenuRows, kVYMenuRowCount, VY().m_Text);
    wxMenuBar* table = scratch->GetMenuBar();
    EXPECT_EQ(MenuTitles(table), (std::vector<wxString>{"&File", "&Batch", "&View", "&Tool", "&3D", "&Draw", "&Help"}));
    SMenuCount count = CountBar(table);
    EXPECT_EQ(count.items, 398);
    EXPECT_EQ(count.separators, 41);
    EXPECT_EQ(count.submenus, 43);
    EXPECT_EQ(count.checks, 22);
    EXPECT_EQ(count.radios, 0);
    // DICOM import is there; no metrology, instrument or developer entries.
    EXPECT_TRUE(count.ids.count(EVYCmd::FileImportDICOM));
    for (int id : {EVYCmd::BatchMetroPS, EVYCmd::BatchMetroPM, EVYCmd::MetroAcqProjector, EVYCmd::MetroVHProjBP,
                   EVYCmd::OvrinForward1, EVYCmd::OvrinRMS, EVYCmd::DevPacking, EVYCmd::DevMerge})
        EXPECT_FALSE(count.ids.count(id)) << id;
    EXPECT_EQ(table->GetLabel(EVYCmd::ToolBodyProjDefm), "Projective deformation");
    EXPECT_EQ(table->GetLabel(EVYCmd::BatchArithAveMinMaxAverageOfBatch), "Average of batch");
    EXPECT_EQ(table->FindItem(EVYCmd::ViewColorRainbow1)->GetHelp(),
              "Press Ctrl + Left or + Right to change color map");
    EXPECT_EQ(table->FindItem(EVYCmd::ViewLog)->GetHelp(), "");
    // The menu bar goes with its frame, so table is not used below; count keeps its own copy of
    // the ids.
    scratch->Destroy();

    // The window shows exactly the items whose command has a handler.
    wxMenuBar* bar = frame->GetMenuBar();
    std::set<int> handled;
    // A row in the VY command table is enough to count as handled; there is no second question to
    // the window as for NEB.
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
    // Like the NEB test, this needs the selection ids to form one range without foreign ids in it.
    for (int id : handled)
        if (id >= EVYCmd::DrawSelDuplicate && id <= EVYCmd::DrawSelProp)
            selectionItems.insert(id);
    EXPECT_EQ(popup.ids, selectionItems);

    wxToolBar* toolbar = frame->GetToolBar();
    EXPECT_EQ(toolbar->GetToolsCount(), 21u);
    // The texts come without mnemonic and accelerator, as MenuTextPlain gives them.
    EXPECT_EQ(toolbar->GetToolShortHelp(EVYCmd::FileCameraRecord), "Start recording");
    EXPECT_EQ(toolbar->GetToolShortHelp(EVYCmd::FileCameraSubtraction), "Start subtraction");
    EXPECT_EQ(toolbar->GetToolShortHelp(EVYCmd::ToolReportHisto), "Histogram");
    EXPECT_EQ(toolbar->GetToolShortHelp(wxID_OPEN), "Open");
    EXPECT_EQ(toolbar->GetToolLongHelp(EVYCmd::ThreeDReportVolume), "Volume");

    VY().SetLanguage(QOR::LangEnglish);
    // The second build has to fill the same bar and toolbar again; tools that were added without
    // removing the old ones would raise the 21.
    EXPECT_EQ(frame->GetMenuBar(), bar);
    EXPECT_EQ(CountBar(bar).ids, handled);
    EXPECT_EQ(toolbar->GetToolsCount(), 21u);

    // An empty window's display update clears its title and the readout fields.
    frame->SetStatusText("12, 34", 1);
    // The title "scan" and the text just put into field 1 give the update something to clear;
    // without them the empty strings below would prove nothing.
    frame->UpdateDisp(true, 0);
    EXPECT_EQ(frame->GetTitle(), "");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), "");
}
