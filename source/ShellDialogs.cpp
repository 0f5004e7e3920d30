/*
 * Puts the program's questions to the user through functions that first look for an installed
 * handler and otherwise open the toolkit's dialog. The Set functions swap a handler and hand back
 * the one before, so a caller can restore it. File and folder questions also pass through
 * ShellAskFiles and ShellAskFolder, which work out the start folder, publish it for
 * ShellDialogFolder and pass the answer on to be remembered. On GTK, CShellPaintHold freezes the
 * painting of the window under a message box or progress dialog until that dialog is on the
 * display. The handlers and the offered folder are shared by the whole process and have no lock
 * here.
 */
#include "ShellDialogs.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <wx/choicdlg.h>
#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/fontdlg.h>
#include <wx/msgdlg.h>
#include <wx/numdlg.h>
#include <wx/progdlg.h>
#include <wx/textdlg.h>
#include <wx/toplevel.h>
#include <wx/log.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include "XAApp.h"

namespace {

// The handler is a local static, made at the first call, so even a Set call from another static
// object's constructor finds it ready. It is returned by reference because the Set function
// exchanges it in place; while it is empty, the toolkit's box is used.
FShellMessageBox& MessageBoxHandler()
{
    static FShellMessageBox handler;
    return handler;
}

FShellChoice& ChoiceHandler()
{
    static FShellChoice handler;
    return handler;
}

FShellFileDialog& FileDialogHandler()
{
    static FShellFileDialog handler;
    return handler;
}

FShellDirSelector& DirSelectorHandler()
{
    static FShellDirSelector handler;
    return handler;
}

FShellTextEntry& TextEntryHandler()
{
    static FShellTextEntry handler;
    return handler;
}

// One value for file and folder questions alike: the latest question overwrites it.
wxString& OfferedFolder()
{
    static wxString folder;
    return folder;
}

#ifdef __WXGTK__
// A toolkit message box on the display.
bool MessageBoxOnDisplay()
{
    bool shown = false;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        GtkWidget* widget = GTK_WIDGET(item->data);
        // A widget that is not realized yet has no window, hence the null test before asking
        // whether it is viewable.
        GdkWindow* window = gtk_widget_get_window(widget);
        if (GTK_IS_MESSAGE_DIALOG(widget) && window && gdk_window_is_viewable(window))
            shown = true;
    }
    // Only the list belongs to the caller; the widgets in it are not released.
    g_list_free(windows);
    return shown;
}
#endif


}  // namespace

CShellPaintHold::CShellPaintHold(wxWindow* parent, std::function<bool()> shown) : m_shown(std::move(shown))
{
#ifdef __WXGTK__
    // Without a parent on the display there is nothing to hold: no window is frozen, no timer
    // starts, and the destructor finds nothing to undo.
    wxWindow* top = parent ? wxGetTopLevelParent(parent) : nullptr;
    if (!top || !top->IsShown() || !top->GetHandle())
        return;
    // The window's children with windows of their own (a 3D view) paint on their own, and hold too.
    if (GdkWindow* window = gtk_widget_get_window(top->GetHandle()))
        Hold(window);
    if (m_windows.empty())
        return;
    m_start = g_get_monotonic_time();
    // The timer gets a bare pointer to this object, so the destructor has to remove it. It ticks
    // in the main loop that the modal dialog runs, while the code that opened the dialog is still
    // waiting.
    m_timer = g_timeout_add(kTickMs, &CShellPaintHold::Tick, this);
#else
    (void)parent;
#endif
}

CShellPaintHold::~CShellPaintHold()
{
#ifdef __WXGTK__
    if (m_timer)
        g_source_remove(m_timer);
#endif
    Release();
}

#ifdef __WXGTK__
int CShellPaintHold::Tick(void* data)
{
    // The flag is tested before it is renewed, which gives the dialog one tick to draw: if tick 2
    // finds it shown, tick 3 lets the windows go. The time limit ends the hold even if the dialog
    // is never seen.
    auto* self = static_cast<CShellPaintHold*>(data);
    // One tick after the dialog came on the display it has drawn itself.
    if (self->m_dialogSeen || g_get_monotonic_time() - self->m_start > kMostUs) {
        // Returning G_SOURCE_REMOVE ends the source, so its id is cleared first; otherwise the
        // destructor would remove a source that no longer exists.
        self->m_timer = 0;
        self->Release();
        return G_SOURCE_REMOVE;
    }
    self->m_dialogSeen = self->m_shown && self->m_shown();
    return G_SOURCE_CONTINUE;
}

