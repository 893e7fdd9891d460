// The alarm editor against a fake view built from its template and a fake page host: the
// pages and categories per logger, the rights on OK and Save, what OK, Save and Cancel leave in
// the main model, the alarm list's texts, and the stored configurations of the site loaded and
// deleted from the tree.
#include "editor/alarm_editor_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/alarm_entry_dialog.h"
#include "editor/alarm_levels.h"
#include "editor/telephone_pages.h"
#include "logger/alarm_config.h"
#include "logger/session_records.h"
#include "logger/setup_layout.h"
#include "logger/stored_alarm_config.h"
#include "platform/services.h"
#include "platform/ui_services.h"
#include "suite/records_test_support.h"
#include "suite/user_session.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/fake_dialog_view.h"
#include "support/scratch_folder.h"

namespace {

using editor::EditorPageKind;
using vt_test::FakeDialogView;
using Dlg = CAlarmEditorDlg;
using Kinds = std::vector<EditorPageKind>;

// One-letter aliases keep the expected page lists in the cases below short, as in {L, T, C, P, R}.
constexpr auto L = EditorPageKind::Levels;
constexpr auto T = EditorPageKind::Telephones;
constexpr auto C = EditorPageKind::Comments;
constexpr auto P = EditorPageKind::Profiles;
constexpr auto R = EditorPageKind::Report;

// A page made by a factory: no template of its own.
class StandInPage final : public vt::CDialogLogic {
public:
    // Keeps the pointer, not a copy; the only caller passes a string literal, which outlives the
    // page.
    explicit StandInPage(const char* name) : name_(name) {}
    const char* TemplateName() const override { return name_; }
    // Does nothing at start-up, so the view the host gives it stays as made.
    bool OnInitDialog(vt::IDialogView&) override { return true; }

private:
    const char* name_;
};

// Makes each page's fake view from its template and keeps which pages are shown.
class FakePageHost final : public editor::IEditorPageHost {
public:
    vt::IDialogView* CreatePage(vt::IDialogView&, vt::CDialogLogic& page,
                                const vt::ControlRect& where) override {
        // Only these three template names have template files; any other name falls through to an
        // empty view.
        static const std::map<std::string, std::string> files = {{"dialog139", "levels_page.xrc"},
                                                                 {"dialog140", "telephone_page.xrc"},
                                                                 {"dialog141", "comments_page.xrc"}};
        auto file = files.find(page.TemplateName());
        auto view = std::make_unique<FakeDialogView>(
            file != files.end() ? FakeDialogView::FromTemplate(file->second) : FakeDialogView());
        vt::InitialiseDialog(page, *view, g_wordTable);
        places.push_back(where);
        views.push_back(std::move(view));
        // Every page starts hidden, and only ShowPage changes that, so Shown() reports just what
        // the dialog chose to show.
        shown[views.back().get()] = false;
        return views.back().get();
    }
    // Takes a view made elsewhere, such as the report view the fixture owns, and records its place
    // and hidden state. Ownership stays with whoever made it, so the view is not added to views.
    vt::IDialogView* AdoptPage(vt::IDialogView& page, const vt::ControlRect& where) override {
        places.push_back(where);
        shown[&page] = false;
        return &page;
    }
    void ShowPage(vt::IDialogView& page, bool show) override { shown[&page] = show; }
    // Keeps only the number of pages passed, which the tests compare with the page count.
    void AnchorControls(vt::IDialogView&, std::span<vt::IDialogView* const> pages) override {
        anchored = static_cast<int>(pages.size());
    }
    // The kinds of the pages shown now.
    Kinds Shown(const Dlg& dlg) const {
        Kinds out;
        for (EditorPageKind k : dlg.PageKinds())
            if (shown.at(dlg.PageView(k))) out.push_back(k);
        return out;
    }

