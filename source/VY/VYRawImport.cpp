/*
 * Reads headerless binary frames from a file and turns them into typed images or one byte volume,
 * kept in memory or saved to a folder. ParseRawLayout checks the text fields for the layout;
 * ImportFile then counts the whole frames, chooses the extension and element type, and hands over
 * to Import2D or Import3D. Both build output names from m_BaseName, which ImportFile sets first.
 * The lists of written and failed paths are not cleared between imports, so they collect results
 * over several files.
 */
#include "VY/VYRawImport.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <new>

#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"

using QOR::ReportError;

namespace {

// Strips blanks and tabs at both ends, then requires the rest to be one number. "12a", "+5", an
// empty field and a value too large for 64 bits all fail, and *out is then untouched.
bool RawParseField(const std::string& text, int64_t* out)
{
    size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t'))
        ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t'))
        --b;
    if (a == b)
        return false;
    int64_t v = 0;
    const auto r = std::from_chars(text.data() + a, text.data() + b, v);
    // from_chars stops quietly at the first character it cannot use, so the end pointer is
    // compared as well.
    if (r.ec != std::errc() || r.ptr != text.data() + b)
        return false;
    *out = v;
    return true;
}

std::string RawNarrow(const std::wstring& path)
{
    return QOR::PathFromWide(path).string();
}

// Frame bytes of the layout; 0 when the product overflows.
int64_t RawFrameBytes(const SRawLayout& l)
{
    // Sides of at most 2^31 keep the product within 2^62, so the multiplication below cannot
    // overflow.
    if (l.width < 1 || l.height < 1 || l.width > (int64_t(1) << 31) || l.height > (int64_t(1) << 31))
        return 0;
    const int64_t area = l.width * l.height;
    // An element has at most 8 bytes, so this limit covers every element size: 2^30 x 2^30 is
    // 2^60, just above INT64_MAX / 8, and gives 0.
    if (area > INT64_MAX / 8)
        return 0;
    return area * l.bytes;
}

}  // namespace

bool ParseRawLayout(const std::string& width, const std::string& height, const std::string& offset,
                    SRawLayout* layout)
{
    // Values are gathered in locals so that a bad field leaves the layout unchanged; a good parse
    // sets only size and offset.
    int64_t w = 0, h = 0, o = 0;
    if (!RawParseField(width, &w) || !RawParseField(height, &h) || !RawParseField(offset, &o))
        return false;
    if (w < 1 || h < 1 || o < 0)
        return false;
    layout->width = w;
    layout->height = h;
    layout->offset = o;
    return true;
}

int64_t CRawImport::FrameCount(const std::wstring& path) const
{
    std::error_code ec;
    const std::filesystem::path p = QOR::PathFromWide(path);
    // The error_code overloads report trouble through ec instead of throwing; a folder or missing
    // file ends here with -1.
    if (!std::filesystem::is_regular_file(p, ec))
        return -1;
    const uintmax_t size = std::filesystem::file_size(p, ec);
    if (ec)
        return -1;
    const int64_t frame = RawFrameBytes(m_Layout);
    // The offset is compared first so the subtraction cannot go negative. A file of 1000 bytes
    // with offset 100 and frames of 400 bytes holds 2 frames; the last 100 bytes are ignored.
    if (frame <= 0 || int64_t(size) < m_Layout.offset || int64_t(size) - m_Layout.offset < frame)
        return 0;
    return (int64_t(size) - m_Layout.offset) / frame;
}

std::string CRawImport::Extension(int64_t depth) const
{
    const SRawLayout& l = m_Layout;
    switch (l.bytes) {
    // Signed data stay separate frames even with is3D set, and a single unsigned frame is u8
    // rather than a volume.
    case 1: return l.isSigned ? "s8" : (l.is3D && depth >= 2 ? "im3" : "u8");
    case 2: return l.isSigned ? "s16" : "u16";
    case 4: return !l.integer ? "flt" : l.isSigned ? "s32" : "u32";
    default: return "dbl";
    }
}

