// The sample-rate dialog headless: the rate proposed from the site's newest logged data, the
// fixed list and what the dialog answers after the user confirms or picks.
#include "remote/sms_sample_rate_dialog.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "sharedfiles/record_file.h"
#include "suite/site_folders.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/fake_dialog_view.h"
#include "support/scratch_folder.h"

namespace {

using vt_test::FakeDialogView;
// Control id of the rate list, used by every test here to read and set the selection.
constexpr int kCombo = CSmsSampleRateDlg::kRateCombo;

// Fixture: fills a word table with the texts the dialog looks up by number, and makes the site
// folder of zone "Z1" and location "L7" under a scratch root.
class SmsSampleRateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Sized to 1000 so that every word number set below, up to 977, has its slot.
        vt_test::SizeEmptyTable(words_, 1000);
        for (auto [n, t] : {std::pair{193, "sec"},
                            {194, "min"},
                            {665, "hours"},
                            {972, "Sample rate"},
                            {973, "l1"},
                            {974, "l2"},
                            {975, "l3"},
                            {976, "l4"},
                            {977, "Rate:"},
                            {0, "OK"},
                            {1, "Cancel"}})
            words_.SetWord(t, static_cast<int>(std::string(t).size()), n);
        // The dialog reads texts through this global; TearDown clears it so that no later test
        // reaches the fixture's table after the fixture is gone.
        g_wordTable = &words_;
        std::string zone = "Z1", location = "L7";
        // site_ is the folder that the dialog's data folder and ids lead to, so the data files are
        // written there.
        BuildSiteFolderPathIn(root_.Path().string(), &zone, location, std::string(), site_);
        std::filesystem::create_directories(site_);
    }
    void TearDown() override { g_wordTable = nullptr; }

    // Logged-data part `part` of file set `number`, holding the rate record when given and
    // another record of the same series either way.
    void WriteDataFile(int number, int part, std::optional<std::array<std::uint8_t, 3>> rate) {
        char name[32];
        // For number 3 and part 1 the name is "A0003001.01H".
        std::snprintf(name, sizeof name, "A%04d001.%02dH", number, part);
        std::array<std::uint8_t, 4> other{1, 2, 3, 4};
        RecordRequest second{'A', 30, other.data(), 1, 4, 0, nullptr};
        // The rate request links to the other one through its last field, so both are written by
        // one call; without a rate only the other record is written.
        RecordRequest first{'A', 31, rate ? rate->data() : nullptr, 1, 3, 0, &second};
        CRecordFile file;
        ASSERT_EQ(
            file.WriteRecordList((std::filesystem::path(site_) / name).c_str(), rate ? &first : &second, 0),
            1);
    }
    // Runs the initialisation and answers the selected item's text and the dialog's rate.
    std::pair<std::string, int> Open(CSmsSampleRateDlg& dlg) {
        // Only the root is given; the dialog finds the site from it and the ids passed to its
        // constructor.
        dlg.SetDataFolder(root_.Path().string());
        EXPECT_TRUE(vt::InitialiseDialog(dlg, view_, g_wordTable));
        // The selected item's text is answered as well as the rate, so that each case checks what
        // the user sees against what the dialog answers.
        return {view_.GetItemText(kCombo, view_.GetSelection(kCombo)), dlg.GetSampleRate()};
    }

    vt_test::ScratchFolder root_;
    std::string site_;
    CWordTable words_;
    FakeDialogView view_ = FakeDialogView::FromTemplate("sms_sample_rate_dlg.xrc");
};

TEST_F(SmsSampleRateTest, ProposesTheRecordedRateWhenTheListOffersIt) {
    using Rate = std::array<std::uint8_t, 3>;
    struct File {
        int number, part;
        std::optional<Rate> rate;
    };
    // The rate bytes are seconds, minutes, hours: {0, 0, 6} is 6 hours, or 21600 s.
    const struct {
        const char* legend;
        std::vector<File> files;
        const char* shown;
        int rate;
    } cases[] = {
        {"no data files", {}, "15 min", 900},
        {"0 h 5 min 0 s", {{3, 1, Rate{0, 5, 0}}}, "5 min", 300},
        {"seconds, minutes and hours add up", {{3, 1, Rate{0, 0, 6}}}, "6 hours", 21600},
        {"the newest file set counts", {{2, 1, Rate{30, 0, 0}}, {5, 1, Rate{0, 2, 0}}}, "2 min", 120},
        {"the first part holding the record counts",
         {{4, 1, std::nullopt}, {4, 3, Rate{0, 0, 24}}, {4, 7, Rate{1, 0, 0}}},
         "24 hours",
         86400},
        // A rate the list lacks is not what the user would confirm: the shown 900 s is answered.
        {"7 s is not offered", {{1, 1, Rate{7, 0, 0}}}, "15 min", 900},
        {"a record of zeros", {{1, 1, Rate{0, 0, 0}}}, "15 min", 900},
    };
    // The rows are read as follows. The newest set wins (number 5 over 2, giving 120). Part 1 has
    // no record, so part 3's 24 hours counts and part 7 is ignored.
    for (const auto& c : cases) {
        // Each case starts from an empty site, so no file from an earlier case is read.
        std::filesystem::remove_all(site_);
        std::filesystem::create_directories(site_);
        for (const File& f : c.files) WriteDataFile(f.number, f.part, f.rate);
        // A fresh view per case, so that no selection is carried over from the previous one.
        view_ = FakeDialogView::FromTemplate("sms_sample_rate_dlg.xrc");
        CSmsSampleRateDlg dlg("Z1", "L7");
        const auto [shown, rate] = Open(dlg);
        EXPECT_EQ(shown, c.shown) << c.legend;
        EXPECT_EQ(rate, c.rate) << c.legend;
        EXPECT_EQ(view_.GetItemCount(kCombo), CSmsSampleRateDlg::kRateCount) << c.legend;
        // The static proposal must match what the opened dialog answers.
        EXPECT_EQ(CSmsSampleRateDlg::ProposedRate(root_.Path().string(), "Z1", "L7"), c.rate)
            << c.legend << ": what the editor holds levels for before the dialog is shown";
    }
}

