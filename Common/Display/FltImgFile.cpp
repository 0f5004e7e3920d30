// Files, EPS image section and clipboard of the displayed float image.
#include "Display/FltImg.h"
#include "Display/PictureFile.h"
#include "Display/PngFile.h"
#include "Display/TiffFile.h"

#include "Foundation/FileReplace.h"
#include "Foundation/ReadBudget.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"
#include "Image/ImgCopy.h"
#include "Image/RawFile.h"
#include "Mesh/Picture.h"

#include <tiffio.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <climits>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <limits>
#include <new>
#include <string>
#include <system_error>
#include <vector>

namespace QOR {

namespace {

// The text after the last dot of the file name, in lower case; empty without one.
std::string Extension(const wchar_t* path)
{
    // A null path counts as an empty name, so it ends up with no extension instead of failing
    // here.
    const std::wstring p(path ? path : L"");
    const size_t slash = p.find_last_of(L"/\\");
    const size_t dot = p.find_last_of(L'.');
    // A dot before the last slash belongs to a folder. For L"v1.2/scan" the dot is at 2 and the
    // slash at 4, so the result is empty and not "2/scan".
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return std::string();
    std::string ext;
    for (size_t i = dot + 1; i < p.size(); ++i) {
        const wchar_t c = p[i];
        // One character above 127 drops the whole extension, so such a name matches none of the
        // formats. The test also keeps the argument of tolower in a range where it is defined.
        if (c > 127)
            return std::string();
        ext += static_cast<char>(std::tolower(static_cast<int>(c)));
    }
    return ext;
}

// A float stored into an integer pixel: truncated toward zero inside the type's range, clamped
// to the range outside it, NaN stored as 0.
template <class T>
T SaturateToPixel(float v)
{
    // Only NaN differs from itself. It must be caught first: both range tests below are false for
    // NaN, and the cast at the end would then be undefined.
    if (v != v)
        return T(0);
    // The smallest value of these integer types is 0 or a negative power of two, which float holds
    // exactly, so nothing is lost in this comparison.
    if (v <= float(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    // The upper limit is compared in double because float cannot hold every maximum:
    // float(2147483647) becomes 2147483648. The largest float below that is 2147483520, which
    // still casts to int without overflow. For unsigned char, 254.9 gives 254 and 255.0 or more
    // gives 255.
    if (double(v) >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

// The spacings travel with the values between the raw files and the float plane.
template <class TFrom, class TTo>
void CopySpacings(const CImg2D<TFrom>& from, CImg2D<TTo>* to)
{
    to->SetXSpacing(from.XSpacing());
    to->SetYSpacing(from.YSpacing());
    to->SetZSpacing(from.ZSpacing());
}

// Reads the file with its own pixel type, converts into a second image and swaps that into the
// plane last, so a failed read leaves the plane as it was. A bad_alloc is not caught here but in
// CFltImg::Open. Float has 24 significant bits, so wide integers lose their low digits: 16777217
// becomes 16777216.
template <class T>
bool OpenRaw(const wchar_t* path, CImg2D<float>* plane)
{
    CImg2D<T> typed;
    if (!typed.Open(path))
        return false;
    const int w = typed.Width(), h = typed.Height();
    CImg2D<float> converted(w, h);
    ImgCopy<T, float>(typed.Ptr(), w, h, CRect<int>(0, 0, w, h), converted.Ptr(), w, h, CRect<int>(0, 0, w, h));
    CopySpacings(typed, &converted);
    plane->Swap(converted);
    return true;
}

// Builds a whole second image of type T in memory before writing it. A bad_alloc passes through to
// CFltImg::Save, which reports it.
template <class T>
bool SaveRaw(const CImg2D<float>& plane, const wchar_t* path)
{
    const int w = plane.Width(), h = plane.Height();
    CImg2D<T> typed(w, h);
    CopySpacings(plane, &typed);
    const float* src = plane.Ptr();
    T* dst = typed.Ptr();
    const size_t count = size_t(w) * size_t(h);
    for (size_t i = 0; i < count; ++i) {
        // Integer pixels go through SaturateToPixel because a plain cast of a float outside the
        // type's range is undefined. For double the cast is exact, NaN and infinities included.
        if constexpr (std::is_floating_point_v<T>)
            dst[i] = static_cast<T>(src[i]);
        else
            dst[i] = SaturateToPixel<T>(src[i]);
    }
    return typed.Save(path);
}

// Whether the picture reader may take a TIFF that the 16-bit grey reader did not; when it may
// not, the reason is reported. The picture reader takes pictures the memory holds
// (PictureFitsMemory) with integer samples of 1, 2, 4, 8 or 16 bits. A file libtiff cannot
// open is left to it (a picture of another kind named .tif).
bool TiffFitsPictureReader(const std::string& narrow, const wchar_t* path)
{
    TIFF* tif = OpenTiffForReading(narrow.c_str());
    if (!tif)
        return true;
    // The variables start with usable values because TIFFGetField leaves its argument alone when
    // the tag is absent. The two defaulted calls fill in the standard's value instead, such as 1
    // bit per sample.
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, sampleFormat = SAMPLEFORMAT_UINT;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFClose(tif);
    // Floating-point samples are refused before the bit count is looked at, because 16-bit floats
    // would otherwise pass the list of accepted depths below.
    if (sampleFormat == SAMPLEFORMAT_IEEEFP) {
        ReportError("CFltImg::Open", QOR_UI_TEXT("TIFF files of %s-bit floating-point samples cannot be read: %s"),
                    {std::to_string(bits), PathText(path)});
        return false;
    }
    // A width or height of 0 is not refused here. Such a file goes on to the picture reader, and
    // Open tests with IsOk what comes back.
    if (width > 0 && height > 0 && !PictureFitsMemory(width, height)) {
        ReportError("CFltImg::Open", QOR_UI_TEXT("The picture is too large: %s"), {PathText(path)});
        return false;
    }
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) {
        ReportError("CFltImg::Open", QOR_UI_TEXT("The TIFF file is damaged or of a kind that cannot be read: %s"),
                    {PathText(path)});
        return false;
    }
    return true;
}

// libtiff's messages while a file is written: the first one, and the system's reason for it,
// go into the one failure line of the save instead of lines of their own.
class CTiffWriteErrors {
public:
    // Both setters return the handler that was in place, and the destructor puts the two back. The
    // message and error number outlive the object, since they are thread_local, so the constructor
    // clears what an earlier save on this thread left.
    CTiffWriteErrors() : m_error(TIFFSetErrorHandler(&Record)), m_warning(TIFFSetWarningHandler(nullptr))
    {
        First().clear();
        FirstErrno() = 0;
    }
    ~CTiffWriteErrors()
    {
        TIFFSetErrorHandler(m_error);
        TIFFSetWarningHandler(m_warning);
    }
    // Copying is forbidden because the destructor of each copy would set the handlers again,
    // possibly in the middle of another save.
    CTiffWriteErrors(const CTiffWriteErrors&) = delete;
    CTiffWriteErrors& operator=(const CTiffWriteErrors&) = delete;

    bool Any() const { return !First().empty(); }
    // The system's error number is preferred, as it names the cause (a full disk, say). Only when
    // it is 0 does libtiff's own text go into the file's failure.
    void FailInto(CFileReplace* file) const
    {
        if (FirstErrno())
            file->Fail(FirstErrno());
        else
            file->Fail(First());
    }

private:
    static std::string& First()
    {
        thread_local std::string message;
        return message;
    }
    static int& FirstErrno()
    {
        thread_local int error = 0;
        return error;
    }
    // libtiff takes a plain function pointer, so this is a static member and keeps its results in
    // the function-local statics above instead of in the object.
    static void Record(const char* module, const char* format, va_list args)
    {
        const int error = errno;   // the failed write's reason, before anything else changes it
        // Only the first message is kept, with the errno that belongs to it; later ones tend to be
        // consequences of the first failure.
        if (!First().empty())
            return;
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        First() = std::string(module ? module : "") + (module ? ": " : "") + text;
        // An empty message still has to count as an error. Any() tests the text alone, so some
        // text must be there.
        if (First().empty())
            First() = "libtiff";
        FirstErrno() = error;
    }

    TIFFErrorHandler m_error;
    TIFFErrorHandler m_warning;
};

// 16-bit grey samples of a TIFF into floats as the rows come, signed or unsigned as the file's
// sample format says.
class CTiffFloatSink : public CTiffRowSink {
public:
    CTiffFloatSink(std::vector<float>* values, uint32_t width, size_t pixels, bool isSigned)
        : m_values(values), m_width(width), m_pixels(pixels), m_signed(isSigned)
    {
    }

    // Called for the number of rows the values must hold. The bad_alloc is turned into false and a
    // flag here, so that OpenTIFF16 can tell lack of memory from a damaged file.
    bool Grow(uint32_t rows) override
    {
        try {
            GrowPicture(m_values, size_t(rows) * m_width, m_pixels);
        } catch (const std::bad_alloc&) {
            failedMemory = true;
            return false;
        }
        return true;
    }

    // Writes by index and never extends the vector, so Grow must already have covered row y. The
    // samples are copied out with memcpy because src is a byte pointer that need not be aligned
    // for 16 bits. The bytes FF FF become 65535 when unsigned and -1 when signed.
    void Put(uint32_t y, uint32_t x, uint32_t count, const unsigned char* src, int plane) override
    {
        if (plane > 0)
            return;
        float* dst = m_values->data() + size_t(y) * m_width + x;
        for (uint32_t i = 0; i < count; ++i) {
            uint16_t sample;
            std::memcpy(&sample, src + 2 * size_t(i), 2);
            dst[i] = m_signed ? float(int16_t(sample)) : float(sample);
        }
    }

    // Public because OpenTIFF16 reads it after the rows are done, and also sets it for a bad_alloc
    // raised outside Grow.
    bool failedMemory = false;

private:
    std::vector<float>* m_values;
    size_t m_width;
    size_t m_pixels;
    bool m_signed;
};

const char kHexDigits[] = "0123456789ABCDEF";

// The high four bits come first: 167 is 10 * 16 + 7 and is written as "A7". The array has no
// terminating zero, hence the write with a length of 2.
inline void PutHex(std::ofstream& out, unsigned char byte)
{
    const char pair[2] = {kHexDigits[byte >> 4], kHexDigits[byte & 15]};
    out.write(pair, 2);
}

}  // namespace

// The extension picks the reader. Raw numbers and 16-bit grey files set numbers and reach the
// common ending at the bottom; 8-bit grey and colour pictures return from inside their branches.
// For other names the readers are tried in turn, and numbers and loaded keep a later one from
// running once an earlier one has succeeded.
bool CFltImg::Open(const wchar_t* path)
{
    const std::string ext = Extension(path);
    CImg2D<float> plane;
    bool numbers = true;
    bool ok = false;
    try {
        if (ext == "u8")
            ok = OpenRaw<unsigned char>(path, &plane);
        else if (ext == "s8")
            ok = OpenRaw<signed char>(path, &plane);
        else if (ext == "u16")
            ok = OpenRaw<unsigned short>(path, &plane);
        else if (ext == "s16")
            ok = OpenRaw<short>(path, &plane);
        else if (ext == "u32")
            ok = OpenRaw<unsigned int>(path, &plane);
        else if (ext == "s32")
            ok = OpenRaw<int>(path, &plane);
        else if (ext == "dbl")
            ok = OpenRaw<double>(path, &plane);
        else if (ext == "flt")
            ok = plane.Open(path);
        else
            numbers = false;
    } catch (const std::bad_alloc&) {
        ReportError("CFltImg::Open", "Insufficient memory.");
        return false;
    }
    if (numbers) {
        if (!ok)
            return false;
        // The file was read into a local plane, so this image changes only now, after the whole
        // read has succeeded.
        Swap(plane);
    } else if (ext == "sw") {
        if (!OpenSW(path))
            return false;
        numbers = true;
    } else {
        SDispPicture picture;
        bool loaded = false;
        const bool tiffName = ext == "tif" || ext == "tiff";
        std::string narrow;
        if (tiffName) {
            WidePathToNarrow(path, &narrow);
            CQuietTiff quiet;
            // The 16-bit reader works on a temporary image and without reports, because failing
            // here is normal for an ordinary picture. Only its float plane is taken over, and only
            // on success.
            CFltImg tiff;
            if (tiff.OpenTIFF16(narrow.c_str(), true)) {
                Swap(tiff.m_flt);
                numbers = true;
            }
        }
        if (!numbers) {
            // PNM, BMP and TIFF by their contents: 16-bit grey into the plane as numbers, 8-bit
            // grey straight into the plane, colour into the picture.
            SPictureSamples own;
            try {
                const EPictureRead read = ReadOwnPicture(path, &own, true);
                if (read == EPictureRead::Failed)
                    return false;
                if (read == EPictureRead::Read && own.channels == 1 && own.IsWide()) {
                    std::vector<float> values;
                    ReservePicture(&values, own.words.size());
                    values.assign(own.words.begin(), own.words.end());
                    // Assigning an empty vector gives the memory back, where clear() would keep
                    // the capacity. Otherwise 2 bytes per pixel would stay allocated beside the 4
                    // bytes of the floats.
                    own.words = std::vector<uint16_t>();
                    Swap(values, own.width, own.height);
                    numbers = true;
                } else if (read == EPictureRead::Read && own.channels == 1) {
                    // Grey bytes are finished here and do not reach the ending for numbers, so the
                    // mask has to be reset in this branch as well.
                    if (!TakeGreySamples(own.bytes.data(), own.width, own.height))
                        return false;
                    m_mask = false;
                    m_maskColor = SColor(0, 0, 0);
                    return true;
                } else if (read == EPictureRead::Read) {
                    picture = SamplesToPicture(std::move(own));
                    loaded = true;
                }
            } catch (const std::bad_alloc&) {
                ReportError("CFltImg::Open", "Insufficient memory.");
                return false;
            }
        }
        if (tiffName && !numbers && !loaded && !TiffFitsPictureReader(narrow, path))
            return false;
        if (ext == "png" && !numbers && !loaded) {
            // PNG through libpng: grey straight into the plane, colour into the picture; what
            // it leaves (transparency, no PNG signature) goes to the toolkit.
            SPngPixels png;
            // The reader has three outcomes: Read fills png, Failed ends the call, and NotHandled
            // leaves loaded false so that the toolkit gets its turn below.
            EPngRead read = EPngRead::NotHandled;
            try {
                read = ReadPng(path, &png);
                if (read == EPngRead::Read && png.channels == 1) {
                    if (!TakeGreySamples(png.samples.data(), png.width, png.height))
                        return false;
                    m_mask = false;
                    m_maskColor = SColor(0, 0, 0);
                    return true;
                }
            } catch (const std::bad_alloc&) {
                ReportError("CFltImg::Open", "Insufficient memory.");
                return false;
            }
            if (read == EPngRead::Failed)
                return false;
            if (read == EPngRead::Read) {
                picture.width = png.width;
                picture.height = png.height;
                // The samples are swapped in, not copied, so there is never a second buffer of
                // three bytes per pixel.
                picture.rgb.swap(png.samples);
                loaded = true;
            }
        }
        if (!numbers) {
            CDispToolkit* toolkit = GetDispToolkit();
            // The toolkit is needed only for a file that no earlier reader has loaded. Without
            // one, pictures read by the program's own readers still open.
            if (!loaded && !toolkit) {
                ReportError("CFltImg::Open", QOR_UI_TEXT("No picture reader is installed: %s"), {PathText(path)});
                return false;
            }
            try {
                if (!loaded)
                    loaded = toolkit->LoadPicture(path, &picture, ext == "tif" || ext == "tiff");
            } catch (const std::bad_alloc&) {
                ReportError("CFltImg::Open", "Insufficient memory.");
                return false;
            }
            if (!loaded || !picture.IsOk()) {
                // The picture reader says nothing about a TIFF it was only trying.
                if (ext == "tif" || ext == "tiff")
                    ReportError("CFltImg::Open",
                                QOR_UI_TEXT("The TIFF file is damaged or of a kind that cannot be read: %s"),
                                {PathText(path)});
                return false;
            }
            // The toolkit's picture, its alpha and the plane to be made of it, within the budget.
            if (!PictureFitsBudget(picture.width, picture.height, 3, picture.alpha.size())) {
                ReportError("CFltImg::Open", QOR_UI_TEXT("The picture is too large: %s"), {PathText(path)});
                return false;
            }
            // The alpha channel stays, opaque everywhere.
            std::fill(picture.alpha.begin(), picture.alpha.end(), static_cast<unsigned char>(255));
            picture.jpegQuality = -1;
            std::shared_ptr<SDispPicture> shared;
            try {
                shared = std::make_shared<SDispPicture>(std::move(picture));
            } catch (const std::bad_alloc&) {
                ReportError("CFltImg::Open", "Insufficient memory.");
                return false;
            }
            // PII_to_Flt works on m_disp, so the new picture has to be in place before the call.
            // The old pointer is kept so that a failed conversion restores the earlier picture.
            std::shared_ptr<SDispPicture> old = m_disp;
            m_disp = shared;
            if (!PII_to_Flt()) {
                m_disp = old;
                return false;
            }
            m_maskColor = SColor(0, 0, 0);
            m_mask = shared->hasMask;
            if (m_mask)
                m_maskColor = shared->maskColor;
            return true;
        }
    }
    // Numbers: the float plane holds the data; mode and fixed limits stay.
    m_mask = false;
    m_maskColor = SColor(0, 0, 0);
    // Table 0 is the grey one, the same value WriteEPS tests for grey. Custom table and true
    // colour belonged to the earlier image and would not match the new plane.
    m_colorTable = 0;
    m_customTable.clear();
    RemoveTrueColor();
    MarkDataChanged();
    return true;
}

bool CFltImg::OpenTIFF16(const char* path) { return OpenTIFF16(path, false); }

// With quiet set, a file that is merely unsuitable is refused without a report, but lack of memory
// is still reported. The image is changed only by the Swap at the end, so every refusal leaves it
// as it was.
bool CFltImg::OpenTIFF16(const char* path, bool quiet)
{
    // Read, not mapped ("m"): a mapped file's pages would count in the memory beside the plane.
    TIFF* tif = OpenTiffForReading(path ? path : "");
    if (!tif) {
        if (!quiet)
            ReportError("CFltImg::OpenTIFF16", QOR_UI_TEXT("Failed to open: %s"), {path ? path : ""});
        return false;
    }
    // Reports, closes the file and returns false, so each test below can refuse in one line. The
    // handle must not be used after this has run.
    auto refuse = [&](const SReason& why) {
        if (!quiet)
            ReportReason("CFltImg::OpenTIFF16", why, path);
        TIFFClose(tif);
        return false;
    };
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samplesPerPixel = 1, sampleFormat = SAMPLEFORMAT_UINT, photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    const bool hasPhotometric = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) == 1;
    if (width == 0 || height == 0 || bits != 16)
        return refuse({QOR_UI_TEXT("Not a 16-bit grey TIFF"), {}});
    // A file without the photometric tag is accepted when it has one sample per pixel. If the tag
    // is there, it must be one of the two grey kinds.
    if (samplesPerPixel != 1 || (hasPhotometric && photometric != PHOTOMETRIC_MINISBLACK &&
                                 photometric != PHOTOMETRIC_MINISWHITE))
        return refuse({QOR_UI_TEXT("Only one grey sample per pixel can be read"), {}});
    if (sampleFormat != SAMPLEFORMAT_UINT && sampleFormat != SAMPLEFORMAT_INT)
        return refuse({QOR_UI_TEXT("Only integer samples can be read"), {}});
    const long long pixels = (long long)width * height;
    const tmsize_t lineBytes = TIFFScanlineSize(tif);
    if (pixels > INT_MAX || width > (1u << 24) || lineBytes < tmsize_t(2) * tmsize_t(width))
        return refuse({QOR_UI_TEXT("Unsupported TIFF layout"), {}});
    std::error_code error;
    // The overload with an error code does not throw. On failure its result is no real length, so
    // error is tested before fileBytes is used. Uncompressed data must fit in the file: 1000 x 800
    // pixels need at least 1600000 bytes. Compressed data may well be shorter and is not tested.
    const uintmax_t fileBytes = std::filesystem::file_size(path, error);
    if (error || (compression == COMPRESSION_NONE && (long long)fileBytes < pixels * 2))
        return refuse({QOR_UI_TEXT("File length error"), {}});
    // The plane is all this reader keeps of the picture.
    const uint64_t planeBytes = PictureOpenBytes(width, height, 0);
    if (!PictureFitsMemory(width, height) || !FitsReadBudget(planeBytes)) {
        if (!quiet)
            ReportError("CFltImg::OpenTIFF16", QOR_UI_TEXT("The picture is too large: %s"), {path});
        TIFFClose(tif);
        return false;
    }
    std::vector<float> values;
    CTiffFloatSink sink(&values, width, size_t(pixels), sampleFormat == SAMPLEFORMAT_INT);
    SReason why;
    bool read = false;
    try {
        // The samples of an uncompressed file are there (checked above): its plane is made at once.
        if (compression == COMPRESSION_NONE)
            ReservePicture(&values, size_t(pixels));
        read = ReadTiffRows(tif, width, height, 1, 2, 1, uint64_t(fileBytes), planeBytes, &sink, &why);
    } catch (const std::bad_alloc&) {
        // An allocation can also fail outside the sink. Setting the same flag leads both cases
        // through the one exit below.
        sink.failedMemory = true;
    }
    // This is tested before the read result: when memory ran out the read did not succeed either,
    // and why would not name the real cause.
    if (sink.failedMemory) {
        TIFFClose(tif);
        ReportError("CFltImg::OpenTIFF16", "Insufficient memory.");
        return false;
    }
    if (!read)
        return refuse(why);
    TIFFClose(tif);
    Swap(values, int(width), int(height));
    return true;
}

// The extension decides between values and appearance. Raw types, "flt", "asc" and "tiff" store
// the float values, while "tif" and the other picture names store the image as displayed. So
// "tiff" and "tif" write different data from the same image.
bool CFltImg::Save(const wchar_t* path)
{
    if (m_flt.IsEmpty())
        return false;
    const std::string ext = Extension(path);
    try {
        if (ext == "u8")
            return SaveRaw<unsigned char>(m_flt, path);
        if (ext == "s8")
            return SaveRaw<signed char>(m_flt, path);
        if (ext == "u16")
            return SaveRaw<unsigned short>(m_flt, path);
        if (ext == "s16")
            return SaveRaw<short>(m_flt, path);
        if (ext == "u32")
            return SaveRaw<unsigned int>(m_flt, path);
        if (ext == "s32")
            return SaveRaw<int>(m_flt, path);
        if (ext == "dbl")
            return SaveRaw<double>(m_flt, path);
    } catch (const std::bad_alloc&) {
        ReportError("CFltImg::Save", QOR_UI_TEXT("Failed to save: %s"), {PathText(path)});
        return false;
    }
    if (ext == "flt")
        return m_flt.Save(path);
    if (ext == "asc")
        return ImgSaveASCII<float>(m_flt.Ptr(), Width(), Height(), CRect<int>(0, 0, Width(), Height()), path);
    if (ext == "tiff") {
        std::string narrow;
        WidePathToNarrow(path, &narrow);
        return SaveTIFF16(narrow.c_str());
    }
    static const char* const pictures[] = {"bmp", "ico", "jpeg", "jpg", "pcx", "png", "pnm", "tif", "xpm"};
    // The name is checked before GetwxImage is called, so an unsupported or missing extension is
    // refused without preparing a display picture.
    if (std::find(std::begin(pictures), std::end(pictures), ext) == std::end(pictures)) {
        ReportError("CFltImg::Save", QOR_UI_TEXT("File extension not supported."));
        return false;
    }
    if (ext == "png") {
        bool handled = false;
        // When handled comes back true, the result is final, even if it is false. When it stays
        // false, the file is written by the general path below.
        const bool saved = SaveGreyPng(path, &handled);
        if (handled)
            return saved;
    }
    const SDispPicture* picture = GetwxImage();
    if (!picture)
        return false;
    return SaveDispPicture(path, *picture, "CFltImg::Save");
}

// The file is written under a temporary name and Commit finishes it. Once Begin has succeeded,
// each way out goes through Commit, and a failure is handed over with FailInto before that.
bool CFltImg::SaveTIFF16(const char* path)
{
    if (m_flt.IsEmpty())
        return false;
    const char* name = path ? path : "";
    CFileReplace file;
    if (!file.Begin(Utf8ToWide(name).c_str(), "CFltImg::SaveTIFF16"))
        return false;
    // This must exist before TIFFOpen, so that the reason for a failed open is caught as well.
    CTiffWriteErrors errors;
    TIFF* tif = TIFFOpen(file.TempName().c_str(), "w");
    if (!tif) {
        errors.FailInto(&file);
        return file.Commit();
    }
    const int w = Width(), h = Height();
    // Samples are the values cut towards zero. Signed samples when they all fit, else unsigned
    // when none is negative and they all fit; otherwise the values are clamped to the signed
    // range (some are negative) or the unsigned one (none is).
    bool negative = false, fitsSigned = true, fitsUnsigned = true;
    const float* data = m_flt.Ptr();
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) {
        const float v = data[i];
        // The limits allow for cutting towards zero: -32768.5 becomes -32768 and fits, and -0.5
        // becomes 0, so it does not count as negative below. NaN changes none of the three flags;
        // it is written as 0.
        if (!(v > -32769.0f && v < 32768.0f) && v == v)
            fitsSigned = false;
        if (v <= -1.0f)
            negative = true;
        else if (v >= 65536.0f)
            fitsUnsigned = false;
    }
    // Values from 0 to 40000 do not fit signed samples and none is negative, so they are written
    // unsigned without loss. Values from -5 to 40000 stay signed; 40000 is clamped to 32767 and a
    // message says so.
    const bool asUnsigned = !fitsSigned && !negative;
    if (!fitsSigned && (negative || !fitsUnsigned))
        ReportError("CFltImg::SaveTIFF16",
                    asUnsigned ? QOR_UI_TEXT("Values above 65535 were clamped: %s")
                               : QOR_UI_TEXT("Values outside -32768 .. 32767 were clamped: %s"),
                    {name});
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, uint16_t(asUnsigned ? SAMPLEFORMAT_UINT : SAMPLEFORMAT_INT));
    // Strips of libtiff's usual size are written as the rows come, where a failure shows; one
    // strip of the whole picture would be written only inside TIFFClose, which tells nobody.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    // One row is converted at a time into this buffer, so no 16-bit copy of the whole image is
    // needed and the float plane is not touched.
    std::vector<uint16_t> row(static_cast<size_t>(w));
    bool written = true;
    for (int y = 0; y < h && written; ++y) {
        const float* src = m_flt.Ptr() + size_t(y) * size_t(w);
        // The row holds unsigned words for both formats. A signed -5 is stored as 65531, which has
        // the same 16 bits, and the sample format tag tells a reader which meaning applies.
        for (int x = 0; x < w; ++x)
            row[size_t(x)] = asUnsigned ? SaturateToPixel<uint16_t>(src[x])
                                        : static_cast<uint16_t>(SaturateToPixel<int16_t>(src[x]));
        written = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
    }
    // The last strip and the directory go out here; TIFFClose only releases what is left.
    written = written && TIFFFlush(tif) == 1;
    TIFFClose(tif);
    // TIFFClose returns nothing, so a failure in it shows only as a recorded message. That is why
    // Any() is asked even when written is true.
    if (!written || errors.Any())
        errors.FailInto(&file);
    return file.Commit();
}

// The image is drawn in the unit square, which tr and sl move and scale; the surrounding EPS must
// define both names. With a rectangle the image fills it, otherwise one pixel takes one unit. The
// samples follow as hex text in the same stream.
bool CFltImg::WriteEPS(std::ofstream& out, const CRect<double>* rect)
{
    if (m_flt.IsEmpty())
        return false;
    const SDispPicture* picture = GetwxImage();
    if (!picture)
        return false;
    const int w = Width(), h = Height();
    out << "\ngsave\n";
    if (rect) {
        out << rect->left << ' ' << rect->top << " tr\n";
        out << rect->right - rect->left << ' ' << rect->bottom - rect->top << " sl\n";
    } else {
        out << w << ' ' << h << " sl\n";
    }
    const bool grey = m_colorTable == 0;
    out << (grey ? "/DeviceGray setcolorspace\n" : "/DeviceRGB setcolorspace\n") << "<<\n";
    out << "/ImageType 1\n/Width " << w << "\n/Height " << h << "\n/BitsPerComponent 8\n";
    out << (grey ? "/Decode[0 1]\n" : "/Decode[0 1 0 1 0 1]\n");
    // PostScript's y axis points up while row 0 is the top row, hence -h with an offset of h: the
    // unit square's top, y = 1, maps to -h + h = 0, the first row.
    out << "/ImageMatrix[" << w << " 0 0 " << -h << " 0 " << h << "]\n";
    out << "/DataSource currentfile /ASCIIHexDecode filter\n>>\nimage\n";
    const size_t count = size_t(w) * size_t(h);
    // Both cases give lines of 180 digits: 90 grey pixels of 2 digits, or 30 colour pixels of 6.
    const size_t perLine = grey ? 90 : 30;
    const unsigned char* p = picture->rgb.data();
    for (size_t i = 0; i < count; ++i, p += 3) {
        PutHex(out, p[0]);
        if (!grey) {
            PutHex(out, p[1]);
            PutHex(out, p[2]);
        }
        if ((i + 1) % perLine == 0 && i + 1 < count)
            out << '\n';
    }
    // The ">" marks the end of the hex data. Without it the filter would go on reading grestore as
    // samples.
    out << ">\ngrestore\n";
    // A stream keeps its failed state, so this one test covers all the writes above.
    return bool(out);
}

// The display picture may be shared with other images through its shared_ptr, so it is made
// private before the quality is set. GetwxImage comes first, because there must be a picture to
// set it in.
void CFltImg::SetJPEGQuality(int quality)
{
    if (m_flt.IsEmpty() || !GetwxImage() || !MakeDisplayPrivate())
        return;
    m_disp->jpegQuality = quality;
}

bool CFltImg::GetBitmapFromClipboard()
{
    CDispToolkit* toolkit = GetDispToolkit();
    if (!toolkit)
        return false;
    std::shared_ptr<SDispPicture> picture;
    try {
        picture = std::make_shared<SDispPicture>();
        if (!toolkit->GetClipboardPicture(picture.get()) || !picture->IsOk())
            return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The clipboard's alpha is dropped, unlike in Open, which keeps the channel and makes it
    // opaque.
    picture->alpha.clear();
    picture->jpegQuality = -1;
    std::shared_ptr<SDispPicture> old = m_disp;
    m_disp = picture;
    if (!PII_to_Flt()) {
        // As in Open, a failed conversion puts the earlier picture back. The cached bitmap is
        // released only after success, since until then it still belongs to the picture shown.
        m_disp = old;
        return false;
    }
    m_bitmap.reset();
    return true;
}

bool CFltImg::SetBitmapToClipboard()
{
    if (m_flt.IsEmpty())
        return false;
    CDispToolkit* toolkit = GetDispToolkit();
    const SDispPicture* picture = GetwxImage();
    if (!toolkit || !picture)
        return false;
    return toolkit->SetClipboardPicture(*picture);
}

void CFltImg::SetBitmapToFloat()
{
    if (m_flt.IsEmpty())
        return;
    // The values are replaced by the brightness of the colours on display, so colour table and
    // limits become part of the data and the earlier values are lost. The picture must be read to
    // its end before MarkDataChanged makes it out of date.
    const SDispPicture* picture = GetwxImage();
    if (!picture)
        return;
    const unsigned char* p = picture->rgb.data();
    float* v = m_flt.Ptr();
    const size_t count = size_t(Width()) * size_t(Height());
    for (size_t i = 0; i < count; ++i, p += 3)
        v[i] = Luminance(p[0], p[1], p[2]);
    MarkDataChanged();
}

}  // namespace QOR
