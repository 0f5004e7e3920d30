/*
 * Turns the lines captured while a file was read or saved into translated messages without
 * repeats. ReportLineText makes the text of one line. The read report logs its lines straight
 * away, while the save report first gathers them into one text, which its Log splits again. Both
 * empty their capture as they go.
 */
#include "ReadReport.h"

#include <algorithm>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

wxString ReportLineText(const QOR::SReportLine& line)
{
    const wxString text = wxString::FromUTF8(line.text);
    // A line without a text to look up falls back to its finished message, which stays
    // untranslated.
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
        // The failure line goes into the list of what was said first, so a reader's line with the
        // same text is not logged again.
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

wxString CSaveReport::Text(const wxString& failure, const wxString& path)
{
    // The failure line of every writer starts with this text; its translation is the window's.
    static const char kFailedToSave[] = "Failed to save: ";
    std::vector<wxString> said;
    for (const QOR::SReportLine& line : m_capture.Take()) {
        // rfind at position 0 is a prefix test. sizeof counts the closing null, so 17 - 1 = 16
        // characters are cut and the rest, path and reason, is kept as written.
        const wxString text =
            line.message.rfind(kFailedToSave, 0) == 0
                ? wxGetTranslation(kFailedToSave) + wxString::FromUTF8(line.message.substr(sizeof(kFailedToSave) - 1))
                : ReportLineText(line);
        if (!text.empty() && std::find(said.begin(), said.end(), text) == said.end())
            said.push_back(text);
    }
    // "Failed to save: x" gives way to "Failed to save: x (No space left on device)".
    std::vector<wxString> kept;
    for (const wxString& text : said) {
        const bool carriedOn = std::any_of(said.begin(), said.end(), [&](const wxString& other) {
            // Strictly longer, or each line would match itself and be dropped.
            return other.size() > text.size() && other.StartsWith(text);
        });
        if (!carriedOn)
            kept.push_back(text);
    }
    const wxString head = failure + path;
    if (std::none_of(kept.begin(), kept.end(), [&](const wxString& text) { return text.StartsWith(head); }))
        kept.insert(kept.begin(), head);
    wxString all;
    for (const wxString& text : kept)
        all += (all.empty() ? "" : "\n") + text;
    return all;
}

void CSaveReport::Log(const wxString& failure, const wxString& path)
{
    // The '\0' turns off wxSplit's escape character, so a backslash in a path stays as it is.
    for (const wxString& line : wxSplit(Text(failure, path), '\n', '\0'))
        wxLogError("%s", line);
}