template <class T>
bool CRawImport::Import2D(const std::wstring& path, const std::wstring& folder, const std::string& ext, int64_t depth)
{
    const SRawLayout& l = m_Layout;
    // Image sides and pixel count must fit an int, the type the image's dimensions are passed as.
    if (depth < 1 || l.width * l.height > INT32_MAX || l.width > INT32_MAX || l.height > INT32_MAX) {
        ReportError("Import2D", "Insufficient memory.");
        return false;
    }
    const int w = int(l.width), h = int(l.height);
    QOR::CImg2D<T> img;
    try {
        // One buffer serves all frames, each read overwriting the one before.
        img.Alloc(w, h);
    } catch (const std::bad_alloc&) {
        ReportError("Import2D", "Insufficient memory.");
        return false;
    }
    std::ifstream in(QOR::PathFromWide(path), std::ios::binary);
    if (!in) {
        ReportError("Import2D", "Failed to open: " + RawNarrow(path));
        return false;
    }
    // The width of the largest frame number sets the zero padding: of 12 frames the third is named
    // "_03", so names sort in frame order.
    const int digits = int(std::to_string(depth).size());
    const size_t count = size_t(w) * size_t(h);
    const int64_t frameBytes = int64_t(count) * int64_t(sizeof(T));
    bool any = false;
    for (int64_t k = 0; k < depth; ++k) {
        // A failed read leaves error bits set that would make the following reads fail too.
        in.clear();
        // Seeking to an absolute position keeps later frames aligned after one has been skipped.
        in.seekg(std::streamoff(l.offset + k * frameBytes));
        char* bytes = reinterpret_cast<char*>(img.Ptr());
        if (!in.read(bytes, std::streamsize(frameBytes))) {
            ReportError("Import2D", "File length error: " + RawNarrow(path));
            continue;
        }
        // Reversing the bytes of each element, 12 34 becoming 34 12, gives the low-byte-first
        // order of the host; single bytes need no swap.
        if (l.highLow && sizeof(T) > 1)
            for (size_t i = 0; i < count; ++i)
                std::reverse(bytes + i * sizeof(T), bytes + (i + 1) * sizeof(T));
        // Set once a frame has been read, whether or not it is saved later, so a failed save shows
        // up in m_Failed and not in the return value.
        any = true;
        // Without a folder the frame stays in img for the conversion to float after the loop.
        if (folder.empty())
            continue;
        std::wstring name = m_BaseName;
        if (depth >= 2) {
            std::wstring number = std::to_wstring(k + 1);
            number.insert(0, size_t(digits) - number.size(), L'0');
            name += L"_" + number;
        }
        const std::wstring out =
            QOR::WideFromPath(QOR::PathFromWide(folder) /
                              QOR::PathFromWide(name + L"." + std::wstring(ext.begin(), ext.end())));
        if (img.Save(out.c_str()))
            m_Written.push_back(out);
        else
            m_Failed.push_back(out);
    }
    if (!any)
        return false;
    if (folder.empty()) {
        // The in-memory image is always float, which holds whole numbers exactly only up to 2^24:
        // 16777217 becomes 16777216. m_Image is replaced only after the new image is filled.
        QOR::CImg2D<float> image;
        try {
            image.Alloc(w, h);
        } catch (const std::bad_alloc&) {
            ReportError("Import2D", "Insufficient memory.");
            return false;
        }
        const T* src = img.Ptr();
        float* dst = image.Ptr();
        for (size_t i = 0; i < count; ++i)
            dst[i] = float(src[i]);
        m_Image.Swap(image);
    }
    return true;
}

bool CRawImport::Import3D(const std::wstring& path, const std::wstring& folder, int64_t depth)
{
    const SRawLayout& l = m_Layout;
    // The sides are tested before they are multiplied, and INT64_MAX stands for a size already out
    // of range. For example 1024 x 1024 x 2048 is 2^31, one more than INT32_MAX, and is refused.
    const int64_t voxels = (depth >= 1 && l.width <= INT32_MAX && l.height <= INT32_MAX &&
                            l.width * l.height <= INT32_MAX)
                               ? l.width * l.height * depth
                               : INT64_MAX;
    if (voxels > INT32_MAX) {
        ReportError("Import3D", "Insufficient memory.");
        return false;
    }
    QOR::CImg3D<unsigned char> volume;
    try {
        volume.Alloc(int(l.width), int(l.height), int(depth));
    } catch (const std::bad_alloc&) {
        ReportError("Import3D", "Insufficient memory.");
        return false;
    }
    std::ifstream in(QOR::PathFromWide(path), std::ios::binary);
    in.seekg(std::streamoff(l.offset));
    // Frames lie back to back, so the volume is filled by one read; a failed open or seek is
    // caught by the same test.
    if (!in || !in.read(reinterpret_cast<char*>(volume.Ptr()), std::streamsize(voxels))) {
        ReportError("Import3D", "File length error: " + RawNarrow(path));
        return false;
    }
    // Swapping only after a complete read keeps the previous volume when an import fails.
    m_Volume.Swap(volume);
    if (!folder.empty()) {
        const std::wstring out = QOR::WideFromPath(QOR::PathFromWide(folder) / QOR::PathFromWide(m_BaseName + L".im3"));
        // A failed save is only noted in m_Failed; the import still succeeds because the volume is
        // in memory.
        if (!m_Volume.Save(out.c_str()))
            m_Failed.push_back(out);
    }
    return true;
}

bool CRawImport::ImportFile(const std::wstring& path, const std::wstring& folder)
{
    m_BaseName = QOR::WideFromPath(QOR::PathFromWide(path).stem());
    const int64_t depth = FrameCount(path);
    if (depth < 0) {
        ReportError("ImportFile", "Failed to open: " + RawNarrow(path));
        return false;
    }
    // An existing file without one whole frame is told apart from a file that cannot be opened,
    // which gave -1 above.
    if (depth == 0) {
        ReportError("ImportFile", "File length error: " + RawNarrow(path));
        return false;
    }
    const std::string ext = Extension(depth);
    // Each case picks a type whose size equals m_Layout.bytes, so the frame size Import2D computes
    // from sizeof(T) agrees with the one FrameCount divided by.
    switch (m_Layout.bytes) {
    case 1:
        if (m_Layout.isSigned)
            return Import2D<signed char>(path, folder, ext, depth);
        // The extension doubles as the volume decision, so naming and import path cannot disagree.
        if (ext == "im3")
            return Import3D(path, folder, depth);
        return Import2D<unsigned char>(path, folder, ext, depth);
    case 2:
        return m_Layout.isSigned ? Import2D<short>(path, folder, ext, depth)
                                 : Import2D<unsigned short>(path, folder, ext, depth);
    case 4:
        if (!m_Layout.integer)
            return Import2D<float>(path, folder, ext, depth);
        return m_Layout.isSigned ? Import2D<int>(path, folder, ext, depth)
                                 : Import2D<unsigned int>(path, folder, ext, depth);
    default:
        return Import2D<double>(path, folder, ext, depth);
    }
}
