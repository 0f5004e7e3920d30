#include "Display/DcmImg.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmdata/dcistrmf.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcstack.h>
#include <dcmtk/dcmdata/dcvrds.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>
#include <dcmtk/oflog/appender.h>
#include <dcmtk/oflog/spi/logevent.h>
#include <dcmtk/oflog/oflog.h>

#include "Display/DcmWalk.h"
#include "Display/DispToolkit.h"
#include "Foundation/ReadBudget.h"
#include "Foundation/Report.h"

namespace QOR {

namespace {

// Decoded pixel data above this size are refused before anything is decompressed.
constexpr uint64_t kDcmMaxBytes = uint64_t(1) << 31;
// An inflated data set may hold that much pixel data and this much besides.
constexpr uint64_t kDcmMaxBesidesBytes = uint64_t(1) << 26;
constexpr uint64_t kDcmMaxInflatedBytes = kDcmMaxBytes + kDcmMaxBesidesBytes;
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

SReason DcmWalkReason(EDcmWalk walk)
{
    if (walk == EDcmWalk::TooDeep)
        return {QOR_UI_TEXT("Sequences nested deeper than %s levels"), {std::to_string(kDcmMaxNesting)}};
    return {QOR_UI_TEXT("Damaged sequence or item structure"), {}};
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

// The step between frames of a Grid Frame Offset Vector (RT dose) whose offsets step evenly: one
// offset a frame, read in one pass (asked for one by one, each would be looked for from the start).
bool DcmFrameOffsetStep(DcmItem* item, int frames, double* spacing)
{
    DcmElement* offsets = nullptr;
    if (item->findAndGetElement(DCM_GridFrameOffsetVector, offsets).bad() || !offsets ||
        offsets->ident() != EVR_DS)
        return false;
    const unsigned long count = offsets->getVM();
    if (count < 2 || count > static_cast<unsigned long>(std::max(frames, 0)))
        return false;
    OFVector<Float64> values;
    if (static_cast<DcmDecimalString*>(offsets)->getFloat64Vector(values).bad() || values.size() < 2)
        return false;
    const double step = values[1] - values[0];
    for (size_t i = 2; i < values.size(); ++i)
        if (std::fabs((values[i] - values[i - 1]) - step) > 1e-6 * std::fabs(step))
            return false;
    if (!std::isfinite(step) || step == 0)
        return false;
    *spacing = std::fabs(step);
    return true;
}

// Pixel Spacing (the distances between rows and between columns) and the spacing of the slices:
// Slice Thickness, else Spacing Between Slices, else the step of the frame offsets; at the top of
// the data set or, for an enhanced multi-frame file, in its shared pixel measures. What none of
// them gives stays 1.
void DcmSpacings(DcmDataset* data, int frames, double* rowSpacing, double* columnSpacing, double* sliceSpacing)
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
    DcmFrameOffsetStep(data, frames, sliceSpacing);
}

// The image attributes of a data set, as Open reads them.
struct SDcmImage {
    Uint16 columns = 0, rows = 0, repr = 0, allocated = 0, stored = 0, high = 0, samples = 1, planar = 0;
    Sint32 frames = 1;

    void Read(DcmItem* data)
    {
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
    }
    uint64_t Elements() const { return ReadBytes({columns, rows, std::max<Sint32>(frames, 0)}); }
    // The decoded pixel data: rows x columns x frames x samples x bytes a sample.
    uint64_t Decoded() const { return ReadBytes({columns, rows, std::max<Sint32>(frames, 0), std::max<Uint16>(samples, 1), allocated / 8}); }
    // The most native pixel data may hold: the decoded size and the pad byte of an odd one, or
    // for 8-bit unsigned data up to 65536 frames a volume, volume after volume (see Open).
    uint64_t MostStored() const
    {
        if (allocated == 8 && repr == 0)
            return AddReadBytes(std::max(Decoded(), ReadBytes({65536, columns, rows, std::max<Sint32>(frames, 0)})), 1);
        return AddReadBytes(Decoded(), allocated == 8 ? 1 : 0);
    }
};

SReason DcmBudgetReason()
{
    return {QOR_UI_TEXT("More than the memory one file may take"), {}};
}

uint32_t DcmLittle(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    return v;
}

// Reads the top level of an explicit little-endian data set as its bytes arrive, holding none of
// its values: the image attributes, and the length of the pixel data and the bytes before them.
// It stops at the pixel data, and for good at anything it does not follow (an undefined length).
class CDcmStreamPeek {
public:
    SDcmImage image;
    uint64_t pixelLength = 0;
    uint64_t besides = 0;  // the bytes before the pixel data's header

