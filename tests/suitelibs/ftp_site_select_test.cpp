// The FTP-site chooser through the library's function: the sites of the list that have a host,
// never a password on screen, and the row of the list as the answer.
#include <gtest/gtest.h>

#include "platform/le_bytes.h"
#include "suite/ftp_site_list.h"
#include "suitelibs/ftp_site_select_dialog.h"
#include "suitelibs/suite_lib_fixture.h"
#include "suitelibs/suite_libraries.h"

namespace {

using suitelibtest::Bytes;
using suitelibtest::TaggedImage;
using suitelibtest::TextData;
using F = CFtpSiteSelectDlg;

// Fixture for the FTP-site tests. It writes a configuration and a site list, then points the
// global `g_suiteConfig` at the loaded configuration, which `AmbrelDLLDisplayFTPList` reads.
// `TearDown` clears that global before `config_` is destroyed with the fixture.
class FtpSiteSelectTest : public suitelibtest::SuiteLibTest {
protected:
    // Rows 3 and 7 hold sites; row 5 has a password and folder but no host.
    void SetUp() override {
        const std::string data = Folder("data");
        // Group 0 (kind 64) holds a leading byte, then the data folder padded to 150 bytes. The
        // site list is written into that same folder at the end of `SetUp`.
        WriteConfig(TaggedImage().Record(64, 0, TextData("\x01" + data, 150)));
        // One zeroed buffer holds every row, so a row that is never written has an empty host and
        // must stay out of the list.
        Bytes rows(CFtpSiteList::kRecordSize, 0);
        auto put = [&](int row, std::size_t at, std::size_t size, std::string_view text) {
            // Each field lies at `row * kRowSize + offset`; for example, row 3's host starts at `3
            // * kRowSize + kHost`.
            vt::le::PutText(rows, static_cast<std::size_t>(row) * CFtpSiteList::kRowSize + at, size, text);
        };
        put(3, CFtpSiteList::kHost, CFtpSiteList::kHostSize, "ftp.north.example");
        put(3, CFtpSiteList::kFolder, CFtpSiteList::kShortTextSize, "incoming");
        put(3, CFtpSiteList::kPassword, CFtpSiteList::kShortTextSize, "s3cret-north");
        // Row 5 has a folder and a password but no host, which tests that a host alone decides
        // whether a row is listed.
        put(5, CFtpSiteList::kFolder, CFtpSiteList::kShortTextSize, "orphan");
        put(5, CFtpSiteList::kPassword, CFtpSiteList::kShortTextSize, "s3cret-none");
        put(7, CFtpSiteList::kHost, CFtpSiteList::kHostSize, "ftp.south.example");
        put(7, CFtpSiteList::kPassword, CFtpSiteList::kShortTextSize, "s3cret-south");
        put(7, CFtpSiteList::kBaseUrl, CFtpSiteList::kBaseUrlSize, "https://south.example/up");
        // The rows are stored as record kind 84, tag 2, in "cvftplist.000", inside the data folder
        // that group 0 names.
        vt_test::WriteFile(data + "/cvftplist.000", TaggedImage().Record(84, 2, rows).Finish());
        // The configuration is loaded only after the list file exists on disk.
        config_ = LoadConfig();
        g_suiteConfig = config_.get();
    }
    void TearDown() override { g_suiteConfig = nullptr; }

    std::unique_ptr<CSuiteConfig> config_;
};

// Each case drives the dialog differently and expects the file row of the chosen site, or -1.
TEST_F(FtpSiteSelectTest, ListsTheSitesWithAHostAndAnswersTheirRow) {
    struct Case {
        const char* legend;
        std::function<void(vt_test::FakeDialogView&, vt::CDialogLogic&)> user;
        int answer;
    };
    const Case cases[] = {
        {"OK on the second site",
         [](auto& view, auto& logic) {
             // Setting the selection alone changes nothing in the logic; OK is enabled only after
             // `OnCommand` reports the change.
             view.SetSelection(F::kSiteList, 1);
             logic.OnCommand(view, F::kSiteList, vt::ControlEvent::SelectionChanged);
             EXPECT_TRUE(view.IsEnabled(vt::kIdOk));
             // List item 1 is the second site with a host, which is file row 7, so the answer is 7
             // and not 1.
             logic.OnOK(view);
         },
         7},
        {"double click on the first site",
         [](auto& view, auto& logic) {
             view.SetSelection(F::kSiteList, 0);
             // A double click ends the dialog with list item 0, which is row 3, without any OK
             // press.
             logic.OnCommand(view, F::kSiteList, vt::ControlEvent::DoubleClicked);
         },
         3},
        {"OK without a selection, then Cancel",
         [](auto& view, auto& logic) {
             logic.OnOK(view);
             // OK with nothing selected leaves the dialog open, so only Cancel can end it, and the
             // answer is -1.
             EXPECT_FALSE(view.Ended());
             logic.OnCancel(view);
         },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // `user_` is called by the fake UI each time the library shows a dialog. These checks run
        // before each case's own actions, so every case also proves the starting state.
        user_ = [&](vt_test::FakeDialogView& view, vt::CDialogLogic& logic) {
            EXPECT_FALSE(view.IsEnabled(vt::kIdOk));
            const auto& items = view.At(F::kSiteList).items;
            ASSERT_EQ(items.size(), 2u);
            // The text is the host, a space, then "/" and the folder. Row 7 has no folder, so its
            // host is followed by two spaces and the base URL.
            EXPECT_EQ(items[0].text, "ftp.north.example /incoming");
            EXPECT_EQ(items[1].text, "ftp.south.example  https://south.example/up");
            // No password, including the one on the hostless row 5, may appear in any item's text.
            for (const auto& item : items) EXPECT_EQ(item.text.find("s3cret"), std::string::npos);
            c.user(view, logic);
        };
        EXPECT_EQ(AmbrelDLLDisplayFTPList(nullptr), c.answer);
    }
}

TEST_F(FtpSiteSelectTest, WithoutAConfigurationNothingIsChosen) {
    // With no configuration, the chooser answers -1 and opens no dialog at all.
    g_suiteConfig = nullptr;
    EXPECT_EQ(AmbrelDLLDisplayFTPList(nullptr), -1);
    EXPECT_TRUE(ui_.Dialogs().empty());
}

}  // namespace
