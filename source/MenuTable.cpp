/*
 * Turns flat menu tables into toolkit menus, and thins such tables out by a predicate before they
 * are built. Both jobs are recursive walks that pass a row index along: a walk stops after the End
 * row of its own menu, or at a Top row, and hands back the place where its caller goes on. A
 * filtered table keeps the row format of its source, so the builders can take it unchanged. A
 * separate helper strips mnemonics and accelerators from a label.
 */
#include "MenuTable.h"

#include <vector>

#include <wx/frame.h>
#include <wx/menu.h>

namespace {

// Appends rows [first, count) to menu until the End row that closes it; returns the row after it.
size_t FillFrom(wxMenu* menu, const SMenuRow* rows, size_t first, size_t count, const wxString* texts)
{
    auto label = [texts](int k) { return k >= 0 ? texts[k] : wxString(); };
    size_t i = first;
    while (i < count) {
        const SMenuRow& row = rows[i++];
        switch (row.kind) {
        case EMenuRow::Top:
            // The Top row is handed back unread, so nested calls unwind onto it one after another
            // and RebuildMenuBar opens the next menu even where End rows were left out.
            return i - 1;
        case EMenuRow::End:
            return i;
        case EMenuRow::Sub: {
            auto* sub = new wxMenu;
            menu->Append(wxID_ANY, label(row.text), sub);
            // The inner walk has used the submenu's rows and its End row; going on from the old
            // index would add them a second time, to the parent.
            i = FillFrom(sub, rows, i, count, texts);
            break;
        }
        case EMenuRow::Separator:
            menu->AppendSeparator();
            break;
        case EMenuRow::Item:
        case EMenuRow::Check:
        case EMenuRow::Radio: {
            const wxItemKind kind = row.kind == EMenuRow::Check ? wxITEM_CHECK
                                    : row.kind == EMenuRow::Radio ? wxITEM_RADIO
                                                                  : wxITEM_NORMAL;
            menu->Append(row.id, label(row.text), label(row.help), kind);
            break;
        }
        }
    }
    return i;
}

}  // namespace

void RebuildMenuBar(wxFrame* frame, const SMenuRow* rows, size_t count, const wxString* texts)
{
    wxMenuBar* bar = frame->GetMenuBar();
    const bool installed = bar != nullptr;
    if (!bar)
        bar = new wxMenuBar;
    // Remove only detaches a menu and leaves its ownership to the caller, hence the delete.
    while (bar->GetMenuCount() > 0)
        delete bar->Remove(0);

    size_t i = 0;
    while (i < count) {
        if (rows[i].kind != EMenuRow::Top) {
            ++i;
            continue;
        }
        auto* menu = new wxMenu;
        bar->Append(menu, texts[rows[i].text]);
        i = FillFrom(menu, rows, i + 1, count, texts);
    }
    // A new bar is installed only once it is filled; a bar the frame already has was changed in
    // place.
    if (!installed)
        frame->SetMenuBar(bar);
}

bool FillMenuFromSubmenu(wxMenu* menu, const SMenuRow* rows, size_t count, int subText, const wxString* texts)
{
    for (size_t i = 0; i < count; ++i)
        if (rows[i].kind == EMenuRow::Sub && rows[i].text == subText) {
            FillFrom(menu, rows, i + 1, count, texts);
            return true;
        }
    return false;
}

namespace {

// Appends to out the shown rows of the menu whose items start at first, up to its End row (or
// the next Top row); returns the row after the menu and whether any item was kept.
size_t FilterMenu(const SMenuRow* rows, size_t first, size_t count, const std::function<bool(int)>& shown,
                  std::vector<SMenuRow>* out, bool* kept)
{
    *kept = false;
    bool pendingSeparator = false;
    size_t i = first;
    while (i < count) {
        const SMenuRow& row = rows[i];
        if (row.kind == EMenuRow::Top)
            return i;
        ++i;
        if (row.kind == EMenuRow::End)
            return i;
        if (row.kind == EMenuRow::Separator) {
            // A separator is held back until a later item is kept, and dropped if none was kept
            // before it. With a hidden, the rows a, separator, b, separator, separator, c,
            // separator come out as b, separator, c.
            pendingSeparator = *kept;
            continue;
        }
        std::vector<SMenuRow> part;
        bool partKept = false;
        if (row.kind == EMenuRow::Sub) {
            // The Sub row and its End row are gathered apart from out, so a submenu that keeps
            // nothing disappears with both of them.
            part.push_back(row);
            i = FilterMenu(rows, i, count, shown, &part, &partKept);
            part.push_back({EMenuRow::End});
        } else if (shown(row.id)) {
            part.push_back(row);
            partKept = true;
        }
        if (!partKept)
            continue;
        if (pendingSeparator)
            out->push_back({EMenuRow::Separator});
        pendingSeparator = false;
        out->insert(out->end(), part.begin(), part.end());
        *kept = true;
    }
    return i;
}

}  // namespace

std::vector<SMenuRow> FilterMenuRows(const SMenuRow* rows, size_t count, const std::function<bool(int id)>& shown)
{
    std::vector<SMenuRow> out;
    size_t i = 0;
    while (i < count) {
        if (rows[i].kind != EMenuRow::Top) {
            ++i;
            continue;
        }
        // The Top row waits here until an item is kept. No End row follows the menu in the result:
        // the next Top row, or the end of the table, closes it.
        std::vector<SMenuRow> menu{rows[i]};
        bool kept = false;
        i = FilterMenu(rows, i + 1, count, shown, &menu, &kept);
        if (kept)
            out.insert(out.end(), menu.begin(), menu.end());
    }
    return out;
}

wxString MenuTextPlain(const wxString& text)
{
    // "Open (&O)...\tCtrl+O" is first cut to "Open (&O)..." and ends as "Open...", while "Cut &&
    // &Paste" gives "Cut & Paste".
    const wxString label = text.BeforeFirst('\t');
    const size_t n = label.length();
    wxString plain;
    plain.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const wxUniChar c = label[i];
        if (c == '(' && i + 3 < n && label[i + 1] == '&' && label[i + 2] != '&' && label[i + 3] == ')') {
            // "(&V)" goes whole, with the blanks before it, wherever it stands: a text composed of
            // several labels carries it inside.
            while (!plain.empty() && plain.Last() == ' ')
                plain.RemoveLast();
            i += 3;
        } else if (c == '&') {
            if (i + 1 < n)
                plain += label[++i];  // the mnemonic letter, or the second "&" of "&&"
        } else {
            plain += c;
        }
    }
    return plain;
}