    std::vector<std::unique_ptr<FakeDialogView>> views;
    std::vector<vt::ControlRect> places;
    std::map<vt::IDialogView*, bool> shown;
    // Stays -1 until AnchorControls runs, so a call that was never made differs from one made with
    // no pages.
    int anchored = -1;
};

class AlarmEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The table is sized before any word is set, and every word number set below is under
        // 1100.
        vt_test::SizeEmptyTable(words_, 1100);
        const std::pair<int, const char*> words[] = {
            {793, "%d of %d"}, {799, "Levels"},        {800, "Telephones"}, {801, "Comments"},
            {802, "Profiles"}, {841, "Report"},        {838, "Alarms"},     {1016, "Stored"},
            {1020, "Delete"},  {1022, "Delete this?"}, {944, "Discard?"},   {1028, "on"},
            {1029, "off"},     {979, "OK Upload"},     {978, "Save"},       {1015, "Load:"},
            {790, "No."},      {386, "Channel"},       {171, "Type"},       {791, "Telephone"},
            {792, "Counts"}};
        // The length is passed as the text's size, without the terminator.
        for (auto [n, text] : words) words_.SetWord(text, static_cast<int>(std::string(text).size()), n);
        // The dialogs read this global table, and TearDown clears it so no later test sees a table
        // that has gone.
        g_wordTable = &words_;
        main_.ApplyLoggerType(1, 0);  // quarter-hour profiles
        main_.SetSite("ZN01", "North", "042", "Pump station");
        // Stored configurations are written under the scratch folder, so each test starts with
        // none.
        context_.services.dataFolder = data_;
        // Records the profiles flag and telephone number 0 of the main model as the upload sees
        // it. Tests use this to check that OK copied the edits back before the flow ran. The
        // return value is whatever uploadAnswer_ holds.
        context_.upload = [this](bool profiles) {
            uploads_.push_back(profiles);
            uploadedNumber_ = main_.GetTelephoneNumber(0);
            return uploadAnswer_;
        };
        // Counts the call and stores the main model as configuration 4 with the comment "saved". A
        // result of 1 means success, which is why the stored tree then lists "4: saved".
        context_.save = [this] {
            ++saves_;
            return SaveStoredConfig(main_, 4, "saved", data_.c_str()) == 1;
        };
        factories_.profile = [this](CAlarmConfig&, int family, editor::CShownValues) {
            families_.push_back(family);
            return editor::EditorPage{std::make_unique<StandInPage>("profile"), {}, {}};
        };
        // The report page makes its own window.
        factories_.report = [this](CAlarmConfig&) {
            editor::EditorPage page;
            // Each call replaces reportView_, so it holds the view of the most recently opened
            // editor only.
            page.makeWindow = [this](vt::IDialogView&) -> vt::IDialogView* {
                reportView_ = std::make_unique<FakeDialogView>();
                return reportView_.get();
            };
            return page;
        };
    }
    // Cleared so the global never points at this fixture's table after the test ends.
    void TearDown() override { g_wordTable = nullptr; }

    std::unique_ptr<Dlg> Open() {
        auto dlg = std::make_unique<Dlg>(context_, host_, factories_);
        // view_ is rebuilt from the template on every Open, so checks after a second Open read the
        // second dialog's controls.
        view_ = FakeDialogView::FromTemplate("alarm_editor_dlg.xrc");
        vt::InitialiseDialog(*dlg, view_, g_wordTable);
        return dlg;
    }
    // Item texts in list order, root included for trees.
    static std::vector<std::string> Texts(const FakeDialogView& view, int control) {
        std::vector<std::string> out;
        for (const auto& item : view.At(control).items) out.push_back(item.text);
        return out;
    }
    // Copies the main model, changes only telephone 0, and stores the copy under number with the
    // given comment. SaveStoredConfig answers 1 on success, and an ASSERT failing here returns
    // only from Store.
    void Store(int number, const char* comment, const char* telephone0) {
        CAlarmConfig stored;
        stored.CopyFrom(main_);
        ASSERT_TRUE(stored.SetTelephoneNumber(0, telephone0));
        ASSERT_EQ(SaveStoredConfig(stored, number, comment, data_.c_str()), 1);
    }
    // Sets the selection and then sends SelectionChanged, as a user's click would.
    void ChooseCategory(Dlg& dlg, int item) {
        view_.SetSelection(Dlg::kCategoryTree, item);
        dlg.OnCommand(view_, Dlg::kCategoryTree, vt::ControlEvent::SelectionChanged);
    }

    vt_test::ScratchFolder folder_;
    // Declared after folder_ so the folder exists when data_ is built from it, since members
    // initialise in declaration order.
    std::string data_ = folder_ / "data";
    CWordTable words_;
    CAlarmConfig main_;
    SessionRecord session_{};
    // Declared after main_ and session_, which it is given, so both are built first.
    editor::AlarmEditorContext context_{main_, session_, nullptr, {}, false, {}, {}};
    editor::EditorPageFactories factories_;
    FakePageHost host_;
    FakeDialogView view_;
    vt::FakeUiServices ui_;
    // Declared after ui_, so the fake UI services are in place for the fixture's lifetime.
    vt::ScopedServices services_{nullptr, nullptr, &ui_};
    std::vector<bool> uploads_;
    std::string uploadedNumber_;
    // Uploads succeed unless a test says otherwise.
    bool uploadAnswer_ = true;
    int saves_ = 0;
    std::vector<int> families_;
    std::unique_ptr<FakeDialogView> reportView_;
};

