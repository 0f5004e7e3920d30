/*
 * Fills, checks and prints the small shared records and turns type and language codes into names.
 * SetVitalInfo tests the image sizes before it stores any of them, while a figure header is filled
 * by its user and then judged with IsValid and CalcDataBytes. Both name lookups index a table by
 * code, so each table must keep the order of its enum.
 */
#include "Foundation/Records.h"
#include "Foundation/Report.h"

#include <cstring>
#include <limits>
#include <string>

namespace QOR {

SFontInfo::SFontInfo() : nPointSize(12), nFamily(0), nStyle(0), nWeight(0), bUnderline(false), szFace{}
{
    SetFace("Arial");
}

SFontInfo::SFontInfo(int pointSize, int family, int style, int weight, const char* face)
    : nPointSize(pointSize), nFamily(family), nStyle(style), nWeight(weight), bUnderline(false), szFace{}
{
    SetFace(face);
}

void SFontInfo::SetFace(const char* face)
{
    // Clearing the whole field keeps the last byte zero after strncpy copies at most 31
    // characters. The face must not point into szFace itself, as it would be wiped before the
    // copy.
    std::memset(szFace, 0, sizeof(szFace));
    if (face)
        std::strncpy(szFace, face, kFaceSize - 1);
}

std::ostream& operator<<(std::ostream& os, const SFontInfo& font)
{
    // The face field is always terminated, but do not trust a record filled from a file.
    const size_t faceLength = strnlen(font.szFace, SFontInfo::kFaceSize);
    os << font.nPointSize << ' ' << font.nFamily << ' ' << font.nStyle << ' ' << font.nWeight << ' '
       << (font.bUnderline ? 1 : 0) << ' ';
    os.write(font.szFace, static_cast<std::streamsize>(faceLength));
    return os;
}

SImgHeader::SImgHeader()
    : nHeaderSize(48), nDataBytes(0), nElemSize(1), nWidth(0), nHeight(0), nDepth(0),
      dSpaceX(1.0), dSpaceY(1.0), dSpaceZ(1.0)
{
}

bool SImgHeader::SetVitalInfo(int elemSize, int width, int height, int depth)
{
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    bool fits = elemSize >= 0 && width >= 0 && height >= 0 && depth >= 0;
    int64_t bytes = 0;
    if (fits) {
        // Each partial product of non-negative 32-bit values stays below 2^62 while it fits.
        bytes = int64_t(elemSize) * width;
        // Testing after each factor keeps the next product inside 64 bits. For example 4 x 1024 x
        // 1024 is 4194304, and a depth of 512 makes it 2147483648, one above the limit, so the
        // sizes are refused.
        fits = bytes <= kMax;
        if (fits) {
            bytes *= height;
            fits = bytes <= kMax;
        }
        if (fits) {
            bytes *= depth;
            fits = bytes <= kMax;
        }
    }
    if (!fits) {
        ReportError("SImgHeader::SetVitalInfo",
                    "Invalid image size: " + std::to_string(elemSize) + " x " + std::to_string(width) + " x " +
                        std::to_string(height) + " x " + std::to_string(depth));
        return false;
    }
    nHeaderSize = 48;
    nElemSize = elemSize;
    nWidth = width;
    nHeight = height;
    nDepth = depth;
    nDataBytes = static_cast<int32_t>(bytes);
    return true;
}

const char* NebTypeName(int type)
{
    static const char* const names[] = {"Bar2D", "Curve",  "HeightMap", "PolarMap", "BasicShape",
                                        "Volume", "VectorMap2D", "Bar3D", "Plate", "Text3D"};
    // Codes start at 1 and the table at 0, so type 3 reads names[2], "HeightMap".
    return type >= NebBar2D && type <= NebText3D ? names[type - 1] : "";
}

SNebHeader::SNebHeader()
    : nHeaderSize(48), nDataBytes(0), nNebCount(0), nPassword(0), nNebType(0), nXCount(0), nYCount(0),
      nZCount(0), nXType(DataFloat), nYType(DataFloat), nZType(DataFloat), nColorCount(0)
{
}

bool SNebHeader::IsValid() const
{
    auto known = [](int32_t code) { return code >= DataInt8 && code <= DataDouble; };
    return known(nXType) && known(nYType) && known(nZType);
}

int64_t SNebHeader::CalcDataBytes() const
{
    // An unknown type code has size 0 and adds nothing. Ten floats each in X and Y with two
    // colours give 40 + 40 + 6 = 86 bytes.
    auto part = [](int32_t count, int size) { return count > 0 ? int64_t(count) * size : 0; };
    return part(nXCount, DataTypeSize(nXType)) + part(nYCount, DataTypeSize(nYType)) +
           part(nZCount, DataTypeSize(nZType)) + part(nColorCount, 3);
}

const char* LanguageSettingName(int language)
{
    // The null holds the place of code 11; without it the later languages would shift by one.
    static const char* const names[kLanguageCount] = {
        "ChineseS", "ChineseT",   "Czech",  "Danish", "Dutch",  "English",    "French",
        "German",   "Greek",      "Hebrew", "Italian", nullptr, "Lithuanian", "Malay",
        "Polish",   "Portuguese", "PortugueseBr", "Russian", "Slovak", "Slovenian", "Spanish"};
    return language >= 0 && language < kLanguageCount ? names[language] : nullptr;
}

}  // namespace QOR
