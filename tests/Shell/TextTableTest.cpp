/*
 * Checks the two tables of English interface texts, kNebTexts and kVYTexts, first as plain data
 * and then through translation. The data tests pin counts, exact characters and positions, because
 * a text is addressed by its index. The translation tests fill arrays of wxString with
 * TranslateNebTexts and TranslateVYTexts, once without a catalogue and once with a small French
 * one that is built in memory and served by a loader. The translations object is global to
 * wxWidgets, so a scope object installs it before the arrays are filled and takes it away when the
 * test ends, even on an early return.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <wx/arrstr.h>
#include <wx/translation.h>

#include "Neb/NebTexts.h"
#include "VY/VYTexts.h"

namespace {

// One table with its length, so the same checks can loop over both. The name only goes into trace
// output.
struct TextTable {
    const char* name;
    const char* const* texts;
    int count;
};

const TextTable kNeb{"NEB", kNebTexts, kNebTextCount};
const TextTable kVY{"VY", kVYTexts, kVYTextCount};

// Compares characters, not pointers, so equal texts at different places are all found. The
// positions come out in ascending order, which the expected lists depend on; a text that is not in
// the table gives an empty vector.
std::vector<int> PositionsOf(const TextTable& table, const char* text)
{
    std::vector<int> positions;
    for (int k = 0; k < table.count; ++k)
        if (std::strcmp(table.texts[k], text) == 0)
            positions.push_back(k);
    return positions;
}

// A gettext binary catalogue (.mo) in memory: little-endian header, the two offset tables,
// then the zero-terminated strings. Entry 0 is the catalogue header naming the charset.
std::string MakeCatalogue(std::vector<std::pair<std::string, std::string>> entries)
{
    // The parameter is a copy, so the caller's list, which the French test reads again for its
    // expected texts, does not gain this entry.
    entries.insert(entries.begin(), {"", "Content-Type: text/plain; charset=UTF-8\n"});
    const auto n = static_cast<std::uint32_t>(entries.size());
    // The header is seven 32-bit words, 28 bytes, and an entry of either table is a length and an
    // offset, 8 bytes. The French test has six texts plus the header entry, so n is 7, the second
    // table starts at 28 + 56 = 84 and the first string at 84 + 56 = 140.
    const std::uint32_t origTable = 28, transTable = origTable + 8 * n;
    std::uint32_t stringOffset = transTable + 8 * n;
    std::string head, origEntries, transEntries, strings;
    // Writes the low byte first by shifting, so the result does not depend on the byte order of
    // the host: 28 becomes 1C 00 00 00.
    auto put = [](std::string& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    // The stored length leaves out the terminating zero while the running offset counts it: a text
    // of 3 bytes at offset 200 puts the next one at 204. The offset must be written before it is
    // advanced.
    auto addString = [&](std::string& table, const std::string& s) {
        put(table, static_cast<std::uint32_t>(s.size()));
        put(table, stringOffset);
        strings += s;
        strings.push_back('\0');
        stringOffset += static_cast<std::uint32_t>(s.size() + 1);
    };
    // Both loops walk the entries in the same order, since entry i of the first table is paired
    // with entry i of the second by position alone.
    for (const auto& [msgid, msgstr] : entries)
        addString(origEntries, msgid);
    for (const auto& [msgid, msgstr] : entries)
        addString(transEntries, msgstr);
    // Magic number, revision, entry count, offsets of the two tables, then an empty hash table:
    // size 0 and its offset. The header is put together last because stringOffset points past the
    // last string only after both loops.
    for (std::uint32_t v : {0x950412deu, 0u, n, origTable, transTable, 0u, stringOffset})
        put(head, v);
    // The parts must be joined in this order, as the offsets above were computed for it.
    return head + origEntries + transEntries + strings;
}

// Serves one in-memory catalogue as domain "XA" in French.
class CMemoryLoader : public wxTranslationsLoader {
public:
    explicit CMemoryLoader(std::string catalogue) : m_catalogue(std::move(catalogue)) {}

    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString& lang) override
    {
        // A null result tells wxTranslations that there is no such catalogue.
        if (domain != "XA" || lang != "fr")
            return nullptr;
        // The buffer borrows the bytes and does not copy them, so they have to stay alive in
        // m_catalogue while it is read.
        return wxMsgCatalog::CreateFromData(
            wxScopedCharBuffer::CreateNonOwned(m_catalogue.data(), m_catalogue.size()), domain);
    }

    // wxTranslations uses this list to choose a language, so it has to agree with what LoadCatalog
    // accepts.
    wxArrayString GetAvailableTranslations(const wxString& domain) const override
    {
        wxArrayString languages;
        if (domain == "XA")
            languages.Add("fr");
        return languages;
    }

private:
    std::string m_catalogue;
};

// Installs a translations object for the test's lifetime and removes it afterwards.
class CTranslationsScope {
public:
    // wxTranslations::Set takes ownership and deletes the object it replaces, so the argument must
    // come from new or be null.
    explicit CTranslationsScope(wxTranslations* translations) { wxTranslations::Set(translations); }
    ~CTranslationsScope() { wxTranslations::Set(nullptr); }
    // A copy would remove the installed object at its own end, while the first scope is still in
    // use.
    CTranslationsScope(const CTranslationsScope&) = delete;
    CTranslationsScope& operator=(const CTranslationsScope&) = delete;
};

// Output array with one slot for each text: index k here belongs to kNebTexts[k].
struct NebTable {
    wxString text[kNebTextCount];
};
struct VYTable {
    wxString text[kVYTextCount];
};

}  // namespace

TEST(TextTable, CountsAndDistinctMessageIds)
{
    // Adding or removing an entry shifts the index of each text after it, so the sizes are pinned.
    EXPECT_EQ(std::size(kNebTexts), 286u);
    EXPECT_EQ(std::size(kVYTexts), 567u);

    // Each distinct English text is one catalogue message id.
    struct Case { TextTable table; size_t distinct; };
    // The 286 NEB entries hold 237 different texts, so 49 are repeats; for VY it is 567 - 442 =
    // 125.
    for (const Case& c : {Case{kNeb, 237}, Case{kVY, 442}}) {
        SCOPED_TRACE(c.table.name);
        std::set<std::string> distinct;
        for (int k = 0; k < c.table.count; ++k) {
            SCOPED_TRACE(k);
            const char* text = c.table.texts[k];
            // An assertion and not an expectation, because strlen below would read through the
            // null pointer.
            ASSERT_NE(text, nullptr);
            EXPECT_GT(std::strlen(text), 0u);
            for (const char* p = text; *p; ++p) {
                // Where char is signed, a byte of 0x80 or more is negative and fails the first
                // comparison; where it is unsigned, it fails the second.
                const bool printable = *p >= 0x20 && *p < 0x7F;
                EXPECT_TRUE(printable || *p == '\n' || *p == '\t') << "byte " << int(*p);
            }
            distinct.insert(text);
        }
        EXPECT_EQ(distinct.size(), c.distinct);
    }
}

TEST(TextTable, TrickyTextsAreExact)
{
    struct Case { const TextTable* table; int k; const char* text; };
    // These texts hold details that are easy to lose: tabs before accelerators, blank lines, two
    // blanks after "No:", a blank at the end, "&&". One changed character makes a different
    // message id.
    const Case cases[] = {
        {&kNeb, 0, "Data receiver"},
        {&kNeb, 7, "This figure has been selected for further processing.\n\nFinish selection by "
                   "clicking figures of interest.\n\nOr press <ESC> to cancel the selection process."},
        {&kNeb, 21, "Failed to open: "},
        {&kNeb, 22, "Export images to a separate folder?\n\nYes: export to a separate folder.\n\n"
                    "No:  export to the original folder(s)."},
        {&kNeb, 26, "&New\tCtrl+N"},
        {&kNeb, 32, "Invoke 2D window\tU"},
        {&kNeb, 45, "2-value Histogram"},
        {&kNeb, 64, "Exit\tCtrl+Q"},
        {&kNeb, 65, "Exit all\tCtrl+Shift+Q"},
        {&kNeb, 104, "Orthogonal / Perspective projection\tF1"},
        {&kNeb, 133, "x"},
        {&kNeb, 134, "+"},
        {&kNeb, 192, "1 : 1"},
        {&kNeb, 197, "Left -\tCtrl+2"},
        {&kNeb, 265, "R&uler"},
        {&kNeb, 272, "Delete all\tCtrl+Back"},
        {&kNeb, 274, "Duplicate\tIns"},
        {&kNeb, 275, "Delete\tBack"},
        {&kNeb, 285, "Rozod arar urara"},
        {&kVY, 0, "Press Ctrl + Left or + Right to change color map"},
        {&kVY, 3, "This image has been selected for further processing.\n\nFinish selection by "
                  "clicking images of interest.\n\nOr press <ESC> to cancel the selection process."},
        {&kVY, 17, "Failed to open: "},
        {&kVY, 18, "BMP image|*.bmp|JPEG image|*.jpg|PNG image|*.png|TIFF (RGB 24-bit) image|*.tif|"
                   "TIFF (gray 16-bit) image|*.tiff|1-byte pixel image (*.u8)|*.u8|"
                   "2-byte pixel image (*.u16)|*.u16|Float image (*.flt)|*.flt"},
        {&kVY, 19, "Fit inner or outer region?\n\nYes: inner.  No: outer."},
        {&kVY, 21, "Export images to a separate folder?\n\nYes: export to a separate folder.\n\n"
                   "No:  export to the original folder(s)."},
        {&kVY, 33, "Please make sure Quill.exe is running.\n\nYes: remind me again next time.\n\n"
                   "No:  do not remind any more."},
        {&kVY, 53, "DICOM image"},
        {&kVY, 80, "C&amera"},
        {&kVY, 97, "Exit\tCtrl+Q"},
        {&kVY, 98, "Exit all\tCtrl+Shift+Q"},
        {&kVY, 131, "Join <left, right>"},
        {&kVY, 132, "Join <top. bottom>"},
        {&kVY, 189, "Image correlation (&DIC)"},
        {&kVY, 259, "Img1 + Img2\t+"},
        {&kVY, 262, "Img1 / Img2\t/"},
        {&kVY, 395, "Height map\tCtrl+H"},
        {&kVY, 421, "AOTF (Gooch && Housego)"},
        {&kVY, 432, "AOTF (Gooch && Housego)"},
        {&kVY, 525, "Duplicate\tIns"},
        {&kVY, 526, "Delete\tBack"},
        {&kVY, 541, "Delete all\tCtrl+Back"},
        {&kVY, 547, "Ovrin (&Z)"},
        {&kVY, 566, "About"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table->name) + " " + std::to_string(c.k));
        EXPECT_STREQ(c.table->texts[c.k], c.text);
    }
}

TEST(TextTable, SharedTextsKeepOnePositionPerPlace)
{
    struct Case { const TextTable* table; const char* text; std::vector<int> positions; };
    const Case cases[] = {
        {&kNeb, "Show / Hide", {108, 113, 116, 122, 143, 160, 171}},
        {&kNeb, "Enable / Disable", {119}},
        {&kNeb, "Point cloud", {49, 61, 80}},
        {&kVY, "Flip <left, right>", {91, 129, 288, 477}},
        {&kVY, "Join <top. bottom>", {132, 291, 481}},
        {&kVY, "Stop", {82, 558}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table->name) + " " + c.text);
        // The whole list is compared, so a lost or an added repeat fails as well as a shifted one.
        EXPECT_EQ(PositionsOf(*c.table, c.text), c.positions);
    }
    // The instrument labels are ours: each names its own instrument.
    for (int k : {548, 550, 552, 554, 555}) {
        SCOPED_TRACE(k);
        // The search also finds the entry itself, so a size of 1 means that no other entry has
        // this text.
        EXPECT_EQ(PositionsOf(kVY, kVYTexts[k]).size(), 1u);
    }
}

TEST(TextTable, WithoutCatalogueEveryEntryIsEnglish)
{
    // First no translations object at all, then one with no catalogue loaded.
    for (bool withTranslations : {false, true}) {
        SCOPED_TRACE(withTranslations);
        CTranslationsScope scope(withTranslations ? new wxTranslations : nullptr);
        // New arrays in each pass, so texts left from the first pass cannot hide slots that the
        // second one fails to fill.
        NebTable neb;
        VYTable vy;
        TranslateNebTexts(neb.text);
        TranslateVYTexts(vy.text);
        for (int k = 0; k < kNebTextCount; ++k)
            EXPECT_EQ(neb.text[k].utf8_string(), kNebTexts[k]) << "NEB " << k;
        for (int k = 0; k < kVYTextCount; ++k)
            EXPECT_EQ(vy.text[k].utf8_string(), kVYTexts[k]) << "VY " << k;
        EXPECT_EQ(neb.text[26], wxString("&New\tCtrl+N"));
        EXPECT_EQ(vy.text[17], wxString("Failed to open: "));
    }
}

TEST(TextTable, CatalogueTranslatesEveryPlaceOfItsTexts)
{
    const std::vector<std::pair<std::string, std::string>> french = {
        {"Show / Hide", "Afficher / Masquer"},
        {"&New\tCtrl+N", "&Nouveau\tCtrl+N"},
        {"Flip <left, right>", "Miroir <gauche, droite>"},
        {"Failed to open: ", "\xC3\x89" "chec de l'ouverture : "},
        {"AOTF (Gooch && Housego)", "AOTF (Gooch && Housego) FR"},
        {"New", "Nouveau"},  // differs from "&New\tCtrl+N": must not touch it
    };
    auto* translations = new wxTranslations;
    // The loader, which the translations object then owns, and the language must be set before
    // AddCatalog, which asks the loader for the catalogue in that language.
    translations->SetLoader(new CMemoryLoader(MakeCatalogue(french)));
    translations->SetLanguage("fr");
    CTranslationsScope scope(translations);
    ASSERT_TRUE(translations->AddCatalog("XA"));

    // Matches the whole text, as a catalogue lookup does, and falls back to the English text when
    // there is no pair for it.
    auto expected = [&](const char* english) {
        for (const auto& [msgid, msgstr] : french)
            if (msgid == english)
                return msgstr;
        return std::string(english);
    };
    NebTable neb;
    VYTable vy;
    for (int pass = 0; pass < 2; ++pass) {  // a second switch gives the same table
        SCOPED_TRACE(pass);
        TranslateNebTexts(neb.text);
        TranslateVYTexts(vy.text);
        for (int k = 0; k < kNebTextCount; ++k)
            EXPECT_EQ(neb.text[k].utf8_string(), expected(kNebTexts[k])) << "NEB " << k;
        for (int k = 0; k < kVYTextCount; ++k)
            EXPECT_EQ(vy.text[k].utf8_string(), expected(kVYTexts[k])) << "VY " << k;
    }
    for (int k : {108, 113, 116, 122, 143, 160, 171})
        EXPECT_EQ(neb.text[k], wxString::FromUTF8("Afficher / Masquer")) << k;
    EXPECT_EQ(neb.text[26], wxString::FromUTF8("&Nouveau\tCtrl+N"));
    EXPECT_EQ(vy.text[17], wxString::FromUTF8("\xC3\x89" "chec de l'ouverture : "));
}