TEST_F(AlarmEditorTest, PagesAndCategoriesFollowTheLoggerAndTheSite) {
    using Img = LoggerInfoImage;
    struct Case {
        const char* legend;
        int loggerType;
        bool hourlyFlag;
        bool reportWanted;
        const char* locationId;
        Kinds pages;
        std::vector<std::string> tree;  // under the root
        std::vector<int> familiesAsked;
        // The flag the upload flow receives when OK is pressed.
        bool profilesAtOk;
        // Sixteen rows for most loggers and six for the memory loggers (types 14 and 15).
        int alarmRows;
    };
    const Case cases[] = {
        {"quarter-hour logger with report",
         1,
         false,
         true,
         "042",
         {L, T, C, P, R},
         {"Levels", "Profiles", "Telephones", "Comments", "Report"},
         {1},
         true,
         16},
        {"hourly logger",
         56,
         true,
         false,
         "042",
         {L, T, C, P},
         {"Levels", "Profiles", "Telephones", "Comments"},
         {2},
         true,
         16},
        {"logger without profiles",
         56,
         false,
         false,
         "042",
         {L, T, C},
         {"Levels", "Telephones", "Comments"},
         {},
         false,
         16},
        // The eight-point page is there, yet the upload is told there are no profiles. An SMS
        // upload sends the telephone numbers and the comment too, so their pages are listed.
        {"memory logger",
         14,
         false,
         false,
         "042",
         {L, T, C, P},
         {"Levels", "Profiles", "Telephones", "Comments"},
         {3},
         false,
         6},
        {"memory logger, second variant",
         15,
         false,
         false,
         "042",
         {L, T, C, P},
         {"Levels", "Profiles", "Telephones", "Comments"},
         {3},
         false,
         6},
        {"report wanted, no location id",
         1,
         false,
         true,
         "",
         {L, T, C, P},
         {"Levels", "Profiles", "Telephones", "Comments"},
         {1},
         true,
         16},
    };
    // The cases share one fixture, so each case sets the logger, flags and site again and clears
    // what the last case recorded.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.legend);
        main_.ApplyLoggerType(k.loggerType, 0);
        auto& flags = main_.Image().block[Img::kSetupFlags];
        // Sets or clears only the hourly-profiles bit and leaves the other setup flags as the
        // logger type left them.
        flags =
            k.hourlyFlag ? (flags | Img::kSetupFlagHourlyProfiles) : (flags & ~Img::kSetupFlagHourlyProfiles);
        main_.SetSite("ZN01", "North", k.locationId, "Pump station");
        context_.reportWanted = k.reportWanted;
        families_.clear();
        uploads_.clear();
        // A fresh host, so places, views and the anchored count do not carry over from the
        // previous case's editor.
        host_ = FakePageHost();

        auto dlg = Open();
        EXPECT_EQ(dlg->PageKinds(), k.pages);
        EXPECT_EQ(families_, k.familiesAsked);
        EXPECT_EQ(host_.places.size(), k.pages.size());
        // The report view exists exactly when the report page is the last page.
        EXPECT_EQ(reportView_ != nullptr, k.pages.back() == R);
        if (reportView_) {
            EXPECT_EQ(dlg->PageView(R), reportView_.get());
        }
        // Reset so the next case starts with no report view.
        reportView_.reset();
        // Every page is anchored, the report page included.
        EXPECT_EQ(host_.anchored, static_cast<int>(k.pages.size()));
        EXPECT_EQ(view_.GetItemCount(Dlg::kPageStrip), static_cast<int>(k.pages.size()));
        const auto tree = Texts(view_, Dlg::kCategoryTree);
        ASSERT_FALSE(tree.empty());
        // Item 0 is the root. The tree puts Profiles second, while the page order puts it fourth.
        EXPECT_EQ(std::vector<std::string>(tree.begin() + 1, tree.end()), k.tree);
        EXPECT_EQ(host_.Shown(*dlg), Kinds{L}) << "the levels page shows first";
        // The page placeholder control stays hidden once the pages are placed.
        EXPECT_FALSE(view_.IsShown(Dlg::kPagePlace));
        EXPECT_EQ(view_.GetItemCount(Dlg::kAlarmList), k.alarmRows);
        const auto& columns = view_.At(Dlg::kAlarmList).columns;
        ASSERT_EQ(columns.size(), 5u);
        // The memory loggers' six-row list has no telephone column header.
        EXPECT_EQ(columns[3].header, k.alarmRows == 6 ? "" : "Telephone");

        dlg->OnOK(view_);
        // OK runs the upload once; the memory loggers pass false even though their profile page
        // exists.
        EXPECT_EQ(uploads_, std::vector<bool>{k.profilesAtOk});
    }
}

