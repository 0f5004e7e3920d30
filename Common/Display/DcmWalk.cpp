#include "Display/DcmWalk.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/types.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dctag.h>
#include <dcmtk/dcmdata/dcvr.h>
#include <dcmtk/dcmdata/dcxfer.h>

namespace QOR {

namespace {

// A file's or a buffer's bytes, read at any offset; a file through a window of 64 KB.
class CDcmBytes {
public:
    explicit CDcmBytes(const std::vector<uint8_t>* memory) : m_pMemory(memory), m_nSize(memory->size()) {}
    CDcmBytes(std::FILE* file, uint64_t size) : m_pFile(file), m_nSize(size) {}

    // False when fewer than n bytes lie at offset.
    bool Get(uint64_t offset, uint8_t* dst, size_t n)
    {
        if (offset > m_nSize || n > m_nSize - offset)
            return false;
        if (m_pMemory) {
            std::memcpy(dst, m_pMemory->data() + offset, n);
            return true;
        }
        if (offset < m_nWindowStart || offset + n > m_nWindowStart + m_Window.size()) {
            m_Window.resize(size_t(std::min<uint64_t>(uint64_t(1) << 16, m_nSize - offset)));
            if (fseeko(m_pFile, off_t(offset), SEEK_SET) != 0 ||
                std::fread(m_Window.data(), 1, m_Window.size(), m_pFile) != m_Window.size()) {
                m_Window.clear();
                return false;
            }
            m_nWindowStart = offset;
        }
        std::memcpy(dst, m_Window.data() + (offset - m_nWindowStart), n);
        return true;
    }

private:
    const std::vector<uint8_t>* m_pMemory = nullptr;
    std::FILE* m_pFile = nullptr;
    uint64_t m_nSize = 0;
    std::vector<uint8_t> m_Window;
    uint64_t m_nWindowStart = 0;
};

struct SDcmSyntax {
    bool implicit = false;
    bool bigEndian = false;
};

constexpr uint64_t kDcmOpen = UINT64_MAX;  // the end of a value of undefined length

// One open level of the walk: a list of elements (the data set or an item), the items of a
// sequence, or the fragments of encapsulated pixel data.
struct SDcmLevel {
    enum EKind : uint8_t { Elements, Items, Fragments } kind = Elements;
    uint64_t end = kDcmOpen;
    SDcmSyntax syntax;
    // The end of the innermost value DCMTK may read as plain bytes, walked as a sequence in case
    // it does not: whatever its inside says, the walk goes on after it.
    uint64_t guessEnd = kDcmOpen;
};

// The top level of a walk: from start to topEnd or, for file meta information without its group
// length (groupTwo), up to the first element of another group.
struct SDcmWalkTop {
    uint64_t start = 0;
    uint64_t topEnd = kDcmOpen;
    bool meta = false;
    bool groupTwo = false;
    SDcmSyntax syntax;
};

struct SDcmWalked {
    uint64_t stop = 0;         // where the top level ended
    std::string transferUid;   // (0002,0010) of file meta information
};

uint32_t DcmNumber(const uint8_t* p, int bytes, bool bigEndian)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(p[bigEndian ? bytes - 1 - i : i]) << (8 * i);
    return v;
}

// Walks the elements of the top level and everything they hold. Every step reads a header or
// closes a level, so the work is linear in the bytes. The end of the bytes ends the walk without
// a fault: DCMTK cannot nest beyond them either. Damaged: a structure DCMTK does not read.
EDcmWalk DcmWalkNesting(CDcmBytes& bytes, const SDcmWalkTop& top, SDcmWalked* walked)
{
    std::vector<SDcmLevel> levels;
    levels.push_back({SDcmLevel::Elements, top.topEnd, top.syntax, kDcmOpen});
    int sequences = 0;
    uint64_t pos = top.start;
    auto close = [&]() {
        if (levels.back().kind != SDcmLevel::Elements)
            --sequences;
        levels.pop_back();
    };
    auto open = [&](SDcmLevel::EKind kind, uint64_t end, SDcmSyntax syntax, uint64_t guessEnd) {
        levels.push_back({kind, end, syntax, guessEnd});
        return kind == SDcmLevel::Elements || ++sequences <= kDcmMaxNesting;
    };
    for (;;) {
        // Levels of a defined length end where their bytes do, several at once; a guessed value
        // ends with all it holds, which must end within it.
        for (;;) {
            if (levels.size() < 2)
                break;
            const uint64_t guessEnd = levels.back().guessEnd;
            if (guessEnd != kDcmOpen && pos >= guessEnd) {
                if (pos > guessEnd)
                    return EDcmWalk::Damaged;
                while (levels.size() > 1 && levels.back().guessEnd == guessEnd)
                    close();
                continue;
            }
            if (levels.back().end == kDcmOpen || pos < levels.back().end)
                break;
            close();
        }
        const SDcmLevel level = levels.back();
        if (levels.size() == 1 && pos >= top.topEnd)
            break;
        uint8_t head[12];
        if (!bytes.Get(pos, head, 8))
            break;
        const bool big = level.syntax.bigEndian;
        const Uint16 group = Uint16(DcmNumber(head, 2, big));
        const Uint16 element = Uint16(DcmNumber(head + 2, 2, big));
        if (levels.size() == 1 && top.groupTwo && group != 0x0002)
            break;
        const DcmTag tag(group, element);
        // Items and delimiters (the dictionary's VR "na") carry no VR, only a 4-byte length.
        if (tag.getEVR() == EVR_na) {
            const uint32_t length = DcmNumber(head + 4, 4, big);
            pos += 8;
            const DcmTagKey key = tag.getXTag();
            if (level.kind == SDcmLevel::Elements) {
                // An item delimiter ends an item, or DCMTK's reading of the data set; anything
                // else here makes DCMTK fail.
                if (key != DCM_ItemDelimitationItem)
                    return EDcmWalk::Damaged;
                if (levels.size() == 1)
                    break;
                close();
            } else if (key == DCM_Item && level.kind == SDcmLevel::Items) {
                open(SDcmLevel::Elements, length == 0xFFFFFFFFu ? kDcmOpen : pos + length, level.syntax, level.guessEnd);
            } else if (key == DCM_Item && length != 0xFFFFFFFFu) {
                pos += length;  // a fragment of pixel data
            } else if (key == DCM_SequenceDelimitationItem) {
                close();
            } else {
                return EDcmWalk::Damaged;
            }
            continue;
        }
        if (level.kind != SDcmLevel::Elements)
            return EDcmWalk::Damaged;  // a sequence holds items only
        DcmEVR vr = tag.getEVR();
        uint32_t length = 0;
        if (level.syntax.implicit) {
            length = DcmNumber(head + 4, 4, big);
            pos += 8;
        } else {
            const char name[3] = {char(head[4]), char(head[5]), '\0'};
            DcmVR read(name);
            if (tag.getXTag() == DCM_PixelData && std::strcmp(name, "OX") == 0)
                read.setVR(EVR_OW);
            vr = read.getEVR();
            if (read.usesExtendedLengthEncoding()) {
                if (!bytes.Get(pos + 8, head + 8, 4))
                    break;
                length = DcmNumber(head + 8, 4, big);
                pos += 12;
            } else {
                length = DcmNumber(head + 6, 2, big);
                pos += 8;
            }
        }
        const bool unknown = vr == EVR_UN || vr == EVR_UNKNOWN || vr == EVR_UNKNOWN2B;
        if (length == 0xFFFFFFFFu) {
            // Undefined length: encapsulated pixel data, else a sequence (DCMTK fails on any
            // other value of undefined length); one of unknown VR holds implicit little-endian
            // items.
            const bool fragments = tag.getXTag() == DCM_PixelData && vr != EVR_SQ && !unknown;
            const SDcmSyntax inside = unknown ? SDcmSyntax{true, false} : level.syntax;
            if (!open(fragments ? SDcmLevel::Fragments : SDcmLevel::Items, kDcmOpen, inside, level.guessEnd))
                return EDcmWalk::TooDeep;
            continue;
        }
        const uint64_t valueStart = pos;
        pos += length;
        if (top.meta && levels.size() == 1 && tag.getXTag() == DCM_TransferSyntaxUID && length <= 64) {
            char uid[65] = {};
            if (bytes.Get(valueStart, reinterpret_cast<uint8_t*>(uid), length))
                walked->transferUid = uid;
        }
        if (vr == EVR_SQ) {
            if (!open(SDcmLevel::Items, pos, level.syntax, level.guessEnd))
                return EDcmWalk::TooDeep;
            pos = valueStart;
            continue;
        }
        // In implicit VR a private sequence may be known to DCMTK's dictionary through its
        // private creator: a value that starts as an item does is walked as a sequence too.
        uint8_t first[4];
        if (level.syntax.implicit && length >= 8 && bytes.Get(valueStart, first, 4) &&
            DcmNumber(first, 2, big) == 0xFFFE && DcmNumber(first + 2, 2, big) == 0xE000) {
            if (level.guessEnd != kDcmOpen && pos > level.guessEnd)
                return EDcmWalk::Damaged;
            if (!open(SDcmLevel::Items, pos, level.syntax, pos))
                return EDcmWalk::TooDeep;
            pos = valueStart;
        }
    }
    walked->stop = pos;
    return EDcmWalk::Ok;
}

// The transfer syntax DCMTK takes for bytes that name none: from whether their first tag is
// known in either byte order and whether a VR follows it.
SDcmSyntax DcmGuessSyntax(CDcmBytes& bytes, uint64_t at)
{
    uint8_t b[6] = {};
    if (!bytes.Get(at, b, 6))
        return {};
    const Uint16 group = Uint16(b[0] | b[1] << 8), element = Uint16(b[2] | b[3] << 8);
    const DcmTag little(group, element);
    const DcmTag big(Uint16(group >> 8 | group << 8), Uint16(element >> 8 | element << 8));
    const char name[3] = {char(b[4]), char(b[5]), '\0'};
    const bool vr = std::isalpha(b[4]) && std::isalpha(b[5]) && DcmVR(name).isStandard();
    if (little.error().bad() && big.error().bad())
        return {!vr, false};
    const bool bigEndian = little.error().bad() ||
                           (!big.error().bad() && little.getGTag() > 0xff && big.getGTag() <= 0xff);
    return {!vr, bigEndian};
}

// Walks the data set in the syntax DCMTK reads it with (first) and, when the file names none,
// in every other one, in which only a nesting too deep counts.
EDcmWalk DcmWalkDataSet(CDcmBytes& bytes, uint64_t start, SDcmSyntax syntax, bool named)
{
    SDcmWalkTop top;
    top.start = start;
    top.syntax = syntax;
    SDcmWalked walked;
    const EDcmWalk result = DcmWalkNesting(bytes, top, &walked);
    if (result != EDcmWalk::Ok || named)
        return result;
    for (SDcmSyntax other : {SDcmSyntax{false, false}, SDcmSyntax{true, false}, SDcmSyntax{false, true},
                             SDcmSyntax{true, true}}) {
        if (other.implicit == syntax.implicit && other.bigEndian == syntax.bigEndian)
            continue;
        top.syntax = other;
        if (DcmWalkNesting(bytes, top, &walked) == EDcmWalk::TooDeep)
            return EDcmWalk::TooDeep;
    }
    return EDcmWalk::Ok;
}

}  // namespace

