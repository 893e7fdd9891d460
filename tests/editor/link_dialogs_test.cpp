// The configuration and upload options dialogs against fake views built from their templates:
// the baud reset by every link change, which number edits each connection enables, the number
// checks on leaving an edit and again in OK, the levels / profiles options, the profile
// choice, the internet target and FTP site of an upload, and what OK and Cancel write back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "editor/configuration_dialog.h"
#include "editor/upload_options_dialog.h"
#include "logger/alarm_config.h"
#include "platform/services.h"
#include "platform/ui_services.h"
#include "suite/ftp_site_list.h"
#include "suite/record_fixtures.h"
#include "suite/store_writer.h"
#include "suite/suite_config.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/fake_dialog_view.h"
#include "support/scratch_folder.h"

namespace {

using vt::ControlEvent;
using vt_test::FakeDialogView;
using L = editor::CLinkDialog;
using C = CConfigurationDlg;
using U = CUploadOptionsDlg;

// Every word is "w<number>", so a text shows which word it came from; word 578 is a format.
class LinkDialogTest : public ::testing::Test {
protected:
    // Word n is set to "w<n>", so a text shows which word it came from. Word 578 is then
    // overwritten as the refused-number format.
    void SetUp() override {
        // The suite's words and the program's own.
        constexpr int kWords = kOwnWordList.first + kOwnWordList.count;
        vt_test::SizeEmptyTable(words_, kWords);
        for (int n = 0; n < kWords; ++n) SetWord(n, "w" + std::to_string(n));
        SetWord(578, "Invalid number: %s");
        g_wordTable = &words_;
        config_.GetRecord().Span(SuiteConfigRecord::loggerTypeList)[0] = 0;
        // The globals are set only after the table and config are ready, and TearDown clears both.
        g_suiteConfig = &config_;
        session_.loggerType = 56;
        session_.connectionType = kConnectionTelephone;
        session_.dialMode = kDialModem;
        SetRecordText(session_.telephone, "0123456");
        SetRecordText(session_.pager, "777");
    }
    void TearDown() override {
        g_suiteConfig = nullptr;
        g_wordTable = nullptr;
    }
    void SetWord(int n, const std::string& text) {
        words_.SetWord(text.c_str(), static_cast<int>(text.size()), n);
    }

    // The location id defaults to "007". Passing nullptr gives a configuration dialog with no
    // location, which LoadOnlyNeedsALocation relies on.
    std::unique_ptr<C> Configuration(const char* locationId = "007") {
        return std::make_unique<C>(editor::LinkDialogSetup{}, &session_, &download_,
                                   editor::SiteTexts{"AB12", "North", locationId, "Bridge street"});
    }
    // The data folder lets the dialog read the FTP site list from the scratch folder. The ftp
    // callback returns the chosen row, and -1 means nothing was chosen.
    std::unique_ptr<U> Upload(bool profilesAvailable = true, std::function<int()> ftp = {}) {
        editor::LinkDialogSetup setup;
        setup.dataFolder = data_;
        return std::make_unique<U>(setup, &session_, &upload_, profilesAvailable,
                                   editor::SiteTexts{"AB12", "North", "007", "Bridge street"}, nullptr,
                                   std::move(ftp));
    }
    static FakeDialogView Open(vt::CDialogLogic& dlg, const char* xrc) {
        FakeDialogView view = FakeDialogView::FromTemplate(xrc);
        vt::InitialiseDialog(dlg, view, g_wordTable);
        return view;
    }
    // The check is toggled before Clicked is sent, so the handler sees the box already changed, as
    // after a real click.
    static void Click(vt::CDialogLogic& dlg, FakeDialogView& view, int box) {
        view.SetCheck(box, !view.GetCheck(box));
        dlg.OnCommand(view, box, ControlEvent::Clicked);
    }
    // Chooses the connection item whose list code is `code`.
    static void ChooseConnection(vt::CDialogLogic& dlg, FakeDialogView& view, int code) {
        // Picks the item by its data, not its position, because the entries listed depend on the
        // logger type. The assert ends only this helper when the code is missing.
        for (int i = 0; i < view.GetItemCount(L::kConnectionCombo); ++i)
            if (view.GetItemData(L::kConnectionCombo, i) == code) view.SetSelection(L::kConnectionCombo, i);
        ASSERT_EQ(view.GetItemData(L::kConnectionCombo, view.GetSelection(L::kConnectionCombo)), code);
        dlg.OnCommand(view, L::kConnectionCombo, ControlEvent::SelectionChanged);
    }
    static std::intptr_t SelectedData(const FakeDialogView& view, int combo) {
        const int selected = view.GetSelection(combo);
        // Fails the test when nothing is selected before the item data is read.
        EXPECT_GE(selected, 0);
        return view.GetItemData(combo, selected);
    }