    bool Found() const { return m_found; }
    void Feed(const uint8_t* p, size_t n)
    {
        while (n > 0 && !m_stopped) {
            if (m_skip > 0) {
                const size_t take = size_t(std::min<uint64_t>(n, m_skip));
                if (m_capture)
                    std::memcpy(m_value + m_valueHave, p, take);
                m_valueHave += take;
                m_skip -= take;
                p += take;
                n -= take;
                if (m_skip == 0 && m_capture)
                    Capture();
                continue;
            }
            const size_t take = std::min(n, m_need - m_have);
            std::memcpy(m_head + m_have, p, take);
            m_have += take;
            p += take;
            n -= take;
            if (m_have < m_need)
                continue;
            if (m_need == 8 && DcmVR(Name().c_str()).usesExtendedLengthEncoding()) {
                m_need = 12;
                continue;
            }
            Header();
        }
    }

private:
    uint8_t m_head[12] = {};
    size_t m_have = 0, m_need = 8;
    uint64_t m_skip = 0;
    uint8_t m_value[16] = {};
    size_t m_valueHave = 0;
    bool m_capture = false, m_stopped = false, m_found = false;

    std::string Name() const { return std::string{char(m_head[4]), char(m_head[5])}; }
    void Header()
    {
        const Uint16 group = Uint16(DcmLittle(m_head, 2)), element = Uint16(DcmLittle(m_head + 2, 2));
        const uint32_t length = m_need == 12 ? DcmLittle(m_head + 8, 4) : DcmLittle(m_head + 6, 2);
        const size_t head = m_need;
        m_have = 0;
        m_need = 8;
        if (group == 0xFFFE || length == 0xFFFFFFFFu) {
            m_stopped = true;
            return;
        }
        if (group == 0x7FE0 && element == 0x0010) {
            pixelLength = length;
            m_found = m_stopped = true;
            return;
        }
        besides += head + length;
        m_element = element;
        m_capture = group == 0x0028 && length <= 12 && (Name() == "US" || element == 0x0008);
        m_valueHave = 0;
        std::memset(m_value, 0, sizeof m_value);
        m_skip = length;
        if (m_skip == 0 && m_capture)
            Capture();
    }
    void Capture()
    {
        m_capture = false;
        const Uint16 x = Uint16(m_value[0] | m_value[1] << 8);
        switch (m_element) {
        case 0x0002: image.samples = x; break;
        case 0x0008: image.frames = Sint32(std::atoi(reinterpret_cast<const char*>(m_value))); break;
        case 0x0010: image.rows = x; break;
        case 0x0011: image.columns = x; break;
        case 0x0100: image.allocated = x; break;
        case 0x0103: image.repr = x; break;
        default: break;
        }
    }
    Uint16 m_element = 0;
};

enum class EDcmLoad { Plain, Deflated, Failed, TooLarge, TooLong, Refused };

// Opens the file, reads its meta header and, when it names a deflated transfer syntax, installs
// the inflating filter (*deflated). False when the file cannot be read.
bool DcmOpenDeflated(const char* path, DcmFileFormat* file, std::unique_ptr<DcmInputFileStream>* in, bool* deflated)
{
    *deflated = false;
    *in = std::make_unique<DcmInputFileStream>(path);
    if ((*in)->status().bad())
        return false;
    file->clear();
    DcmMetaInfo* meta = file->getMetaInfo();
    meta->transferInit();
    const OFCondition metaRead = meta->read(**in, EXS_Unknown, EGL_noChange, kDcmReadLength);
    meta->transferEnd();
    OFString uid;
    if (metaRead.bad() || meta->findAndGetOFString(DCM_TransferSyntaxUID, uid).bad() ||
        DcmXfer(uid.c_str()).getStreamCompression() != ESC_zlib)
        return true;
    *deflated = true;
    return (*in)->installCompressionFilter(ESC_zlib).good();
}

// Reads the meta header; when it names a deflated transfer syntax, inflates the data set and
// reads it from memory into file, with its size in *inflatedBytes. The inflated bytes are counted
// first and then inflated into a buffer of their size, so the buffer never grows past the memory
// budget (nor past kDcmMaxInflatedBytes), and the bytes are walked for their nesting before DCMTK
// reads them. Values longer than kDcmReadLength other than the pixel data are dropped unread
// (the image needs none of them), and the pixel data are loaded only when they fit what the
// data set's own attributes allow and the budget beside the buffer. Plain: any other file, for
// DCMTK's own loading. TooLarge: more than the cap; TooLong: pixel data longer than the
// attributes allow; Refused: *why says why.
EDcmLoad DcmLoadIfDeflated(const char* path, DcmFileFormat* file, uint64_t* inflatedBytes, SReason* why)
{
    std::unique_ptr<DcmInputFileStream> in;
    bool deflated = false;
    if (!DcmOpenDeflated(path, file, &in, &deflated))
        return EDcmLoad::Failed;
    if (!deflated) {
        file->clear();
        return EDcmLoad::Plain;
    }
    const uint64_t cap = std::min(kDcmMaxInflatedBytes, ReadMemoryBudget());
    // The inflated bytes are counted while their top level is peeked at: pixel data longer than
    // the attributes allow, or beyond the budget beside the buffer, and more than
    // kDcmMaxBesidesBytes of other values, are refused as soon as their header arrives.
    uint64_t total = 0;
    CDcmStreamPeek peek;
    bool checked = false;
    {
        std::vector<uint8_t> chunk(size_t(1) << 20);
        while (!in->eos()) {
            const offile_off_t got = in->read(chunk.data(), offile_off_t(chunk.size()));
            if (got <= 0)
                break;
            total += uint64_t(got);
            if (total > cap)
                return EDcmLoad::TooLarge;
            peek.Feed(chunk.data(), size_t(got));
            if (peek.besides > kDcmMaxBesidesBytes)
                return EDcmLoad::TooLarge;
            if (peek.Found() && !checked) {
                checked = true;
                const SDcmImage& image = peek.image;
                const bool described = image.frames >= 1 && image.rows > 0 && image.columns > 0 &&
                                       (image.allocated == 8 || image.allocated == 16 || image.allocated == 32);
                if (described && peek.pixelLength > image.MostStored())
                    return EDcmLoad::TooLong;
                const uint64_t whole = AddReadBytes(AddReadBytes(peek.besides, 12), peek.pixelLength);
                if (!FitsReadBudget(AddReadBytes(whole, peek.pixelLength))) {
                    *why = DcmBudgetReason();
                    return EDcmLoad::Refused;
                }
            }
        }
    }
    if (in->status().bad() || total == 0)
        return EDcmLoad::Failed;
    if (!DcmOpenDeflated(path, file, &in, &deflated) || !deflated)
        return EDcmLoad::Failed;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size_t(total));
    } catch (const std::bad_alloc&) {
        *why = {QOR_UI_TEXT("Insufficient memory"), {}};
        return EDcmLoad::Refused;
    }
    for (uint64_t used = 0; used < total;) {
        const offile_off_t got = in->read(bytes.data() + used, offile_off_t(total - used));
        if (got <= 0)
            return EDcmLoad::Failed;
        used += uint64_t(got);
    }
    const EDcmWalk nesting = DcmWalkInflated(bytes);
    if (nesting != EDcmWalk::Ok) {
        *why = DcmWalkReason(nesting);
        return EDcmLoad::Refused;
    }
    CDcmMemoryStream memory(&bytes, 0);
    DcmDataset* data = file->getDataset();
    data->transferInit();
    const OFCondition read = data->read(memory, EXS_LittleEndianExplicit, EGL_noChange, kDcmReadLength);
    data->transferEnd();
    if (read.bad())
        return EDcmLoad::Failed;
    // The long values still in the buffer, other than the pixel data, go unread.
    std::vector<std::pair<DcmItem*, DcmObject*>> unread;
    DcmStack stack;
    while (data->nextObject(stack, OFTrue).good()) {
        DcmObject* object = stack.top();
        if (!object->isLeaf() || static_cast<DcmElement*>(object)->valueLoaded())
            continue;
        DcmObject* parent = stack.card() >= 2 ? stack.elem(1) : nullptr;
        if (parent == data && object->getTag() == DCM_PixelData)
            continue;
        const DcmEVR kind = parent ? parent->ident() : EVR_UNKNOWN;
        if (kind == EVR_item || kind == EVR_dataset)
            unread.emplace_back(static_cast<DcmItem*>(parent), object);
        else
            return EDcmLoad::Failed;  // a fragment: a deflated data set holds native pixel data
    }
    for (auto& [parent, object] : unread)
        delete parent->remove(object);
    DcmElement* pixels = nullptr;
    if (data->findAndGetElement(DCM_PixelData, pixels, OFFalse).good() && pixels) {
        SDcmImage image;
        image.Read(data);
        const uint64_t length = pixels->getLength();
        if (length > image.MostStored())
            return EDcmLoad::TooLong;
        if (!FitsReadBudget(AddReadBytes(total, length))) {
            *why = DcmBudgetReason();
            return EDcmLoad::Refused;
        }
    }
    // The values left in the buffer are loaded while it lives.
    if (data->loadAllDataIntoMemory().bad())
        return EDcmLoad::Failed;
    *inflatedBytes = total;
    return EDcmLoad::Deflated;
}

