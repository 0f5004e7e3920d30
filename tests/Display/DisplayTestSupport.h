#pragma once
// Shared fixtures of the display-image tests: the colour tables, and a toolkit stand-in that
// keeps pictures and the clipboard in memory and records what is drawn. It reads the pictures
// put into files by path; a picture it saves is a real file holding a token for the picture
// kept, so saves replace and fail as real writers do.
#include "Display/DispToolkit.h"
#include "Display/FltImg.h"
#include "Foundation/ColorTable.h"
#include "Foundation/Report.h"

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QOR::Test {

inline void EnsureColorTables()
{
    if (!SColorTable::ppCT[0])
        SColorTable::Initialize();
}

class FakeBitmap : public CDispBitmap {
public:
    explicit FakeBitmap(const SDispPicture& p) : picture(p) {}
    int Width() const override { return picture.width; }
    int Height() const override { return picture.height; }
    SDispPicture picture;
};

class FakeToolkit : public CDispToolkit {
public:
    FakeToolkit() { SetDispToolkit(this); }
    ~FakeToolkit() override { SetDispToolkit(nullptr); }

    bool LoadPicture(const wchar_t* path, SDispPicture* picture, bool quiet) override
    {
        lastQuiet = quiet;
        auto it = files.find(path);
        if (it != files.end()) {
            *picture = it->second;
            return true;
        }
        const SDispPicture* saved = Saved(path);
        if (!saved)
            return false;
        *picture = *saved;
        return true;
    }
    bool SavePicture(const wchar_t* path, const SDispPicture& picture) override
    {
        const std::string token = "fake picture " + std::to_string(written.size()) + "\n" + std::string(picture.rgb.size(), 'x');
        written.push_back(picture);
        std::ofstream out(WideToUtf8(path), std::ios::binary | std::ios::trunc);
        out << token;
        out.close();
        return bool(out);
    }
    // The picture this toolkit saved into the file that now stands at path; null when none.
    const SDispPicture* Saved(const std::wstring& path) const
    {
        std::ifstream in(WideToUtf8(path), std::ios::binary);
        std::string line;
        if (!std::getline(in, line) || line.rfind("fake picture ", 0) != 0)
            return nullptr;
        const size_t n = std::stoul(line.substr(13));
        return n < written.size() ? &written[n] : nullptr;
    }
    bool GetClipboardPicture(SDispPicture* picture) override
    {
        if (!clipboard.IsOk())
            return false;
        *picture = clipboard;
        return true;
    }
    bool SetClipboardPicture(const SDispPicture& picture) override
    {
        clipboard = picture;
        return true;
    }
    std::shared_ptr<CDispBitmap> MakeBitmap(const SDispPicture& picture) override
    {
        ++bitmapsMade;
        return std::make_shared<FakeBitmap>(picture);
    }
    void DrawBitmap(wxDC*, const CDispBitmap& bitmap, int x, int y, bool useMask) override
    {
        ++draws;
        lastDrawn = static_cast<const FakeBitmap&>(bitmap).picture;
        lastX = x;
        lastY = y;
        lastMask = useMask;
    }

    std::map<std::wstring, SDispPicture> files;   // pictures to read
    std::vector<SDispPicture> written;            // pictures saved, by their files' tokens
    SDispPicture clipboard;
    SDispPicture lastDrawn;
    int bitmapsMade = 0;
    int draws = 0;
    int lastX = 0, lastY = 0;
    bool lastMask = false;
    bool lastQuiet = false;
};

// A picture of w x h pixels from a list of RGB triples (repeated when shorter).
inline SDispPicture MakePicture(int w, int h, const std::vector<SColor>& colours)
{
    SDispPicture p(w, h);
    for (int i = 0; i < w * h; ++i) {
        const SColor& c = colours[size_t(i) % colours.size()];
        p.rgb[size_t(3 * i)] = c.r;
        p.rgb[size_t(3 * i + 1)] = c.g;
        p.rgb[size_t(3 * i + 2)] = c.b;
    }
    return p;
}

// An image of w x h with the given values in row order.
inline CFltImg MakeImage(int w, int h, const std::vector<float>& values)
{
    CFltImg img(w, h);
    for (int i = 0; i < w * h; ++i)
        img.Data()[i] = values[size_t(i) % values.size()];
    img.FloatDataChanged();
    return img;
}

inline SColor DisplayColour(const SDispPicture& p, int x, int y)
{
    const unsigned char* q = p.rgb.data() + (size_t(y) * size_t(p.width) + size_t(x)) * 3;
    return SColor(q[0], q[1], q[2]);
}

}  // namespace QOR::Test