TEST_F(AlarmEditorTest, ChoosingACategoryShowsItsPageAndNamesItInTheTitle) {
    context_.reportWanted = true;
    auto dlg = Open();
    // The title is "Alarms ", then zone id and location id joined ("ZN01" + "042"), then " : " and
    // the chosen category.
    EXPECT_EQ(view_.caption, "Alarms ZN01042 : Levels");
    EXPECT_TRUE(view_.At(Dlg::kCategoryTree).items[0].bold);
    // Item 0 is the root and item 1 is Levels, so both show the levels page. Item 5 is Report,
    // listed because reportWanted is set and the site has a location id.
    const std::pair<int, Kinds> choices[] = {{2, {P}}, {5, {R}}, {3, {T}}, {4, {C}}, {0, {L}}, {1, {L}}};
    for (auto [item, shown] : choices) {
        ChooseCategory(*dlg, item);
        EXPECT_EQ(host_.Shown(*dlg), shown) << "item " << item;
        EXPECT_EQ(view_.caption, "Alarms ZN01042 : " + view_.GetItemText(Dlg::kCategoryTree, item));
    }
    // With empty zone and location ids the site part of the title drops out entirely.
    main_.SetSite("ZN01", "North", "", "");
    auto withoutSite = Open();
    EXPECT_EQ(view_.caption, "Alarms : Levels");
}

TEST_F(AlarmEditorTest, AModelThatNeverHadASiteShowsAnEmptySite) {
    // A download may run before any site was chosen: the model's site texts are then unset,
    // not empty, and the editor shows them as an empty site.
    main_.SetSite(nullptr, nullptr, nullptr, nullptr);
    // Unset here means a null pointer, not an empty string.
    ASSERT_EQ(main_.GetZoneId(), nullptr);
    context_.reportWanted = true;
    auto dlg = Open();
    EXPECT_EQ(dlg->PageKinds(), (Kinds{L, T, C, P})) << "no report without a site";
    EXPECT_EQ(view_.caption, "Alarms : Levels");
    // With no site there is nothing to list, and the label stays disabled.
    EXPECT_EQ(view_.GetItemCount(Dlg::kStoredTree), 0);
    EXPECT_FALSE(view_.IsEnabled(Dlg::kStoredLabel));
    ChooseCategory(*dlg, 2);
    EXPECT_EQ(view_.caption, "Alarms : Profiles");
    // Save runs the flow (which refuses a model without a site) and lists nothing.
    dlg->OnCommand(view_, Dlg::kSaveButton, vt::ControlEvent::Clicked);
    // The save flow still runs once even though it stores nothing.
    EXPECT_EQ(saves_, 1);
    EXPECT_EQ(view_.GetItemCount(Dlg::kStoredTree), 0);
}

// A rights file of this program's module granting upload and save as given.
class EditorRightsTest : public AlarmEditorTest {};

TEST_F(EditorRightsTest, MissingRightsDisableTheirButtons) {
    struct Case {
        const char* legend;
        // A missing value stands for no logon in force, which leaves both buttons enabled.
        std::optional<std::pair<int, int>> rights;  // upload, save; none: no rights loaded
        bool ok;
        bool save;
    };
    const Case cases[] = {
        {"no logon in force", std::nullopt, true, true},   {"both rights", std::pair{1, 1}, true, true},
        {"no upload right", std::pair{0, 1}, false, true}, {"no save right", std::pair{1, 0}, true, false},
        {"neither", std::pair{0, 0}, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.legend);
        // Each case gets its own folder, so no rights file from an earlier case is read.
        vt_test::ScratchFolder rightsFolder;
        CUserSession session;
        if (k.rights) {
            // A zeroed rights record with three flag bytes written just after its text part: 1,
            // then the upload right, then the save right.
            std::vector<std::uint8_t> record(CUserSession::kRightsRecordSize, 0);
            const std::uint8_t flags[] = {1, static_cast<std::uint8_t>(k.rights->first),
                                          static_cast<std::uint8_t>(k.rights->second)};
            std::memcpy(record.data() + CUserSession::kRightsTextSize, flags, sizeof flags);
            // Record id 5 is the one LoadRights is asked to read below, and a result of 1 means
            // the rights loaded.
            ASSERT_TRUE(records_test::AddRecord(rightsFolder / "vantrix.prf", CUserSession::kRightsRecordKind,
                                                5, record));
            ASSERT_EQ(session.LoadRights(rightsFolder.Path().c_str(), 5), 1);
            context_.rights = &session;
        } else {
            context_.rights = nullptr;
        }
        auto dlg = Open();
        EXPECT_EQ(view_.IsEnabled(vt::kIdOk), k.ok);
        EXPECT_EQ(view_.IsEnabled(Dlg::kSaveButton), k.save);
        // Cleared before session goes out of scope, so the context never keeps a pointer to a
        // destroyed session.
        context_.rights = nullptr;
    }
}