void CShellPaintHold::Hold(GdkWindow* window)
{
    // The reference keeps the window object valid until Release, even if the toolkit destroys the
    // window in the meantime. Every freeze is matched by one entry in m_windows, and so by one
    // thaw.
    m_windows.push_back(GDK_WINDOW(g_object_ref(window)));
    gdk_window_freeze_updates(window);
    GList* children = gdk_window_get_children(window);
    for (GList* item = children; item; item = item->next)
        Hold(GDK_WINDOW(item->data));
    g_list_free(children);
}
#endif

void CShellPaintHold::Release()
{
#ifdef __WXGTK__
    for (GdkWindow* window : m_windows) {
        gdk_window_thaw_updates(window);
        g_object_unref(window);
    }
#endif
    // Emptying the list makes a second call do nothing. The destructor calls Release again after a
    // tick has done so, and another thaw would have no freeze to match.
    m_windows.clear();
}

int ShellMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent)
{
    // The handler's answer is returned as it is, so it has to use the values of wxMessageBox, such
    // as wxYES or wxCANCEL.
    if (const FShellMessageBox& handler = MessageBoxHandler())
        return handler(message, caption, style, parent);
#ifdef __WXGTK__
    // The toolkit's box presents its parent window anew, which has the whole window painted again
    // before the box can draw itself.
    const CShellPaintHold hold(parent, &MessageBoxOnDisplay);
#endif
    return wxMessageBox(message, caption, style, parent);
}

int ShellChoice(const wxString& message, const wxString& caption, const wxArrayString& choices,
                int initialSelection, wxWindow* parent)
{
    if (const FShellChoice& handler = ChoiceHandler())
        return handler(message, caption, choices, initialSelection, parent);
    // The toolkit answers -1 when the user cancels, so callers test for that before using the
    // index.
    return wxGetSingleChoiceIndex(message, caption, choices, initialSelection, parent);
}

FShellMessageBox SetShellMessageBox(FShellMessageBox handler)
{
    return std::exchange(MessageBoxHandler(), std::move(handler));
}

FShellChoice SetShellChoice(FShellChoice handler)
{
    return std::exchange(ChoiceHandler(), std::move(handler));
}

// Takes an extension off the name as long as the name still ends in it, ignoring case, but only if
// the wildcard offers that extension. With "OBJ|*.obj", "a.obj.obj" splits into the name "a.obj"
// and the extension "obj"; the name shrinks to "a" and the result is "a.obj".
wxString WithoutRepeatedExtension(const wxString& path, const wxString& wildcard)
{
    const wxArrayString parts = wxSplit(wildcard, '|', '\0');
    auto offered = [&parts](const wxString& ext) {
        // Descriptions and patterns alternate in the wildcard, so the patterns are at the odd
        // places, and one place may hold several, as in "*.jpg;*.jpeg". A "*.*" leaves "*" after
        // the cut, which equals no ordinary extension.
        for (size_t k = 1; k < parts.size(); k += 2)
            for (const wxString& pattern : wxSplit(parts[k], ';', '\0'))
                if (pattern.StartsWith("*.") && pattern.Mid(2).IsSameAs(ext, false))
                    return true;
        return false;
    };
    wxFileName name(path);
    const wxString ext = name.GetExt();
    if (ext.empty() || !offered(ext))
        return path;
    wxString stem = name.GetName();
    const wxString repeated = "." + ext;
    // The name must be longer than the repeated part, so it never becomes empty: ".obj.obj" has
    // the name ".obj" and is left alone.
    while (stem.length() > repeated.length() && stem.Right(repeated.length()).IsSameAs(repeated, false))
        stem.RemoveLast(repeated.length());
    // With nothing removed, the caller's own string goes back instead of one that wxFileName has
    // put together anew.
    if (stem == name.GetName())
        return path;
    name.SetName(stem);
    return name.GetFullPath();
}

