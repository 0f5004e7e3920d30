// AVI videos: the input is imported as a user's File > Import > AVI video file does, every
// frame written into a folder as an image file and collected in a batch, within a lowered
// budget of what the import may write (a mutation is not worth gigabytes of frame files).
#include "Foundation/ColorTable.h"
#include "FuzzInput.h"
#include "Shape/ImgBatch.h"

#include <wx/string.h>

#include <cstdint>
#include <string>

constexpr uint64_t kImportBudget = 64ULL << 20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool tables = (QOR::SColorTable::Initialize(), true);
    (void)tables;
    QOR::CFuzzFolder folder;
    const std::wstring path = folder.Write("input.avi", data, size);
    QOR::CImgBatch batch;
    batch.ImportAVI(wxString(path), wxString::FromUTF8(folder.Path()), kImportBudget);
    return 0;
}