// JPEG and JPEG-LS pixel data, which DCMTK's decoders registered here decode, decode to at most
// this many samples for each byte of their fragments (rows x columns x frames x samples a pixel,
// against the bytes of every fragment but the offset table). A DCT JPEG codes every 8 x 8 block
// of a component in at least one bit, and a JPEG MCU of at most ten blocks covers at most 32 x 16
// pixels of three samples: at most 1,229 samples a byte. Lossless JPEG codes every sample in at
// least one bit. JPEG-LS codes a run of at most 32768 samples, never past the end of a row, in
// one bit (per bit, at most kDcmLsRunSamples or a row).
constexpr uint64_t kDcmDctSamplesPerByte = 2048;
constexpr uint64_t kDcmLosslessSamplesPerByte = 8;
constexpr uint64_t kDcmLsRunSamples = 32768;

// The most samples the fragments of the transfer syntax decode to; no bound for the syntaxes no
// decoder here reads (DCMTK then fails on them before decoding anything).
uint64_t DcmMostDecodedSamples(E_TransferSyntax xfer, uint64_t fragmentBytes, uint64_t columns)
{
    if (xfer == EXS_JPEGLSLossless || xfer == EXS_JPEGLSLossy)
        return ReadBytes({(long long)fragmentBytes, 8, (long long)std::min(std::max<uint64_t>(columns, 1), kDcmLsRunSamples)});
    if (xfer < EXS_JPEGProcess1 || xfer > EXS_JPEGProcess14SV1)
        return UINT64_MAX;
    const uint64_t perByte = DcmXfer(xfer).isLossless() ? kDcmLosslessSamplesPerByte : kDcmDctSamplesPerByte;
    return ReadBytes({(long long)fragmentBytes, (long long)perByte});
}