wxArrayString ShellAskFiles(const wxString& wildcard, long style, const wxString& folder,
                            const std::function<wxArrayString(const wxString& start)>& ask)
{
    const wxString start = FileDialogStartFolder(wildcard, folder);
    // Stored before the question is asked: a file dialog handler is not given the start folder and
    // can learn it from ShellDialogFolder while it runs.
    OfferedFolder() = start;
    wxArrayString paths = ask(start);
    if (style & wxFD_SAVE)
        for (wxString& path : paths)
            path = WithoutRepeatedExtension(path, wildcard);
    // Comes after the names are corrected, so the folder is remembered from the paths the caller
    // gets. After a cancelled dialog the list is empty.
    KeepFileDialogFolder(wildcard, paths);
    return paths;
}

wxString ShellAskFolder(EFileKind kind, const std::function<wxString(const wxString& start)>& ask)
{
    const wxString start = DialogStartFolder(kind);
    OfferedFolder() = start;
    const wxString folder = ask(start);
    // An empty folder, the answer to a cancelled dialog, is passed on as well.
    KeepDialogFolder(kind, folder);
    return folder;
}

wxArrayString ShellFileDialog(const wxString& message, const wxString& defaultFile, const wxString& wildcard,
                              long style, wxWindow* parent, const wxString& folder)
{
    return ShellAskFiles(wildcard, style, folder, [&](const wxString& start) {
        return FileDialogHandler() ? FileDialogHandler()(message, defaultFile, wildcard, style, parent)
                                   : ToolkitFileDialog(message, defaultFile, wildcard, style, parent, start);
    });
}

wxArrayString ToolkitFileDialog(const wxString& message, const wxString& defaultFile, const wxString& wildcard,
                                long style, wxWindow* parent, const wxString& folder)
{
    wxArrayString paths;
    wxFileDialog dialog(parent, message, folder, defaultFile, wildcard, style);
    if (dialog.ShowModal() != wxID_OK)
        return paths;
    // With wxFD_MULTIPLE the toolkit hands out the choice through GetPaths; GetPath is for a
    // single file.
    if (style & wxFD_MULTIPLE)
        dialog.GetPaths(paths);
    else
        paths.Add(dialog.GetPath());
    return paths;
}

#ifdef __WXGTK__
namespace {

// GTK's folder chooser selects a row of the folder it shows by itself (the first one, as its list
// takes the focus: when the dialog is focused, after Escape or Tab, or as a folder loads), and
// Open then takes that subfolder although the path bar shows the folder. A selection counts only
// when the user made it in the list (a click, or a key other than Tab, Escape and Enter while the
// list has the focus) since the folder shown last changed; any other is undone, so that Open takes
// the folder shown.
class CChooserOnFolder {
public:
    explicit CChooserOnFolder(GtkWidget* dialog)
        : m_dialog(dialog)
    {
        m_selection = g_signal_connect(dialog, "selection-changed", G_CALLBACK(OnSelection), this);
        m_folder = g_signal_connect(dialog, "current-folder-changed", G_CALLBACK(OnFolder), this);
        m_key = g_signal_connect(dialog, "key-press-event", G_CALLBACK(OnKey), this);
        // The capture phase sees a click before the list or a button inside takes it.
        m_click = gtk_gesture_multi_press_new(dialog);
        // Button 0 stands for any mouse button; by default the gesture would listen to the first
        // one only.
        gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(m_click), 0);
        gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(m_click), GTK_PHASE_CAPTURE);
        g_signal_connect(m_click, "pressed", G_CALLBACK(OnPress), this);
    }
    ~CChooserOnFolder()
    {
        // The handlers carry a bare pointer to this object, so they must be gone before it is, and
        // the dialog must still exist at this point.
        for (gulong handler : {m_selection, m_folder, m_key})
            g_signal_handler_disconnect(m_dialog, handler);
        g_object_unref(m_click);
    }
    CChooserOnFolder(const CChooserOnFolder&) = delete;
    CChooserOnFolder& operator=(const CChooserOnFolder&) = delete;