TEST_F(SmsSampleRateTest, PickingAnItemAnswersItsSecondsAndOkEndsTheDialog) {
    CSmsSampleRateDlg dlg("Z1", "L7");
    Open(dlg);
    EXPECT_EQ(view_.caption, "Sample rate");
    EXPECT_EQ(view_.GetText(1169), "Rate:");
    EXPECT_EQ(view_.GetText(vt::kIdCancel), "Cancel");
    // Index 17 is the first hour item, 1 h, which is 3600 s.
    view_.SetSelection(kCombo, 17);
    dlg.OnCommand(view_, kCombo, vt::ControlEvent::SelectionChanged);
    EXPECT_EQ(dlg.GetSampleRate(), 3600);
    // An event from another control leaves the rate as it was.
    dlg.OnCommand(view_, CSmsSampleRateDlg::kIcon, vt::ControlEvent::SelectionChanged);
    EXPECT_EQ(dlg.GetSampleRate(), 3600) << "only the rate list changes the rate";
    dlg.OnOK(view_);
    EXPECT_EQ(view_.Ended(), vt::kIdOk);
}

// The ids are cut to 7 characters: "ABCDEFGH" becomes "ABCDEFG" and "1234567/.." becomes
// "1234567", which leads to the folder built here.
TEST_F(SmsSampleRateTest, IdsLongerThanSevenCharactersAreCut) {
    // The site of "Z1" and "L7" is found from ids with anything behind their 7th character.
    std::string zone = "ABCDEFG", location = "1234567";
    std::string folder;
    BuildSiteFolderPathIn(root_.Path().string(), &zone, location, std::string(), folder);
    std::filesystem::create_directories(folder);
    site_ = folder;
    WriteDataFile(1, 1, std::array<std::uint8_t, 3>{0, 10, 0});
    CSmsSampleRateDlg dlg("ABCDEFGH", "1234567/..");
    // {0, 10, 0} is 10 minutes, 600 s.
    EXPECT_EQ(Open(dlg).second, 600);
}

// The list has items 0 to 22: 0 to 7 in seconds up to 30, 8 to 16 in minutes up to 30, and 17 to
// 22 in hours up to 24. Indexes outside that range fail, leave both outputs at 0 and give an empty
// text.
TEST(SmsSampleRateList, RatesAndTheirTexts) {
    CWordTable words;
    vt_test::SizeEmptyTable(words, 1000);
    // One-letter unit words, so that the expected texts read "1 s", "1 m", "1 h".
    for (auto [n, t] : {std::pair{193, "s"}, {194, "m"}, {665, "h"}})
        words.SetWord(t, static_cast<int>(std::string(t).size()), n);
    g_wordTable = &words;
    const struct {
        int index;
        bool ok;
        int seconds;
        int unit;
        const char* text;
    } cases[] = {
        {-1, false, 0, 0, ""},          {0, true, 1, 193, "1 s"},      {7, true, 30, 193, "30 s"},
        {8, true, 60, 194, "1 m"},      {16, true, 1800, 194, "30 m"}, {17, true, 3600, 665, "1 h"},
        {22, true, 86400, 665, "24 h"}, {23, false, 0, 0, ""},
    };
    for (const auto& c : cases) {
        int seconds = 0, unit = 0;
        EXPECT_EQ(CSmsSampleRateDlg::RateAt(c.index, &seconds, &unit), c.ok) << c.index;
        EXPECT_EQ(seconds, c.seconds) << c.index;
        EXPECT_EQ(unit, c.unit) << c.index;
        EXPECT_EQ(CSmsSampleRateDlg::RateText(c.index), c.text) << c.index;
    }
    // Cleared so that no later test reads this local table after it is gone.
    g_wordTable = nullptr;
}

// The rate a question names is written as the list shows it; a rate the list does not offer
// is written in seconds.
TEST(SmsSampleRateList, ARateInSecondsIsWrittenAsTheListShowsIt) {
    CWordTable words;
    vt_test::SizeEmptyTable(words, 1000);
    for (auto [n, t] : {std::pair{193, "s"}, {194, "m"}, {665, "h"}})
        words.SetWord(t, static_cast<int>(std::string(t).size()), n);
    g_wordTable = &words;
    const std::pair<int, const char*> cases[] = {
        {1, "1 s"}, {900, "15 m"}, {7200, "2 h"}, {7, "7 s"}, {5400, "5400 s"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(CSmsSampleRateDlg::RateTextOf(seconds), text) << seconds;
    g_wordTable = nullptr;
}

}  // namespace
