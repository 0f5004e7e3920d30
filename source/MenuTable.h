#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include <wx/string.h>

class wxFrame;
class wxMenu;

// A menu bar written as a flat table of rows: a Top row opens a menu of the bar, a Sub row opens
// a submenu of the current menu and an End row closes it. Labels are positions in the
// application's text table, so the same table builds the bar in every language.
enum class EMenuRow { Top, Sub, End, Item, Check, Radio, Separator };

struct SMenuRow {
    EMenuRow kind;
    int text = -1;  // label: position in the text table
    int id = -1;    // command id of an item
    int help = -1;  // help text: position in the text table, -1 for none
};

// A menu text shown as plain text (status bar, tooltip, caption, title, a name made from it):
// without its mnemonic, in the "&V" form and in the "(&V)" form Chinese and Japanese catalogues
// append (which goes with the blanks before it, also inside a text composed of several labels),
// "&&" as one "&", and without the accelerator after the tab.
wxString MenuTextPlain(const wxString& text);

// Replaces every menu of the frame's bar (a first call makes and installs the bar) by the menus
// of the table, labelled from texts.
void RebuildMenuBar(wxFrame* frame, const SMenuRow* rows, size_t count, const wxString* texts);

// Appends to menu (a pop-up menu) the rows of the table's submenu labelled subText, the same
// items as that submenu of the bar; false, menu unchanged, when the table has no such submenu.
bool FillMenuFromSubmenu(wxMenu* menu, const SMenuRow* rows, size_t count, int subText, const wxString* texts);

// The rows of a table without the items for which shown(id) is false; a submenu left without
// items goes with its rows, and separators at the start or end of a menu or after another
// separator go too, and so does a top menu left without items.
std::vector<SMenuRow> FilterMenuRows(const SMenuRow* rows, size_t count, const std::function<bool(int id)>& shown);