TEST_F(AlarmEditorTest, OkCopiesBackAndClosesOnlyAfterAGoodUpload) {
    ASSERT_TRUE(main_.SetTelephoneNumber(0, "111"));
    struct Case {
        const char* legend;
        bool hasUpload;
        bool uploadAnswer;
        std::optional<int> ended;
    };
    const Case cases[] = {
        {"upload succeeds", true, true, vt::kIdOk},
        {"upload fails: the editor stays open", true, false, std::nullopt},
        {"no upload flow: the editor stays open", false, false, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.legend);
        // Reset each case, because the previous case's OK copied "222" into the main model.
        ASSERT_TRUE(main_.SetTelephoneNumber(0, "111"));
        uploadAnswer_ = k.uploadAnswer;
        // The upload callback is saved so the no-upload case can remove it and the end of the case
        // can restore it.
        auto upload = context_.upload;
        if (!k.hasUpload) context_.upload = nullptr;
        uploadedNumber_.clear();
        auto dlg = Open();
        ASSERT_TRUE(dlg->Model().SetTelephoneNumber(0, "222"));
        EXPECT_STREQ(main_.GetTelephoneNumber(0), "111") << "the main model waits for OK";
        dlg->OnOK(view_);
        EXPECT_STREQ(main_.GetTelephoneNumber(0), "222");
        EXPECT_EQ(uploadedNumber_, k.hasUpload ? "222" : "") << "the upload sees the edits";
        // Only a successful upload ends the editor with OK; otherwise it stays open with its edits
        // already copied back.
        EXPECT_EQ(view_.Ended(), k.ended);
        context_.upload = upload;
    }
}

// OK and Save put the edits into the main model before their flows run; a discard takes them
// out again, whatever those flows did, so nothing discarded is left for the next editor.
TEST_F(AlarmEditorTest, CancelAsksAndADiscardPutsBackTheConfigurationTheEditorOpenedWith) {
    struct Case {
        const char* legend;
        bool ok;    // OK pressed, and the upload failed
        bool save;  // Save pressed
    };
    const Case cases[] = {
        {"after a failed upload", true, false},
        {"after a save", false, true},
        {"after a failed upload and a save", true, true},
        {"with nothing copied back", false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.legend);
        // Reset each case, since an earlier case's OK or Save copied edits into the main model.
        ASSERT_TRUE(main_.SetTelephoneNumber(0, "111"));
        main_.GetAlarmLevels(1)->upper = 4.0f;
        // A failing upload keeps the editor open after OK, so Cancel can still be pressed.
        uploadAnswer_ = false;
        ui_.Clear();
        auto dlg = Open();
        ASSERT_TRUE(dlg->Model().SetTelephoneNumber(0, "222"));
        dlg->Model().GetAlarmLevels(1)->upper = 9.0f;
        if (k.ok) dlg->OnOK(view_);
        if (k.save) dlg->OnCommand(view_, Dlg::kSaveButton, vt::ControlEvent::Clicked);
        // Edited after any copy-back, so "333" never reaches the main model.
        ASSERT_TRUE(dlg->Model().SetTelephoneNumber(0, "333"));

        ui_.QueueAnswer(vt::BoxAnswer::Cancel);
        dlg->OnCancel(view_);
        ASSERT_EQ(ui_.Boxes().size(), 1u);
        EXPECT_EQ(ui_.Boxes()[0].text, "Discard?");
        EXPECT_EQ(ui_.Boxes()[0].icon, vt::BoxIcon::Warning);
        EXPECT_EQ(view_.Ended(), std::nullopt) << "answered Cancel: the editor stays";
        // Only edits already copied back by OK or Save are in the main model; the later "333" is
        // not.
        EXPECT_STREQ(main_.GetTelephoneNumber(0), k.ok || k.save ? "222" : "111")
            << "the edits copied back stay while the editor is open";

        // No answer is queued this time. The editor ends with Cancel, and the main model is back
        // to the number and level it held when the editor opened.
        dlg->OnCancel(view_);
        EXPECT_EQ(view_.Ended(), vt::kIdCancel);
        EXPECT_STREQ(main_.GetTelephoneNumber(0), "111");
        EXPECT_EQ(main_.GetAlarmLevels(1)->upper, 4.0f);
    }
}

