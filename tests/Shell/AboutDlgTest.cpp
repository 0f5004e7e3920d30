/*
 * Checks how an edition name picks the web and mail address, then that a dialog built for an
 * edition shows them. The dialog test takes its expected texts from AboutContact, whose own values
 * the table test pins, so a wrong address fails there and a wrongly wired control fails in the
 * dialog test. Controls are found by type and told apart by their position among the dialog's
 * children, so reordering them in the dialog breaks these checks.
 */
#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "AboutDlg.h"
#include "Neb/NebIcons.h"
#include "ShellFixture.h"

namespace {

// Looks at direct children only, in the order the parent lists them; a control nested in a panel
// would not be found. The dynamic_cast also accepts classes derived from T.
template <class T>
std::vector<T*> ChildrenOf(wxWindow* parent)
{
    std::vector<T*> found;
    for (wxWindow* child : parent->GetChildren())
        if (auto* typed = dynamic_cast<T*>(child))
            found.push_back(typed);
    return found;
}

// "Jun 12 2020 20:37:49": month abbreviation, day, year, then the time of day.
bool IsBuildStamp(const std::string& text)
{
    const std::string pattern = "Aaa 99 9999 99:99:99";
    if (text.size() != pattern.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A, a and 9 stand for character classes, and the rest must match literally. Index 4 is
        // the tens digit of the day, which __DATE__ pads with a blank, so "Jun  2 2020 20:37:49"
        // passes too. Only the shape is checked: a day of 99 would pass.
        const bool ok = pattern[i] == 'A'   ? std::isupper(c)
                        : pattern[i] == 'a' ? std::islower(c)
                        : pattern[i] == '9' ? std::isdigit(c) || (i == 4 && c == ' ')
                                            : c == static_cast<unsigned char>(pattern[i]);
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

class AboutDialog : public CShellTest {};

TEST(AboutContact, PairsByExactEditionName)
{
    struct Case {
        const char* edition;
        const char* web;
        const char* mail;
    };
    const Case cases[] = {
        {"Wexlo", "www.example.org/wexlo", "wexlo@example.org"},
        {"VI3", "www.example.org/vi3", "vi3@example.org"},
        {"Polyward", "www.example.org/polyward", "polyward@example.org"},
        {"wexlo", "", "contact@example.org"},  // the comparison keeps case
        {"Polyward ", "", "contact@example.org"},
        {"", "", "contact@example.org"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition);
        const SAboutContact contact = AboutContact(c.edition);
        // EXPECT_STREQ tells a null pointer from "", so an unknown edition must give an empty web
        // address, not null.
        EXPECT_STREQ(contact.web, c.web);
        EXPECT_STREQ(contact.mail, c.mail);
    }
}

TEST_F(AboutDialog, ShowsTheEditionsContactsAndBuildTime)
{
    const wxBitmap logo = NebLogoBitmap();
    ASSERT_EQ(logo.GetWidth(), 48);
    ASSERT_EQ(logo.GetHeight(), 48);
    // One edition from the table above and one outside it, so the dialog is also built with the
    // fallback contact.
    for (const char* edition : {"Wexlo", "Another"}) {
        SCOPED_TRACE(edition);
        const SAboutContact contact = AboutContact(edition);
        Dlg_About dialog(nullptr, logo, edition);
        EXPECT_EQ(dialog.GetTitle(), "About");

        const auto links = ChildrenOf<wxHyperlinkCtrl>(&dialog);
        // The count is asserted first because the indexing below would otherwise run past the
        // vector.
        ASSERT_EQ(links.size(), 2u);
        EXPECT_EQ(links[0]->GetURL(), wxString("https://") + contact.web);
        EXPECT_EQ(links[1]->GetURL(), wxString("mailto:") + contact.mail);
        EXPECT_EQ(links[1]->GetLabel(), contact.mail);
        if (*contact.web) {
            EXPECT_EQ(links[0]->GetLabel(), contact.web);
        }

        const auto texts = ChildrenOf<wxStaticText>(&dialog);
        ASSERT_EQ(texts.size(), 4u);
        EXPECT_EQ(texts[0]->GetLabel(), edition);
        EXPECT_EQ(texts[1]->GetLabel(), "Website");
        EXPECT_EQ(texts[2]->GetLabel(), "Email");
        EXPECT_EQ(texts[3]->GetLabel(), "Built on");
        // Compared relative to a neighbouring label, since the base font size depends on the
        // desktop.
        EXPECT_EQ(texts[0]->GetFont().GetPointSize(), texts[1]->GetFont().GetPointSize() + 6);

        const auto buttons = ChildrenOf<wxButton>(&dialog);
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(buttons[0]->GetId(), wxID_OK);
        EXPECT_EQ(buttons[0]->GetLabel(), "&Ok");
        EXPECT_EQ(dialog.GetDefaultItem(), buttons[0]);

        const auto built = ChildrenOf<wxTextCtrl>(&dialog);
        ASSERT_EQ(built.size(), 1u);
        EXPECT_FALSE(built[0]->IsEditable());
        EXPECT_TRUE(IsBuildStamp(built[0]->GetValue().ToStdString())) << built[0]->GetValue();
        EXPECT_EQ(ChildrenOf<wxStaticBitmap>(&dialog).size(), 1u);
    }
}