    CWordTable words_;
    // Members are built in declaration order, so folder_ must stay above data_ and config_, which
    // take their paths from it.
    vt_test::ScratchFolder folder_;
    std::string data_ = folder_.Sub("data").string();
    CSuiteConfig config_{ComPortSources{folder_.Path().string(), "/nonexistent"}};
    vt::FakeUiServices ui_;
    // Installs ui_ for the fixture's lifetime, so message boxes are recorded in ui_.Boxes() for
    // the tests to count and read.
    vt::ScopedServices services_{nullptr, nullptr, &ui_};
    // The caller's records. The dialogs work on copies, read through Session() and Options(),
    // until OK writes them back.
    SessionRecord session_;
    DownloadOptions download_;
    UploadOptions upload_;
};

TEST_F(LinkDialogTest, OpeningResetsAnAllowedBaudCodeToTheKindsDefault) {
    FakeDialogView probe;
    probe.Add(L::kBaudCombo, "wxBitmapComboBox");
    // The probe learns the default that the fill picks for type 56 on connection 0 with modem
    // dial; -1 means no current code.
    const int kindDefault = editor::FillBaudRateCombo(probe, L::kBaudCombo, -1, 56, 0, kDialModem);
    ASSERT_GT(probe.GetItemCount(L::kBaudCombo), 1);
    const auto lowest = static_cast<std::uint8_t>(probe.GetItemData(L::kBaudCombo, 0));
    ASSERT_NE(lowest, kindDefault) << "the fixture needs an allowed code that is not the default";
    // The lowest allowed code that is not the default, so a reset to the default can be seen.
    session_.baudCode = lowest;

    for (bool upload : {false, true}) {
        SCOPED_TRACE(upload ? "upload options" : "configuration");
        std::unique_ptr<L> dlg;
        if (upload)
            dlg = Upload();
        else
            dlg = Configuration();
        FakeDialogView view = Open(*dlg, upload ? "upload_options_dlg.xrc" : "configuration_dlg.xrc");
        // The copy is reset to the default on opening even though the stored code is allowed, and
        // the combo shows the same code.
        EXPECT_EQ(dlg->Session().baudCode, kindDefault);
        EXPECT_EQ(SelectedData(view, L::kBaudCombo), kindDefault);
        EXPECT_EQ(session_.baudCode, lowest) << "the caller's record is not touched before OK";
    }
}

TEST_F(LinkDialogTest, NumberEditsFollowTheConnection) {
    struct Case {
        const char* legend;
        std::uint8_t type;
        int code;  // connection list code chosen
        bool number, second, secondShown, baud;
        const char* numberLabel;
        const char* secondLabel;
    };
    // Type 56 lists modem and pager entries, type 12 SMS and internet.
    const Case cases[] = {
        {"modem dial: both numbers", 56, 3, true, true, true, true, "w1008", "w477"},
        {"pager", 56, 4, true, true, true, true, "w1008", "w477"},
        {"direct on type 0: no second number", 56, 1, true, false, true, true, "w1008", "w477"},
        {"connection type 2", 56, 2, true, false, true, true, "w1008", "w477"},
        {"cable", 56, 0, false, false, true, true, "w1008", "w477"},
        {"SMS: only the logger's number, no baud rate", 12, 5, false, true, true, false, "w1009", "w1010"},
    };
    for (bool upload : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(upload ? "upload: " : "configuration: ") + c.legend);
            session_.loggerType = c.type;
            std::unique_ptr<L> dlg;
            if (upload)
                dlg = Upload();
            else
                dlg = Configuration();
            FakeDialogView view = Open(*dlg, upload ? "upload_options_dlg.xrc" : "configuration_dlg.xrc");
            // The connection is chosen after opening, so the change handler runs as it would for
            // the user.
            ChooseConnection(*dlg, view, c.code);
            EXPECT_EQ(view.IsEnabled(L::kNumberEdit), c.number);
            EXPECT_EQ(view.IsEnabled(L::kNumberLabel), c.number);
            EXPECT_EQ(view.IsEnabled(L::kSecondEdit), c.second);
            EXPECT_EQ(view.IsShown(L::kSecondEdit), c.secondShown);
            // Labels come from words: telephone-type links show w1008 and w477, SMS shows w1009
            // and w1010.
            EXPECT_EQ(view.GetText(L::kNumberLabel), c.numberLabel);
            EXPECT_EQ(view.GetText(L::kSecondLabel), c.secondLabel);
            // The configuration dialog never disables the baud rate.
            EXPECT_EQ(view.IsEnabled(L::kBaudCombo), upload ? c.baud : true);
        }
    }
}

TEST_F(LinkDialogTest, EveryConnectionChangeResetsTheBaudCode) {
    auto dlg = Configuration();
    FakeDialogView view = Open(*dlg, "configuration_dlg.xrc");
    for (int code : {2, 3, 1}) {
        SCOPED_TRACE(code);
        // The user picks the lowest rate, then another method.
        view.SetSelection(L::kBaudCombo, 0);
        dlg->OnCommand(view, L::kBaudCombo, ControlEvent::SelectionChanged);
        ASSERT_EQ(dlg->Session().baudCode, view.GetItemData(L::kBaudCombo, 0));
        ChooseConnection(*dlg, view, code);
        FakeDialogView probe;
        probe.Add(L::kBaudCombo, "wxBitmapComboBox");
        // The default is worked out again for the connection type and dial mode the handler left
        // in the copy, so the expectation follows whatever mode the change set.
        const int kindDefault = editor::FillBaudRateCombo(
            probe, L::kBaudCombo, -1, 56, dlg->Session().connectionType, dlg->Session().dialMode);
        EXPECT_EQ(dlg->Session().baudCode, kindDefault);
        EXPECT_EQ(SelectedData(view, L::kBaudCombo), kindDefault);
    }
}

