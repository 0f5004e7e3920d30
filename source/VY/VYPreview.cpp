// The multi-image preview window and View > Multiple-image preview.
#include "VY/VYPreview.h"

#include <cstring>

#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/iconbndl.h>
#include <wx/log.h>

#include "Foundation/Token.h"
#include "ReadReport.h"
#include "ShellDialogs.h"
#include "VY/VYApp.h"
#include "VY/VYCommandIds.h"
#include "VY/VYFrame.h"
#include "VY/VYPrompts.h"
#include "XAApp.h"

namespace {

// Shows the files of a window's batch, or the slices of its volume, as pages of thumbnails. The
// menu command asks for a cell size and makes a frame with one view. Thumbnails, overlays, source
// paths and tried flags lie in four parallel arrays under one entry index, so an insertion, move
// or removal has to touch all four. Mouse and key handlers first call SyncCount, as the batch can
// change elsewhere, and change the current entry through UpdateDisp. That lays out the page and
// notes whether it still has unread entries, which the idle handler then reads one by one through
// LoadNext.
constexpr int kPreviewTextWrongParameters = 16;
constexpr int kPreviewTextFailedOpen = 17;

// The frame's icon at n pixels: a two-by-two grid of blue cells in a grey frame on white.
wxIcon PreviewIcon(int n)
{
    wxImage image(n, n);
    const int step = n / 2;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const bool border = x == 0 || y == 0 || x == n - 1 || y == n - 1 || x == step || y == step;
            // With n = 16 the grey lines fall on 0, 8 and 15 and the blue runs over 2 to 7 and 10
            // to 13, which leaves white at 1, 9 and 14.
            const bool inner = !border && (x % step) > 1 && (y % step) > 1 && x < n - 2 && y < n - 2 &&
                               x != step + 1 && y != step + 1;
            if (border)
                image.SetRGB(x, y, 96, 96, 96);
            else if (inner)
                image.SetRGB(x, y, 40, 110, 200);
            else
                image.SetRGB(x, y, 255, 255, 255);
        }
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(image));
    return icon;
}

wxIconBundle PreviewIconBundle()
{
    wxIconBundle bundle;
    for (int n : {16, 24, 32, 48})
        bundle.AddIcon(PreviewIcon(n));
    return bundle;
}

// The display picture of a float image as a toolkit image; an invalid image without one.
wxImage PreviewPictureImage(QOR::CFltImg& image)
{
    const QOR::SDispPicture* picture = image.GetwxImage();
    if (!picture || !picture->IsOk())
        return wxImage();
    // The new image is not zeroed, since the copy below overwrites it.
    wxImage out(picture->width, picture->height, false);
    if (!out.IsOk())
        return out;
    // A wxImage holds width x height x 3 bytes, so rgb must be packed rows of three bytes a pixel
    // with no padding.
    std::memcpy(out.GetData(), picture->rgb.data(), picture->rgb.size());
    return out;
}

// Folds the numeric pad's keys into the main ones. Alt is looked at for Enter alone; Shift goes to
// the move logic separately.
EVYPreviewKey PreviewKey(const wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_HOME:
    case WXK_NUMPAD_HOME: return EVYPreviewKey::Home;
    case WXK_END:
    case WXK_NUMPAD_END: return EVYPreviewKey::End;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT: return EVYPreviewKey::Left;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT: return EVYPreviewKey::Right;
    case WXK_UP:
    case WXK_NUMPAD_UP: return EVYPreviewKey::Up;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN: return EVYPreviewKey::Down;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: return event.AltDown() ? EVYPreviewKey::AltEnter : EVYPreviewKey::Enter;
    default: return EVYPreviewKey::Other;
    }
}

}  // namespace

void CVYFrame::OnViewMultiImg(wxCommandEvent&)
{
    const wxString caption = Caption(EVYCmd::ViewMultiImg);
    const wxString answer =
        VYGetText(wxGetTranslation("Enter preview cell size (50 ~ 400).\n\nExample: 300 225 (w: 300, h: 225)\n"),
                  caption, "300 225", this);
    if (answer.empty())
        return;
    QOR::CToken tokens;
    tokens.AddToken(std::string(answer.utf8_str()));
    const int w = tokens.ToInt(0, 0), h = tokens.ToInt(0, 1);
    // Both sides must lie in 50 to 400: "300 225" passes, "40 225" ends in the error box.
    if (w < 50 || w > 400 || h < 50 || h > 400) {
        ShellMessageBox(m_pVYApp->m_Text[kPreviewTextWrongParameters], caption, wxOK | wxICON_ERROR, this);
        return;
    }
    // The preview lives on its own as a child of this window and goes with it.
    new CPreviewFrame(this, &m_FltImg, &m_ImgBatch, &m_Img3D, w, h);
}

