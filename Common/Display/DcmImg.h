#pragma once
// DICOM image files read through DCMTK: one file's pixel data with the attributes that give
// its values, written out as the suite's frame files or 8-bit volumes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Display/FltImg.h"
#include "Image/Img3D.h"

class DcmFileFormat;

namespace QOR {

class CDcmImg {
public:
    CDcmImg();
    ~CDcmImg();
    CDcmImg(const CDcmImg&) = delete;
    CDcmImg& operator=(const CDcmImg&) = delete;

    // Loads the file (UTF-8 path), inflating a deflated data set and decompressing JPEG and
    // JPEG-LS pixel data. False, with one error line and the object cleared, for a file that
    // cannot be read, an unsupported bit depth (not 8, 16 or 32 bits allocated), inconsistent
    // bit fields, no frames, zero rows or columns, or pixel data whose length is none of the
    // allowed sizes; and, before anything is read at the size a header claims, for sequences
    // nested deeper than 64 levels, a data set (or its pixel data) beyond the read memory budget,
    // compressed pixel data too few bytes for the pixels they claim, and a JPEG that ends early.
    bool Open(const char* path);
    void Clear();

    // The 8-bit unsigned volume of index v: columns x rows x frames, rescaled values clamped
    // to 0..255. False for any other pixel type, or a volume beyond the read memory budget.
    bool Export(int v, CImg3D<unsigned char>* volume) const;
    // Frame f as floats: the stored bits as DICOM defines them (shifted, masked, sign-extended),
    // rescaled by slope and intercept when they are not 1 and 0; *rescaled tells which. False
    // for a frame whose float plane is beyond the read memory budget.
    // Both exports keep the file's spacings, which the frame and volume files carry: x the
    // distance between columns and y between rows (Pixel Spacing), z between slices (Slice
    // Thickness, else Spacing Between Slices, else the even step of the Grid Frame Offset Vector
    // of a multi-frame dose); at the top of the data set or in an enhanced file's shared pixel
    // measures, 1 where the file gives no positive value.
    bool Export(int f, CFltImg* image, bool* rescaled) const;
    // Writes every frame into folder: name_k.png for three-sample data, volumes for 8-bit
    // unsigned data of two frames or more (name.im3, or name_k.im3 per volume), else one frame
    // file per frame (s8, u8, s16, u16, s32, u32, or flt when rescaled), whose paths go to
    // written. Paths that could not be written go to failed. 0 without pixel data, 1 for frame
    // files, 2 for volumes (the last one kept in volume).
    int ExportFiles(const std::string& folder, std::vector<std::string>* written, CImg3D<unsigned char>* volume,
                    std::vector<std::string>* failed = nullptr) const;

    bool IsRGB() const { return m_bRGB; }
    int Columns() const { return m_nColumns; }
    int Rows() const { return m_nRows; }
    int Frames() const { return m_nFrames; }
    int Volumes() const { return m_nVolumes; }
    bool IsSigned() const { return m_nPixelRepresentation != 0; }
    double Slope() const { return m_dSlope; }
    double Intercept() const { return m_dIntercept; }
    const std::string& Name() const { return m_Name; }

private:
    std::unique_ptr<DcmFileFormat> m_pFile;
    const uint8_t* m_pU8 = nullptr;
    const uint16_t* m_pU16 = nullptr;   // 16-bit samples, or two words per 32-bit sample
    bool m_bHighWordFirst = false;      // a 32-bit sample's first word is its high one (big endian)
    std::vector<uint8_t> m_Interleaved;  // three-sample data stored plane by plane, interleaved
    bool m_bRGB = false;
    int m_nColumns = 0;
    int m_nRows = 0;
    int m_nFrames = 0;
    int m_nVolumes = 0;
    int m_nPixelRepresentation = 0;
    int m_nBitsAllocated = 0;
    int m_nBitsStored = 0;
    int m_nHighBit = 0;
    double m_dIntercept = 0;
    double m_dSlope = 1;
    double m_dRowSpacing = 1;      // between rows: y
    double m_dColumnSpacing = 1;   // between columns: x
    double m_dSliceSpacing = 1;    // between frames: z
    std::string m_Name;

    bool NeedsRescale() const { return m_dSlope != 1 || m_dIntercept != 0; }
    // The value of element i as DICOM defines it from the stored bits.
    int64_t Value(size_t i) const;
};

}  // namespace QOR