TEST_F(LinkDialogTest, TypedNumbersAreCheckedOnLeavingTheEditAndAgainInOk) {
    struct Case {
        const char* legend;
        int edit;
        const char* typed;
        bool leaveEdit;  // false: Enter pressed OK while the edit had the focus
        bool ends;
        const char* telephone;
        const char* pager;
        const char* shown;
    };
    const Case cases[] = {
        {"blanks are removed", L::kNumberEdit, " 01 23 45 ", true, true, "012345", "777", "012345"},
        {"a letter other than R and W is refused", L::kNumberEdit, "01A3", true, false, "0123456", "777",
         "01A3"},
        {"typed then Enter: OK stores it", L::kNumberEdit, "9 87", false, true, "987", "777", "987"},
        {"typed then Enter: OK refuses it and stays open", L::kNumberEdit, "9x87", false, false, "0123456",
         "777", "9x87"},
        {"the pager number of a modem entry", L::kSecondEdit, "55 W 1", true, true, "0123456", "55W1",
         "55W1"},
        {"more than 30 characters keep the first 30", L::kNumberEdit, "1234567890123456789012345678901234",
         true, true, "123456789012345678901234567890", "777", "1234567890123456789012345678901234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ui_.Clear();
        SessionRecord before = session_;
        auto dlg = Configuration();
        FakeDialogView view = Open(*dlg, "configuration_dlg.xrc");
        // Typing alone checks nothing. The check runs on FocusLost, or in OK when Enter pressed OK
        // with the edit still focused.
        view.Type(c.edit, c.typed);
        if (c.leaveEdit) dlg->OnCommand(view, c.edit, ControlEvent::FocusLost);
        dlg->OnOK(view);
        EXPECT_EQ(view.Ended() == vt::kIdOk, c.ends);
        EXPECT_EQ(view.GetText(c.edit), c.shown);
        // When OK closes, the values are in session_. When it stays open, the copy still holds the
        // last accepted numbers, those from before the refused typing.
        const SessionRecord& kept = c.ends ? session_ : dlg->Session();
        EXPECT_EQ(RecordText(kept.telephone), c.telephone);
        EXPECT_EQ(RecordText(kept.pager), c.pager);
        // A refused number shows its box as the edit loses the focus and again in OK, which
        // puts the focus back into the edit.
        const std::size_t boxes = c.ends ? 0u : c.leaveEdit ? 2u : 1u;
        ASSERT_EQ(ui_.Boxes().size(), boxes);
        for (const auto& box : ui_.Boxes()) EXPECT_EQ(box.text, std::string("Invalid number: ") + c.typed);
        if (!c.ends) {
            EXPECT_EQ(view.focus, c.edit);
        }
        // The caller's record is restored so each case starts from the same numbers.
        session_ = before;
    }
}

// What OK stores is what the edits show, however often a number was typed over: the number
// the dialog first showed, typed again after another, is stored too.
TEST_F(LinkDialogTest, ANumberTypedBackToTheFirstOneIsStored) {
    struct Case {
        const char* legend;
        bool upload;
        int edit;
        bool leaveLast;  // false: Enter pressed OK while the edit had the focus
    };
    const Case cases[] = {
        {"configuration, telephone, left", false, L::kNumberEdit, true},
        {"configuration, telephone, Enter", false, L::kNumberEdit, false},
        {"configuration, pager, left", false, L::kSecondEdit, true},
        {"upload options, telephone, left", true, L::kNumberEdit, true},
        {"upload options, pager, Enter", true, L::kSecondEdit, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ui_.Clear();
        const SessionRecord before = session_;
        std::unique_ptr<L> dlg =
            c.upload ? std::unique_ptr<L>(Upload()) : std::unique_ptr<L>(Configuration());
        FakeDialogView view = Open(*dlg, c.upload ? "upload_options_dlg.xrc" : "configuration_dlg.xrc");
        // The number as the dialog first showed it; the fixture gives both edits a value.
        const std::string first = view.GetText(c.edit);
        ASSERT_FALSE(first.empty());
        view.Type(c.edit, "999");
        // Leaving the edit with 999 makes 999 the accepted number. Typing the first text back must
        // then count as a change, though it matches what the dialog opened with.
        dlg->OnCommand(view, c.edit, ControlEvent::FocusLost);
        view.Type(c.edit, first);
        if (c.leaveLast) dlg->OnCommand(view, c.edit, ControlEvent::FocusLost);
        dlg->OnOK(view);
        ASSERT_EQ(view.Ended(), vt::kIdOk);
        EXPECT_TRUE(ui_.Boxes().empty());
        // OK stores the first number again rather than the 999 last accepted.
        EXPECT_EQ(view.GetText(c.edit), first);
        EXPECT_EQ(RecordText(c.edit == L::kNumberEdit ? session_.telephone : session_.pager), first);
        session_ = before;
    }
}

// A refused number blocks OK with its box every time, and the focus goes to its edit; once
// mended, OK stores the mended number.
TEST_F(LinkDialogTest, OkShowsTheBoxOfANumberStillRefusedAndFocusesItsEdit) {
    for (bool upload : {false, true}) {
        for (int edit : {L::kNumberEdit, L::kSecondEdit}) {
            SCOPED_TRACE(std::string(upload ? "upload options " : "configuration ") + std::to_string(edit));
            ui_.Clear();
            const SessionRecord before = session_;
            std::unique_ptr<L> dlg =
                upload ? std::unique_ptr<L>(Upload()) : std::unique_ptr<L>(Configuration());
            FakeDialogView view = Open(*dlg, upload ? "upload_options_dlg.xrc" : "configuration_dlg.xrc");
            view.Type(edit, "01x2");
            // Leaving the edit shows the first box, and the number stays refused.
            dlg->OnCommand(view, edit, ControlEvent::FocusLost);
            ASSERT_EQ(ui_.Boxes().size(), 1u);
            // The focus is moved to OK before each press, so the test sees OK move it back into
            // the edit.
            view.focus = vt::kIdOk;
            for (std::size_t press = 2; press <= 3; ++press) {
                dlg->OnOK(view);
                EXPECT_FALSE(view.Ended().has_value());
                EXPECT_EQ(ui_.Boxes().size(), press) << "OK says why it does not close";
                EXPECT_EQ(view.focus, edit);
                view.focus = vt::kIdOk;
            }
            // After the number is mended, OK closes without a further box, so the count stays at
            // three.
            view.Type(edit, "012");
            dlg->OnOK(view);
            EXPECT_EQ(view.Ended(), vt::kIdOk);
            EXPECT_EQ(ui_.Boxes().size(), 3u);
            EXPECT_EQ(RecordText(edit == L::kNumberEdit ? session_.telephone : session_.pager), "012");
            session_ = before;
        }
    }
}

TEST_F(LinkDialogTest, StoredNumbersTheUserLeftAsTheyWereAreNotChecked) {
    // Numbers written elsewhere in another form (the site settings, an older session) stand in
    // the edits as stored; only what the user types is checked.
    struct Case {
        const char* legend;
        bool upload;
        std::uint8_t type;
        std::uint8_t connection;
        const char* telephone;
        const char* second;  // pager, or the logger's number for SMS
        bool leaveEdits;     // the user tabs through both edits before OK
    };
    // Type 56 lists modem and pager entries, type 12 SMS.
    const Case cases[] = {
        {"configuration, modem, brackets", false, 56, kConnectionTelephone, "(0123) 456", "777", false},
        {"configuration, modem, pulse letter", false, 56, kConnectionTelephone, "0123 P 456", "7-7", true},
        {"upload options, modem", true, 56, kConnectionTelephone, "(0123) 456", "0123 P 456", true},
        {"upload options, SMS logger number", true, 12, kConnectionSms, "", "+44 (0) 7700", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ui_.Clear();
        const SessionRecord before = session_;
        session_.loggerType = c.type;
        session_.connectionType = c.connection;
        SetRecordText(session_.telephone, c.telephone);
        // For SMS the second edit holds the logger's number; for other links it holds the pager
        // number.
        SetRecordText(c.connection == kConnectionSms ? session_.loggerNumber : session_.pager, c.second);
        std::unique_ptr<L> dlg;
        if (c.upload)
            dlg = Upload();
        else
            dlg = Configuration();
        FakeDialogView view = Open(*dlg, c.upload ? "upload_options_dlg.xrc" : "configuration_dlg.xrc");
        // The second edit must be enabled, otherwise it would never be checked and the case would
        // prove nothing.
        ASSERT_TRUE(view.IsEnabled(L::kSecondEdit));
        if (c.leaveEdits)
            for (int edit : {L::kNumberEdit, L::kSecondEdit})
                dlg->OnCommand(view, edit, ControlEvent::FocusLost);
        // Neither stored number was typed, so OK keeps them as stored even when the edits were
        // left, with brackets, blanks, a P or a dash in them.
        dlg->OnOK(view);
        EXPECT_EQ(view.Ended(), vt::kIdOk);
        EXPECT_TRUE(ui_.Boxes().empty());
        EXPECT_EQ(RecordText(session_.telephone), c.telephone) << "kept as stored";
        EXPECT_EQ(view.GetText(L::kSecondEdit), c.second);

        // Typed over, the same text is checked.
        ui_.Clear();
        dlg = c.upload ? std::unique_ptr<L>(Upload()) : std::unique_ptr<L>(Configuration());
        FakeDialogView again = Open(*dlg, c.upload ? "upload_options_dlg.xrc" : "configuration_dlg.xrc");
        // Appending "(" makes the second edit typed text, which is checked and refused, for
        // example "777(".
        again.Type(L::kSecondEdit, std::string(c.second) + "(");
        dlg->OnOK(again);
        EXPECT_FALSE(again.Ended().has_value());
        EXPECT_EQ(ui_.Boxes().size(), 1u);
        session_ = before;
    }
}

TEST_F(LinkDialogTest, RefusedNumberWordIsCheckedAsAFormat) {
    // This word holds %d and %n, so it is not used as a format. The box shows it as written, then
    // a space and the typed text, and the typed "%s%s" is never expanded.
    SetWord(578, "Bad %d %s %n");
    auto dlg = Configuration();
    FakeDialogView view = Open(*dlg, "configuration_dlg.xrc");
    view.Type(L::kNumberEdit, "%s%s");
    dlg->OnCommand(view, L::kNumberEdit, ControlEvent::FocusLost);
    ASSERT_EQ(ui_.Boxes().size(), 1u);
    EXPECT_EQ(ui_.Boxes()[0].text, "Bad %d %s %n %s%s");
}

TEST_F(LinkDialogTest, LevelsAndProfilesGoTogether) {
    struct Case {
        const char* legend;
        int levels, profiles;
        int click;  // 0: levels box, 1: profiles box
        int levelsAfter, profilesAfter;
    };
    const Case cases[] = {
        {"unchecking levels clears profiles", 1, 1, 0, 0, 0},
        {"checking profiles checks levels", 0, 0, 1, 1, 1},
        {"unchecking profiles keeps levels", 1, 1, 1, 1, 0},
        {"checking levels alone", 0, 0, 0, 1, 0},
    };
    for (bool upload : {false, true}) {
        // The two dialogs have their own box and combo ids, so each is chosen by the kind of
        // dialog.
        const int levelsBox = upload ? int{U::kLevelsBox} : int{C::kLevelsBox};
        const int profilesBox = upload ? int{U::kProfilesBox} : int{C::kProfilesBox};
        const int combo = upload ? int{U::kProfileCombo} : int{C::kProfileCombo};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(upload ? "upload: " : "configuration: ") + c.legend);
            // Both option records are set, so whichever dialog opens starts from the same boxes.
            download_.levels = upload_.levels = c.levels;
            download_.profiles = upload_.profiles = c.profiles;
            std::unique_ptr<L> dlg;
            if (upload)
                dlg = Upload();
            else
                dlg = Configuration();
            FakeDialogView view = Open(*dlg, upload ? "upload_options_dlg.xrc" : "configuration_dlg.xrc");
            // The profiles box must be enabled at opening, otherwise a click on it would prove
            // nothing.
            ASSERT_TRUE(view.IsEnabled(profilesBox));
            Click(*dlg, view, c.click == 0 ? levelsBox : profilesBox);
            EXPECT_EQ(view.GetCheck(levelsBox), c.levelsAfter != 0);
            EXPECT_EQ(view.GetCheck(profilesBox), c.profilesAfter != 0);
            // The profile combo is enabled exactly when the profiles box ends up checked.
            if (c.click == 1) {
                EXPECT_EQ(view.IsEnabled(combo), c.profilesAfter != 0);
            }
            dlg->OnOK(view);
            ASSERT_EQ(view.Ended(), vt::kIdOk);
            const std::int32_t levels = upload ? upload_.levels : download_.levels;
            const std::int32_t profiles = upload ? upload_.profiles : download_.profiles;
            EXPECT_EQ(levels, c.levelsAfter);
            EXPECT_EQ(profiles, c.profilesAfter);
            // OK copies the levels into telephones, comments and alarm entries.
            const std::int32_t follows[] = {upload ? upload_.telephones : download_.telephones,
                                            upload ? upload_.comments : download_.comments,
                                            upload ? upload_.alarmEntries : download_.alarmEntries};
            for (std::int32_t f : follows) EXPECT_EQ(f, c.levelsAfter);
        }
    }
}

TEST_F(LinkDialogTest, CancelWritesNothingBack) {
    auto dlg = Configuration();
    FakeDialogView view = Open(*dlg, "configuration_dlg.xrc");
    download_.telephones = 0;
    // Both the click and the connection change alter only the dialog's copies. Cancel must leave
    // levels at 1, telephones at 0 and the telephone link as they were.
    Click(*dlg, view, C::kLevelsBox);
    ChooseConnection(*dlg, view, 2);
    dlg->OnCancel(view);
    EXPECT_EQ(view.Ended(), vt::kIdCancel);
    EXPECT_EQ(download_.levels, 1);
    EXPECT_EQ(download_.telephones, 0);
    EXPECT_EQ(session_.connectionType, kConnectionTelephone);
}

TEST_F(LinkDialogTest, ProfileChoiceList) {
    struct Case {
        const char* legend;
        std::uint8_t type;
        int choice;
        int selected;
        std::size_t items;
    };
    const Case cases[] = {
        {"whole logger", 56, 0, 0, 6},
        {"all channels", 56, 1, 1, 6},
        {"channel 4 of a 4-channel logger", 56, 5, 5, 6},
        {"a channel the logger lacks: its first channel", 56, 9, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        session_.loggerType = c.type;
        download_.profileChoice = c.choice;
        auto dlg = Configuration();
        FakeDialogView view = Open(*dlg, "configuration_dlg.xrc");
        // For type 56 (four channels) the list holds two entries, w947 then w946, followed by one
        // per channel. Choice 9 is beyond the channels, so index 2, the first channel, is
        // selected.
        const auto& items = view.At(C::kProfileCombo).items;
        ASSERT_EQ(items.size(), c.items);
        EXPECT_EQ(items[0].text, "w947");
        EXPECT_EQ(items[1].text, "w946");
        EXPECT_EQ(items[1].image, editor::kChannelImage);
        EXPECT_EQ(view.GetSelection(C::kProfileCombo), c.selected);
        view.SetSelection(C::kProfileCombo, 3);
        dlg->OnCommand(view, C::kProfileCombo, ControlEvent::SelectionChanged);
        // The new selection is written at once into the dialog's options copy, as its index.
        EXPECT_EQ(dlg->Options().profileChoice, 3);
    }
}

TEST_F(LinkDialogTest, ConfigurationTypeChangeSetsItsOwnChannelCount) {
    struct Case {
        int type;
        std::int32_t channels;
    };
    // Types 3 and 50 give 7 channels, 10 and 62 give 16, 56 and 84 give 4, and 14 and 1 give 2.
    for (Case c : {Case{3, 7}, Case{50, 7}, Case{10, 16}, Case{62, 16}, Case{56, 4}, Case{84, 4}, Case{14, 2},
                   Case{1, 2}})
        EXPECT_EQ(C::ChannelCountOf(c.type), c.channels) << c.type;

    // Through the combo: type 14 is always offered and sets 2 channels.
    auto dlg = Configuration();
    FakeDialogView view = Open(*dlg, "configuration_dlg.xrc");
    int row = -1;
    for (int i = 0; i < view.GetItemCount(L::kTypeCombo); ++i)
        if (view.GetItemData(L::kTypeCombo, i) == 14) row = i;
    ASSERT_GE(row, 0);
    view.SetSelection(L::kTypeCombo, row);
    // A type change through the combo sets both the type and that type's channel count in the
    // dialog's copy.
    dlg->OnCommand(view, L::kTypeCombo, ControlEvent::SelectionChanged);
    EXPECT_EQ(dlg->Session().loggerType, 14);
    EXPECT_EQ(dlg->Session().channelCount, 2);
}

TEST_F(LinkDialogTest, LoadOnlyNeedsALocation) {
    auto noSite = Configuration(nullptr);
    FakeDialogView view = Open(*noSite, "configuration_dlg.xrc");
    // Without a location id, load-only cannot be chosen and download is checked.
    EXPECT_FALSE(view.IsEnabled(C::kLoadRadio));
    EXPECT_TRUE(view.IsEnabled(C::kDownloadRadio));
    EXPECT_TRUE(view.GetCheck(C::kDownloadRadio));
    // Checked by other means, OK is ignored without a box.
    view.SetCheck(C::kLoadRadio, true);
    // With the load radio checked by other means, OK neither closes nor shows a box.
    noSite->OnOK(view);
    EXPECT_EQ(view.Ended(), std::nullopt);
    EXPECT_TRUE(ui_.Boxes().empty());

    auto site = Configuration();
    FakeDialogView sited = Open(*site, "configuration_dlg.xrc");
    ASSERT_TRUE(sited.IsEnabled(C::kLoadRadio));
    Click(*site, sited, C::kLoadRadio);
    // Load-only disables the levels and profiles boxes; OK then stores loadOnly as 1.
    EXPECT_FALSE(sited.IsEnabled(C::kProfilesBox));
    EXPECT_FALSE(sited.IsEnabled(C::kLevelsBox));
    site->OnOK(sited);
    EXPECT_EQ(sited.Ended(), vt::kIdOk);
    EXPECT_EQ(download_.loadOnly, 1);
}

TEST_F(LinkDialogTest, UnconfigurableTypesOnlyCancel) {
    // Neither dialog lets these types press OK, and their option boxes are disabled. Type 159
    // still lets the upload dialog press OK.
    for (std::uint8_t type : {73, 160, 168}) {
        SCOPED_TRACE(static_cast<int>(type));
        session_.loggerType = type;
        auto config = Configuration();
        FakeDialogView view = Open(*config, "configuration_dlg.xrc");
        EXPECT_FALSE(view.IsEnabled(vt::kIdOk));
        EXPECT_FALSE(view.IsEnabled(C::kDownloadRadio));
        auto upload = Upload();
        FakeDialogView uview = Open(*upload, "upload_options_dlg.xrc");
        EXPECT_FALSE(uview.IsEnabled(vt::kIdOk));
        EXPECT_FALSE(uview.IsEnabled(U::kLevelsBox));
    }
    session_.loggerType = 159;
    auto upload = Upload();
    FakeDialogView uview = Open(*upload, "upload_options_dlg.xrc");
    EXPECT_TRUE(uview.IsEnabled(vt::kIdOk));
}

TEST_F(LinkDialogTest, UploadProfileBox) {
    struct Case {
        const char* legend;
        std::uint8_t type;
        bool available;
        int profiles;
        bool boxEnabled, boxChecked, comboEnabled;
    };
    const Case cases[] = {
        {"profiles available", 56, true, 1, true, true, true},
        {"no profile pages: disabled whatever the options say", 56, false, 1, false, true, false},
        {"type 14: shown checked, cannot be changed", 14, true, 0, false, true, false},
        {"type 15 as 14", 15, true, 0, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        session_.loggerType = c.type;
        upload_.profiles = c.profiles;
        auto dlg = Upload(c.available);
        FakeDialogView view = Open(*dlg, "upload_options_dlg.xrc");
        EXPECT_EQ(view.IsEnabled(U::kProfilesBox), c.boxEnabled);
        EXPECT_EQ(view.GetCheck(U::kProfilesBox), c.boxChecked);
        EXPECT_EQ(view.IsEnabled(U::kProfileCombo), c.comboEnabled);
        EXPECT_FALSE(view.IsEnabled(L::kTypeCombo)) << "the type is shown only";
        // The upload dialog's caption comes from word 892.
        EXPECT_EQ(view.caption, "w892");
        dlg->OnOK(view);
        // The profiles option is left as given, including for types 14 and 15, whose box shows
        // checked whatever the option holds.
        EXPECT_EQ(upload_.profiles, c.profiles) << "the box of types 14 and 15 does not change the option";
    }
}

// Internet uploads go to a command folder when a connection row says so, else to the FTP site.
TEST_F(LinkDialogTest, UploadInternetTarget) {
    session_.loggerType = 12;
    session_.connectionType = kConnectionInternet;
    SetRecordText(session_.ftpHost, "ftp.old.example");
    SetRecordText(session_.loggerNumber, "07700900456");

    {
        SCOPED_TRACE("a command-folder row");
        SuiteConfigRecord& record = config_.GetRecord();
        // Row 2 counts as a command-folder row only with both byte 0 and byte 2 set. It shows as
        // "[3]" with its folder, its number one higher than the row index.
        auto row = record.Span(SuiteConfigRecord::connectionFlags.Row(2));
        row[0] = 1;
        row[2] = 21;
        ASSERT_TRUE(record.SetText(SuiteConfigRecord::programFolders.Row(2), "/srv/poll"));
        // A row with only one of the two bytes does not count.
        record.Span(SuiteConfigRecord::connectionFlags.Row(0))[0] = 1;
        record.Span(SuiteConfigRecord::connectionFlags.Row(1))[2] = 21;
        auto dlg = Upload();
        FakeDialogView view = Open(*dlg, "upload_options_dlg.xrc");
        // With a command folder the number edit shows the target, disabled, with label w1040, and
        // the FTP button is hidden.
        EXPECT_EQ(view.GetText(L::kNumberEdit), "[3] /srv/poll");
        EXPECT_FALSE(view.IsShown(U::kFtpButton));
        EXPECT_FALSE(view.IsEnabled(L::kNumberEdit));
        EXPECT_FALSE(view.IsEnabled(L::kBaudCombo));
        EXPECT_EQ(view.GetText(L::kNumberLabel), "w1040");
        EXPECT_TRUE(view.IsEnabled(L::kSecondEdit));
        EXPECT_EQ(view.GetText(L::kSecondLabel), "w1010");
        // Row 2's flag is cleared so the rest of the test takes the FTP path.
        record.Span(SuiteConfigRecord::connectionFlags.Row(2))[0] = 0;
    }

    // The FTP site list: row 1 with a URL, port 0 and passive on.
    rectest::Bytes rows(CFtpSiteList::kRecordSize, 0);
    // The site sits in row 1, at one row's size from the start, so row 0 stays all zero.
    std::uint8_t* site = rows.data() + CFtpSiteList::kRowSize;
    std::memcpy(site + CFtpSiteList::kHost, "ftp.north.example", 17);
    std::memcpy(site + CFtpSiteList::kUser, "poller", 6);
    std::memcpy(site + CFtpSiteList::kPassword, "s3cret", 6);
    site[CFtpSiteList::kPassive] = 1;
    std::memcpy(site + CFtpSiteList::kBaseUrl, "https://north.example/up", 24);
    // Written into the data folder that Upload gives the dialog, where it reads the site list.
    vt_test::WriteFile(data_ + "/cvftplist.000", rectest::TaggedImage().Record(84, 2, rows).Finish());

    int asked = 0;
    int answer = -1;
    // Counts each request and returns answer, where -1 means no row was chosen.
    auto dlg = Upload(true, [&] {
        ++asked;
        return answer;
    });
    FakeDialogView view = Open(*dlg, "upload_options_dlg.xrc");
    EXPECT_EQ(view.GetText(L::kNumberEdit), "ftp.old.example") << "no URL: the host";
    EXPECT_TRUE(view.IsShown(U::kFtpButton));

    // With nothing chosen, the button asks once and leaves the copy's host unchanged.
    dlg->OnCommand(view, U::kFtpButton, ControlEvent::Clicked);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(RecordText(dlg->Session().ftpHost), "ftp.old.example") << "nothing chosen: nothing changes";

    answer = 1;
    dlg->OnCommand(view, U::kFtpButton, ControlEvent::Clicked);
    // Choosing row 1 shows its base URL in the number edit, and only the dialog's copy takes the
    // site.
    EXPECT_EQ(view.GetText(L::kNumberEdit), "https://north.example/up");
    EXPECT_EQ(RecordText(session_.ftpHost), "ftp.old.example") << "only the copy until OK";
    dlg->OnOK(view);
    ASSERT_EQ(view.Ended(), vt::kIdOk) << "the target display is not checked as a number";
    // OK copies the site into the caller's record: host, user, password, passive and URL. With
    // port 0 in the row, the port ends up 21.
    EXPECT_EQ(RecordText(session_.ftpHost), "ftp.north.example");
    EXPECT_EQ(RecordText(session_.ftpUser), "poller");
    EXPECT_EQ(RecordText(session_.ftpPassword), "s3cret");
    EXPECT_EQ(session_.ftpPort, 21);
    EXPECT_EQ(session_.ftpPassive, 1);
    EXPECT_EQ(RecordText(session_.uploadUrl), "https://north.example/up");
}

// OK of a remote upload asks for what it cannot go without: where the command file goes (a
// command folder, a web address or an FTP host long enough for its sender to try) and a logger
// number with a digit in it. Until then it says what is missing, puts the focus where it is
// given and writes nothing back. Other links, and types without remote programming (which the
// upload flow refuses with its own message), are not asked.
TEST_F(LinkDialogTest, RemoteUploadAsksForItsDestinationAndLoggerNumber) {
    struct Case {
        const char* legend;
        std::uint8_t type;
        std::uint8_t connection;
        bool commandFolder;
        const char* url;
        const char* host;
        const char* number;
        // The expected box is a word number, shown as "w<number>". The word is a destination, then
        // the logger number: with neither given, only the destination box appears.
        int box;      // 0: OK closes the dialog
        int focused;  // where the focus goes when it does not
    };
    const Case cases[] = {
        {"internet, nowhere to go", 12, kConnectionInternet, false, "", "", "07700900456",
         U::kNoDestinationWord, U::kFtpButton},
        {"internet, a host too short to try", 12, kConnectionInternet, false, "h", "f", "07700900456",
         U::kNoDestinationWord, U::kFtpButton},
        {"internet, a command folder", 12, kConnectionInternet, true, "", "", "07700900456", 0, 0},
        {"internet, a web address", 84, kConnectionInternet, false, "http://web.example", "", "07700900456",
         0, 0},
        {"internet, an FTP host", 14, kConnectionInternet, false, "", "ftp.example", "+447700900456", 0, 0},
        {"internet, no number", 12, kConnectionInternet, true, "", "", "", U::kNoLoggerNumberWord,
         L::kSecondEdit},
        {"internet, nothing at all: the destination first", 12, kConnectionInternet, false, "", "", "",
         U::kNoDestinationWord, U::kFtpButton},
        {"SMS, no number", 12, kConnectionSms, false, "", "", "", U::kNoLoggerNumberWord, L::kSecondEdit},
        {"SMS, a number without a digit", 12, kConnectionSms, false, "", "", "+-", U::kNoLoggerNumberWord,
         L::kSecondEdit},
        {"SMS, a number", 12, kConnectionSms, false, "", "", "07700900456", 0, 0},
        {"SMS, a type without remote programming", 70, kConnectionSms, false, "", "", "", 0, 0},
        {"modem, no logger number asked", 56, kConnectionTelephone, false, "", "", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ui_.Clear();
        SuiteConfigRecord& record = config_.GetRecord();
        // Byte 2 is set in every case, so byte 0 alone decides whether row 0 gives a command
        // folder.
        record.Span(SuiteConfigRecord::connectionFlags.Row(0))[0] = c.commandFolder ? 1 : 0;
        record.Span(SuiteConfigRecord::connectionFlags.Row(0))[2] = 21;
        // The session and options are reset for each case, so no number or target carries over.
        session_ = {};
        session_.loggerType = c.type;
        session_.connectionType = c.connection;
        // Links other than telephone are set to direct cable, so the link is set by connectionType
        // alone.
        session_.dialMode = c.connection == kConnectionTelephone ? kDialModem : kDialDirectCable;
        SetRecordText(session_.uploadUrl, c.url);
        SetRecordText(session_.ftpHost, c.host);
        SetRecordText(session_.loggerNumber, c.number);
        upload_ = {};
        const std::int32_t levels = upload_.levels;
        auto dlg = Upload();
        FakeDialogView view = Open(*dlg, "upload_options_dlg.xrc");
        ASSERT_EQ(dlg->Session().connectionType, c.connection) << "the type offers the link";
        Click(*dlg, view, U::kLevelsBox);  // the copy's levels change; the caller's must not yet
        dlg->OnOK(view);
        // A box value of 0 means OK closes at once without any box.
        if (c.box == 0) {
            EXPECT_EQ(view.Ended(), vt::kIdOk);
            EXPECT_TRUE(ui_.Boxes().empty());
            continue;
        }
        EXPECT_EQ(view.Ended(), std::nullopt) << "the dialog stays open";
        ASSERT_EQ(ui_.Boxes().size(), 1u);
        EXPECT_EQ(ui_.Boxes()[0].text, "w" + std::to_string(c.box));
        // The focus goes to the FTP button for a missing destination, and to the second edit for a
        // missing or digit-free number.
        EXPECT_EQ(view.focus, c.focused);
        EXPECT_EQ(upload_.levels, levels) << "nothing written back";
    }
}

TEST_F(LinkDialogTest, SiteChoiceReloadsTheMainFramesRecordAndShowsTheSite) {
    // The frame's record of the site: type 12 on SMS.
    rectest::Bytes record(12476, 0);
    record[0] = 12;
    std::memcpy(record.data() + 5584, "Bridge street", 13);
    // Stored under "AB12007", the chosen zone id and location id run together.
    rectest::StoreWriter(3.10f, 4, 3).Record("AB12007", record).Write(data_);

    CAlarmConfig frameModel;
    SessionRecord frameSession;
    struct Case {
        const char* legend;
        bool upload;
        int chosen;
    };
    for (Case c : {Case{"configuration, cancelled", false, 0}, Case{"configuration", false, 1},
                   Case{"upload", true, 1}}) {
        SCOPED_TRACE(c.legend);
        frameSession = SessionRecord{};
        editor::LinkDialogSetup setup;
        setup.frameModel = &frameModel;
        setup.frameSession = &frameSession;
        setup.dataFolder = data_;
        std::string title;
        // Records the title word the dialog asks with and fills the choice. A return of 0 is a
        // cancelled choice.
        setup.selectLocation = [&](void*, const std::string& t, LocationChoice& choice) {
            title = t;
            choice = {"AB12", "North", "007", "Bridge street"};
            return c.chosen;
        };
        std::unique_ptr<L> dlg;
        if (c.upload)
            dlg = std::make_unique<U>(setup, &session_, &upload_, true, editor::SiteTexts{}, nullptr);
        else
            dlg = std::make_unique<C>(setup, &session_, &download_, editor::SiteTexts{});
        FakeDialogView view = Open(*dlg, c.upload ? "upload_options_dlg.xrc" : "configuration_dlg.xrc");
        dlg->OnCommand(view, L::kSiteButton, ControlEvent::Clicked);
        EXPECT_EQ(title, "w846");
        if (c.chosen == 0) {
            EXPECT_EQ(view.GetText(L::kZoneIdText), "");
            // A cancelled choice leaves the site texts empty and the copy at the fixture's type
            // 56.
            EXPECT_EQ(dlg->Session().loggerType, 56);
            continue;
        }
        // The chosen site's record is loaded into the frame's session, and the dialog's copy takes
        // its type 12.
        EXPECT_EQ(frameSession.loggerType, 12);
        EXPECT_EQ(dlg->Session().loggerType, 12);
        EXPECT_EQ(view.GetText(L::kZoneIdText), "AB12");
        EXPECT_EQ(view.GetText(L::kLocationIdText), "007");
        EXPECT_EQ(view.GetText(L::kLocationText), "Bridge street");
        EXPECT_EQ(SelectedData(view, L::kTypeCombo), 12);
        // Only the configuration dialog leaves the type combo enabled after a site is chosen.
        EXPECT_EQ(view.IsEnabled(L::kTypeCombo), !c.upload);
        // Type 12 offers SMS, so the dialog's list of connections now includes it.
        EXPECT_TRUE(dlg->Listed().sms);
        // The configuration dialog now has a location: load-only may be chosen.
        if (!c.upload) {
            EXPECT_TRUE(view.IsEnabled(C::kLoadRadio));
        }
    }
}

}  // namespace
