#pragma once
// The folders the file and folder dialogs start in. A chosen file makes its folder the one of its
// kind of file (pictures, figures, meshes, ...); a dialog starts in the folder last used among the
// kinds it offers (NEB's File > Open, which offers pictures, figures and meshes, where the latest of
// them was chosen), a folder chooser in the one last chosen for its kind (output folders, or the
// folder of pictures a batch reads). The folders are kept in the settings file, one line per kind
// ("XA_FOLDER_IMAGE /home/jo/Photos", oldest use first), so they outlive the run. Without a folder
// of the kind, or when it is gone, the user's documents folder serves.
#include <array>
#include <string>

#include <wx/arrstr.h>
#include <wx/string.h>

enum class EFileKind {
    Image,    // pictures, float and raw images, 3D images
    Figure,   // figure files
    Mesh,     // STL, OBJ, PLY, VRML
    Drawing,  // shape files, DXF, SVG, EPS, rings
    Text,     // text tables and point clouds
    Video,    // AVI
    Other,    // every other file
    Output,   // the folders that commands write their parts and exports into
};

// The kind of the files a file dialog offers: that of the first extension of its wildcard
// ("All supported format|*.bmp;..." is Image), Other when it names no known extension.
EFileKind FileKindOfWildcard(const wxString& wildcard);
// The kind of a file by its extension, Other for one that is not known.
EFileKind FileKindOfPath(const wxString& path);

// The folder a dialog of the kind starts in: the one last used, while it exists, else the user's
// documents folder.
wxString DialogStartFolder(EFileKind kind);
// The folder a file dialog with this wildcard starts in: folder when it names an existing folder
// (the folder of the window's own file), else the existing folder used last among the kinds of the
// extensions the wildcard names (Other for a wildcard that names none), else the documents folder.
wxString FileDialogStartFolder(const wxString& wildcard, const wxString& folder);

// Keeps the folder of the first chosen path for the kind of that file (the wildcard's first kind
// for a file whose extension names none) and saves the settings file. Nothing is kept for an
// empty answer.
void KeepFileDialogFolder(const wxString& wildcard, const wxArrayString& paths);
// Keeps a folder chosen in a folder chooser of the kind and saves the settings file.
void KeepDialogFolder(EFileKind kind, const wxString& folder);

// The last folders one run of the program holds, per kind. Two copies of the program may share
// one settings file: a save merges with the lines found in the file then, so that a kind chosen
// in this run since the file was last read or saved keeps this run's folder and every other kind
// takes the file's, which another copy may have written meanwhile.
class CDialogFolders {
public:
    // The folder held for the kind, empty when none (it may be gone from the disk).
    const wxString& Folder(EFileKind kind) const { return m_Kinds[size_t(kind)].folder; }
    // The latest use among the kinds, by the order of their choices; -1 when none holds a folder.
    long long Use(EFileKind kind) const { return m_Kinds[size_t(kind)].used; }
    // Keeps an existing folder as the latest choice of its kind; nothing for one not on the disk.
    void Keep(EFileKind kind, const wxString& folder);
    // Reading replaces the folders of the kinds the file names (false, nothing changed, when it
    // cannot be read); saving merges as above and replaces the file's XA_FOLDER_ lines by the
    // merged folders, which this run then holds (false when nothing was saved).
    bool Read(const std::wstring& path);
    bool Save(const std::wstring& path);

private:
    struct SHeld {
        wxString folder;
        long long used = -1;   // a larger number is a later use
        bool chosen = false;   // kept in this run since the file was last read or saved
    };
    static constexpr size_t kKinds = size_t(EFileKind::Output) + 1;
    std::array<SHeld, kKinds> m_Kinds;
    long long m_nUses = 0;
};

// The folders of this run, which the dialogs use.
CDialogFolders& RunDialogFolders();

// The suite's XA_FOLDER_ lines of the settings file at path, read into and saved from this run's
// folders (CDialogFolders::Read and Save).
bool ReadDialogFolders(const std::wstring& path);
bool SaveDialogFolders(const std::wstring& path);
// Forgets every folder held, as a new run before it reads the settings file (for tests).
void ForgetDialogFolders();

// A folder as one word of the settings file and back: every blank, delimiter of the file, control
// character, byte beyond ASCII and "%" as "%" and two hexadecimal digits of its UTF-8 byte. Decoding
// fails, giving empty text, on a malformed escape or invalid UTF-8.
std::string FolderSettingWord(const wxString& folder);
wxString FolderFromSettingWord(const std::string& word);
