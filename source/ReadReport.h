#pragma once
// What the library's readers say while a window reads a file. Their lines (the reason a file is
// refused, or what was left out of a file read in part) otherwise reach only standard error; a
// window opens a report around every read of a user's file and then hands the result to Log,
// which puts the lines into the log window's messages.
#include <wx/string.h>

#include "Foundation/Report.h"

class CReadReport {
public:
    // Logs what the read of path brought. A refused file (read false): the window's own error
    // line, failure followed by the path, then the readers' reasons as errors. A file read with
    // lines from the readers (read in part): each line as a warning. Every reader's line starts
    // with the file's name and is in the user's language where the catalogue has it; a line is
    // logged once. True when anything was logged: the caller then shows the log window (once
    // for a loop over several files). The lines are used up; a later Log reports only new ones.
    bool Log(bool read, const wxString& failure, const wxString& path);

private:
    QOR::CReportCapture m_capture;
};

// What the library's writers say while a window saves a user's file: the reason a save failed (a
// full disk, a folder that refuses writing) reaches the user, not only standard error.
class CSaveReport {
public:
    // The writers' lines so far, one a line, in the user's language where the catalogue has it,
    // each once and without a line that another one only carries on; it starts with failure and
    // path unless a line does. The lines are used up.
    wxString Text(const wxString& failure, const wxString& path);
    // Logs the lines of Text as errors.
    void Log(const wxString& failure, const wxString& path);

private:
    QOR::CReportCapture m_capture;
};

// A reader's line in the user's language: its text looked up in the catalogue, then its values
// filled in; a text the catalogue does not hold stays English.
wxString ReportLineText(const QOR::SReportLine& line);