CPreviewFrame::CPreviewFrame(CVYFrame* window, QOR::CFltImg* image, QOR::CImgBatch* batch,
                             const QOR::CImg3D<unsigned char>* volume, int cellWidth, int cellHeight)
    : wxFrame(window, wxID_ANY, window->Caption(EVYCmd::ViewMultiImg), wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE, "frame")
{
    SetIcons(PreviewIconBundle());
    m_pView = new CPreviewView(this, window, image, batch, volume, cellWidth, cellHeight);
    Show();
    // The focus is set once the frame is shown, so that the keys work without a click first.
    m_pView->SetFocus();
}

wxBEGIN_EVENT_TABLE(CPreviewView, wxWindow)
    EVT_ERASE_BACKGROUND(CPreviewView::OnEraseBackground)
    EVT_PAINT(CPreviewView::OnPaint)
    EVT_SIZE(CPreviewView::OnSize)
    EVT_KEY_DOWN(CPreviewView::OnkeyDown)
    EVT_LEFT_DOWN(CPreviewView::OnMouseLBDown)
    EVT_MOUSEWHEEL(CPreviewView::OnMouseWheel)
    EVT_MOTION(CPreviewView::OnMouseMove)
    EVT_IDLE(CPreviewView::OnIdle)
wxEND_EVENT_TABLE()

// wxWANTS_CHARS: the arrow keys and Enter reach the view instead of moving the focus.
CPreviewView::CPreviewView(CPreviewFrame* frame, CVYFrame* window, QOR::CFltImg* image, QOR::CImgBatch* batch,
                           const QOR::CImg3D<unsigned char>* volume, int cellWidth, int cellHeight)
    : wxWindow(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS, "panel"),
      m_pVYApp(window->m_pVYApp),
      m_pFrame(frame),
      m_pWindow(window),
      m_pImage(image),
      m_pBatch(batch),
      m_pVolume(volume),
      m_nCellWidth(cellWidth < 1 ? 200 : cellWidth),
      m_nCellHeight(cellHeight < 1 ? 200 : cellHeight)
{
    SetLayoutDirection(wxLayout_LeftToRight);
    // With this style the system paints no background, so OnPaint has to cover the whole client
    // area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The batch goes before the volume, and the choice holds for the life of the view. SyncCount
    // can only lower the count, so files added to the batch later get no cell.
    if (batch->GetCount() > 0) {
        m_nCount = batch->GetCount();
    } else if (!volume->IsEmpty()) {
        m_nCount = volume->Depth();
        m_bVolume = true;
    }
    m_Thumbs.resize(size_t(m_nCount));
    m_Overlays.resize(size_t(m_nCount));
    m_Sources.resize(size_t(m_nCount));
    m_Tried.resize(size_t(m_nCount), 0);
}

CPreviewView::~CPreviewView() = default;

const wxBitmap* CPreviewView::GetThumbnail(int i) const
{
    return HasEntry(i) ? m_Thumbs[size_t(i)].get() : nullptr;
}

const QOR::CDispMgr* CPreviewView::GetOverlay(int i) const
{
    // The pointer leads into the slot array: it does not outlast a resize, a removal or a rotation
    // of the slots.
    return HasEntry(i) ? &m_Overlays[size_t(i)] : nullptr;
}

// i must be a valid entry; it is not checked here. Clearing the tried flag is what makes LoadNext
// read the entry again.
void CPreviewView::ResetSlot(int i)
{
    m_Thumbs[size_t(i)].reset();
    m_Overlays[size_t(i)] = QOR::CDispMgr();
    m_Sources[size_t(i)].clear();
    m_Tried[size_t(i)] = 0;
}