EDcmWalk DcmWalkFile(const char* path, bool* deflated)
{
    *deflated = false;
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return EDcmWalk::Ok;  // DCMTK fails to open it too
    struct SClose {
        std::FILE* f;
        ~SClose() { std::fclose(f); }
    } closer{file};
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(std::filesystem::path(path), ec);
    if (ec)
        return EDcmWalk::Ok;
    CDcmBytes bytes(file, size);
    uint8_t b[12] = {};
    uint64_t metaStart = 0;
    bool meta = false;
    if (bytes.Get(128, b, 4) && std::memcmp(b, "DICM", 4) == 0) {
        metaStart = 132;
        meta = true;
    } else if (bytes.Get(0, b, 2)) {
        meta = (b[0] == 2 && b[1] == 0) || (b[0] == 0 && b[1] == 2);
    }
    uint64_t dataStart = 0;
    std::string uid;
    if (meta) {
        SDcmWalkTop top;
        top.start = metaStart;
        top.meta = true;
        top.syntax = DcmGuessSyntax(bytes, metaStart);
        // A group length first bounds the meta information, else its group does.
        top.groupTwo = true;
        if (bytes.Get(metaStart, b, 12) && DcmNumber(b, 2, top.syntax.bigEndian) == 0x0002 &&
            DcmNumber(b + 2, 2, top.syntax.bigEndian) == 0x0000) {
            const bool four = top.syntax.implicit ? DcmNumber(b + 4, 4, top.syntax.bigEndian) == 4
                                                  : std::memcmp(b + 4, "UL", 2) == 0 && DcmNumber(b + 6, 2, false) == 4;
            if (four) {
                top.topEnd = metaStart + 12 + DcmNumber(b + 8, 4, top.syntax.bigEndian);
                top.groupTwo = false;
            }
        }
        SDcmWalked walked;
        const EDcmWalk result = DcmWalkNesting(bytes, top, &walked);
        if (result != EDcmWalk::Ok)
            return result;
        dataStart = walked.stop;
        uid = walked.transferUid;
        while (!uid.empty() && (uid.back() == ' ' || uid.back() == '\0'))
            uid.pop_back();
    }
    const DcmXfer xfer(uid.c_str());
    if (meta && xfer.getXfer() != EXS_Unknown) {
        if (xfer.getStreamCompression() == ESC_zlib) {
            *deflated = true;
            return EDcmWalk::Ok;
        }
        return DcmWalkDataSet(bytes, dataStart, {xfer.isImplicitVR() != OFFalse, xfer.getByteOrder() == EBO_BigEndian},
                              true);
    }
    return DcmWalkDataSet(bytes, dataStart, DcmGuessSyntax(bytes, dataStart), false);
}

EDcmWalk DcmWalkInflated(const std::vector<uint8_t>& bytes)
{
    CDcmBytes memory(&bytes);
    return DcmWalkDataSet(memory, 0, {false, false}, true);
}

}  // namespace QOR
