// Figure files: the input is opened as a figure data file (.nbd) and as a figure text file
// (.nbs), and applied as figure command text. A document that opens is saved again and the
// saved files are read back, so the writers see whatever the readers accept.
#include "Figure/NebFile.h"
#include "Foundation/Report.h"
#include "FuzzInput.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QOR::CFuzzFolder folder;
    const std::wstring nbd = folder.Write("doc.nbd", data, size);
    const std::wstring nbs = folder.Write("in.nbs", data, size);
    const std::wstring out = QOR::Utf8ToWide(folder.Path() + "/out.nbs");
    for (const std::wstring& path : {nbd, nbs}) {
        QOR::CNebFile doc;
        if (doc.Open(path.c_str()) && doc.NebCount() > 0 && doc.Save(out.c_str())) {
            QOR::CNebFile back;
            back.Open(out.c_str());
        }
    }
    QOR::CNebFile cmd;
    const float y[2] = {1, 2};
    cmd.ReadCurve(y, y, nullptr, 2, false);
    cmd.ReadCmd(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