void CPreviewView::SyncCount()
{
    int present = 0;
    if (m_bVolume)
        present = m_pVolume->IsEmpty() ? 0 : m_pVolume->Depth();
    else
        present = m_pBatch->GetCount();
    // Only the tail slots are dropped here, whichever entry went; the path comparison below puts
    // the rest right. If file 1 of 5 is removed elsewhere, slot 4 goes, and slots 1 to 3, whose
    // paths no longer match, are reset and read again.
    if (present < m_nCount) {
        m_nCount = present;
        m_Thumbs.resize(size_t(m_nCount));
        m_Overlays.resize(size_t(m_nCount));
        m_Sources.resize(size_t(m_nCount));
        m_Tried.resize(size_t(m_nCount));
        m_nCurrent = VYPreviewClampEntry(m_nCurrent, m_nCount);
        // The hovered index may now be past the end; the next mouse move finds it anew.
        m_nHover = -1;
        Refresh(false);
    }
    // Slices have no path to compare, so a volume is checked by its depth alone.
    if (m_bVolume)
        return;
    // An entry replaced or moved behind the preview's back is made again.
    for (int i = 0; i < m_nCount; ++i)
        if (m_Tried[size_t(i)] && m_Sources[size_t(i)] != m_pBatch->GetAt(i)) {
            ResetSlot(i);
            // Without this LoadNext would return early and the reset slot would stay empty.
            m_bAllLoaded = false;
        }
}

bool CPreviewView::PageTried() const
{
    // The last page may be partly filled: with 10 entries, 6 cells and first entry 8, only 8 and 9
    // are checked. A page with no entries counts as tried.
    const int end = std::min(m_nCount, m_nFirst + int(m_Grid.cells.size()));
    for (int i = m_nFirst; i < end; ++i)
        if (!m_Tried[size_t(i)])
            return false;
    return true;
}

void CPreviewView::UpdateDisp(int index)
{
    SyncCount();
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    // Without a usable layout the current entry, the page and the title stay as they were.
    if (!VYPreviewLayout(w, h, m_nCellWidth, m_nCellHeight, &m_Grid))
        return;
    // The order matters: the page start depends on the clamped entry, and PageTried on both the
    // new page start and the new grid.
    m_nCurrent = VYPreviewClampEntry(index, m_nCount);
    m_nFirst = VYPreviewPageStart(m_nFirst, m_nCurrent, m_Grid.columns, int(m_Grid.cells.size()));
    m_bAllLoaded = PageTried();
    Refresh();
    ShowCurrentTitle();
}

void CPreviewView::ShowCurrentTitle()
{
    if (!m_bVolume) {
        // With an emptied batch there is no file to name, so the old title stays.
        if (m_nCurrent < m_pBatch->GetCount())
            m_pFrame->SetTitle(wxFileName(m_pBatch->GetAt(m_nCurrent)).GetFullName());
    } else if (m_nCount > 0) {
        m_pFrame->SetTitle(wxString::Format(" %d", m_nCurrent));
    }
}

void CPreviewView::Shift(int from, int to)
{
    SyncCount();
    if (m_bVolume || m_pBatch->GetCount() == 0 || !VYPreviewCanShift(from, to, m_nCount))
        return;
    // The four arrays and the batch must make the same move. Were the batch left out, the stored
    // paths would no longer match it and SyncCount would throw the moved thumbnails away.
    VYPreviewRotate(m_Thumbs, from, to);
    VYPreviewRotate(m_Overlays, from, to);
    VYPreviewRotate(m_Sources, from, to);
    VYPreviewRotate(m_Tried, from, to);
    m_pBatch->Shift(from, to);
}

// Takes slot i out of the middle, so that the later thumbnails stay in step with a batch that has
// just lost entry i. The caller removes the batch entry itself; i must be valid.
void CPreviewView::RemoveEntry(int i)
{
    m_Thumbs.erase(m_Thumbs.begin() + i);
    m_Overlays.erase(m_Overlays.begin() + i);
    m_Sources.erase(m_Sources.begin() + i);
    m_Tried.erase(m_Tried.begin() + i);
    --m_nCount;
    m_nCurrent = VYPreviewClampEntry(m_nCurrent, m_nCount);
    m_nHover = -1;
}

