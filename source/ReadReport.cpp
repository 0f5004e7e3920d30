#include "ReadReport.h"

#include <algorithm>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

wxString ReportLineText(const QOR::SReportLine& line)
{
    const wxString text = wxString::FromUTF8(line.text);
    if (text.empty())
        return wxString::FromUTF8(line.message);
    const wxString translated = wxGetTranslation(text);
    if (line.values.empty())
        return translated;
    return wxString::FromUTF8(QOR::FillIn(translated.utf8_string(), line.values));
}

bool CReadReport::Log(bool read, const wxString& failure, const wxString& path)
{
    const std::vector<QOR::SReportLine> lines = m_capture.Take();
    std::vector<wxString> said;
    if (!read) {
        said.push_back(failure + path);
        wxLogError("%s", said.back());
    }
    const wxString name = wxFileName(path).GetFullName();
    for (const QOR::SReportLine& line : lines) {
        const wxString text = ReportLineText(line);
        if (text.empty() || std::find(said.begin(), said.end(), text) != said.end())
            continue;
        said.push_back(text);
        if (read)
            wxLogWarning("%s", name + ": " + text);
        else
            wxLogError("%s", name + ": " + text);
    }
    return !said.empty();
}