// The bytes of the pixel data's fragments in their first representation; false when there are
// none (pixel data that are not encapsulated).
bool DcmFragmentBytes(DcmDataset* data, E_TransferSyntax xfer, uint64_t* bytes)
{
    DcmElement* element = nullptr;
    if (data->findAndGetElement(DCM_PixelData, element, OFFalse).bad() || !element || element->ident() != EVR_PixelData)
        return false;
    DcmPixelSequence* sequence = nullptr;
    if (static_cast<DcmPixelData*>(element)->getEncapsulatedRepresentation(xfer, nullptr, sequence).bad() || !sequence)
        return false;
    *bytes = 0;
    for (unsigned long i = 1; i < sequence->card(); ++i) {
        DcmPixelItem* fragment = nullptr;
        if (sequence->getItem(fragment, i).good() && fragment)
            *bytes += fragment->getLength();
    }
    return true;
}

// Counts what the JPEG library says of data it could not read while DCMTK decodes ("Premature
// end of JPEG file", "Corrupt JPEG data: ..."): it makes up the blocks it did not find, so a frame
// whose data end early would decode as if whole. Its warnings reach DCMTK's JPEG logger only.
class CDcmJpegWarnings : public dcmtk::log4cplus::Appender {
public:
    int Damaged() const { return m_damaged.load(); }
    void close() override {}

protected:
    void append(const dcmtk::log4cplus::spi::InternalLoggingEvent& event) override
    {
        const OFString& text = event.getMessage();
        if (text.find("Premature end") != OFString_npos || text.find("Corrupt JPEG") != OFString_npos)
            ++m_damaged;
    }

private:
    std::atomic<int> m_damaged{0};
};

