#pragma once
// The rules of the multi-image preview that need no window: the grid of cells for a client
// area, paging by whole rows, the fitted size of a thumbnail, the cursor moves of keys and
// wheel, the reordering of per-entry slots, and the thumbnail of a picture file (JPEG files are
// decoded at a reduced size where that still fills the cell).
#include <algorithm>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/string.h>

#include "Geom2D/Pt2D.h"
#include "Geom2D/Rect.h"

// The cells of one page for a client area, row by row; right and bottom edges exclusive.
struct SVYPreviewGrid {
    int columns = 0;
    int rows = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    std::vector<QOR::CRect<int>> cells;
};

// Lays cells of cellWidth x cellHeight out centred in a client area of width x height, at least
// one column and one row; false (the grid unchanged) when the area is empty.
bool VYPreviewLayout(int width, int height, int cellWidth, int cellHeight, SVYPreviewGrid* grid);

// The current entry for a requested index: 0 for a negative one, else at most count - 1.
int VYPreviewClampEntry(int index, int count);

// The first entry of the page that shows current, moved from first by whole rows.
int VYPreviewPageStart(int first, int current, int columns, int cells);

// The entry under a point of the view: the first cell holding it whose entry exists; -1 when none.
int VYPreviewEntryAt(const SVYPreviewGrid& grid, int first, int count, int x, int y);

// The size a picture of iw x ih is drawn at in a cell of cw x ch: the whole cell with the
// picture's aspect ratio (small pictures are enlarged); never below one pixel a side.
QOR::CSize2D<int> VYPreviewFittedSize(int iw, int ih, int cw, int ch);

// A key of the preview and what it asks for: the entry to show (-1 none), a batch entry to move
// along (shiftFrom to shiftTo, only with Shift), the frame's maximised state toggled, or the
// owning window told to show the current entry.
enum class EVYPreviewKey { Home, End, Left, Right, Up, Down, Enter, AltEnter, Other };

struct SVYPreviewMove {
    bool handled = false;  // false: the key belongs to the toolkit
    int target = -1;
    int shiftFrom = -1;
    int shiftTo = -1;
    bool toggleMaximize = false;
    bool gotoEntry = false;
};

SVYPreviewMove VYPreviewKeyMove(EVYPreviewKey key, bool shift, int current, int count, int columns);

// The entry the wheel moves the cursor to (rotation above 0: away from the user, one row up);
// -1 when it stays.
int VYPreviewWheelTarget(int rotation, int current, int count, int columns);

// Whether a batch entry may move from one place to another in a list of count entries.
bool VYPreviewCanShift(int from, int to, int count);

// Moves the slot at from to to, the slots between one place towards from.
template <class T>
void VYPreviewRotate(std::vector<T>& slots, int from, int to)
{
    if (from < 0 || to < 0 || from == to || from >= int(slots.size()) || to >= int(slots.size()))
        return;
    if (from < to)
        std::rotate(slots.begin() + from, slots.begin() + from + 1, slots.begin() + to + 1);
    else
        std::rotate(slots.begin() + to, slots.begin() + from, slots.begin() + from + 1);
}

// The extensions the toolkit's picture loader reads for a thumbnail (without case); other
// entries are read as float images or shape files.
bool VYPreviewIsPicture(const wxString& extension);

// A JPEG file decoded at 1/scale of its size (scale 1, 2, 4 or 8) into RGB bytes.
struct SVYJpegPicture {
    int width = 0;
    int height = 0;
    int fullWidth = 0;
    int fullHeight = 0;
    int scale = 1;
    std::vector<unsigned char> rgb;  // width * height * 3
};

// The largest reduction 1, 2, 4 or 8 at which a picture of iw x ih still covers its fitted size
// in a cell of cw x ch.
int VYPreviewJpegScale(int iw, int ih, int cw, int ch);

// Decodes a JPEG file reduced as far as a cell of cw x ch allows. False with a message on
// standard error for a file that is no JPEG, is damaged, uses a colour space without an RGB
// conversion (CMYK) or would decode to more than 4 million pixels; the picture is then unchanged.
// A file of several scans whose coefficients with the picture pass the read budget
// (Foundation/ReadBudget.h) is refused before they are allocated, *overBudget then set (no other
// reader decodes it in less); more scans than real files have (fewer for a large picture) end
// the decoding.
bool VYReadJpegReduced(const std::wstring& path, int cw, int ch, SVYJpegPicture* picture, bool* overBudget = nullptr);

// A picture scaled to its fitted size in the cell with the toolkit's high-quality resampling.
wxImage VYPreviewScale(const wxImage& image, int cw, int ch);

// The thumbnail of a picture file for a cell: JPEG through the reduced decode (the toolkit's
// loader when that fails), other formats through the toolkit's loader. False when the file
// cannot be read.
bool VYPreviewPictureThumb(const wxString& path, int cw, int ch, wxImage* thumb);
