#pragma once
// What the program sets up at start before its windows read pictures, for the benchmarks that read
// them as a window does: freed memory kept for reuse, the colour tables, the toolkit's picture
// handlers and the display's toolkit glue.
#include "Foundation/ColorTable.h"
#include "Foundation/SmallFunctions.h"
#include "VY/DispToolkitWx.h"

#include <wx/image.h>

namespace bench_support {

inline void StartAsTheProgramDoes()
{
    QOR::KeepFreedMemoryForReuse();
    QOR::SColorTable::Initialize();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP))
        wxImage::AddHandler(new wxBMPHandler);
    wxInitAllImageHandlers();
    InstallDispToolkit();
}

}  // namespace bench_support
