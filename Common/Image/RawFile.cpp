/*
 * Moves pixel regions between memory and files, as bare binary data, as binary data behind a
 * header, or as a text matrix. Plane images are treated as volumes one slice deep, so the 2D and
 * 3D functions share the same clipping, reading and writing code. Reading collects everything in a
 * buffer and hands it over only once all of it has arrived. Saving follows a fixed order on
 * CFileReplace: Begin, then the writes, then Commit, whose result is the function's own. The name
 * in who goes along to the error reports, so they show the public function and not the helper.
 */
#include "Image/RawFile.h"

#include "Foundation/FileReplace.h"
#include "Foundation/Records.h"
#include "Foundation/Report.h"
#include "Image/ImgFileIO.h"
#include "Image/Region.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <locale>
#include <new>
#include <string>

namespace QOR {

namespace {

// A clipped box and its byte count; 2D regions are boxes one slice deep.
struct SRawBox {
    CCube<int> box;
    // The counts are 64-bit because their product can exceed int: 3000 x 3000 x 1000 is
    // 9,000,000,000 elements.
    int64_t cols = 0, rows = 0, slices = 0;
    int64_t Elements() const { return cols * rows * slices; }
};

SRawBox ClipRawBox(int w, int h, int d, const CCube<int>& box)
{
    SRawBox r;
    r.box = ClipToVolume(w, h, d, box);
    // An empty box keeps its counts at 0 instead of taking differences that could be negative, so
    // Elements() == 0 is the test for nothing to do.
    if (!r.box.IsEmpty()) {
        r.cols = r.box.x1 - r.box.x0;
        r.rows = r.box.y1 - r.box.y0;
        r.slices = r.box.z1 - r.box.z0;
    }
    return r;
}

CCube<int> RegionAsBox(const CRect<int>& roi)
{
    // The upper bounds are exclusive, so 0 to 1 is just slice 0; callers pass a depth of 1 to
    // match.
    return CCube<int>(roi.left, roi.top, 0, roi.right, roi.bottom, 1);
}

template <class T>
bool ReadBox(const char* who, T* vol, int w, int h, int d, const CCube<int>& box, const wchar_t* path,
             int offset)
{
    const SRawBox r = ClipRawBox(w, h, d, box);
    std::ifstream in;
    if (!OpenImageFileRead(who, path, in, true))
        return false;
    // Must come before the length test, which a negative offset would make easier to pass.
    if (offset < 0) {
        ReportError(who, QOR_UI_TEXT("Invalid offset %s: %s"), {std::to_string(offset), PathText(path)});
        return false;
    }
    // The file is expected to hold just the clipped box, packed row after row, not the whole
    // image. A 100 x 50 box of float at offset 0 needs 20000 bytes; a longer file is accepted and
    // the rest ignored.
    const int64_t bytes = r.Elements() * int64_t(sizeof(T));
    const int64_t length = ImageFileLength(in);
    if (length < int64_t(offset) + bytes) {
        ReportError(who, QOR_UI_TEXT("File length error: %s"), {PathText(path)});
        return false;
    }
    // An empty box succeeds without touching the image, but only after the file has opened and
    // proved at least offset bytes long.
    if (bytes == 0)
        return true;
    // Read aside first, so that a failed read leaves the image as it was.
    std::vector<T> data;
    // Since the length was tested first, this buffer is never larger than the file.
    try {
        data.resize(size_t(r.Elements()));
    } catch (const std::bad_alloc&) {
        ReportError(who, "Insufficient memory.");
        return false;
    }
    in.seekg(std::streamoff(offset), std::ios::beg);
    if (!ReadImageBytes(who, path, in, data.data(), bytes))
        return false;
    const T* s = data.data();
    for (int64_t z = 0; z < r.slices; ++z) {
        for (int64_t y = 0; y < r.rows; ++y, s += r.cols) {
            // z is 64-bit, so the whole index is computed in 64 bits. With w = 100, h = 50 and a
            // box starting at (10, 5, 2), the first row goes to (2 * 50 + 5) * 100 + 10 = 10510.
            T* t = vol + ((r.box.z0 + z) * h + r.box.y0 + y) * w + r.box.x0;
            std::memcpy(t, s, size_t(r.cols) * sizeof(T));
        }
    }
    return true;
}

// Writes the clipped box in as few pieces as its shape allows: whole slices at once, whole
// rows slice by slice, else row by row.
template <class T>
void WriteBoxPixels(CFileReplace& out, const T* vol, int w, int h, const SRawBox& r)
{
    const int64_t rowBytes = r.cols * int64_t(sizeof(T));
    const int64_t slice = int64_t(w) * h;
    // Full rows and full slices lie without gaps in memory, so one write covers them. The other
    // paths yield the same bytes in more pieces: a 10 x 20 x 3 box inside a wider image takes 60
    // writes.
    if (r.cols == w && r.rows == h) {
        WriteImageBytes(out, vol + r.box.z0 * slice, rowBytes * r.rows * r.slices);
        return;
    }
    for (int64_t z = r.box.z0; z < r.box.z1; ++z) {
        const T* first = vol + z * slice + int64_t(r.box.y0) * w;
        if (r.cols == w) {
            WriteImageBytes(out, first, rowBytes * r.rows);
            continue;
        }
        for (int64_t y = 0; y < r.rows; ++y)
            WriteImageBytes(out, first + y * w + r.box.x0, rowBytes);
    }
}

template <class T>
bool SaveBox(const char* who, const T* vol, int w, int h, int d, const CCube<int>& box, const wchar_t* path)
{
    const SRawBox r = ClipRawBox(w, h, d, box);
    CFileReplace file;
    if (!file.Begin(path, who))
        return false;
    // An empty region still goes on to Commit, with no pixel bytes written. The single writes are
    // not checked here; success rests on Commit.
    if (r.Elements() > 0)
        WriteBoxPixels(file, vol, w, h, r);
    return file.Commit();
}

// The characters that separate values on a line of an ASCII matrix.
bool IsValueSeparator(char c)
{
    // '\n' is left out because it ends a matrix line. '\r' is included, so lines ending in "\r\n"
    // read the same. A comma always separates: "1,5" is the two values 1 and 5.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == ',';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A whole token read as a number (a leading '+' allowed, "inf" and "nan" too), rounded to T.
template <class T>
bool ParseValue(const char* first, const char* last, T* value)
{
    // std::from_chars does not take a leading '+', so it is skipped here. The second sign is
    // refused by hand, as "+-5" would otherwise pass as -5.
    if (first != last && *first == '+') {
        ++first;
        if (first == last || *first == '+' || *first == '-')
            return false;
    }
    double v = 0;
    const auto result = std::from_chars(first, last, v);
    // Stopping early means trailing characters, so "12abc" is refused although 12 was read.
    if (result.ptr != last)
        return false;
    // from_chars leaves v unchanged when the number is out of range. strtod needs a terminated
    // string, hence the copy; "1e999" becomes infinity.
    if (result.ec == std::errc::result_out_of_range)
        v = std::strtod(std::string(first, last).c_str(), nullptr);  // infinity or 0, as the value asks
    else if (result.ec != std::errc())
        return false;
    *value = static_cast<T>(v);
    return true;
}

}  // namespace

template <class T>
bool ImgReadRaw(T* img, int w, int h, const CRect<int>& roi, const wchar_t* path, int offset)
{
    return ReadBox("ImgReadRaw", img, w, h, 1, RegionAsBox(roi), path, offset);
}

template <class T>
bool ImgSaveRaw(const T* img, int w, int h, const CRect<int>& roi, const wchar_t* path)
{
    return SaveBox("ImgSaveRaw", img, w, h, 1, RegionAsBox(roi), path);
}

template <class T>
bool ImgSaveVi3(const T* img, int w, int h, const CRect<int>& roi, const wchar_t* path)
{
    const char* who = "ImgSaveVi3";
    // The header and the pixels both use this clipped size, so they agree even when the region
    // reaches beyond the image.
    const SRawBox r = ClipRawBox(w, h, 1, RegionAsBox(roi));
    SImgHeader header;
    // Done before Begin, so a refused header ends the call before any file is started.
    if (!header.SetVitalInfo(int(sizeof(T)), int(r.cols), int(r.rows), 1)) {
        ReportError(who, QOR_UI_TEXT("Failed to save: %s"), {PathText(path)});
        return false;
    }
    CFileReplace file;
    if (!file.Begin(path, who))
        return false;
    WriteImageBytes(file, &header, sizeof(header));
    if (r.Elements() > 0)
        WriteBoxPixels(file, img, w, h, r);
    return file.Commit();
}

template <class T>
bool ImgReadRaw3D(T* vol, int w, int h, int d, const CCube<int>& box, const wchar_t* path, int offset)
{
    return ReadBox("ImgReadRaw3D", vol, w, h, d, box, path, offset);
}

template <class T>
bool ImgSaveRaw3D(const T* vol, int w, int h, int d, const CCube<int>& box, const wchar_t* path)
{
    return SaveBox("ImgSaveRaw3D", vol, w, h, d, box, path);
}

template <class T>
bool ImgReadASCII(const wchar_t* path, std::vector<T>* values, int* width, int* height)
{
    const char* who = "ImgReadASCII";
    // The outputs are reset first and filled only at the end, so after any failure they are empty,
    // 0 and 0.
    values->clear();
    *width = 0;
    *height = 0;
    std::ifstream in;
    if (!OpenImageFileRead(who, path, in, false))
        return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // Reading starts at the first number: its first digit, with a decimal point and a sign
    // standing right before it.
    size_t pos = 0;
    // Leading text is skipped up to its first digit, wherever that stands: "Offset: -.5 2" starts
    // at the minus sign, but a title such as "Run 7 data" starts at 7 and then fails on "data".
    while (pos < text.size() && !IsDigit(text[pos]))
        ++pos;
    if (pos == text.size()) {
        ReportError(who, QOR_UI_TEXT("No data detected."));
        return false;
    }
    if (pos > 0 && text[pos - 1] == '.')
        --pos;
    if (pos > 0 && (text[pos - 1] == '-' || text[pos - 1] == '+'))
        --pos;

    std::vector<T> read;
    int lineWidth = 0;   // values of the first line holding any
    int lines = 0;       // lines holding values so far
    int onLine = 0;      // values on the current line
    // Closes the current line. Blank lines are not counted, so "1 2", an empty line and "3 4" form
    // a 2 x 2 matrix. The first line with values sets the width the others must match.
    auto endLine = [&]() {
        if (onLine == 0)
            return true;
        ++lines;
        if (lines == 1) {
            lineWidth = onLine;
        } else if (onLine != lineWidth) {
            ReportError(who, QOR_UI_TEXT("Line %s has different number of elements from previous lines."),
                        {std::to_string(lines)});
            return false;
        }
        onLine = 0;
        return true;
    };
    const char* p = text.data() + pos;
    const char* end = text.data() + text.size();
    while (p != end) {
        if (*p == '\n') {
            if (!endLine())
                return false;
            ++p;
            continue;
        }
        if (IsValueSeparator(*p)) {
            ++p;
            continue;
        }
        const char* first = p;
        // The token has at least one character, since p stands on neither a separator nor a
        // newline, so the outer loop always moves on.
        while (p != end && *p != '\n' && !IsValueSeparator(*p))
            ++p;
        T value;
        if (!ParseValue(first, p, &value)) {
            std::string token(first, p);
            if (token.size() > 40)
                token = token.substr(0, 40) + "...";
            // lines counts finished lines only, so the current one is lines + 1. Blank lines and
            // skipped leading text are left out of this number.
            ReportError(who, QOR_UI_TEXT("Line %s holds a value that is not a number: %s"),
                        {std::to_string(lines + 1), token});
            return false;
        }
        read.push_back(value);
        ++onLine;
    }
    // The last line may lack a newline and is closed here; after a final newline this does
    // nothing.
    if (!endLine())
        return false;
    if (read.empty()) {
        ReportError(who, QOR_UI_TEXT("No data detected."));
        return false;
    }
    values->swap(read);
    *width = lineWidth;
    *height = lines;
    return true;
}

template <class T>
bool ImgSaveASCII(const T* img, int w, int h, const CRect<int>& roi, const wchar_t* path)
{
    const char* who = "ImgSaveASCII";
    const CRect<int> r = ClipToImage(w, h, roi);
    CFileReplace file;
    if (!file.Begin(path, who))
        return false;
    std::ostream& out = file.Stream();
    // The classic locale writes a decimal point and no digit grouping, as ParseValue expects.
    // Under a locale with decimal commas, ImgReadASCII would split each such number in two.
    out.imbue(std::locale::classic());
    // A failed stream ends the loop early, and the outcome is left to Commit.
    for (int y = r.top; y < r.bottom && out; ++y) {
        const T* row = img + ptrdiff_t(y) * w;
        for (int x = r.left; x < r.right; ++x)
            out << row[x] << ' ';
        out << '\n';
    }
    return file.Commit();
}

#define QOR_RAW_FILE(T)                                                                               \
    template bool ImgReadRaw<T>(T*, int, int, const CRect<int>&, const wchar_t*, int);                 \
    template bool ImgSaveRaw<T>(const T*, int, int, const CRect<int>&, const wchar_t*);                 \
    template bool ImgSaveVi3<T>(const T*, int, int, const CRect<int>&, const wchar_t*);

// char, signed char and unsigned char are three distinct types in C++, so each needs its own
// instantiation.
QOR_RAW_FILE(signed char)
QOR_RAW_FILE(char)
QOR_RAW_FILE(unsigned char)
QOR_RAW_FILE(short)
QOR_RAW_FILE(unsigned short)
QOR_RAW_FILE(int)
QOR_RAW_FILE(unsigned int)
QOR_RAW_FILE(float)
QOR_RAW_FILE(double)
#undef QOR_RAW_FILE

template bool ImgReadRaw3D<unsigned char>(unsigned char*, int, int, int, const CCube<int>&, const wchar_t*, int);
template bool ImgSaveRaw3D<unsigned char>(const unsigned char*, int, int, int, const CCube<int>&, const wchar_t*);
// The size of long depends on the platform, and so does the size of the file written.
template bool ImgSaveRaw3D<long>(const long*, int, int, int, const CCube<int>&, const wchar_t*);
template bool ImgReadASCII<float>(const wchar_t*, std::vector<float>*, int*, int*);
template bool ImgSaveASCII<float>(const float*, int, int, const CRect<int>&, const wchar_t*);

}  // namespace QOR
