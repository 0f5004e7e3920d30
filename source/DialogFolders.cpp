/*
 * Remembers the folder last used for each kind of file and picks the one a dialog opens in.
 * Wildcards and paths are turned into kinds through the extension table; the run's single holder
 * then gives the folder and a use number that orders the choices. A choice goes into the holder
 * and is saved at once, merged with the lines the settings file has by then. Folders are tested on
 * disk when kept and when offered, but not when read, so one on an unmounted drive stays held and
 * serves again once it is back.
 */
#include "DialogFolders.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/tokenzr.h>

#include "Foundation/SettingLines.h"
#include "Foundation/Token.h"
#include "SettingFile.h"

namespace {

// Holds while Output stays the last enumerator (7 + 1 = 8); a new kind goes before it and needs
// its key at the same place in the table below.
constexpr size_t kKindCount = size_t(EFileKind::Output) + 1;

// The settings keys, in EFileKind order.
const char* const kFolderKeys[kKindCount] = {
    "XA_FOLDER_IMAGE", "XA_FOLDER_FIGURE", "XA_FOLDER_MESH",  "XA_FOLDER_DRAWING",
    "XA_FOLDER_TEXT",  "XA_FOLDER_VIDEO",  "XA_FOLDER_OTHER", "XA_FOLDER_OUTPUT",
};

// A longer folder in the settings file is taken for damage, not for a folder.
constexpr size_t kLongestFolder = 4096;

struct SExtensionKind {
    const char* ext;
    EFileKind kind;
};

// Extensions stand without the dot. None leads to Other or Output: Other means no match, and
// Output has to be named by a caller.
const SExtensionKind kExtensionKinds[] = {
    {"bmp", EFileKind::Image},    {"cur", EFileKind::Image},    {"gif", EFileKind::Image},
    {"ico", EFileKind::Image},    {"jpeg", EFileKind::Image},   {"jpg", EFileKind::Image},
    {"pcx", EFileKind::Image},    {"png", EFileKind::Image},    {"tif", EFileKind::Image},
    {"tiff", EFileKind::Image},   {"xbm", EFileKind::Image},    {"xpm", EFileKind::Image},
    {"pbm", EFileKind::Image},    {"pgm", EFileKind::Image},    {"ppm", EFileKind::Image},
    {"pnm", EFileKind::Image},    {"flt", EFileKind::Image},    {"u8", EFileKind::Image},
    {"s8", EFileKind::Image},     {"u16", EFileKind::Image},    {"s16", EFileKind::Image},
    {"u32", EFileKind::Image},    {"s32", EFileKind::Image},    {"dbl", EFileKind::Image},
    {"raw", EFileKind::Image},    {"asc", EFileKind::Image},    {"im3", EFileKind::Image},
    {"sw", EFileKind::Image},     {"dcm", EFileKind::Image},    {"nbs", EFileKind::Figure},
    {"nbd", EFileKind::Figure},   {"stl", EFileKind::Mesh},     {"obj", EFileKind::Mesh},
    {"ply", EFileKind::Mesh},     {"wrl", EFileKind::Mesh},     {"shp", EFileKind::Drawing},
    {"dxf", EFileKind::Drawing},  {"svg", EFileKind::Drawing},  {"eps", EFileKind::Drawing},
    {"rg", EFileKind::Drawing},   {"txt", EFileKind::Text},     {"csv", EFileKind::Text},
    {"avi", EFileKind::Video},
};

// Ignores case, so "JPG" matches. On false *kind keeps its value, which FileKindOfPath relies on
// for its default.
bool KindOfExtension(const wxString& ext, EFileKind* kind)
{
    for (const SExtensionKind& known : kExtensionKinds)
        if (ext.IsSameAs(known.ext, false)) {
            *kind = known.kind;
            return true;
        }
    return false;
}

// The kinds of the extensions a wildcard names, in its order, each once.
std::vector<EFileKind> KindsOfWildcard(const wxString& wildcard)
{
    std::vector<EFileKind> kinds;
    // The '\0' turns off wxSplit's escape character, so a backslash stays text.
    // "Pictures|*.bmp;*.png|Meshes|*.stl" gives four parts, of which 1 and 3 are patterns, and the
    // result is Image, Mesh.
    const wxArrayString parts = wxSplit(wildcard, '|', '\0');
    // Descriptions and patterns alternate; a wildcard of one part is a pattern.
    for (size_t k = parts.size() > 1 ? 1 : 0; k < parts.size(); k += 2) {
        wxStringTokenizer patterns(parts[k], ";", wxTOKEN_STRTOK);
        while (patterns.HasMoreTokens()) {
            const wxString pattern = patterns.GetNextToken().Trim(true).Trim(false);
            EFileKind kind;
            if (pattern.StartsWith("*.") && KindOfExtension(pattern.Mid(2), &kind) &&
                std::find(kinds.begin(), kinds.end(), kind) == kinds.end())
                kinds.push_back(kind);
        }
    }
    return kinds;
}

bool IsExistingFolder(const wxString& folder)
{
    return !folder.empty() && wxFileName::DirExists(folder);
}

wxString FallbackFolder()
{
    const wxString documents = wxStandardPaths::Get().GetDocumentsDir();
    return IsExistingFolder(documents) ? documents : wxFileName::GetHomeDir();
}

std::vector<std::string> FolderKeys()
{
    return std::vector<std::string>(std::begin(kFolderKeys), std::end(kFolderKeys));
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The folders of the XA_FOLDER_ lines of the settings file at path, per kind, in file order (the
// lines are saved oldest first, so a later line is a later use); false when it cannot be read.
bool ReadFolderLines(const std::wstring& path, std::vector<std::pair<size_t, wxString>>* lines)
{
    return QOR::ReadSettingLines(path, FolderKeys(), [lines](const QOR::CToken& table, int row) {
        const std::string key = table.GetToken(row, 0);
        for (size_t k = 0; k < kKindCount; ++k)
            if (key == kFolderKeys[k]) {
                // Malformed words come back empty and are dropped. A relative folder is dropped
                // too, as its meaning would depend on the working directory.
                const wxString folder = FolderFromSettingWord(table.GetToken(row, 1));
                if (!folder.empty() && wxFileName(folder).IsAbsolute())
                    lines->emplace_back(k, folder);
            }
    });
}

}  // namespace

void CDialogFolders::Keep(EFileKind kind, const wxString& folder)
{
    if (!IsExistingFolder(folder))
        return;
    // The raised counter makes this the latest use among all kinds; the chosen mark lets it win
    // over the file's line in the next Save.
    m_Kinds[size_t(kind)] = {folder, ++m_nUses, true};
}

bool CDialogFolders::Read(const std::wstring& path)
{
    // Collected apart first, so that a failed read leaves the held folders as they are.
    std::vector<std::pair<size_t, wxString>> lines;
    if (!ReadFolderLines(path, &lines))
        return false;
    // Counting up in file order restores the order of use; of two lines for one kind the later
    // stays.
    for (const auto& [kind, folder] : lines)
        m_Kinds[kind] = {folder, ++m_nUses, false};
    // Clears the mark of kinds the file does not name as well; their folders stay held until a
    // later Save finds a line for them.
    for (SHeld& held : m_Kinds)
        held.chosen = false;
    return true;
}

bool CDialogFolders::Save(const std::wstring& path)
{
    // Another copy may have saved since this one last looked: the kinds not chosen here since
    // take the file's folders, in the file's order, and this run's choices come after them.
    std::vector<std::pair<size_t, wxString>> lines;
    // Works on a copy with use numbers dealt anew from 1. Example: Mesh (use 1, not chosen) and
    // Image (use 3, chosen) are held, and the file has lines for Mesh, then Text. Mesh first gets
    // 1, then the file's Mesh 2 and Text 3, and last Image 4; the lines are written as Mesh, Text,
    // Image.
    std::array<SHeld, kKinds> merged = m_Kinds;
    long long uses = 0;
    std::vector<size_t> order;
    for (size_t k = 0; k < kKinds; ++k)
        if (!m_Kinds[k].folder.empty())
            order.push_back(k);
    std::sort(order.begin(), order.end(), [this](size_t a, size_t b) { return m_Kinds[a].used < m_Kinds[b].used; });
    // Kinds that only this run holds keep their place before the file's lines.
    for (size_t k : order)
        if (!m_Kinds[k].chosen)
            merged[k].used = ++uses;
    // When the file cannot be read, this run's folders are merged with nothing and saved alone.
    if (ReadFolderLines(path, &lines))
        for (const auto& [kind, folder] : lines)
            if (!m_Kinds[kind].chosen)
                merged[kind] = {folder, ++uses, false};
    for (size_t k : order)
        if (m_Kinds[k].chosen)
            merged[k] = {m_Kinds[k].folder, ++uses, false};

    std::vector<size_t> saved;
    for (size_t k = 0; k < kKinds; ++k)
        if (!merged[k].folder.empty())
            saved.push_back(k);
    std::sort(saved.begin(), saved.end(), [&merged](size_t a, size_t b) { return merged[a].used < merged[b].used; });
    std::vector<std::string> out;
    for (size_t k : saved)
        out.push_back(std::string(kFolderKeys[k]) + " " + FolderSettingWord(merged[k].folder));
    // On failure the chosen marks stay, so the next save still puts this run's choices over the
    // file's.
    if (!QOR::SaveSettingLines(path, FolderKeys(), out))
        return false;
    // No entry of merged is marked chosen, so a kind follows the file again until its next Keep.
    m_Kinds = merged;
    m_nUses = uses;
    return true;
}

CDialogFolders& RunDialogFolders()
{
    static CDialogFolders folders;
    return folders;
}

EFileKind FileKindOfWildcard(const wxString& wildcard)
{
    const std::vector<EFileKind> kinds = KindsOfWildcard(wildcard);
    return kinds.empty() ? EFileKind::Other : kinds.front();
}

EFileKind FileKindOfPath(const wxString& path)
{
    EFileKind kind = EFileKind::Other;
    KindOfExtension(wxFileName(path).GetExt(), &kind);
    return kind;
}

wxString DialogStartFolder(EFileKind kind)
{
    const wxString& held = RunDialogFolders().Folder(kind);
    return IsExistingFolder(held) ? held : FallbackFolder();
}

wxString FileDialogStartFolder(const wxString& wildcard, const wxString& folder)
{
    if (IsExistingFolder(folder))
        return folder;
    std::vector<EFileKind> kinds = KindsOfWildcard(wildcard);
    if (kinds.empty())
        kinds.push_back(EFileKind::Other);
    const CDialogFolders& held = RunDialogFolders();
    const wxString* latest = nullptr;
    long long latestUse = -1;
    // A folder that is gone is passed over even when it is the latest: with Mesh used at 5 but
    // deleted and Image at 3, Image's folder is taken.
    for (EFileKind kind : kinds)
        if (IsExistingFolder(held.Folder(kind)) && (!latest || held.Use(kind) > latestUse)) {
            latest = &held.Folder(kind);
            latestUse = held.Use(kind);
        }
    return latest ? *latest : FallbackFolder();
}

void KeepFileDialogFolder(const wxString& wildcard, const wxArrayString& paths)
{
    if (paths.empty() || paths[0].empty())
        return;
    // A file of a kind the program does not know ("All files") counts for the dialog's kind.
    EFileKind kind = FileKindOfPath(paths[0]);
    if (kind == EFileKind::Other)
        kind = FileKindOfWildcard(wildcard);
    RunDialogFolders().Keep(kind, wxFileName(paths[0]).GetPath());
    SaveDialogFolders(SettingFilePath());
}

void KeepDialogFolder(EFileKind kind, const wxString& folder)
{
    if (folder.empty())
        return;
    RunDialogFolders().Keep(kind, folder);
    SaveDialogFolders(SettingFilePath());
}

bool ReadDialogFolders(const std::wstring& path)
{
    return RunDialogFolders().Read(path);
}

bool SaveDialogFolders(const std::wstring& path)
{
    return RunDialogFolders().Save(path);
}

void ForgetDialogFolders()
{
    // Assigning keeps the object itself, so references from RunDialogFolders stay valid; the use
    // counter starts again at 0.
    RunDialogFolders() = CDialogFolders();
}

std::string FolderSettingWord(const wxString& folder)
{
    static const char kHex[] = "0123456789ABCDEF";
    const wxScopedCharBuffer utf8 = folder.utf8_str();
    std::string word;
    for (size_t k = 0; k < utf8.length(); ++k) {
        // Unsigned, because a plain char above 0x7F can be negative and would index kHex out of
        // range. "a b%" becomes "a%20b%25", and the two bytes C3 A9 of one accented letter become
        // "%C3%A9".
        const unsigned char c = static_cast<unsigned char>(utf8.data()[k]);
        if (c <= ' ' || c >= 0x7f || c == '%' || c == ',' || c == ';') {
            word += '%';
            word += kHex[c >> 4];
            word += kHex[c & 15];
        } else {
            word += char(c);
        }
    }
    return word;
}

wxString FolderFromSettingWord(const std::string& word)
{
    std::string bytes;
    for (size_t k = 0; k < word.size(); ++k) {
        if (word[k] != '%') {
            bytes += word[k];
            continue;
        }
        // Both digits have to lie inside the word: in "a%2" k is 1 and 1 + 2 is not below 3, so
        // decoding fails. "%2C" gives 2 * 16 + 12 = 44, a comma.
        const int high = k + 2 < word.size() ? HexDigit(word[k + 1]) : -1;
        const int low = high >= 0 ? HexDigit(word[k + 2]) : -1;
        if (low < 0)
            return wxString();
        bytes += char(high * 16 + low);
        k += 2;
    }
    // The limit counts decoded bytes. A "%00" is refused because a path ends at a zero byte in
    // system calls.
    if (bytes.size() > kLongestFolder || std::memchr(bytes.data(), 0, bytes.size()))
        return wxString();
    // Invalid UTF-8 gives an empty text.
    return wxString::FromUTF8(bytes.data(), bytes.size());
}