// Decodes encapsulated pixel data into the native representation with DCMTK's JPEG and JPEG-LS
// decoders; *damaged when the JPEG library found the data damaged or ended early.
bool DcmDecode(DcmDataset* data, bool* damaged)
{
    CDcmJpegWarnings* warnings = new CDcmJpegWarnings;
    const dcmtk::log4cplus::SharedAppenderPtr held(warnings);
    dcmtk::log4cplus::Logger jpeg = dcmtk::log4cplus::Logger::getInstance("dcmtk.dcmjpeg");
    jpeg.setAdditivity(false);
    jpeg.setLogLevel(dcmtk::log4cplus::WARN_LOG_LEVEL);
    jpeg.addAppender(held);
    DJDecoderRegistration::registerCodecs();
    DJLSDecoderRegistration::registerCodecs();
    data->chooseRepresentation(EXS_LittleEndianExplicit, nullptr);
    DJLSDecoderRegistration::cleanup();
    DJDecoderRegistration::cleanup();
    jpeg.removeAppender(held);
    jpeg.setLogLevel(dcmtk::log4cplus::OFF_LOG_LEVEL);
    *damaged = warnings->Damaged() > 0;
    return data->canWriteXfer(EXS_LittleEndianExplicit);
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
    auto refuse = [&](const SReason& why) {
        Clear();
        ReportReason("CDcmImg::Open", why, path);
        return false;
    };
    std::error_code ec;
    const uintmax_t fileSize = std::filesystem::file_size(std::filesystem::path(path), ec);
    if (ec)
        return fail(QOR_UI_TEXT("Failed to open: %s"));
    // DCMTK's recursive reader never sees a data set nested deeper than it may be.
    bool deflated = false;
    const EDcmWalk nesting = DcmWalkFile(path, &deflated);
    if (nesting != EDcmWalk::Ok)
        return refuse(DcmWalkReason(nesting));
    // The bytes the data set was read from: the file, or its inflated data set.
    uint64_t dataBytes = fileSize;
    SReason why;
    const EDcmLoad load = DcmLoadIfDeflated(path, m_pFile.get(), &dataBytes, &why);
    if (load == EDcmLoad::TooLarge)
        return fail(QOR_UI_TEXT("Data set too large: %s"));
    if (load == EDcmLoad::TooLong)
        return fail(QOR_UI_TEXT("Pixel data length does not match rows, columns and frames: %s"));
    if (load == EDcmLoad::Refused)
        return refuse(why);
    // A data set the walk left to its inflated form is never read by DCMTK's own inflating.
    if (load == EDcmLoad::Failed || (load == EDcmLoad::Plain && deflated) ||
        (load == EDcmLoad::Plain &&
         m_pFile->loadFile(path, EXS_Unknown, EGL_noChange, kDcmReadLength, ERM_autoDetect).bad()))
        return fail(QOR_UI_TEXT("Failed to open: %s"));
    DcmDataset* data = m_pFile->getDataset();
    if (!data)
        return fail(QOR_UI_TEXT("Failed to open: %s"));

    SDcmImage image;
    image.Read(data);
    const Uint16 columns = image.columns, rows = image.rows, repr = image.repr, allocated = image.allocated,
                 high = image.high, samples = image.samples, planar = image.planar;
    const Sint32 frames = image.frames;
    Uint16 stored = image.stored;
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
    const uint64_t elements = image.Elements();
    const uint64_t decoded = image.Decoded();
    if (decoded > kDcmMaxBytes)
        return fail(QOR_UI_TEXT("Pixel data too large: %s"));
    // What the object holds: the pixel data and their interleaved copy.
    const uint64_t interleaved = samples == 3 && planar == 1 ? decoded : 0;
    if (!FitsReadBudget(AddReadBytes(decoded, interleaved)))
        return refuse(DcmBudgetReason());

    const E_TransferSyntax xfer = data->getOriginalXfer();
    const bool encapsulated = DcmXfer(xfer).isEncapsulated();
    if (encapsulated) {
        // The fragments bound what they decode to, whatever else the file holds.
        uint64_t fragmentBytes = 0;
        if (!DcmFragmentBytes(data, xfer, &fragmentBytes))
            return fail(QOR_UI_TEXT("No pixel data: %s"));
        const uint64_t decodedSamples = ReadBytes({columns, rows, frames, std::max<Uint16>(samples, 1)});
        if (decodedSamples > DcmMostDecodedSamples(xfer, fragmentBytes, columns))
            return refuse({QOR_UI_TEXT("Compressed pixel data too short for their rows, columns and frames"), {}});
        bool damaged = false;
        const bool decodedWell = DcmDecode(data, &damaged);
        if (damaged)
            return refuse({QOR_UI_TEXT("Damaged JPEG data"), {}});
        if (!decodedWell)
            return fail(QOR_UI_TEXT("Failed to open: %s"));
    } else {
        DcmElement* pixels = nullptr;
        if (data->findAndGetElement(DCM_PixelData, pixels).bad() || !pixels)
            return fail(QOR_UI_TEXT("No pixel data: %s"));
        if (uint64_t(pixels->getLength()) > dataBytes)
            return fail(QOR_UI_TEXT("Pixel data longer than the file: %s"));
        if (uint64_t(pixels->getLength()) > image.MostStored())
            return fail(QOR_UI_TEXT("Pixel data length does not match rows, columns and frames: %s"));
        if (!FitsReadBudget(AddReadBytes(pixels->getLength(), interleaved)))
            return refuse(DcmBudgetReason());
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
    DcmSpacings(data, frames, &m_dRowSpacing, &m_dColumnSpacing, &m_dSliceSpacing);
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
    if (!FitsReadBudget(ReadBytes({m_nColumns, m_nRows, m_nFrames}))) {
        ReportReason("CDcmImg::Export", DcmBudgetReason(), m_Name);
        return false;
    }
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
    if (!FitsReadBudget(ReadBytes({m_nColumns, m_nRows, 4}))) {
        ReportReason("CDcmImg::Export", DcmBudgetReason(), m_Name);
        return false;
    }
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
