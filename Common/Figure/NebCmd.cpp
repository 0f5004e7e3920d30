// The figure command text: the keyword language of the figure text file applied to a loaded
// document, figures chosen with "NebType".
#include "Figure/NebFile.h"

namespace QOR {

bool CNebFile::ReadCmd(const std::string& text)
{
    CToken lines(" \t\r\n", true);
    lines.SetString(text);
    CToken t(" \t\r\n", true);
    int current = -1;
    for (int row = 0; row < lines.LineCount(); ++row) {
        if (lines.TokenCount(row) == 0)
            continue;
        t.Clear();
        t.AddLine(lines.GetTokens(row));
        if (t.GetToken(0, 0) == "NebType") {
            const int i = t.ToInt(0, 1);
            current = ValidIndex(i) ? i : -1;
            continue;
        }
        if (ReadSharedAxisKey(t, true))
            continue;
        if (current >= 0)
            ReadFigureKey(t, &m_infos[size_t(current)], current, true, std::string(), nullptr);
    }
    return true;
}

}  // namespace QOR