private:
    static void OnSelection(GtkFileChooser* chooser, gpointer self)
    {
        CChooserOnFolder* guard = static_cast<CChooserOnFolder*>(self);
        // Clearing the selection changes it and can raise this signal again from inside the call;
        // m_bUndoing stops that from recursing.
        if (guard->m_bUserChose || guard->m_bUndoing)
            return;
        guard->m_bUndoing = true;
        gtk_file_chooser_unselect_all(chooser);
        guard->m_bUndoing = false;
    }
    static void OnFolder(GtkFileChooser*, gpointer self) { static_cast<CChooserOnFolder*>(self)->m_bUserChose = false; }
    static gboolean OnKey(GtkWidget* dialog, GdkEventKey* event, gpointer self)
    {
        // Runs before the dialog passes the key to the focused widget, so the flag is up to date
        // when the selection moves. An arrow key in the list sets it; Tab, or a letter typed in
        // the path bar, clears it. Clearing undoes nothing by itself: a row chosen earlier stays
        // until the next selection change.
        const guint key = event->keyval;
        const bool moves = key != GDK_KEY_Tab && key != GDK_KEY_ISO_Left_Tab && key != GDK_KEY_Escape &&
                           key != GDK_KEY_Return && key != GDK_KEY_KP_Enter;
        static_cast<CChooserOnFolder*>(self)->m_bUserChose =
            moves && GTK_IS_TREE_VIEW(gtk_window_get_focus(GTK_WINDOW(dialog)));
        // FALSE lets the key go on to the dialog; it is only watched here.
        return FALSE;
    }
    static void OnPress(GtkGestureMultiPress*, gint, gdouble, gdouble, gpointer self)
    {
        // Set before the list acts on the press, so OnSelection lets the selection that follows
        // stand.
        static_cast<CChooserOnFolder*>(self)->m_bUserChose = true;
    }

    GtkWidget* m_dialog;
    GtkGesture* m_click;
    gulong m_selection = 0;
    gulong m_folder = 0;
    gulong m_key = 0;
    bool m_bUserChose = false;
    bool m_bUndoing = false;
};

}  // namespace
#endif

wxString ToolkitDirSelector(const wxString& message, const wxString& folder, wxWindow* parent)
{
    wxDirDialog dialog(parent, message, folder, wxDD_DEFAULT_STYLE);
#ifdef __WXGTK__
    // Declared after the dialog and therefore destroyed before it, which the disconnecting in its
    // destructor relies on.
    CChooserOnFolder onFolder(dialog.GetHandle());
#endif
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

wxString ShellDirSelector(const wxString& message, wxWindow* parent, EFileKind kind)
{
    return ShellAskFolder(kind, [&](const wxString& start) {
        const FShellDirSelector& handler = DirSelectorHandler();
        return handler ? handler(message, parent) : ToolkitDirSelector(message, start, parent);
    });
}

wxString ShellDialogFolder()
{
    return OfferedFolder();
}

wxString ShellTextEntry(const wxString& message, const wxString& caption, const wxString& defaultValue,
                        wxWindow* parent)
{
    if (const FShellTextEntry& handler = TextEntryHandler())
        return handler(message, caption, defaultValue, parent);
    // The toolkit returns an empty string for Cancel, so callers cannot tell it from an empty
    // entry.
    return wxGetTextFromUser(message, caption, defaultValue, parent, wxDefaultCoord, wxDefaultCoord, true);
}

FShellFileDialog SetShellFileDialog(FShellFileDialog handler)
{
    return std::exchange(FileDialogHandler(), std::move(handler));
}

FShellDirSelector SetShellDirSelector(FShellDirSelector handler)
{
    return std::exchange(DirSelectorHandler(), std::move(handler));
}

FShellTextEntry SetShellTextEntry(FShellTextEntry handler)
{
    return std::exchange(TextEntryHandler(), std::move(handler));
}

namespace {

FShellNumberEntry& NumberEntryHandler()
{
    static FShellNumberEntry handler;
    return handler;
}

FShellProgress& ProgressHandler()
{
    static FShellProgress handler;
    return handler;
}

}  // namespace

long ShellNumberEntry(const wxString& message, const wxString& prompt, const wxString& caption, long value,
                      long minimum, long maximum, wxWindow* parent)
{
    if (const FShellNumberEntry& handler = NumberEntryHandler())
        return handler(message, prompt, caption, value, minimum, maximum, parent);
    // The toolkit returns -1 for Cancel; a range that includes -1 makes the two look the same.
    return wxGetNumberFromUser(message, prompt, caption, value, minimum, maximum, parent);
}

FShellNumberEntry SetShellNumberEntry(FShellNumberEntry handler)
{
    return std::exchange(NumberEntryHandler(), std::move(handler));
}

CShellProgress::CShellProgress(const wxString& title, const wxString& message, int maximum, wxWindow* parent)
    : m_Title(title), m_nMaximum(maximum)
{
    // With a handler installed no dialog is made, and Update reports to the handler instead.
    if (ProgressHandler())
        return;
    m_pDialog = new wxGenericProgressDialog(title, message, maximum > 0 ? maximum : 1, parent,
                                            wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
    // Cancel is the dialog's only button, so Enter or space would press it and stop the work
    // without a word: those keys go nowhere.
    m_pDialog->Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& event) {
        // A key event that is not skipped ends here; the others go on to the dialog.
        const int key = event.GetKeyCode();
        if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER && key != WXK_SPACE && key != WXK_NUMPAD_SPACE)
            event.Skip();
    });