bool CPreviewView::LoadNext()
{
    // Idle events can still arrive between the request to destroy a window and its end.
    if (m_pWindow->IsBeingDeleted() || m_pFrame->IsBeingDeleted())
        return false;
    if (m_pBatch->GetCount() == 0 && m_pVolume->IsEmpty()) {
        // Closing a frame only schedules its deletion, so this view still exists when the call
        // returns.
        m_pFrame->Close(false);
        return false;
    }
    // This comes before the flag is tested, because it may clear the flag.
    SyncCount();
    if (m_bAllLoaded)
        return false;
    // Reading goes through the batch's selection, which belongs to the user's window, so it is put
    // back after the read.
    int remembered = m_pBatch->GetSel();
    m_Scratch.Free();
    int entry = -1;
    const int end = std::min(m_nCount, m_nFirst + int(m_Grid.cells.size()));
    for (int i = m_nFirst; i < end && entry < 0; ++i)
        if (!m_Tried[size_t(i)])
            entry = i;
    if (entry < 0) {
        m_bAllLoaded = true;
        return false;
    }

    wxImage picture;
    QOR::CDispMgr shapes;
    bool failed = false;
    if (m_bVolume) {
        m_Scratch.SetDisplayMode(QOR::CFltImg::FixedLimits);
        m_Scratch.SetDisplayLimit(0, 255);
        m_Scratch.CopyXYSliceIn3D(*m_pVolume, entry);
    } else {
        const wxString path = m_pBatch->GetAt(entry);
        // The path is stored before the read, for SyncCount to compare with the batch later.
        m_Sources[size_t(entry)] = path;
        m_pBatch->SetSel(entry);
        CReadReport report;
        // Picture files are reduced to the cell straight from the file. Other formats are read in
        // full through the batch, which can also yield shapes for the overlay.
        if (VYPreviewIsPicture(wxFileName(path).GetExt())) {
            failed = !VYPreviewPictureThumb(path, m_nCellWidth, m_nCellHeight, &picture);
        } else {
            wxString imageName;
            wxLogNull quiet;  // the failure is logged below, once
            failed = m_pBatch->GetFltImg(&m_Scratch, &shapes, &imageName) < 1;
        }
        if (report.Log(!failed, m_pVYApp->m_Text[kPreviewTextFailedOpen], wxFileName(path).GetFullName()))
            wxGetApp().ShowLogWindow();
        if (failed) {
            // An unreadable file leaves the window's batch as well as the preview. The selection
            // follows its entry down: with 5 selected and entry 2 dropped it becomes 4.
            m_pBatch->Clear(entry);
            RemoveEntry(entry);
            if (remembered > entry)
                --remembered;
        }
        m_pBatch->SetSel(remembered);
    }
    if (failed) {
        // The entry dropped may have been the one the title named.
        ShowCurrentTitle();
        Refresh(false);
        // True although nothing was made: the next entry has moved into this index and is still to
        // be tried.
        return true;
    }
    // Set even when there turns out to be nothing to show; otherwise idle time would go on reading
    // the same entry without end.
    m_Tried[size_t(entry)] = 1;

    if (!m_Scratch.IsEmpty()) {
        // The thumbnail takes over the colours and limits of the window's own image. A custom
        // table is passed as a bare pointer, so one of fewer than 256 entries is not handed on.
        const int table = m_pImage->GetColorTable();
        if (table == QOR::CFltImg::kCustomTable && m_pImage->CustomTable().size() >= 256)
            m_Scratch.SetColorTable(m_pImage->CustomTable().data());
        else if (table != QOR::CFltImg::kCustomTable)
            m_Scratch.SetColorTable(table);
        const QOR::CFltImg::EDisplayMode mode = m_pImage->GetDisplayMode();
        m_Scratch.SetDisplayMode(mode);
        float low = 0, high = 0;
        if (mode == QOR::CFltImg::FixedLimits && m_pImage->GetDisplayLimit(&low, &high))
            m_Scratch.SetDisplayLimit(low, high);
        const wxImage display = PreviewPictureImage(m_Scratch);
        if (display.IsOk())
            picture = VYPreviewScale(display, m_nCellWidth, m_nCellHeight);
        m_Scratch.Free();  // a 12-megapixel float plane is not kept for the next idle event
    }
    if (picture.IsOk())
        m_Thumbs[size_t(entry)] = std::make_unique<wxBitmap>(picture);
    if (shapes.GetCount() > 0)
        m_Overlays[size_t(entry)] = shapes;
    RefreshCell(entry);
    return true;
}