TEST_F(AlarmEditorTest, SaveCopiesBackRunsTheSaveFlowAndListsTheNewStoredConfiguration) {
    auto dlg = Open();
    EXPECT_EQ(view_.GetItemCount(Dlg::kStoredTree), 0);
    EXPECT_FALSE(view_.IsEnabled(Dlg::kStoredLabel));
    // Telephone 5 is edited in the editor's copy only; Save copies it back before its flow runs.
    ASSERT_TRUE(dlg->Model().SetTelephoneNumber(5, "0555"));
    view_.SetSelection(Dlg::kCategoryTree, 0);
    dlg->OnCommand(view_, Dlg::kSaveButton, vt::ControlEvent::Clicked);
    EXPECT_EQ(saves_, 1);
    EXPECT_STREQ(main_.GetTelephoneNumber(5), "0555");
    // The stored tree's root reads zone and location id followed by " : Stored", and each entry
    // reads "number: comment".
    EXPECT_EQ(Texts(view_, Dlg::kStoredTree), (std::vector<std::string>{"ZN01042 : Stored", "4: saved"}));
    // The label is enabled once the tree lists something.
    EXPECT_TRUE(view_.IsEnabled(Dlg::kStoredLabel));
    EXPECT_EQ(view_.Ended(), std::nullopt) << "Save leaves the editor open";
}

