#pragma once
// The small value records and codes that every area passes around: colour, font, raw image
// header, figure header, figure types, element type codes and user-interface languages.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <ostream>

namespace QOR {

// An RGB colour; arrays of colours are plain red-green-blue byte triples (no padding).
struct SColor {
    unsigned char r;
    unsigned char g;
    unsigned char b;

    constexpr SColor(unsigned char red = 0, unsigned char green = 0, unsigned char blue = 0)
        : r(red), g(green), b(blue) {}

    constexpr bool operator==(const SColor& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const SColor& o) const { return !(*this == o); }

    constexpr void Set(unsigned char red, unsigned char green, unsigned char blue)
    {
        r = red;
        g = green;
        b = blue;
    }
    // Each channel becomes 255 minus its value.
    constexpr void Invert()
    {
        r = static_cast<unsigned char>(~r);
        g = static_cast<unsigned char>(~g);
        b = static_cast<unsigned char>(~b);
    }
};
static_assert(sizeof(SColor) == 3, "SColor arrays are stored as byte triples");

// Per channel (a + b) / 2, rounded down; the sum is formed in int so 255 + 1 does not wrap.
constexpr SColor AveColor(const SColor& a, const SColor& b)
{
    return SColor(static_cast<unsigned char>((a.r + b.r) / 2), static_cast<unsigned char>((a.g + b.g) / 2),
                  static_cast<unsigned char>((a.b + b.b) / 2));
}

// A font as the toolkit's codes (family, style, weight are passed unchanged to wxFont).
// The default codes 0 are not the toolkit's defaults: callers that build a usable font pass
// family 70, style 90 and a weight explicitly.
struct SFontInfo {
    static constexpr int kFaceSize = 32;   // at most 31 characters and the terminating zero

    int32_t nPointSize;
    int32_t nFamily;
    int32_t nStyle;
    int32_t nWeight;
    bool bUnderline;
    char szFace[kFaceSize];

    SFontInfo();
    // Not underlined; a face name longer than 31 characters is cut to 31, a null face is empty.
    SFontInfo(int pointSize, int family, int style, int weight, const char* face);

    // Replaces the face name by the first 31 characters of face (empty for null).
    void SetFace(const char* face);
};

// One line, no line end: size, family, style, weight, underline (0 or 1) and face, single blanks.
std::ostream& operator<<(std::ostream& os, const SFontInfo& font);

// Header of raw image files and of every typed image: 48 bytes, little-endian, no padding.
struct SImgHeader {
    int32_t nHeaderSize;   // 48
    int32_t nDataBytes;    // bytes of pixel data that follow the header
    int32_t nElemSize;     // bytes per element: 1, 2, 4 or 8
    int32_t nWidth;        // elements per row
    int32_t nHeight;       // rows
    int32_t nDepth;        // planes; 1 for a 2D image
    double dSpaceX;
    double dSpaceY;
    double dSpaceZ;

    SImgHeader();

    // Sets the header size to 48, the four sizes and data bytes = product of the four; the
    // spacings stay. The product is formed in 64 bits: when a size is negative or the product
    // does not fit the 32-bit data-bytes field, the header is left unchanged, the failure is
    // reported and the result is false.
    bool SetVitalInfo(int elemSize, int width, int height, int depth);
};
static_assert(sizeof(SImgHeader) == 48, "SImgHeader is a 48-byte file format");

// Figure types.
enum ENebType : int32_t {
    NebBar2D = 1,
    NebCurve = 2,
    NebHeightMap = 3,
    NebPolarMap = 4,
    NebBasicShape = 5,
    NebVolume = 6,
    NebVectorMap2D = 7,
    NebBar3D = 8,
    NebPlate = 9,
    NebText3D = 10,
};

// The default name of a new figure of the type ("Bar2D", "Curve", ...); empty for other values.
const char* NebTypeName(int type);

// Element type codes of figure headers and PLY properties; 0 is an unknown type.
enum EDataType : int32_t {
    DataUnknown = 0,
    DataInt8 = 1,
    DataUInt8 = 2,
    DataInt16 = 3,
    DataUInt16 = 4,
    DataInt32 = 5,
    DataUInt32 = 6,
    DataFloat = 7,
    DataDouble = 8,
};

// Bytes of one element of the code (1, 2, 4 or 8); 0 for a code outside 1 to 8.
constexpr int DataTypeSize(int code)
{
    switch (code) {
    case DataInt8: case DataUInt8: return 1;
    case DataInt16: case DataUInt16: return 2;
    case DataInt32: case DataUInt32: case DataFloat: return 4;
    case DataDouble: return 8;
    default: return 0;
    }
}

// Header of one figure: twelve 32-bit integers, 48 bytes. The figure's data are its X, Y and Z
// elements followed by its true colours as byte triples.
struct SNebHeader {
    int32_t nHeaderSize;   // 48
    int32_t nDataBytes;    // data bytes of this figure
    int32_t nNebCount;     // figures in the document this header belongs to
    int32_t nPassword;     // four characters, the first in the lowest byte; 0 = none
    int32_t nNebType;      // ENebType
    int32_t nXCount;
    int32_t nYCount;
    int32_t nZCount;
    int32_t nXType;        // EDataType codes
    int32_t nYType;
    int32_t nZType;
    int32_t nColorCount;   // true colours

    SNebHeader();

    // True when the X, Y and Z element type codes all lie in 1 to 8; nothing else is tested.
    bool IsValid() const;

    // X count * size of X type + Y ... + Z ... + 3 * colour count, negative counts as 0,
    // in 64 bits (the caller checks it against the 32-bit data-bytes field).
    int64_t CalcDataBytes() const;
};
static_assert(sizeof(SNebHeader) == 48, "SNebHeader is a 48-byte file format");

// User-interface languages.
enum ELanguage : int32_t {
    LangChineseS = 0,
    LangChineseT = 1,
    LangCzech = 2,
    LangDanish = 3,
    LangDutch = 4,
    LangEnglish = 5,
    LangFrench = 6,
    LangGerman = 7,
    LangGreek = 8,
    LangHebrew = 9,
    LangItalian = 10,
    LangJapanese = 11,
    LangLithuanian = 12,
    LangMalay = 13,
    LangPolish = 14,
    LangPortuguese = 15,
    LangPortugueseBr = 16,
    LangRussian = 17,
    LangSlovak = 18,
    LangSlovenian = 19,
    LangSpanish = 20,
};
constexpr int kLanguageCount = 21;

// The name the settings file stores for a language ("ChineseS", ..., "Spanish"); null for
// Japanese, which has no name, and for values outside 0 to 20.
const char* LanguageSettingName(int language);

// An integer index kept in a float buffer by its bit pattern (no numeric conversion), so every
// int survives the round trip. Such floats are often denormals: never flush them to zero.
constexpr int FloatToIndex(float f) { return std::bit_cast<int32_t>(f); }
constexpr float IndexToFloat(int i) { return std::bit_cast<float>(static_cast<int32_t>(i)); }

// Clears the eight least significant mantissa bits of every float (the byte at the lowest
// address of its little-endian storage), as the coordinates of generated solids are stored.
inline void ClearLowMantissa(float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        values[i] = std::bit_cast<float>(std::bit_cast<uint32_t>(values[i]) & ~uint32_t(0xFF));
}

}  // namespace QOR