void CPreviewView::RefreshCell(int entry)
{
    // Callers may pass -1 or an entry of another page, as OnMouseMove does when the pointer enters
    // or leaves the entries; nothing is repainted then.
    if (!OnPage(entry))
        return;
    const QOR::CRect<int>& cell = m_Grid.cells[size_t(entry - m_nFirst)];
    // One pixel more each way: the cursor's pen reaches over the edge.
    RefreshRect(wxRect(cell.left - 1, cell.top - 1, cell.Width() + 2, cell.Height() + 2), false);
}

// Left empty on purpose: erasing before OnPaint would only flicker.
void CPreviewView::OnEraseBackground(wxEraseEvent&)
{
}

void CPreviewView::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    SyncCount();
    const wxColour background = m_pVYApp->m_BKColor.IsOk() ? m_pVYApp->m_BKColor : *wxBLACK;
    const wxPen backPen(background, 1, wxPENSTYLE_SOLID);
    const wxBrush backBrush(background, wxBRUSHSTYLE_SOLID);
    // Drawing an overlay can change the pen, brush and text colours of the DC, so they are
    // selected again after it.
    auto tools = [&]() {
        dc.SetPen(backPen);
        dc.SetBrush(backBrush);
        dc.SetTextBackground(background);
        dc.SetTextForeground(*wxGREEN);
    };
    tools();
    for (size_t k = 0; k < m_Grid.cells.size(); ++k) {
        const QOR::CRect<int>& cell = m_Grid.cells[k];
        const int i = m_nFirst + int(k);
        const wxBitmap* thumb = HasEntry(i) ? m_Thumbs[size_t(i)].get() : nullptr;
        const QOR::CDispMgr* overlay = HasEntry(i) ? &m_Overlays[size_t(i)] : nullptr;
        // A cell with nothing to draw is filled plain. The text marks entries still unread; cells
        // past the last entry and entries read without result stay blank.
        if (!thumb && (!overlay || overlay->GetCount() == 0)) {
            dc.DrawRectangle(cell.left, cell.top, cell.Width(), cell.Height());
            if (HasEntry(i) && !m_Tried[size_t(i)])
                dc.DrawText(wxGetTranslation("Loading..."), cell.left, cell.top);
            continue;
        }
        QOR::CSize2D<int> size;
        if (thumb)
            size = QOR::CSize2D<int>(thumb->GetWidth(), thumb->GetHeight());
        else
            size = VYPreviewFittedSize(int(overlay->GetCanvWidth() + 0.5), int(overlay->GetCanvHeight() + 0.5),
                                       m_nCellWidth, m_nCellHeight);
        // What is left of the cell is split in two, and an odd pixel goes to the right or the
        // bottom. A 600 x 300 canvas in a 300 x 225 cell is fitted to 300 x 150: gy is 37, and the
        // strip below is 38 high.
        const int gx = (m_nCellWidth - size.width) / 2, gy = (m_nCellHeight - size.height) / 2;
        if (m_nCellWidth > size.width) {
            dc.DrawRectangle(cell.left, cell.top, gx, m_nCellHeight);
            dc.DrawRectangle(cell.left + gx + size.width, cell.top, m_nCellWidth - gx - size.width, m_nCellHeight);
        }
        if (m_nCellHeight > size.height) {
            dc.DrawRectangle(cell.left, cell.top, m_nCellWidth, gy);
            dc.DrawRectangle(cell.left, cell.top + gy + size.height, m_nCellWidth, m_nCellHeight - gy - size.height);
        }
        if (thumb)
            dc.DrawBitmap(*thumb, cell.left + gx, cell.top + gy, false);
        // overlay cannot be null here: a thumbnail exists only for a valid entry, and without one
        // the test above has let only a filled overlay through.
        if (overlay->GetCount() > 0) {
            const QOR::CRect<int> view(cell.left + gx, cell.top + gy, cell.left + gx + size.width,
                                       cell.top + gy + size.height);
            const_cast<QOR::CDispMgr*>(overlay)->Draw(&dc, view, thumb == nullptr);
            tools();
        }
    }
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    // The space around the grid is filled too, since no one else paints it. The side strips keep
    // to the grid's height, the top and bottom ones span the full width.
    if (m_Grid.right - m_Grid.left < w) {
        dc.DrawRectangle(0, m_Grid.top, m_Grid.left, m_Grid.bottom - m_Grid.top);
        dc.DrawRectangle(m_Grid.right, m_Grid.top, w - m_Grid.right, m_Grid.bottom - m_Grid.top);
    }
    if (m_Grid.bottom - m_Grid.top < h) {
        dc.DrawRectangle(0, 0, w, m_Grid.top);
        dc.DrawRectangle(0, m_Grid.bottom, w, h - m_Grid.bottom);
    }
    // From here on rectangles are outlines, so the pictures under them stay visible.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // The hover outline is drawn here rather than in XOR: GTK 3 drawing has no XOR mode.
    if (m_nHover != m_nCurrent && OnPage(m_nHover)) {
        const QOR::CRect<int>& cell = m_Grid.cells[size_t(m_nHover - m_nFirst)];
        dc.SetPen(wxPen(*wxLIGHT_GREY, 1, wxPENSTYLE_SOLID));
        dc.DrawRectangle(cell.left, cell.top, cell.Width(), cell.Height());
    }
    // Drawn last, so that the red outline lies over a neighbour's grey one.
    if (OnPage(m_nCurrent)) {
        const QOR::CRect<int>& cell = m_Grid.cells[size_t(m_nCurrent - m_nFirst)];
        dc.SetPen(wxPen(*wxRED, 2, wxPENSTYLE_SOLID));
        dc.DrawRectangle(cell.left, cell.top, cell.Width(), cell.Height());
    }
}

