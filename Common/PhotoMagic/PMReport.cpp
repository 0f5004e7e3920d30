/*
 * Turns a settings record into a plain-text parameter listing and stores it as a file in a given
 * folder. SavePara is the part that touches the disk: it takes the file name from PMReportBase and
 * the body from PMReportText, then hands a writer to ReplaceFile. The two helpers depend only on
 * their arguments, so name and text can be produced without any file. The method number in the
 * record selects the block of lines and, together with the photo flags, the file name.
 */
#include "PhotoMagic/PMReport.h"

#include "Foundation/FileReplace.h"
#include "Foundation/Report.h"
#include "Foundation/SmallFunctions.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace QOR {

// Method 2 with m_extPH false gives "Text", and with m_extPH true the photo name. The Cutter flag
// m_cutPH is not consulted, so a Cutter report keeps the photo name in both of its modes.
std::string PMReportBase(const SPMParams& p, const std::string& photoName)
{
    if ((p.m_method == 2 && !p.m_extPH) || (p.m_method == 3 && !p.m_morPH))
        return "Text";
    return photoName;
}

// Collects the listing in memory and has no failure path.
std::string PMReportText(const SPMParams& p, const std::string& extFace, const std::string& morFace)
{
    // In that format 100.0 appears as 100 and 1234567.0 as 1.23457e+06, so the listing is for
    // reading; PMSettingLines keeps ten digits for storage.
    std::ostringstream os;   // the stream's default number format: 6 significant digits
    auto yesNo = [](bool b) { return b ? "Yes" : "No"; };
    os << ">>>>>> Photo magic settings <<<<<<\n";
    switch (p.m_method) {
    case 0:
        os << "Method:       Balloon\n"
           << "Model size X: " << p.m_balMX << "\n"
           << "Model size Z: " << p.m_balMZ << "\n"
           << "Expansion:    " << p.m_balEX << "\n";
        break;
    case 1:
        os << "Method:          Cutter\n"
           << "Flip photo:      " << yesNo(p.m_cutFL) << "\n"
           << "Inner pattern:   " << yesNo(p.m_cutIN) << "\n"
           << (p.m_cutPH ? "Photo" : "Text") << "\n"
           << "Width in X:      " << p.m_cutW << "\n"
           << "Depth in Z:      " << p.m_cutD << "\n"
           << "Inner depth:     " << p.m_cutID << "\n"
           << "Blade thickness: " << p.m_cutBL << "\n"
           << "Wall thickness:  " << p.m_cutWT << "\n"
           << "Base thickness:  " << p.m_cutBT << "\n"
           << "Base hole:       " << yesNo(p.m_cutBH) << "\n";
        break;
    case 2:
        // Support and base shape are stored from 0 but listed from 1: m_extSU 0 is listed as 1 and
        // m_extBS 7 as 8.
        os << "Method: Extrusion\n"
           << (p.m_extPOS ? "Positive" : "Negative") << "\n"
           << (p.m_extPH ? "Photo" : "Text") << "\n"
           << "Font:            " << extFace << "\n"
           << "Model size X:    " << p.m_extMX << "\n"
           << "Model size Y:    " << p.m_extMY << "\n"
           << "Extrusion:       " << p.m_extMZ << "\n"
           << "Elevation:       " << p.m_extEL << "\n"
           << "Elevation angle: " << p.m_extEA << "\n"
           << "Expansion:       " << p.m_extEX << "\n"
           << "Clearance:       " << p.m_extBC << "\n"
           << "Support:         " << p.m_extSU + 1 << "\n"
           << "Base shape:      " << p.m_extBS + 1 << "\n"
           << "Base thickness:  " << p.m_extBT << "\n"
           << "Keychain hole:   " << p.m_extKH << "\n";
        break;
    case 3:
        os << "Method: Morphing\n"
           << (p.m_morPOS ? "Positive" : "Negative") << "\n"
           << (p.m_morPH ? "Photo" : "Text") << "\n"
           << "Font:           " << morFace << "\n"
           << "Model size X:   " << p.m_morMX << "\n"
           << "Model size Y:   " << p.m_morMY << "\n"
           << "Model size Z:   " << p.m_morMZ << "\n"
           << "Text baseline:  " << p.m_morTB << "\n"
           << "Base thickness: " << p.m_morBT << "\n";
        break;
    case 4:
        os << "Method:         Painting\n"
           << "Model size X:   " << p.m_patMX << "\n"
           << "Model size Y:   " << p.m_patMY << "\n"
           << "Pixel size:     " << p.m_patPS << "\n"
           << "Color layer:    " << p.m_patCL << "\n"
           << "Base thickness: " << p.m_patBT << "\n"
           << "Border size:    " << p.m_patBS << "\n"
           << "Tolerance:      " << p.m_tol << "\n";
        break;
    case 5:
        // The pattern is also listed from 1, so a stored 5 reads as 6. The text size is listed as
        // stored, for example 0.05.
        os << "Method:        Pillar\n"
           << (p.m_pilBRI ? "Bright" : "Dark") << "\n"
           << "Pattern:       " << p.m_pilPAT + 1 << "\n"
           << "Width in X:    " << p.m_pilW << "\n"
           << "Height in Z:   " << p.m_pilH << "\n"
           << "Thickness:     " << p.m_pilT << "\n"
           << "Depth in Y:    " << p.m_pilD << "\n"
           << "Cap height:    " << p.m_pilCH << "\n"
           << "Base height:   " << p.m_pilBH << "\n"
           << "Tolerance:     " << p.m_tol << "\n"
           << "Text size:     " << p.m_txtSize << "\n";
        break;
    case 6:
        os << "Method:        Puzzle\n"
           << "Model size X:  " << p.m_puzMX << "\n"
           << "Model size Y:  " << p.m_puzMY << "\n"
           << "Min thickness: " << p.m_puzT1 << "\n"
           << "Max thickness: " << p.m_puzT2 << "\n"
           << "X section:     " << p.m_puzXS << "\n"
           << "Y section:     " << p.m_puzYS << "\n"
           << "Base chamfer:  " << p.m_puzCH << "\n"
           << "Resolution:    " << p.m_reso << "\n"
           << "Tolerance:     " << p.m_tol << "\n"
           << "Text size:     " << p.m_txtSize << "\n";
        break;
    // A method outside 0 to 6 leaves the heading as the whole report.
    default: break;
    }
    return os.str();
}

bool SavePara(const std::wstring& folder, const SPMParams& p, const std::string& photoName,
              const std::string& extFace, const std::string& morFace)
{
    // The path below is built from a narrow string, so a folder name that cannot be converted ends
    // the call before anything is written.
    std::string narrow;
    if (!WidePathToNarrow(folder.c_str(), &narrow)) {
        ReportError("SavePara", "Failed to save the report in a folder whose name cannot be converted.");
        return false;
    }
    // Folder "out" and photo name "cat" give out/cat_Extrusion.txt. The photo name must be a plain
    // file name, since operator/ drops the folder when its right side is absolute.
    const std::filesystem::path path = std::filesystem::path(narrow) / (PMReportBase(p, photoName) + "_Extrusion.txt");
    const std::string text = PMReportText(p, extFace, morFace);
    // The writer refers to the finished text, which lives until this function returns.
    return ReplaceFile(WideFromPath(path).c_str(), "SavePara", [&text](std::ostream& out) {
        out << text;
        return true;
    });
}

}  // namespace QOR
