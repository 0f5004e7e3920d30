#pragma once
// The multi-image preview: a frame of its own showing the entries of one VY window (the files
// of its batch or, without a batch, the slices of its 8-bit volume) as pages of thumbnails,
// made one entry per idle event and only for the page on screen. The preview holds pointers
// to the window's objects; the batch may shrink behind its back, so every access checks the
// entry against the batch's present size.
#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/window.h>

#include "Display/FltImg.h"
#include "Image/Img3D.h"
#include "Shape/DispMgr.h"
#include "Shape/ImgBatch.h"
#include "VY/VYPreviewLogic.h"

class CVYApp;
class CVYFrame;
class CPreviewView;

// A child of the VY window; its only child is the view. Shown as soon as it is made.
class CPreviewFrame : public wxFrame {
public:
    CPreviewFrame(CVYFrame* window, QOR::CFltImg* image, QOR::CImgBatch* batch,
                  const QOR::CImg3D<unsigned char>* volume, int cellWidth, int cellHeight);

    CPreviewView* GetView() const { return m_pView; }

private:
    CPreviewView* m_pView = nullptr;
};

class CPreviewView : public wxWindow {
public:
    CPreviewView(CPreviewFrame* frame, CVYFrame* window, QOR::CFltImg* image, QOR::CImgBatch* batch,
                 const QOR::CImg3D<unsigned char>* volume, int cellWidth, int cellHeight);
    ~CPreviewView() override;

    // The cells are never mirrored, so the view keeps left-to-right positions in a right-to-left
    // language too.
    void SetLayoutDirection(wxLayoutDirection) override { wxWindow::SetLayoutDirection(wxLayout_LeftToRight); }

    // Lays the grid out for the client size, makes index the current entry, scrolls the page
    // by whole rows to show it, repaints and titles the frame.
    void UpdateDisp(int index);
    // Moves batch entry from to position to with its thumbnail and overlay (nothing for a volume).
    void Shift(int from, int to);
    // The idle work: closes the preview once the window's batch and volume are empty, else loads
    // the first entry of the page without a thumbnail or overlay. True when an entry was tried.
    bool LoadNext();

    int GetCurrent() const { return m_nCurrent; }
    int GetFirstVisible() const { return m_nFirst; }
    int GetEntryCount() const { return m_nCount; }
    int GetHover() const { return m_nHover; }
    bool IsAllLoaded() const { return m_bAllLoaded; }
    const SVYPreviewGrid& GetGrid() const { return m_Grid; }
    // The thumbnail of entry i (null when none was made) and its overlay.
    const wxBitmap* GetThumbnail(int i) const;
    const QOR::CDispMgr* GetOverlay(int i) const;

private:
    // Shrinks the entry count (and the slots) to what the window's batch or volume still holds.
    void SyncCount();
    void RemoveEntry(int i);
    // The window's title names the current entry: its file, or the slice number of a volume.
    void ShowCurrentTitle();
    void ResetSlot(int i);
    // Whether every entry of the page has been read (made or found to hold nothing to show).
    bool PageTried() const;
    void RefreshCell(int entry);
    bool HasEntry(int i) const { return i >= 0 && i < m_nCount; }
    bool OnPage(int i) const { return i >= m_nFirst && i < m_nFirst + int(m_Grid.cells.size()) && HasEntry(i); }

    void OnEraseBackground(wxEraseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnkeyDown(wxKeyEvent& event);
    void OnMouseLBDown(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnIdle(wxIdleEvent& event);

    CVYApp* m_pVYApp = nullptr;
    CPreviewFrame* m_pFrame = nullptr;
    CVYFrame* m_pWindow = nullptr;
    QOR::CFltImg* m_pImage = nullptr;
    QOR::CFltImg m_Scratch;
    QOR::CImgBatch* m_pBatch = nullptr;
    const QOR::CImg3D<unsigned char>* m_pVolume = nullptr;
    bool m_bVolume = false;  // the entries are the volume's slices
    std::vector<std::unique_ptr<wxBitmap>> m_Thumbs;
    std::vector<QOR::CDispMgr> m_Overlays;
    std::vector<wxString> m_Sources;  // the batch path each slot was made from
    std::vector<char> m_Tried;        // 1 once the entry was read
    SVYPreviewGrid m_Grid;
    bool m_bAllLoaded = false;
    int m_nCellWidth = 200;
    int m_nCellHeight = 200;
    int m_nCurrent = 0;
    int m_nHover = -1;
    int m_nFirst = 0;
    int m_nCount = 0;

    wxDECLARE_EVENT_TABLE();
};