#ifdef __WXGTK__
    // The dialog has disabled the window under it, which is painted again as a whole.
    wxGenericProgressDialog* dialog = m_pDialog;
    m_pHold = std::make_unique<CShellPaintHold>(parent, [dialog] {
        GdkWindow* window = gtk_widget_get_window(dialog->GetHandle());
        return window && gdk_window_is_viewable(window);
    });
#endif
}

CShellProgress::~CShellProgress()
{
    // The hold goes first: its timer asks the dialog whether it is shown, through a pointer that
    // the next line makes invalid.
    m_pHold.reset();
    delete m_pDialog;
}

bool CShellProgress::Update(int value, const wxString& message)
{
    // An abort is final: later calls return false without asking again, so m_nAbortedAt keeps the
    // value at which the work was first stopped.
    if (m_bAborted)
        return false;
    // The handler gets the value as it came, while the dialog gets it clamped to its range: 12 of
    // 10 becomes 10. With neither of them the work simply goes on.
    if (const FShellProgress& handler = ProgressHandler())
        m_bAborted = !handler(m_Title, value, m_nMaximum, message);
    else if (m_pDialog)
        m_bAborted = !m_pDialog->Update(std::clamp(value, 0, m_pDialog->GetRange()), message);
    if (m_bAborted)
        m_nAbortedAt = value;
    return !m_bAborted;
}

void PaintWaitingWindows()
{
    // Without a running event loop there is nothing to yield to, and nothing is painted.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop)
        return;
#ifdef __WXGTK__
    // What a dialog just gone uncovered comes back from the display as exposes: after a round
    // trip they are queued, and the yields below take them in.
    gdk_display_sync(gdk_display_get_default());
#endif
    // Only events of the UI category are handled; user input stays queued, so a click cannot start
    // another command in the middle of the work.
    for (int k = 0; k < 3; ++k)
        loop->YieldFor(wxEVT_CATEGORY_UI);
    // The toolkit paints on its own frame timing, which a yield may not reach: what is still
    // invalid is painted now, the latest window (a dialog over the others) first.
    for (auto it = wxTopLevelWindows.rbegin(); it != wxTopLevelWindows.rend(); ++it)
        if ((*it)->IsShown())
            (*it)->Update();
}

void ShellLogStopped(int done, int count)
{
    // The translation serves as the format string, so it has to keep both %d, with the files done
    // before the total.
    wxLogMessage(wxGetTranslation("The batch was stopped after %d of %d files."), done, count);
    wxGetApp().ShowLogWindow();
}

FShellProgress SetShellProgress(FShellProgress handler)
{
    return std::exchange(ProgressHandler(), std::move(handler));
}

namespace {

FShellColourChooser& ColourChooserHandler()
{
    static FShellColourChooser handler;
    return handler;
}

FShellFontChooser& FontChooserHandler()
{
    static FShellFontChooser handler;
    return handler;
}

}  // namespace

wxColour ShellColourChooser(wxWindow* parent, const wxColour& initial, const wxString& caption)
{
    if (const FShellColourChooser& handler = ColourChooserHandler())
        return handler(parent, initial, caption);
    // Cancel gives an invalid colour, so callers check IsOk before using it.
    return wxGetColourFromUser(parent, initial, caption);
}

FShellColourChooser SetShellColourChooser(FShellColourChooser handler)
{
    return std::exchange(ColourChooserHandler(), std::move(handler));
}

wxFont ShellFontChooser(wxWindow* parent, const wxFont& initial, const wxString& caption)
{
    if (const FShellFontChooser& handler = FontChooserHandler())
        return handler(parent, initial, caption);
    // As with colours, a cancelled dialog gives an invalid font, not the initial one.
    return wxGetFontFromUser(parent, initial, caption);
}

FShellFontChooser SetShellFontChooser(FShellFontChooser handler)
{
    return std::exchange(FontChooserHandler(), std::move(handler));
}
