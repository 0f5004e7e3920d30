#include "Display/DcmImg.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <new>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmdata/dcistrmf.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>
#include <dcmtk/oflog/oflog.h>

#include "Display/DispToolkit.h"
#include "Foundation/Report.h"

namespace QOR {

namespace {

// Decoded pixel data above this size are refused before anything is decompressed.
constexpr uint64_t kDcmMaxBytes = uint64_t(1) << 31;
// An inflated data set may hold that much pixel data and this much besides.
constexpr uint64_t kDcmMaxInflatedBytes = kDcmMaxBytes + (uint64_t(1) << 26);
// Values longer than this are read when first asked for, not while the data set is parsed.
constexpr Uint32 kDcmReadLength = 4096;

std::string DcmPadded(int i, int last)
{
    const size_t digits = std::to_string(last).size();
    std::string s = std::to_string(i);
    if (s.size() < digits)
        s.insert(0, digits - s.size(), '0');
    return s;
}

void DcmQuietLogs()
{
    static const bool done = [] {
        OFLog::configure(OFLogger::OFF_LOG_LEVEL);
        return true;
    }();
    (void)done;
}

// An inflated data set in memory, read as a stream that can be opened again at any offset. DCMTK
// then reads a value longer than kDcmReadLength as from a plain file: it skips it, checking its
// length against the bytes that remain, and loads it only when asked for. Through a stream that
// cannot be opened again (its own inflating one) it allocates every value at the length the
// header claims before reading it, so a few hundred bytes could claim 4 GB.
class CDcmMemoryStream : public DcmInputBufferStream {
public:
    CDcmMemoryStream(const std::vector<uint8_t>* bytes, size_t offset) : m_pBytes(bytes), m_nOffset(offset)
    {
        setBuffer(bytes->data() + offset, offile_off_t(bytes->size() - offset));
        setEos();
    }
    DcmInputStreamFactory* newFactory() const override;

private:
    const std::vector<uint8_t>* m_pBytes;
    size_t m_nOffset;
};

class CDcmMemoryFactory : public DcmInputStreamFactory {
public:
    CDcmMemoryFactory(const std::vector<uint8_t>* bytes, size_t offset) : m_pBytes(bytes), m_nOffset(offset) {}
    DcmInputStream* create() const override { return new CDcmMemoryStream(m_pBytes, m_nOffset); }
    DcmInputStreamFactory* clone() const override { return new CDcmMemoryFactory(*this); }
    DcmInputStreamFactoryType ident() const override { return DFT_DcmInputFileStreamFactory; }

private:
    const std::vector<uint8_t>* m_pBytes;
    size_t m_nOffset;
};

DcmInputStreamFactory* CDcmMemoryStream::newFactory() const
{
    return new CDcmMemoryFactory(m_pBytes, m_nOffset + size_t(tell()));
}

// A spacing value as the exports keep it: finite and positive, else not given.
bool DcmSpacing(DcmItem* item, const DcmTagKey& key, unsigned long position, double* spacing)
{
    Float64 v = 0;
    if (!item || item->findAndGetFloat64(key, v, position).bad() || !std::isfinite(v) || v <= 0)
        return false;
    *spacing = v;
    return true;
}

// The step between frames of a Grid Frame Offset Vector (RT dose) whose offsets step evenly.
bool DcmFrameOffsetStep(DcmItem* item, double* spacing)
{
    Float64 first = 0, second = 0;
    if (item->findAndGetFloat64(DCM_GridFrameOffsetVector, first, 0).bad() ||
        item->findAndGetFloat64(DCM_GridFrameOffsetVector, second, 1).bad())
        return false;
    const double step = second - first;
    Float64 previous = second, next = 0;
    for (unsigned long i = 2; item->findAndGetFloat64(DCM_GridFrameOffsetVector, next, i).good(); ++i) {
        if (std::fabs((next - previous) - step) > 1e-6 * std::fabs(step))
            return false;
        previous = next;
    }
    if (!std::isfinite(step) || step == 0)
        return false;
    *spacing = std::fabs(step);
    return true;
}

// Pixel Spacing (the distances between rows and between columns) and the spacing of the slices:
// Slice Thickness, else Spacing Between Slices, else the step of the frame offsets; at the top of
// the data set or, for an enhanced multi-frame file, in its shared pixel measures. What none of
// them gives stays 1.
void DcmSpacings(DcmDataset* data, double* rowSpacing, double* columnSpacing, double* sliceSpacing)
{
    DcmItem* shared = nullptr;
    DcmItem* measures = nullptr;
    if (data->findAndGetSequenceItem(DCM_SharedFunctionalGroupsSequence, shared, 0).good() && shared)
        shared->findAndGetSequenceItem(DCM_PixelMeasuresSequence, measures, 0);
    for (DcmItem* item : {static_cast<DcmItem*>(data), measures}) {
        if (DcmSpacing(item, DCM_PixelSpacing, 0, rowSpacing) && DcmSpacing(item, DCM_PixelSpacing, 1, columnSpacing))
            break;
    }
    for (DcmItem* item : {static_cast<DcmItem*>(data), measures})
        if (DcmSpacing(item, DCM_SliceThickness, 0, sliceSpacing) ||
            DcmSpacing(item, DCM_SpacingBetweenSlices, 0, sliceSpacing))
            return;
    DcmFrameOffsetStep(data, sliceSpacing);
}

enum class EDcmLoad { Plain, Deflated, Failed, TooLarge };

// Reads the file's meta header; when it names a deflated transfer syntax, inflates the data set
// (at most kDcmMaxInflatedBytes) and reads it from memory into file, every value loaded, with
// its size in *inflatedBytes. Plain: any other file, for DCMTK's own loading.
EDcmLoad DcmLoadIfDeflated(const char* path, DcmFileFormat* file, uint64_t* inflatedBytes)
{
    DcmInputFileStream in(path);
    if (in.status().bad())
        return EDcmLoad::Failed;
    file->clear();
    DcmMetaInfo* meta = file->getMetaInfo();
    meta->transferInit();
    const OFCondition metaRead = meta->read(in, EXS_Unknown, EGL_noChange, kDcmReadLength);
    meta->transferEnd();
    OFString uid;
    if (metaRead.bad() || meta->findAndGetOFString(DCM_TransferSyntaxUID, uid).bad() ||
        DcmXfer(uid.c_str()).getStreamCompression() != ESC_zlib) {
        file->clear();
        return EDcmLoad::Plain;
    }
    if (in.installCompressionFilter(ESC_zlib).bad())
        return EDcmLoad::Failed;
    // The buffer grows with the data that arrive, never with what a header says.
    std::vector<uint8_t> bytes;
    constexpr size_t chunk = size_t(1) << 20;
    while (!in.eos()) {
        if (bytes.size() > kDcmMaxInflatedBytes)
            return EDcmLoad::TooLarge;
        const size_t used = bytes.size();
        try {
            bytes.resize(used + chunk);
        } catch (const std::bad_alloc&) {
            return EDcmLoad::TooLarge;
        }
        const offile_off_t got = in.read(bytes.data() + used, offile_off_t(chunk));
        bytes.resize(used + size_t(std::max<offile_off_t>(got, 0)));
        if (got <= 0)
            break;
    }
    if (in.status().bad() || bytes.empty())
        return EDcmLoad::Failed;
    CDcmMemoryStream memory(&bytes, 0);
    DcmDataset* data = file->getDataset();
    data->transferInit();
    const OFCondition read = data->read(memory, EXS_LittleEndianExplicit, EGL_noChange, kDcmReadLength);
    data->transferEnd();
    // The values left in the buffer are loaded while it lives.
    if (read.bad() || data->loadAllDataIntoMemory().bad())
        return EDcmLoad::Failed;
    *inflatedBytes = bytes.size();
    return EDcmLoad::Deflated;
}

}  // namespace

CDcmImg::CDcmImg() : m_pFile(std::make_unique<DcmFileFormat>()) {}

CDcmImg::~CDcmImg() = default;

void CDcmImg::Clear()
{
    m_pFile->clear();
    m_pU8 = nullptr;
    m_pU16 = nullptr;
    m_bHighWordFirst = false;
    m_Interleaved.clear();
    m_Interleaved.shrink_to_fit();
    m_bRGB = false;
    m_nColumns = m_nRows = m_nFrames = m_nVolumes = 0;
    m_nPixelRepresentation = m_nBitsAllocated = m_nBitsStored = m_nHighBit = 0;
    m_dIntercept = 0;
    m_dSlope = 1;
    m_dRowSpacing = m_dColumnSpacing = m_dSliceSpacing = 1;
    m_Name.clear();
}

bool CDcmImg::Open(const char* path)
{
    Clear();
    DcmQuietLogs();
    auto fail = [&](const char* why) {
        Clear();
        ReportError("CDcmImg::Open", why, {path});
        return false;
    };
    std::error_code ec;
    const uintmax_t fileSize = std::filesystem::file_size(std::filesystem::path(path), ec);
    if (ec)
        return fail(QOR_UI_TEXT("Failed to open: %s"));
    // The bytes the data set was read from: the file, or its inflated data set.
    uint64_t dataBytes = fileSize;
    const EDcmLoad load = DcmLoadIfDeflated(path, m_pFile.get(), &dataBytes);
    if (load == EDcmLoad::TooLarge)
        return fail(QOR_UI_TEXT("Data set too large: %s"));
    if (load == EDcmLoad::Failed ||
        (load == EDcmLoad::Plain &&
         m_pFile->loadFile(path, EXS_Unknown, EGL_noChange, kDcmReadLength, ERM_autoDetect).bad()))
        return fail(QOR_UI_TEXT("Failed to open: %s"));
    DcmDataset* data = m_pFile->getDataset();
    if (!data)
        return fail(QOR_UI_TEXT("Failed to open: %s"));

    Uint16 columns = 0, rows = 0, repr = 0, allocated = 0, stored = 0, high = 0, samples = 1, planar = 0;
    Sint32 frames = 1;
    data->findAndGetUint16(DCM_Columns, columns);
    data->findAndGetUint16(DCM_Rows, rows);
    if (data->findAndGetSint32(DCM_NumberOfFrames, frames).bad())
        frames = 1;
    data->findAndGetUint16(DCM_PixelRepresentation, repr);
    data->findAndGetUint16(DCM_BitsAllocated, allocated);
    data->findAndGetUint16(DCM_BitsStored, stored);
    data->findAndGetUint16(DCM_HighBit, high);
    data->findAndGetUint16(DCM_SamplesPerPixel, samples);
    data->findAndGetUint16(DCM_PlanarConfiguration, planar);
    if (allocated != 8 && allocated != 16 && allocated != 32)
        return fail(QOR_UI_TEXT("Unsupported bits allocated: %s"));
    if (columns == 0 || rows == 0)
        return fail(QOR_UI_TEXT("No rows or columns: %s"));
    if (frames < 1)
        return fail(QOR_UI_TEXT("Number of frames below 1: %s"));
    if (stored == 0)
        stored = allocated;
    if (stored > allocated || high >= allocated || high + 1 < stored)
        return fail(QOR_UI_TEXT("Inconsistent bits stored and high bit: %s"));
    // The decoded size is checked before anything is decompressed or loaded.
    const uint64_t elements = uint64_t(columns) * rows * uint64_t(frames);
    const uint64_t decoded = elements * std::max<Uint16>(samples, 1) * (allocated / 8);
    if (decoded > kDcmMaxBytes)
        return fail(QOR_UI_TEXT("Pixel data too large: %s"));

    const E_TransferSyntax xfer = data->getOriginalXfer();
    const bool encapsulated = DcmXfer(xfer).isEncapsulated();
    if (encapsulated) {
        if (decoded > uint64_t(fileSize) * 1024 + 65536)
            return fail(QOR_UI_TEXT("Pixel data too large for the file: %s"));
        DJDecoderRegistration::registerCodecs();
        DJLSDecoderRegistration::registerCodecs();
        data->chooseRepresentation(EXS_LittleEndianExplicit, nullptr);
        DJLSDecoderRegistration::cleanup();
        DJDecoderRegistration::cleanup();
        if (!data->canWriteXfer(EXS_LittleEndianExplicit))
            return fail(QOR_UI_TEXT("Failed to open: %s"));
    } else {
        DcmElement* pixels = nullptr;
        if (data->findAndGetElement(DCM_PixelData, pixels).bad() || !pixels)
            return fail(QOR_UI_TEXT("No pixel data: %s"));
        if (uint64_t(pixels->getLength()) > dataBytes)
            return fail(QOR_UI_TEXT("Pixel data longer than the file: %s"));
    }

    m_nColumns = columns;
    m_nRows = rows;
    m_nFrames = frames;
    m_nPixelRepresentation = repr;
    m_nBitsAllocated = allocated;
    m_nBitsStored = stored;
    m_nHighBit = high;
    Float64 v = 0;
    if (data->findAndGetFloat64(DCM_RescaleIntercept, v).good())
        m_dIntercept = v;
    if (data->findAndGetFloat64(DCM_RescaleSlope, v).good())
        m_dSlope = v;
    DcmSpacings(data, &m_dRowSpacing, &m_dColumnSpacing, &m_dSliceSpacing);
    if (!std::isfinite(m_dIntercept) || !std::isfinite(m_dSlope))
        return fail(QOR_UI_TEXT("Invalid rescale values: %s"));

    unsigned long n = 0;
    if (allocated == 8) {
        const Uint8* p = nullptr;
        if (data->findAndGetUint8Array(DCM_PixelData, p, &n).bad() || !p)
            return fail(QOR_UI_TEXT("No pixel data: %s"));
        m_pU8 = p;
    } else {
        // DCMTK holds pixel data of more than 8 bits as 16-bit words in this machine's byte
        // order; a 32-bit sample is two of them in the order of the data set's byte order.
        const Uint16* p = nullptr;
        if (data->findAndGetUint16Array(DCM_PixelData, p, &n).bad() || !p)
            return fail(QOR_UI_TEXT("No pixel data: %s"));
        m_pU16 = p;
        if (allocated == 32) {
            if (n % 2 != 0)
                return fail(QOR_UI_TEXT("Pixel data length does not match rows, columns and frames: %s"));
            n /= 2;
            // Decompressed data are little endian.
            m_bHighWordFirst = !encapsulated && DcmXfer(xfer).getByteOrder() == EBO_BigEndian;
        }
    }
    const bool u8 = allocated == 8 && repr == 0;
    const uint64_t count = n;
    // DICOM pads every value to an even length: 8-bit pixel data of an odd sample count carry
    // one byte more, which is no sample.
    auto holds = [&](uint64_t samples) {
        return count == samples || (allocated == 8 && samples % 2 == 1 && count == samples + 1);
    };
    if (u8 && holds(3 * elements)) {
        m_bRGB = true;
        if (planar == 1) {
            // R, G and B planes per frame become interleaved samples.
            const size_t area = size_t(columns) * rows;
            try {
                m_Interleaved.resize(size_t(3 * elements));
            } catch (const std::bad_alloc&) {
                return fail(QOR_UI_TEXT("Insufficient memory: %s"));
            }
            for (size_t f = 0; f < size_t(frames); ++f) {
                const uint8_t* src = m_pU8 + f * 3 * area;
                uint8_t* dst = m_Interleaved.data() + f * 3 * area;
                for (size_t i = 0; i < area; ++i)
                    for (size_t c = 0; c < 3; ++c)
                        dst[3 * i + c] = src[c * area + i];
            }
            m_pU8 = m_Interleaved.data();
        }
    } else if (holds(elements)) {
        // One sample per pixel of every frame.
    } else if (u8 && count > elements) {
        // More data than Number of Frames says: that many frames per volume, volume after volume.
        const uint64_t samples = count % elements == 0 ? count : count - 1;
        if (samples % elements != 0 || !holds(samples) || samples / elements > 65536)
            return fail(QOR_UI_TEXT("Pixel data length does not match rows, columns and frames: %s"));
        m_nVolumes = m_nFrames;
        m_nFrames = int(samples / elements);
    } else {
        return fail(QOR_UI_TEXT("Pixel data length does not match rows, columns and frames: %s"));
    }
    m_Name = std::filesystem::path(path).stem().string();
    return true;
}

int64_t CDcmImg::Value(size_t i) const
{
    uint32_t raw = 0;
    if (m_pU8) {
        raw = m_pU8[i];
    } else if (m_nBitsAllocated == 16) {
        raw = m_pU16[i];
    } else {
        const uint32_t first = m_pU16[2 * i], second = m_pU16[2 * i + 1];
        raw = m_bHighWordFirst ? (first << 16 | second) : (second << 16 | first);
    }
    const int shift = m_nHighBit + 1 - m_nBitsStored;
    raw >>= shift;
    const uint32_t mask = m_nBitsStored >= 32 ? 0xFFFFFFFFu : ((uint32_t(1) << m_nBitsStored) - 1);
    raw &= mask;
    if (m_nPixelRepresentation != 0 && m_nBitsStored > 0 && (raw >> (m_nBitsStored - 1)) & 1u)
        return int64_t(raw) - (int64_t(1) << m_nBitsStored);
    return int64_t(raw);
}

bool CDcmImg::Export(int v, CImg3D<unsigned char>* volume) const
{
    if (!m_pU8 || m_bRGB || m_nPixelRepresentation != 0)
        return false;
    const int volumes = std::max(1, m_nVolumes);
    if (v < 0 || v >= volumes)
        return false;
    CImg3D<unsigned char> out;
    try {
        out.Alloc(m_nColumns, m_nRows, m_nFrames);
    } catch (const std::bad_alloc&) {
        ReportError("CDcmImg::Export", "Insufficient memory.");
        return false;
    }
    out.SetXSpacing(m_dColumnSpacing);
    out.SetYSpacing(m_dRowSpacing);
    out.SetZSpacing(m_dSliceSpacing);
    const size_t count = size_t(m_nColumns) * size_t(m_nRows) * size_t(m_nFrames);
    const size_t start = size_t(v) * count;
    unsigned char* dst = out.Ptr();
    const bool rescale = NeedsRescale();
    for (size_t i = 0; i < count; ++i) {
        double value = double(Value(start + i));
        if (rescale)
            value = value * m_dSlope + m_dIntercept;
        dst[i] = static_cast<unsigned char>(std::clamp(value, 0.0, 255.0));
    }
    volume->Swap(out);
    return true;
}

bool CDcmImg::Export(int f, CFltImg* image, bool* rescaled) const
{
    if ((!m_pU8 && !m_pU16) || f < 0 || f >= std::max(1, m_nVolumes) * m_nFrames)
        return false;
    const size_t area = size_t(m_nColumns) * size_t(m_nRows);
    CImg2D<float> plane;
    try {
        plane.Alloc(m_nColumns, m_nRows);
    } catch (const std::bad_alloc&) {
        ReportError("CDcmImg::Export", "Insufficient memory.");
        return false;
    }
    plane.SetXSpacing(m_dColumnSpacing);
    plane.SetYSpacing(m_dRowSpacing);
    plane.SetZSpacing(m_dSliceSpacing);
    const bool rescale = NeedsRescale();
    float* dst = plane.Ptr();
    const size_t start = size_t(f) * area;
    for (size_t i = 0; i < area; ++i) {
        const double value = double(Value(start + i));
        dst[i] = float(rescale ? value * m_dSlope + m_dIntercept : value);
    }
    image->Swap(plane);
    *rescaled = rescale;
    return true;
}

int CDcmImg::ExportFiles(const std::string& folder, std::vector<std::string>* written, CImg3D<unsigned char>* volume,
                         std::vector<std::string>* failed) const
{
    if (!m_pU8 && !m_pU16)
        return 0;
    const std::filesystem::path dir = std::filesystem::path(folder);
    auto out = [&](const std::string& stem, const char* ext) {
        return (dir / std::filesystem::path(stem + "." + ext)).string();
    };
    auto note = [&](bool ok, const std::string& path, bool listed) {
        if (ok && listed && written)
            written->push_back(path);
        else if (!ok && failed)
            failed->push_back(path);
    };
    const size_t area = size_t(m_nColumns) * size_t(m_nRows);
    if (m_bRGB) {
        for (int f = 0; f < m_nFrames; ++f) {
            SDispPicture picture;
            picture.width = m_nColumns;
            picture.height = m_nRows;
            const uint8_t* frame = m_pU8 + size_t(f) * 3 * area;
            picture.rgb.assign(frame, frame + 3 * area);
            const std::string path = out(m_Name + "_" + DcmPadded(f + 1, m_nFrames), "png");
            note(SaveDispPicture(Utf8ToWide(path).c_str(), picture, "CDcmImg::ExportFiles"), path, true);
        }
        return 1;
    }
    if (m_pU8 && m_nPixelRepresentation == 0 && m_nFrames >= 2) {
        const int volumes = std::max(1, m_nVolumes);
        for (int v = 0; v < volumes; ++v) {
            CImg3D<unsigned char> vol;
            if (!Export(v, &vol))
                continue;
            const std::string path =
                m_nVolumes >= 1 ? out(m_Name + "_" + DcmPadded(v + 1, m_nVolumes), "im3") : out(m_Name, "im3");
            note(vol.Save(Utf8ToWide(path).c_str()), path, false);
            volume->Swap(vol);
        }
        return 2;
    }
    const int total = std::max(1, m_nVolumes) * m_nFrames;
    const bool isSigned = m_nPixelRepresentation != 0;
    const char* ext = m_nBitsAllocated == 8 ? (isSigned ? "s8" : "u8")
                      : m_nBitsAllocated == 16 ? (isSigned ? "s16" : "u16")
                                               : (isSigned ? "s32" : "u32");
    for (int f = 0; f < total; ++f) {
        CFltImg image;
        bool rescaled = false;
        if (!Export(f, &image, &rescaled))
            continue;
        const std::string path = out(m_Name + "_" + DcmPadded(f + 1, total), rescaled ? "flt" : ext);
        note(image.Save(Utf8ToWide(path).c_str()), path, true);
    }
    return 1;
}

}  // namespace QOR
