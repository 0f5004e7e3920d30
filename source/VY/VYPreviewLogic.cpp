/*
 * Works out where thumbnails sit in a preview window, which entry a key, wheel step or mouse point
 * refers to, and how a picture file becomes a thumbnail. A grid laid out by VYPreviewLayout
 * supplies the column count that the paging and cursor functions step by, and the cells that hit
 * testing searches. The functions keep no state between calls: current entry, first entry and
 * count come from the caller, and -1 stands for no entry. Thumbnail reading tries several decoders
 * in turn and ends in one common scaling step.
 */
#include "VY/VYPreviewLogic.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include <wx/filename.h>
#include <wx/log.h>

#include "Display/PictureFile.h"
#include "PictureLoader.h"

bool VYPreviewLayout(int width, int height, int cellWidth, int cellHeight, SVYPreviewGrid* grid)
{
    if (width <= 0 || height <= 0 || cellWidth <= 0 || cellHeight <= 0)
        return false;
    // With a width of 500 and cells 150 wide there are 3 columns, left is (500 - 450) / 2 = 25 and
    // right is 475. An area narrower than one cell still gets a column, so left turns negative and
    // the cell overhangs both sides.
    const int columns = std::max(1, width / cellWidth);
    const int rows = std::max(1, height / cellHeight);
    grid->columns = columns;
    grid->rows = rows;
    grid->left = (width - columns * cellWidth) / 2;
    grid->top = (height - rows * cellHeight) / 2;
    grid->right = grid->left + columns * cellWidth;
    grid->bottom = grid->top + rows * cellHeight;
    grid->cells.clear();
    grid->cells.reserve(size_t(columns) * size_t(rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            grid->cells.emplace_back(grid->left + c * cellWidth, grid->top + r * cellHeight,
                                     grid->left + (c + 1) * cellWidth, grid->top + (r + 1) * cellHeight);
    return true;
}

int VYPreviewClampEntry(int index, int count)
{
    if (index < 0)
        return 0;
    // An empty list gives min(index, -1), which is raised to 0, so the result is a valid index
    // only when count is at least 1.
    return std::max(0, std::min(index, count - 1));
}

int VYPreviewPageStart(int first, int current, int columns, int cells)
{
    // A column count below 1 would keep the loops below from making progress.
    if (columns < 1 || cells < 1)
        return first;
    // Going back stops at 0 even when a whole row no longer fits: with 4 columns, first 6 and
    // current 1 step through 2 to 0.
    while (current < first && first > 0)
        first = std::max(0, first - columns);
    // With 4 columns and 12 cells, first 0 and current 13 give 4, the smallest whole-row step that
    // brings 13 onto the page.
    while (current >= first + cells)
        first += columns;
    return first;
}

int VYPreviewEntryAt(const SVYPreviewGrid& grid, int first, int count, int x, int y)
{
    for (size_t k = 0; k < grid.cells.size(); ++k) {
        const int entry = first + int(k);
        // On the last page the cells past the final entry still exist in the grid, so the count
        // test keeps them from answering.
        if (entry < count && grid.cells[k].PtIn(x, y))
            return entry;
    }
    return -1;
}

SVYPreviewMove VYPreviewKeyMove(EVYPreviewKey key, bool shift, int current, int count, int columns)
{
    SVYPreviewMove move;
    // A cursor key at the end of its range still counts as handled although target stays -1, so it
    // is not passed on to the toolkit.
    move.handled = key != EVYPreviewKey::Other;
    int target = -1;
    switch (key) {
    case EVYPreviewKey::Home:
        if (current > 0)
            target = 0;
        break;
    case EVYPreviewKey::End:
        if (current < count - 1)
            target = count - 1;
        break;
    case EVYPreviewKey::Left:
        if (current > 0)
            target = current - 1;
        break;
    case EVYPreviewKey::Right:
        if (current < count - 1)
            target = current + 1;
        break;
    case EVYPreviewKey::Up:
        if (columns > 0 && current - columns >= 0)
            target = current - columns;
        break;
    case EVYPreviewKey::Down:
        if (columns <= 0)
            break;
        if (current + columns < count)
            target = current + columns;
        else if (current / columns + 1 < (count + columns - 1) / columns)
            target = count - 1;  // no entry below, but a partly filled row after this one
        break;
    case EVYPreviewKey::Enter:
        move.gotoEntry = true;
        break;
    case EVYPreviewKey::AltEnter:
        move.toggleMaximize = true;
        break;
    case EVYPreviewKey::Other:
        break;
    }
    if (target >= 0) {
        move.target = target;
        // The shift pair is filled only when the cursor really moves, so a batch entry and the
        // cursor travel to the same place together.
        if (shift) {
            move.shiftFrom = current;
            move.shiftTo = target;
        }
    }
    return move;
}

int VYPreviewWheelTarget(int rotation, int current, int count, int columns)
{
    if (columns <= 0)
        return -1;
    // The whole row must exist above; from the first row the cursor stays instead of jumping to
    // entry 0.
    if (rotation > 0)
        return current - columns >= 0 ? current - columns : -1;
    if (current + columns < count)
        return current + columns;
    if (current < count - 1 && current / columns < count / columns)
        return count - 1;
    return -1;
}

bool VYPreviewCanShift(int from, int to, int count)
{
    // These are the same bounds VYPreviewRotate applies to its slots, so a move accepted here is
    // also carried out there for a vector of count slots.
    return from >= 0 && to >= 0 && from != to && from < count && to < count;
}

bool VYPreviewIsPicture(const wxString& extension)
{
    static const char* const kPictures[] = {"bmp", "cur", "gif", "ico", "jpg", "jpeg",
                                            "pcx", "png", "tif", "tiff", "xbm", "xpm"};
    // The false argument makes the comparison ignore case, and the extension is expected without
    // its dot.
    for (const char* picture : kPictures)
        if (extension.IsSameAs(picture, false))
            return true;
    return false;
}

wxImage VYPreviewScale(const wxImage& image, int cw, int ch)
{
    const QOR::CSize2D<int> fit = VYPreviewFittedSize(image.GetWidth(), image.GetHeight(), cw, ch);
    return image.Scale(fit.width, fit.height, wxIMAGE_QUALITY_HIGH);
}

// The early failure returns leave *thumb as it was; after scaling, the result is whatever IsOk
// says of the new thumbnail.
bool VYPreviewPictureThumb(const wxString& path, int cw, int ch, wxImage* thumb)
{
    const wxString extension = wxFileName(path).GetExt();
    if (extension.IsSameAs("jpg", false) || extension.IsSameAs("jpeg", false)) {
        SVYJpegPicture picture;
        bool overBudget = false;
        if (VYReadJpegReduced(path.ToStdWstring(), cw, ch, &picture, &overBudget)) {
            // The toolkit's image takes the bytes over; it frees them with free().
            auto* bytes = static_cast<unsigned char*>(std::malloc(picture.rgb.size()));
            if (!bytes)
                return false;
            std::copy(picture.rgb.begin(), picture.rgb.end(), bytes);
            const wxImage reduced(picture.width, picture.height, bytes, false);
            *thumb = VYPreviewScale(reduced, cw, ch);
            return thumb->IsOk();
        }
        // Other JPEG failures, such as a colour space the reduced decoder does not convert, fall
        // through to the readers below.
        if (overBudget)
            return false;   // the toolkit's reader would need more still
    }
    // PNM, bit-field BMP and tiled TIFF through the library's own readers.
    QOR::SPictureSamples own;
    const QOR::EPictureRead read = QOR::ReadOwnPicture(path.wc_str(), &own, false);
    // Failed ends the attempt, Read is handled next, and a remaining result leaves the file to the
    // toolkit's loader.
    if (read == QOR::EPictureRead::Failed)
        return false;
    if (read == QOR::EPictureRead::Read) {
        try {
            const QOR::SDispPicture picture = QOR::SamplesToPicture(own);
            // Dropping the samples here keeps them from occupying memory beside the malloc copy
            // made next.
            own = QOR::SPictureSamples();
            // The toolkit's image takes the bytes over; it frees them with free().
            auto* bytes = static_cast<unsigned char*>(std::malloc(picture.rgb.size()));
            // malloc reports failure by null, not by an exception, so the catch below would not
            // see it.
            if (!bytes)
                return false;
            std::copy(picture.rgb.begin(), picture.rgb.end(), bytes);
            *thumb = VYPreviewScale(wxImage(picture.width, picture.height, bytes, false), cw, ch);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return thumb->IsOk();
    }
    // A small file announcing a picture larger than the memory holds is refused before any
    // pixel is allocated.
    long long width = 0, height = 0;
    // When the size cannot be peeked, the file is not refused here and goes on to the loader.
    if (PeekPictureSize(path.wc_str(), &width, &height) && !QOR::PictureFitsMemory(width, height))
        return false;
    wxImage image;
    {
        wxLogNull quiet;  // the caller reports the failure its own way
        CPictureAssertGuard guard;
        // A load during which the guard recorded an assertion is rejected even if the image claims
        // to be valid.
        if (!image.LoadFile(path, wxBITMAP_TYPE_ANY) || !image.IsOk() || guard.Asserted())
            return false;
    }
    *thumb = VYPreviewScale(image, cw, ch);
    return thumb->IsOk();
}