void CPreviewView::OnSize(wxSizeEvent& event)
{
    UpdateDisp(m_nCurrent);
    event.Skip();
}

void CPreviewView::OnkeyDown(wxKeyEvent& event)
{
    SyncCount();
    const SVYPreviewMove move =
        VYPreviewKeyMove(PreviewKey(event), event.ShiftDown(), m_nCurrent, m_nCount, m_Grid.columns);
    // Keys without a meaning here are passed on for default handling.
    if (!move.handled) {
        event.Skip();
        return;
    }
    if (move.toggleMaximize) {
        m_pFrame->Maximize(!m_pFrame->IsMaximized());
        return;
    }
    if (move.gotoEntry) {
        if (HasEntry(m_nCurrent))
            m_pWindow->GotoThisImage(m_nCurrent);
        return;
    }
    // The key was taken but leads nowhere, so there is nothing to redraw.
    if (move.target < 0)
        return;
    // The entry is moved first; UpdateDisp then selects and shows it at its new index.
    if (move.shiftFrom >= 0)
        Shift(move.shiftFrom, move.shiftTo);
    UpdateDisp(move.target);
}

void CPreviewView::OnMouseLBDown(wxMouseEvent& event)
{
    SetFocus();
    SyncCount();
    const int entry = VYPreviewEntryAt(m_Grid, m_nFirst, m_nCount, event.GetX(), event.GetY());
    if (entry < 0)
        return;
    UpdateDisp(entry);
    // UpdateDisp may have clamped the entry, so the window is sent to the current one rather than
    // to the one clicked.
    m_pWindow->GotoThisImage(m_nCurrent);
}

void CPreviewView::OnMouseWheel(wxMouseEvent& event)
{
    SyncCount();
    const int target = VYPreviewWheelTarget(event.GetWheelRotation(), m_nCurrent, m_nCount, m_Grid.columns);
    if (target >= 0)
        UpdateDisp(target);
}

void CPreviewView::OnMouseMove(wxMouseEvent& event)
{
    SyncCount();
    const int hover = VYPreviewEntryAt(m_Grid, m_nFirst, m_nCount, event.GetX(), event.GetY());
    // Moves within one cell end here and cost no repaint.
    if (hover == m_nHover)
        return;
    const int old = m_nHover;
    // The new value is set before both cells are invalidated, because OnPaint draws the outline
    // from it.
    m_nHover = hover;
    RefreshCell(old);
    RefreshCell(hover);
}

void CPreviewView::OnIdle(wxIdleEvent& event)
{
    // One entry is read per idle event, so input is handled between reads. Once LoadNext returns
    // false no further event is asked for.
    if (LoadNext())
        event.RequestMore();
}
