#pragma once
// What the displayed float image needs of the windowing toolkit: picture files in the common
// formats, the clipboard, and bitmaps drawn into a device context. The library links no toolkit:
// the program installs an implementation with SetDispToolkit, so the library and its tests run
// without a display. Without one installed those operations fail with a message.
#include "Foundation/Records.h"

#include <memory>
#include <vector>

class wxDC;  // the toolkit's device context, passed through untouched

namespace QOR {

// An RGB picture as the toolkit keeps it: three bytes a pixel, rows top to bottom, with the
// picture's own extras (an alpha plane, a transparent colour and the JPEG quality option).
struct SDispPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;    // width * height * 3
    std::vector<unsigned char> alpha;  // empty, or width * height
    bool hasMask = false;
    SColor maskColor;
    int jpegQuality = -1;  // -1: the writer's default

    SDispPicture() = default;
    // A w x h picture cleared to black; std::bad_alloc when it cannot be held.
    SDispPicture(int w, int h);
    bool IsOk() const
    {
        return width > 0 && height > 0 && rgb.size() == size_t(width) * size_t(height) * 3 &&
               (alpha.empty() || alpha.size() == size_t(width) * size_t(height));
    }
};

// A picture converted for drawing on the screen, made by the toolkit.
class CDispBitmap {
public:
    virtual ~CDispBitmap() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};

class CDispToolkit {
public:
    virtual ~CDispToolkit() = default;
    // Decodes a picture file of any format the toolkit reads; quiet suppresses the toolkit's
    // own failure messages.
    virtual bool LoadPicture(const wchar_t* path, SDispPicture* picture, bool quiet) = 0;
    // Writes the picture in the format its extension names (the JPEG quality option applied);
    // false when any of it could not be written. The library hands it the temporary of a file
    // being replaced (SaveDispPicture).
    virtual bool SavePicture(const wchar_t* path, const SDispPicture& picture) = 0;
    virtual bool GetClipboardPicture(SDispPicture* picture) = 0;
    // Hands the picture to the clipboard and keeps it there after the program ends.
    virtual bool SetClipboardPicture(const SDispPicture& picture) = 0;
    // A bitmap of the screen's depth from the picture (already scaled to the drawing size);
    // null on failure. The picture's mask colour is honoured when it has one.
    virtual std::shared_ptr<CDispBitmap> MakeBitmap(const SDispPicture& picture) = 0;
    virtual void DrawBitmap(wxDC* dc, const CDispBitmap& bitmap, int x, int y, bool useMask) = 0;
};

// The grey value of a colour: (0.587 G + 0.299 R) + 0.114 B in single precision, except that
// a grey colour (r = g = b) is its level exactly: the weighted sum misses some levels by a
// rounding error, and a value just below its level would be cut to the level below by the
// integer writers and left out by a threshold at the level.
inline float Luminance(unsigned char r, unsigned char g, unsigned char b)
{
    const float weighted = (0.587f * float(g) + 0.299f * float(r)) + 0.114f * float(b);
    return r == g && g == b ? float(g) : weighted;
}

// The toolkit is installed once at start-up and owned by the caller; null uninstalls it.
void SetDispToolkit(CDispToolkit* toolkit);
CDispToolkit* GetDispToolkit();

// Writes the picture through the installed toolkit into a temporary that replaces the file once
// it is complete (its name keeps the extension that picks the format); false, reported as
// "[function] Failed to save: path (reason)", without a toolkit or when it fails.
bool SaveDispPicture(const wchar_t* path, const SDispPicture& picture, const char* function);

// Nearest-neighbour scaling as the toolkit's normal quality does it: destination column j reads
// source column j * width / w (integer arithmetic), rows alike. Extras other than the mask are
// dropped. std::bad_alloc when the result cannot be held.
SDispPicture ScalePicture(const SDispPicture& picture, int w, int h);

}  // namespace QOR