TEST_F(AlarmEditorTest, AlarmListShowsEachEntry) {
    main_.ApplyLoggerType(56, 0);
    main_.SetSite("ZN01", "North", "042", "Pump station");
    // Entries carry the second channel and the channel option.
    main_.Image().block[LoggerInfoImage::kLayoutMarker] = 21;
    SetChannelPairsFlag(1, 56, &main_.Image());
    ASSERT_TRUE(main_.SetTelephoneNumber(2, "0800"));
    main_.SetAlarmEnabled(0, 1);
    main_.SetAlarmType(0, 8);
    // Alarm 0 uses the narrow channel field with channel 1.
    main_.SetAlarmChannel(0, 1, CAlarmConfig::kNarrowMode);
    main_.SetAlarmSecondChannel(0, 3);
    main_.SetChannelOption(0, 1);
    main_.SetAlarmTelephone(0, 2);
    main_.SetAlarmPersistence(0, 3);
    main_.SetAlarmOutOf(0, 5);
    main_.SetAlarmType(1, 4);
    main_.SetAlarmChannel(1, 6, CAlarmConfig::kNarrowMode);
    main_.SetChannelOption(1, 0);

    auto dlg = Open();
    const int list = Dlg::kAlarmList;
    ASSERT_EQ(view_.GetItemCount(list), 16);
    struct Row {
        int index;
        int image;
        std::vector<std::string> texts;
    };
    // Image 59 marks an enabled entry and 60 a disabled one. Channels are shown one-based in two
    // digits (1 → "02", 3 → "04"), followed by the option as "on" or "off".
    const Row rows[] = {
        {0, 59, {"01", "02 04 on", GetAlarmTypeName(8)}},
        {1, 60, {"02", "07 off", GetAlarmTypeName(4)}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(view_.At(list).items[r.index].image, r.image);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(view_.GetItemColumnText(list, r.index, c), r.texts[c]) << c;
    }
    // Telephone index 2 is shown one-based, with its number in quotes.
    EXPECT_EQ(view_.GetItemColumnText(list, 0, 3), "03 - '0800'");
    // Persistence 3 and out-of 5 go through the "%d of %d" word.
    EXPECT_EQ(view_.GetItemColumnText(list, 0, 4), "3 of 5");

    // Without the channel option the channel is the wide field's alone.
    main_.ApplyLoggerType(1, 0);
    main_.SetAlarmType(0, 4);
    main_.SetAlarmChannel(0, 9, 0);
    auto plain = Open();
    // Channel 9 is shown one-based as "10".
    EXPECT_EQ(view_.GetItemColumnText(list, 0, 1), "10");
    // Refilling with a row index also selects that row.
    plain->FillAlarmList(view_, 7);
    EXPECT_EQ(view_.GetSelection(list), 7);
}

TEST_F(AlarmEditorTest, EntryAndTelephoneEditsRefreshTheAlarmList) {
    // Alarm 0 uses telephone 1, so editing that number must show up in alarm 0's row.
    main_.SetAlarmTelephone(0, 1);
    auto dlg = Open();
    const int list = Dlg::kAlarmList;
    dlg->OnCommand(view_, list, vt::ControlEvent::DoubleClicked);
    EXPECT_TRUE(ui_.Dialogs().empty()) << "no row chosen: nothing opens";

    int entryDialogs = 0;
    // Counts the entry dialogs the editor opens. It drives each one by ticking Enabled and
    // pressing OK, then returns the dialog's end code, or -1 if it did not end.
    ui_.SetDialogHandler([&entryDialogs](void*, vt::CDialogLogic& logic) {
        if (dynamic_cast<CAlarmEntryDlg*>(&logic) != nullptr) ++entryDialogs;
        FakeDialogView entry = FakeDialogView::FromTemplate("alarm_entry_dlg.xrc");
        vt::InitialiseDialog(logic, entry, g_wordTable);
        entry.SetCheck(CAlarmEntryDlg::kEnabledCheck, true);
        logic.OnCommand(entry, CAlarmEntryDlg::kEnabledCheck, vt::ControlEvent::Clicked);
        logic.OnOK(entry);
        return entry.Ended().value_or(-1);
    });
    view_.SetSelection(list, 4);
    dlg->OnCommand(view_, list, vt::ControlEvent::DoubleClicked);
    EXPECT_EQ(entryDialogs, 1);
    // Row 4 is redrawn as enabled and stays selected after the refresh.
    EXPECT_EQ(view_.At(list).items[4].image, 59) << "the list shows the entry enabled";
    EXPECT_EQ(view_.GetSelection(list), 4);
    EXPECT_TRUE(dlg->Model().IsAlarmEnabled(4));
    EXPECT_FALSE(main_.IsAlarmEnabled(4)) << "the main model waits for OK";

    // A number changed on the telephone page reaches the list's telephone column.
    ui_.SetDialogHandler([](void*, vt::CDialogLogic& logic) {
        FakeDialogView number = FakeDialogView::FromTemplate("telephone_number_dlg.xrc");
        vt::InitialiseDialog(logic, number, g_wordTable);
        number.Type(CTelephoneNumberDlg::kNumberEdit, "0123");
        logic.OnOK(number);
        return number.Ended().value_or(-1);
    });
    auto& page = dynamic_cast<FakeDialogView&>(*dlg->PageView(T));
    // Row 1 is telephone 1, the one alarm 0 uses, so the alarm list shows "02 - '0123'".
    page.SetSelection(CTelephonePage::kList, 1);
    dlg->Page(T)->OnCommand(page, CTelephonePage::kList, vt::ControlEvent::DoubleClicked);
    EXPECT_EQ(view_.GetItemColumnText(list, 0, 3), "02 - '0123'");
    EXPECT_EQ(page.GetItemColumnText(CTelephonePage::kList, 1, 1), "0123");
}

class StoredConfigTreeTest : public AlarmEditorTest {
protected:
    void SetUp() override {
        AlarmEditorTest::SetUp();
        // The stored copies below take this model but change telephone 0, so a load shows up as a
        // different number.
        ASSERT_TRUE(main_.SetTelephoneNumber(0, "0100"));
        Store(3, "third", "0333");
        Store(7, "seventh", "0777");
    }
    // Selects the item and then sends the event, as a user's click would.
    void Click(Dlg& dlg, int item, vt::ControlEvent event) {
        view_.SetSelection(Dlg::kStoredTree, item);
        dlg.OnCommand(view_, Dlg::kStoredTree, event);
    }
};

TEST_F(StoredConfigTreeTest, ListsTheSitesConfigurations) {
    auto dlg = Open();
    EXPECT_EQ(Texts(view_, Dlg::kStoredTree),
              (std::vector<std::string>{"ZN01042 : Stored", "3: third", "7: seventh"}));
    // The root carries -1, and each entry carries its stored number.
    EXPECT_EQ(view_.GetItemData(Dlg::kStoredTree, 0), -1);
    EXPECT_EQ(view_.GetItemData(Dlg::kStoredTree, 2), 7);
    EXPECT_TRUE(view_.IsEnabled(Dlg::kStoredLabel));
}

TEST_F(StoredConfigTreeTest, LoadReplacesTheEditorsCopyAndRefreshesEveryPage) {
    auto dlg = Open();
    // An edit made before loading, which the load must replace.
    ASSERT_TRUE(dlg->Model().SetTelephoneNumber(1, "0999"));
    Click(*dlg, 0, vt::ControlEvent::DoubleClicked);
    EXPECT_TRUE(ui_.Boxes().empty()) << "the root loads nothing";

    ui_.QueueAnswer(vt::BoxAnswer::Cancel);
    Click(*dlg, 1, vt::ControlEvent::DoubleClicked);
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    // The question names the entry as "number: comment".
    EXPECT_EQ(ui_.Boxes()[0].text, "Select OK to load the alarm configuration:\n\n3: third");
    EXPECT_EQ(ui_.Boxes()[0].icon, vt::BoxIcon::Question);
    EXPECT_STREQ(dlg->Model().GetTelephoneNumber(1), "0999") << "answered Cancel: nothing loaded";

    // No answer is queued this time, and the load goes ahead.
    Click(*dlg, 1, vt::ControlEvent::DoubleClicked);
    EXPECT_STREQ(dlg->Model().GetTelephoneNumber(0), "0333");
    // The whole copy is replaced, so telephone 1's edit is gone; the stored copy had it empty.
    EXPECT_STREQ(dlg->Model().GetTelephoneNumber(1), "");
    auto& telephones = dynamic_cast<FakeDialogView&>(*dlg->PageView(T));
    // The telephone page and the alarm list are both refreshed from the loaded copy. Alarm 0 uses
    // telephone 0, which is now "0333".
    EXPECT_EQ(telephones.GetItemColumnText(CTelephonePage::kList, 0, 1), "0333");
    EXPECT_EQ(view_.GetItemColumnText(Dlg::kAlarmList, 0, 3), "01 - '0333'");

    ui_.QueueAnswer(vt::BoxAnswer::Ok);
    dlg->OnCancel(view_);
    EXPECT_STREQ(main_.GetTelephoneNumber(0), "0100") << "Cancel leaves the main model untouched";
    // Loading leaves the stored file in place.
    EXPECT_TRUE(std::filesystem::exists(StoredConfigPath(main_, 3, data_.c_str())));
}

TEST_F(StoredConfigTreeTest, RightClickOffersDeleteAndDeletingTheLastEmptiesTheTree) {
    auto dlg = Open();
    Click(*dlg, 0, vt::ControlEvent::RightClicked);
    EXPECT_TRUE(view_.menus.empty()) << "the root has no menu";

    // Right-clicking an entry offers a one-item menu. Here the menu closes without a choice, so
    // nothing is asked.
    Click(*dlg, 2, vt::ControlEvent::RightClicked);
    ASSERT_EQ(view_.menus.size(), 1u);
    ASSERT_EQ(view_.menus[0].size(), 1u);
    EXPECT_EQ(view_.menus[0][0].command, Dlg::kDeleteCommand);
    EXPECT_EQ(view_.menus[0][0].text, "Delete");
    EXPECT_TRUE(ui_.Boxes().empty()) << "the menu closed without a choice";

    // From now on the menu answers Delete.
    view_.menuAnswer = Dlg::kDeleteCommand;
    ui_.QueueAnswer(vt::BoxAnswer::Cancel);
    Click(*dlg, 2, vt::ControlEvent::RightClicked);
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    EXPECT_EQ(ui_.Boxes()[0].text, "Delete this?\n\n7: seventh");
    EXPECT_EQ(ui_.Boxes()[0].icon, vt::BoxIcon::Question);
    EXPECT_EQ(view_.GetItemCount(Dlg::kStoredTree), 3) << "answered Cancel: nothing deleted";

    // No answer is queued this time, and the delete goes ahead: the entry and its file are
    // removed.
    Click(*dlg, 2, vt::ControlEvent::RightClicked);
    EXPECT_EQ(Texts(view_, Dlg::kStoredTree), (std::vector<std::string>{"ZN01042 : Stored", "3: third"}));
    EXPECT_FALSE(std::filesystem::exists(StoredConfigPath(main_, 7, data_.c_str())));
    // Deleting the last entry removes the root too and disables the label.
    Click(*dlg, 1, vt::ControlEvent::RightClicked);
    EXPECT_EQ(view_.GetItemCount(Dlg::kStoredTree), 0);
    EXPECT_FALSE(view_.IsEnabled(Dlg::kStoredLabel));
}

}  // namespace
