// "Enter New or Load Stored Parameters" from the main window, with the program's own windows
// under Xvfb: the configuration dialog, the alarm editor with its real pages and the entry
// dialog, and for the six-alarm loggers the SMS upload up to the polling program's request file.
// A new configuration keeps the alarm data the model held before (another site's); the user
// must see every part of it that an upload sends, and see it the same way in the editor's list
// and in its entry dialog. A number the remote upload's road does not carry is told in the
// program's own question box before anything goes, and the report of a download is shown only
// under the site whose logger it was read from.
#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "comms/comms_steps.h"
#include "comms/download_dialog.h"
#include "editor/alarm_editor_dialog.h"
#include "editor/alarm_editor_dlg.h"
#include "editor/alarm_entry_dialog.h"
#include "editor/alarm_levels.h"
#include "editor/alarm_report_pages.h"
#include "editor/configuration_dialog.h"
#include "editor/profile_grid_wx.h"
#include "editor/profile_page_wx.h"
#include "editor/profile_pages.h"
#include "editor/telephone_pages.h"
#include "editor/upload_options_dialog.h"
#include "logger/alarm_config.h"
#include "logger/session_records.h"
#include "logger/setup_layout.h"
#include "platform/le_bytes.h"
#include "platform/services.h"
#include "remote/command_file.h"
#include "remote/pollex_request.h"
#include "shell/frame_commands.h"
#include "shell/frame_flows_wx.h"
#include "shell/main_frame_wnd.h"
#include "suite/dialog_view_wx.h"
#include "suite/suite_config.h"
#include "suite/user_session.h"
#include "suite/word_table.h"
#include "support/dialog_smoke.h"
#include "support/editor_walk.h"
#include "support/remote_decoder.h"
#include "support/road_gui_fixture.h"
#include "support/step_ui.h"
#include "support/wx_clicks.h"

// After the others: it brings in Xlib.
#include "gui/real_box_ui.h"

namespace {

using editor::EditorPageKind;
using Editor = CAlarmEditorDlg;
using vt_test::Activate;
using vt_test::Categories;
using vt_test::Category;
using vt_test::Column;
using vt_test::ShowPage;
using vt_test::Step;
using vt_test::Type;
using Bytes = std::vector<std::uint8_t>;

class EnterNewGui : public vt_test::RoadGuiTest {
protected:
    void SetUp() override {
        RoadGuiTest::SetUp();
        std::filesystem::create_directories(data_ / "allusers");
        SuiteConfigRecord& r = config_.GetRecord();
        r.Span(SuiteConfigRecord::loggerTypeList)[0] = 0;
        r.SetText(SuiteConfigRecord::dataFolder, data_.string());
        g_suiteConfig = &config_;
        ASSERT_TRUE(OpenFrame());
    }

    // The configuration dialog's first showing enters a new configuration; its second ends the
    // flow. `editor` is the user's part in the editor that opens between them.
    void EnterNew(Step editor) {
        ui.steps["dialog193"].push_back([](vt::CDialogViewWx& view) {
            vt_test::Choose(view, CConfigurationDlg::kLoadRadio);
            vt_test::Press(view, vt::kIdOk);
        });
        ui.steps["dialog256"].push_back(std::move(editor));
        ui.steps["dialog193"].push_back([](vt::CDialogViewWx& view) { vt_test::Press(view, vt::kIdCancel); });
        frame->OnCommand(frame_cmd::kDownload);
    }

    std::filesystem::path data_ = folder.Sub("data");
    CSuiteConfig config_{ComPortSources{folder.Path().string(), "/nonexistent"}};
};

// The location chooser of a user who picks these sites in turn, then cancels.
std::function<int(void*, const std::string&, LocationChoice&)> ChooseSites(std::deque<LocationChoice> sites) {
    return [sites = std::move(sites)](void*, const std::string&, LocationChoice& choice) mutable {
        if (sites.empty()) return 0;
        choice = sites.front();
        sites.pop_front();
        return 1;
    };
}

// The blocks of the SMS messages in the request file, by their first byte: each message is a
// lead byte, whole blocks, "_" and a check byte.
std::map<int, Bytes> SentBlocks(const std::filesystem::path& file, int channels) {
    using R = PollexRequest;
    const std::map<int, std::size_t> sizes = {
        {4, 56}, {5, static_cast<std::size_t>(7 * channels + 2)}, {6, 37}, {7, 17}, {0x77, 4}, {113, 99}};
    const Bytes bytes = vt_test::ReadBytes(file);
    std::map<int, Bytes> blocks;
    constexpr std::size_t kHead = 6;  // each record follows a 6-byte head
    for (std::size_t at = 0; at + kHead + R::kSize <= bytes.size(); at += kHead + R::kSize) {
        const std::span<const std::uint8_t> record(bytes.data() + at + kHead, R::kSize);
        EXPECT_EQ(record[R::kType], R::kTypeSms);
        const std::size_t length = vt::le::U16(record, R::kPayloadLength);
        const auto payload = record.subspan(R::kPayload, std::min(length, R::kPayloadMax));
        std::size_t pos = 1;
        while (pos + 2 < payload.size()) {
            const auto size = sizes.find(payload[pos]);
            if (size == sizes.end() || pos + size->second + 2 > payload.size()) {
                ADD_FAILURE() << "no block " << int(payload[pos]) << " at " << pos;
                break;
            }
            blocks[payload[pos]].assign(payload.begin() + static_cast<long>(pos),
                                        payload.begin() + static_cast<long>(pos + size->second));
            pos += size->second;
        }
        EXPECT_EQ(pos + 2, payload.size()) << "the message ends with '_' and its check byte";
    }
    return blocks;
}

// The 16 bytes of slot i of a short telephone block: number byte, the slot, 0.
std::string SentSlot(const Bytes& block, int i) {
    const auto at = static_cast<std::size_t>(1 + 18 * i);
    if (block.size() < at + 18) return {};
    EXPECT_EQ(block[at], i + 1);
    return std::string(block.begin() + static_cast<long>(at + 1), block.begin() + static_cast<long>(at + 17));
}

// A dial string as the logger holds it: "ATD", the number, CR, space padding to 16 bytes.
std::string DialString(const std::string& number) {
    std::string slot = "ATD" + number + "\r";
    slot.resize(16, ' ');
    return slot;
}

// The six-alarm loggers are sent their telephone numbers and short comment by SMS, so after
// "Enter New" on such a site the editor shows both pages with what the model holds (here the
// previous site's numbers and comment), the user changes them, and the request file carries
// the changed values.
TEST_F(EnterNewGui, SixAlarmLoggersShowAndSendTheirTelephonesAndComment) {
    for (const std::uint8_t type : {std::uint8_t{14}, std::uint8_t{15}}) {
        SCOPED_TRACE(int(type));
        std::filesystem::remove(data_ / "allusers/remoterequest.001");
        ui = {};
        // Old Town Pumps, a type 3 logger, was the site before.
        CAlarmConfig& model = frame->Model();
        model.ApplyLoggerType(3, 0);
        model.ResetConfiguration();
        const std::array<std::string, 3> previous = {"01700000001", "01700000002", "01700000003"};
        for (int slot = 0; slot < 3; ++slot)
            ASSERT_TRUE(model.SetTelephoneNumber(slot, previous[slot].c_str()));
        std::array<std::uint8_t, CAlarmConfig::kShortCommentSize> comment{};
        const std::string previousComment = "Type 3 logger";
        std::copy(previousComment.begin(), previousComment.end(), comment.begin());
        model.SetShortCommentRaw(comment);
        // River Crossing, reached by SMS.
        model.SetSite("0002", "River Zone", "001", "River Crossing");
        SessionRecord& s = frame->GetSessionRecord();
        s = {};
        s.loggerType = type;
        s.channelCount = LoggerTypeChannelCount(type);
        s.connectionType = kConnectionSms;
        SetRecordText(s.loggerNumber, "07700900123");

        const std::string newNumber = "07700900456", newComment = "River crossing";
        std::vector<std::string> tree, numbers, shownComment;
        bool longCommentShown = true;
        const Step editorStep = [&](vt::CDialogViewWx& editor) {
            for (const Category& c : Categories(editor)) tree.push_back(c.text);

            vt::CDialogViewWx* telephones = ShowPage(editor, EditorPageKind::Telephones);
            ASSERT_NE(telephones, nullptr);
            numbers = Column(*telephones, CTelephonePage::kList, 1);
            EXPECT_TRUE(vt_test::SaveScreenshot(editor.Dialog(),
                                                "enter_new_type" + std::to_string(type) + "_telephones"));
            // The user puts the site's own number in slot 1 and clears slot 2.
            for (const auto& [row, number] : {std::pair{0, newNumber}, std::pair{1, std::string()}}) {
                ui.steps["dialog191"].push_back([number](vt::CDialogViewWx& dialog) {
                    Type(dialog, CTelephoneNumberDlg::kNumberEdit, number);
                    vt_test::Press(dialog, vt::kIdOk);
                });
                Activate(*telephones, CTelephonePage::kList, row);
            }

            vt::CDialogViewWx* comments = ShowPage(editor, EditorPageKind::Comments);
            ASSERT_NE(comments, nullptr);
            auto* shortEdit = dynamic_cast<wxTextCtrl*>(comments->Control(CCommentsPage::kShortEdit));
            ASSERT_NE(shortEdit, nullptr);
            shownComment.push_back(shortEdit->GetValue().utf8_string());
            longCommentShown = comments->Control(CCommentsPage::kLongEdit)->IsShown();
            Type(*comments, CCommentsPage::kShortEdit, newComment);
            EXPECT_TRUE(vt_test::SaveScreenshot(editor.Dialog(),
                                                "enter_new_type" + std::to_string(type) + "_comments"));

            // OK uploads: the options with levels, telephones and comments, then the SMS.
            ui.steps["dialog195"].push_back([](vt::CDialogViewWx& options) {
                EXPECT_TRUE(options.GetCheck(CUploadOptionsDlg::kLevelsBox));
                vt_test::Press(options, vt::kIdOk);
            });
            ui.steps["dialog232"].push_back(
                [](vt::CDialogViewWx& remote) { vt_test::Press(remote, vt::kIdOk); });
            vt_test::Press(editor, vt::kIdOk);
            EXPECT_EQ(editor.EndedWith(), vt::kIdOk) << "the upload was queued";
        };
        frame->GetDownloadOptions().loadOnly = 0;
        frame->GetUploadOptions().levels = 1;
        EnterNew(editorStep);

        EXPECT_EQ(ui.shown, (std::vector<std::string>{"dialog193", "dialog256", "dialog191", "dialog191",
                                                      "dialog195", "dialog232", "dialog193"}));
        EXPECT_EQ(tree, (std::vector<std::string>{"Alarm Levels", "Alarm Profiles", "Telephone Numbers",
                                                  "Comments"}));
        ASSERT_EQ(numbers.size(), 16u);
        EXPECT_EQ(std::vector<std::string>(numbers.begin(), numbers.begin() + 4),
                  (std::vector<std::string>{previous[0], previous[1], previous[2], ""}))
            << "the page shows the numbers the upload would send";
        EXPECT_EQ(shownComment, std::vector<std::string>{previousComment});
        EXPECT_FALSE(longCommentShown) << "only the short comment reaches these loggers";

        const std::map<int, Bytes> sent =
            SentBlocks(data_ / "allusers/remoterequest.001", LoggerTypeChannelCount(type));
        ASSERT_TRUE(sent.contains(4) && sent.contains(7)) << "telephones and comment were sent";
        EXPECT_EQ(SentSlot(sent.at(4), 0), DialString(newNumber));
        EXPECT_EQ(SentSlot(sent.at(4), 1), std::string(16, ' ')) << "a cleared slot goes as not in use";
        EXPECT_EQ(SentSlot(sent.at(4), 2), DialString(previous[2]));
        EXPECT_EQ(std::string(sent.at(7).begin() + 1, sent.at(7).end()), "River crossing  ");
        EXPECT_TRUE(ui.boxes.empty()) << testing::PrintToString(ui.boxes);
    }
}

// The lines of a box's text as the user reads them, without the blank ones.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : text + "\n") {
        if (c == '\n') {
            if (!line.empty()) lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    return lines;
}

// An SMS carries telephone slots 1 to 3, a command file slots 1 to 8, yet the editor shows all
// 16. A number the user types into a later slot is told in the upload's own question box, on
// the real window, before anything goes: Cancel keeps the editor open with the number, OK sends
// the other settings without it.
TEST_F(EnterNewGui, ANumberTheRoadDoesNotCarryIsToldBeforeTheUpload) {
    struct Road {
        const char* legend;
        std::uint8_t type;
        std::uint8_t connection;
        int slot;  // the slot (from 1) the user types a number into
        std::vector<std::string> question;
        const char* screen;
    };
    const Road roads[] = {
        {"River Crossing, by SMS",
         14,
         kConnectionSms,
         5,
         {"An upload by SMS sends telephone slots 1 to 3 only.",
          "The numbers in these slots are not sent: 5.", "Upload the other settings without them?"},
         "upload_question_sms"},
        {"Industrial Estate, over the internet",
         12,
         kConnectionInternet,
         10,
         {"An upload over the internet sends telephone slots 1 to 8 only.",
          "The numbers in these slots are not sent: 10.", "Upload the other settings without them?"},
         "upload_question_internet"},
    };
    // The command file goes into the command folder beside the program folder of row 0.
    auto flags = config_.GetRecord().Span(SuiteConfigRecord::connectionFlags.Row(0));
    flags[0] = 1;
    flags[2] = 21;
    ASSERT_TRUE(
        config_.GetRecord().SetText(SuiteConfigRecord::programFolders.Row(0), (data_ / "prog").string()));
    const std::string first = "07700900001", typed = "07700900555";
    for (const Road& r : roads) {
        SCOPED_TRACE(r.legend);
        std::filesystem::remove(data_ / "allusers/remoterequest.001");
        std::filesystem::remove_all(data_ / "cmd");
        ui = {};
        vt_test::RealBoxUi boxes([this](void* owner, vt::CDialogLogic& d) { return ui.RunDialog(owner, d); });
        vt::ScopedServices realBoxes{nullptr, nullptr, &boxes};
        boxes.presses = {wxID_CANCEL, wxID_OK};
        boxes.screenNames = {r.screen};
        CAlarmConfig& model = frame->Model();
        model.ApplyLoggerType(r.type, 0);
        model.ResetConfiguration();
        ASSERT_TRUE(model.SetTelephoneNumber(0, first.c_str()));
        model.SetSite("0002", "River Zone", r.type == 14 ? "001" : "002", r.legend);
        SessionRecord& s = frame->GetSessionRecord();
        s = {};
        s.loggerType = r.type;
        s.channelCount = LoggerTypeChannelCount(r.type);
        s.connectionType = r.connection;
        SetRecordText(s.loggerNumber, "07700900123");
        frame->GetUploadOptions() = {};

        std::string afterCancel;
        bool sentAtCancel = true;
        EnterNew([&](vt::CDialogViewWx& editor) {
            vt::CDialogViewWx* telephones = ShowPage(editor, EditorPageKind::Telephones);
            ASSERT_NE(telephones, nullptr);
            ui.steps["dialog191"].push_back([&](vt::CDialogViewWx& dialog) {
                Type(dialog, CTelephoneNumberDlg::kNumberEdit, typed);
                vt_test::Press(dialog, vt::kIdOk);
            });
            Activate(*telephones, CTelephonePage::kList, r.slot - 1);
            const Step pressOk = [](vt::CDialogViewWx& dialog) { vt_test::Press(dialog, vt::kIdOk); };
            // OK, and the user keeps editing.
            ui.steps["dialog195"].push_back(pressOk);
            vt_test::Press(editor, vt::kIdOk);
            EXPECT_FALSE(editor.EndedWith()) << "Cancel keeps the editor open";
            afterCancel =
                Column(*telephones, CTelephonePage::kList, 1).at(static_cast<std::size_t>(r.slot - 1));
            sentAtCancel = std::filesystem::exists(data_ / "allusers/remoterequest.001") ||
                           std::filesystem::exists(data_ / "cmd");
            // OK again, and the user sends the other settings.
            ui.steps["dialog195"].push_back(pressOk);
            if (r.type == 12) ui.steps["dialog249"].push_back(pressOk);
            ui.steps["dialog232"].push_back(pressOk);
            vt_test::Press(editor, vt::kIdOk);
            EXPECT_EQ(editor.EndedWith(), vt::kIdOk) << "the upload went";
        });

        EXPECT_EQ(afterCancel, typed);
        EXPECT_FALSE(sentAtCancel) << "nothing went before the user said so";
        ASSERT_EQ(boxes.Seen().size(), 2u) << "asked at each OK";
        for (const vt_test::RealBoxUi::SeenBox& box : boxes.Seen()) {
            EXPECT_EQ(box.title, "Upload Alarm Configuration");
            EXPECT_TRUE(box.titleListed);
            EXPECT_EQ(Lines(box.text), r.question);
            EXPECT_EQ(box.buttons, (std::vector<std::string>{"Cancel", "OK"}));
        }
        // What went: the first slot's number, never the one typed into the later slot.
        std::string sent;
        if (r.connection == kConnectionSms) {
            const Bytes request = vt_test::ReadBytes(data_ / "allusers/remoterequest.001");
            sent.assign(request.begin(), request.end());
        } else {
            ASSERT_TRUE(std::filesystem::is_directory(data_ / "cmd"));
            for (const auto& file : std::filesystem::directory_iterator(data_ / "cmd"))
                sent += vt_test::ReadText(file.path());
        }
        const auto dialled = [&](const std::string& number) {
            const std::string dial = DialString(number);
            return r.connection == kConnectionSms ? dial : HexText(Bytes(dial.begin(), dial.end()));
        };
        EXPECT_NE(sent.find(dialled(first)), std::string::npos) << "the other settings went";
        EXPECT_EQ(sent.find(dialled(typed)), std::string::npos);
    }
}

// The editor offers the long comment to every logger but the six-alarm ones, yet a type 3
// logger keeps none and an SMS carries the short comment only. A long comment the user types
// is told in the upload's own question box, on the real window, before anything goes: Cancel
// keeps the editor open with the comment, OK sends the other settings without it.
TEST_F(EnterNewGui, ALongCommentTheUploadDoesNotSendIsToldBeforeTheUpload) {
    struct Road {
        const char* legend;
        std::uint8_t type;
        std::uint8_t connection;
        const char* screen;
    };
    const Road roads[] = {
        {"Old Town Pumps, by cable", 3, kConnectionCable, "upload_question_long_comment_cable"},
        {"Industrial Estate, by SMS", 12, kConnectionSms, "upload_question_long_comment_sms"},
    };
    const std::vector<std::string> question = {"This upload does not send the long comment.",
                                               "Upload the other settings without it?"};
    const std::string typed = "Pump 2 replaced in March";
    for (const Road& r : roads) {
        SCOPED_TRACE(r.legend);
        std::filesystem::remove(data_ / "allusers/remoterequest.001");
        ui = {};
        vt_test::RealBoxUi boxes([this](void* owner, vt::CDialogLogic& d) { return ui.RunDialog(owner, d); });
        vt::ScopedServices realBoxes{nullptr, nullptr, &boxes};
        // By cable the user then leaves the editor (its own question, answered OK); by SMS the
        // user presses OK once more and goes on.
        boxes.presses = {wxID_CANCEL, wxID_OK};
        boxes.screenNames = {r.screen};
        CAlarmConfig& model = frame->Model();
        model.ApplyLoggerType(r.type, 0);
        model.ResetConfiguration();
        model.SetLongCommentText("");
        model.SetSite("0001", "North District", "003", r.legend);
        SessionRecord& s = frame->GetSessionRecord();
        s = {};
        s.loggerType = r.type;
        s.channelCount = LoggerTypeChannelCount(r.type);
        s.connectionType = r.connection;
        SetRecordText(s.loggerNumber, "07700900123");
        frame->GetUploadOptions() = {};
        frame->GetUploadOptions().levels = 1;

        std::string afterCancel;
        bool sentAtCancel = true;
        EnterNew([&](vt::CDialogViewWx& editor) {
            vt::CDialogViewWx* comments = ShowPage(editor, EditorPageKind::Comments);
            ASSERT_NE(comments, nullptr);
            ASSERT_TRUE(comments->Control(CCommentsPage::kLongEdit)->IsShown());
            Type(*comments, CCommentsPage::kLongEdit, typed);
            const Step pressOk = [](vt::CDialogViewWx& dialog) { vt_test::Press(dialog, vt::kIdOk); };
            ui.steps["dialog195"].push_back(pressOk);
            vt_test::Press(editor, vt::kIdOk);
            EXPECT_FALSE(editor.EndedWith()) << "Cancel keeps the editor open";
            afterCancel = dynamic_cast<wxTextCtrl*>(comments->Control(CCommentsPage::kLongEdit))
                              ->GetValue()
                              .utf8_string();
            sentAtCancel = std::filesystem::exists(data_ / "allusers/remoterequest.001");
            if (r.connection == kConnectionCable) {
                vt_test::Press(editor, vt::kIdCancel);
                EXPECT_EQ(editor.EndedWith(), vt::kIdCancel);
                return;
            }
            ui.steps["dialog195"].push_back(pressOk);
            ui.steps["dialog249"].push_back(pressOk);
            ui.steps["dialog232"].push_back(pressOk);
            vt_test::Press(editor, vt::kIdOk);
            EXPECT_EQ(editor.EndedWith(), vt::kIdOk) << "the upload went";
        });

        EXPECT_EQ(afterCancel, typed);
        EXPECT_FALSE(sentAtCancel) << "nothing went before the user said so";
        ASSERT_EQ(boxes.Seen().size(), 2u);
        const std::size_t questions = r.connection == kConnectionCable ? 1 : 2;
        for (std::size_t i = 0; i < questions; ++i) {
            const vt_test::RealBoxUi::SeenBox& box = boxes.Seen()[i];
            EXPECT_EQ(box.title, "Upload Alarm Configuration");
            EXPECT_TRUE(box.titleListed);
            EXPECT_EQ(Lines(box.text), question);
            EXPECT_EQ(box.buttons, (std::vector<std::string>{"Cancel", "OK"}));
        }
        EXPECT_EQ(std::filesystem::exists(data_ / "allusers/remoterequest.001"),
                  r.connection == kConnectionSms)
            << "by SMS the other settings went";
    }
}

// A report belongs to the logger it was read from. After a download with its report at Old Town
// Pumps, "Enter New" on Industrial Estate opens the editor under that site's title without the
// report; back at Old Town Pumps, the report read there is shown again.
TEST_F(EnterNewGui, TheReportOfADownloadIsNotShownUnderAnotherSite) {
    // The logger answers with one exceedance: entry 3, on day 5 at 13:20.
    const std::array<std::uint8_t, 4> exceedance = {0x02, 20, 13, 5};
    editor::FlowRunners runners;
    runners.runEditor = editor::RunAlarmEditor;
    runners.runExchange = [&](void*, CCommsDlg& dialog) {
        auto* download = dynamic_cast<CDownloadDlg*>(&dialog);
        if (download != nullptr && download->Session().sessionMode != kSessionModeIdentifyOnly) {
            std::array<std::uint8_t, CAlarmConfig::kExceedances * CAlarmConfig::kExceedanceRecordSize> read{};
            std::copy(exceedance.begin(), exceedance.end(), read.begin());
            frame->Model().SetExceedancesRaw(read);
        }
        return vt::kIdOk;
    };
    runners.selectLocation = ChooseSites(
        {{"0002", "River Zone", "002", "Industrial Estate"}, {"0003", "Town Zone", "001", "Old Town Pumps"}});
    CFrameFlows flows(*frame, runners);
    frame->SetFlows(&flows);
    CAlarmConfig& model = frame->Model();
    model.ApplyLoggerType(3, 0);
    model.SetSite("0003", "Town Zone", "001", "Old Town Pumps");
    SessionRecord& s = frame->GetSessionRecord();
    s = {};
    s.loggerType = 3;
    s.channelCount = LoggerTypeChannelCount(3);
    frame->GetDownloadOptions() = {};
    frame->GetDownloadOptions().exceedances = 1;

    struct Seen {
        std::string title;
        std::vector<std::string> tree;
        std::vector<std::string> firstRow;  // of the exceedance list, when a report is shown
    };
    std::vector<Seen> seen;
    const Step look = [&](vt::CDialogViewWx& editor) {
        Seen now;
        now.title = editor.Dialog()->GetTitle().utf8_string();
        bool report = false;
        for (const Category& c : Categories(editor)) {
            now.tree.push_back(c.text);
            report = report || c.kind == EditorPageKind::Report;
        }
        if (report) {
            vt::CDialogViewWx* page = ShowPage(editor, EditorPageKind::Report);
            auto* list =
                page != nullptr
                    ? dynamic_cast<wxListCtrl*>(page->Window()->FindWindow(CReportExceedancesPage::kList))
                    : nullptr;
            EXPECT_NE(list, nullptr);
            if (list != nullptr && list->GetItemCount() > 0)
                for (int column = 0; column < 2; ++column)
                    now.firstRow.push_back(list->GetItemText(0, column).utf8_string());
        }
        EXPECT_TRUE(
            vt_test::SaveScreenshot(editor.Dialog(), "report_site_" + std::to_string(seen.size() + 1)));
        seen.push_back(now);
        editor.EndDialog(vt::kIdCancel);
    };
    const Step pickSite = [](vt::CDialogViewWx& view) {
        vt_test::Press(view, CConfigurationDlg::kSiteButton);
        vt_test::Choose(view, CConfigurationDlg::kLoadRadio);
        vt_test::Press(view, vt::kIdOk);
    };
    ui.steps["dialog193"] = {[](vt::CDialogViewWx& view) { vt_test::Press(view, vt::kIdOk); }, pickSite,
                             pickSite, [](vt::CDialogViewWx& view) { vt_test::Press(view, vt::kIdCancel); }};
    ui.steps["dialog256"] = {look, look, look};
    frame->OnCommand(frame_cmd::kDownload);
    frame->SetFlows(editorFrame.flows.get());

    ASSERT_EQ(seen.size(), 3u) << testing::PrintToString(ui.shown);
    const std::vector<std::string> row = {"05 (13:20)", "3"};
    const auto hasReport = [](const Seen& v) {
        return std::find(v.tree.begin(), v.tree.end(), "Alarm Report") != v.tree.end();
    };
    EXPECT_NE(seen[0].title.find("0003001"), std::string::npos) << seen[0].title;
    EXPECT_TRUE(hasReport(seen[0]));
    EXPECT_EQ(seen[0].firstRow, row) << "the report read from the logger";
    EXPECT_NE(seen[1].title.find("0002002"), std::string::npos) << seen[1].title;
    EXPECT_FALSE(hasReport(seen[1])) << "no report was read at this site";
    EXPECT_TRUE(seen[1].firstRow.empty());
    EXPECT_NE(seen[2].title.find("0003001"), std::string::npos) << seen[2].title;
    EXPECT_TRUE(hasReport(seen[2]));
    EXPECT_EQ(seen[2].firstRow, row) << "back at the site it was read from";
    EXPECT_TRUE(ui.boxes.empty()) << testing::PrintToString(ui.boxes);
}

// The walk of a discard: at Old Town Pumps the user changes telephone slot 1 and the short
// comment of the configuration just downloaded and presses OK; the upload fails, the editor
// stays open, and the user cancels and discards the changes. "Enter New" on Industrial Estate
// then opens the editor on the configuration as the download left it: the discarded number and
// comment are nowhere, neither in that editor nor in the program's configuration.
TEST_F(EnterNewGui, DiscardedChangesDoNotReachAnotherSitesEditor) {
    const std::string downloadedNumber = "01700000001", downloadedComment = "Old Town";
    const std::string discardedNumber = "07700900999", discardedComment = "DISCARDED";
    editor::FlowRunners runners;
    runners.runEditor = editor::RunAlarmEditor;
    int uploads = 0;
    runners.runExchange = [&](void*, CCommsDlg& dialog) {
        if (dynamic_cast<CDownloadDlg*>(&dialog) == nullptr) {
            ++uploads;
            return vt::kIdCancel;  // the upload fails
        }
        CAlarmConfig& m = frame->Model();
        EXPECT_TRUE(m.SetTelephoneNumber(0, downloadedNumber.c_str()));
        std::array<std::uint8_t, CAlarmConfig::kShortCommentSize> comment{};
        std::copy(downloadedComment.begin(), downloadedComment.end(), comment.begin());
        m.SetShortCommentRaw(comment);
        return vt::kIdOk;
    };
    runners.selectLocation = ChooseSites({{"0002", "River Zone", "002", "Industrial Estate"}});
    CFrameFlows flows(*frame, runners);
    frame->SetFlows(&flows);
    CAlarmConfig& model = frame->Model();
    model.ApplyLoggerType(3, 0);
    model.ResetConfiguration();
    model.SetSite("0003", "Town Zone", "001", "Old Town Pumps");
    SessionRecord& s = frame->GetSessionRecord();
    s = {};
    s.loggerType = 3;
    s.channelCount = LoggerTypeChannelCount(3);
    s.connectionType = kConnectionCable;
    s.dialMode = kDialDirectCable;
    frame->GetDownloadOptions() = {};
    frame->GetUploadOptions() = {};
    frame->GetUploadOptions().telephones = frame->GetUploadOptions().comments = 1;

    const Step edit = [&](vt::CDialogViewWx& editor) {
        vt::CDialogViewWx* telephones = ShowPage(editor, EditorPageKind::Telephones);
        ASSERT_NE(telephones, nullptr);
        ui.steps["dialog191"].push_back([&](vt::CDialogViewWx& dialog) {
            Type(dialog, CTelephoneNumberDlg::kNumberEdit, discardedNumber);
            vt_test::Press(dialog, vt::kIdOk);
        });
        Activate(*telephones, CTelephonePage::kList, 0);
        vt::CDialogViewWx* comments = ShowPage(editor, EditorPageKind::Comments);
        ASSERT_NE(comments, nullptr);
        Type(*comments, CCommentsPage::kShortEdit, discardedComment);
        ui.steps["dialog195"].push_back(
            [](vt::CDialogViewWx& options) { vt_test::Press(options, vt::kIdOk); });
        vt_test::Press(editor, vt::kIdOk);
        ASSERT_FALSE(editor.EndedWith()) << "a failed upload keeps the editor open";
        vt_test::Press(editor, vt::kIdCancel);  // the question "Discard the changes?" answers OK
        EXPECT_EQ(editor.EndedWith(), vt::kIdCancel);
    };
    std::vector<std::string> numbers;
    std::string comment;
    const Step look = [&](vt::CDialogViewWx& editor) {
        vt::CDialogViewWx* telephones = ShowPage(editor, EditorPageKind::Telephones);
        ASSERT_NE(telephones, nullptr);
        numbers = Column(*telephones, CTelephonePage::kList, 1);
        vt::CDialogViewWx* comments = ShowPage(editor, EditorPageKind::Comments);
        ASSERT_NE(comments, nullptr);
        auto* shortEdit = dynamic_cast<wxTextCtrl*>(comments->Control(CCommentsPage::kShortEdit));
        ASSERT_NE(shortEdit, nullptr);
        comment = shortEdit->GetValue().utf8_string();
        EXPECT_TRUE(vt_test::SaveScreenshot(editor.Dialog(), "discard_then_enter_new"));
        editor.EndDialog(vt::kIdCancel);
    };
    ui.steps["dialog193"] = {[](vt::CDialogViewWx& view) { vt_test::Press(view, vt::kIdOk); },
                             [](vt::CDialogViewWx& view) {
                                 vt_test::Press(view, CConfigurationDlg::kSiteButton);
                                 vt_test::Choose(view, CConfigurationDlg::kLoadRadio);
                                 vt_test::Press(view, vt::kIdOk);
                             },
                             [](vt::CDialogViewWx& view) { vt_test::Press(view, vt::kIdCancel); }};
    ui.steps["dialog256"] = {edit, look};
    frame->OnCommand(frame_cmd::kDownload);
    frame->SetFlows(editorFrame.flows.get());

    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(ui.shown, (std::vector<std::string>{"dialog193", "dialog256", "dialog191", "dialog195",
                                                  "dialog193", "dialog256", "dialog193"}));
    EXPECT_EQ(ui.boxes, std::vector<std::string>{"Discard the changes to the alarm configuration?"});
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers[0], downloadedNumber) << "the discarded number stayed in the configuration";
    EXPECT_EQ(comment, downloadedComment) << "the discarded comment stayed in the configuration";
    EXPECT_STREQ(model.GetTelephoneNumber(0), downloadedNumber.c_str());
    EXPECT_STREQ(model.GetShortComment(), downloadedComment.c_str());
}

// After "Enter New" on a site just downloaded, the alarm list reads each entry as the entry
// dialog does: entry 10 of a four-channel logger that pairs its channels holds channel 1 with
// channel 2 as its second channel; the list must not show the raw channel byte, and the entries
// keep showing their channel option.
TEST_F(EnterNewGui, TheAlarmListReadsTheEntriesAsTheEntryDialogDoes) {
    // Northgate Reservoir as its download left the model: the channel-pair layout and flag.
    CAlarmConfig& model = frame->Model();
    model.ApplyLoggerType(56, 0);
    model.SetSite("0001", "North Zone", "001", "Northgate Reservoir");
    LoggerInfoImage& image = model.Image();
    image.valid = 1;
    image.block[LoggerInfoImage::kLayoutMarker] = 21;
    SetChannelPairsFlag(1, 56, &image);
    for (int ch = 0; ch < 4; ++ch) image.block[CSetupLayout::kChannelTypeOffset + ch] = 1;
    ASSERT_EQ(UsesNarrowChannelField(56, &image), 1);
    model.ResetConfiguration();
    for (int i = 0; i < 8; ++i) {  // a high and a low level alarm for each channel
        model.SetAlarmChannel(i, i / 2, CAlarmConfig::kNarrowMode);
        model.SetAlarmType(i, 1 + i % 2);
        model.SetAlarmEnabled(i, 1);
    }
    model.SetAlarmChannel(9, 0, CAlarmConfig::kNarrowMode);  // a differential alarm, channels 1 and 2
    model.SetAlarmSecondChannel(9, 1);
    model.SetAlarmEnabled(9, 1);
    SessionRecord& s = frame->GetSessionRecord();
    s = {};
    s.loggerType = 56;
    s.channelCount = 4;
    s.connectionType = kConnectionCable;
    s.dialMode = kDialDirectCable;

    std::vector<std::string> listed;
    std::string dialogChannel, dialogOption;
    EnterNew([&](vt::CDialogViewWx& editor) {
        listed = Column(editor, Editor::kAlarmList, 1);
        EXPECT_TRUE(vt_test::SaveScreenshot(editor.Dialog(), "enter_new_pairs_list"));
        ui.steps["dialog300"].push_back([&](vt::CDialogViewWx& entry) {
            auto* channel = dynamic_cast<wxBitmapComboBox*>(entry.Control(CAlarmEntryDlg::kChannelCombo));
            auto* option = dynamic_cast<wxBitmapComboBox*>(entry.Control(CAlarmEntryDlg::kOptionCombo));
            ASSERT_TRUE(channel != nullptr && option != nullptr);
            dialogChannel = channel->GetStringSelection().utf8_string();
            if (option->IsShown()) dialogOption = option->GetStringSelection().utf8_string();
            EXPECT_TRUE(vt_test::SaveScreenshot(entry.Dialog(), "enter_new_pairs_entry10"));
            vt_test::Press(entry, vt::kIdCancel);
        });
        Activate(editor, Editor::kAlarmList, 9);
        editor.EndDialog(vt::kIdCancel);
    });

    EXPECT_EQ(ui.shown, (std::vector<std::string>{"dialog193", "dialog256", "dialog300", "dialog193"}));
    ASSERT_EQ(listed.size(), 16u);
    EXPECT_EQ(dialogChannel, "Channel 1");
    EXPECT_EQ(dialogOption, "On");
    EXPECT_EQ(listed[9], "01 On") << "entry 10 on the channel its dialog shows";
    EXPECT_EQ(
        std::vector<std::string>(listed.begin(), listed.begin() + 8),
        (std::vector<std::string>{"01 On", "01 On", "02 On", "02 On", "03 On", "03 On", "04 On", "04 On"}));
}

// After work on the cable site (a type 56 logger with hourly profiles), "Enter New" on River
// Crossing (type 14, reached by SMS): the user types a rate of change and two eight-point profile
// cells, which an SMS does not carry to this logger. The upload's question names both before
// anything is queued; Cancel keeps the editor open with the edits and queues nothing; OK queues
// exactly the parts the editor shows for a type 14 logger, and none of the cable site's hourly
// curves that the model still holds.
TEST_F(EnterNewGui, WhatAnSmsLeavesOutIsToldBeforeAnythingIsQueued) {
    const std::filesystem::path requests = data_ / "allusers/remoterequest.001";
    std::filesystem::remove(requests);
    ui = {};
    vt_test::RealBoxUi boxes([this](void* owner, vt::CDialogLogic& d) { return ui.RunDialog(owner, d); });
    vt::ScopedServices realBoxes{nullptr, nullptr, &boxes};
    boxes.presses = {wxID_CANCEL, wxID_OK};
    boxes.screenNames = {"upload_question_left_out_sms"};
    CAlarmConfig& model = frame->Model();
    model.ApplyLoggerType(56, 0);
    model.ResetConfiguration();
    model.SetSite("0001", "North District", "004", "Cable Site");
    // The cable site's hourly curves: channel 2 in two day-type groups, the others in one.
    for (int c = 0; c < 4; ++c) {
        HourlyProfiles& h = *model.GetHourlyProfilesRaw(c);
        for (int d = 0; d < kDayTypes; ++d)
            for (int k = 0; k < HourlyProfiles::kPerDayType; ++k)
                h.values[static_cast<std::size_t>(d * HourlyProfiles::kPerDayType + k)] =
                    c == 1 && d >= 5 ? 17.0f : 21.0f;
    }
    model.SetSite("0002", "River Zone", "001", "River Crossing");
    SessionRecord& s = frame->GetSessionRecord();
    s = {};
    s.loggerType = 14;
    s.channelCount = LoggerTypeChannelCount(14);
    s.connectionType = kConnectionSms;
    SetRecordText(s.loggerNumber, "07700900123");
    // The options as the cable site's upload left them: levels and profiles of every channel.
    frame->GetUploadOptions() = {};
    frame->GetUploadOptions().levels = 1;
    frame->GetUploadOptions().profiles = 1;

    std::vector<std::string> ratesAfterCancel;
    bool queuedAtCancel = true;
    const vt_test::Step pressOk = [](vt::CDialogViewWx& dialog) { vt_test::Press(dialog, vt::kIdOk); };
    EnterNew([&](vt::CDialogViewWx& editor) {
        // The rate of change of channel 1, in the level dialog its row opens.
        ui.steps["dialog190"].push_back([](vt::CDialogViewWx& level) {
            Type(level, CAlarmLevelDlg::kRateEdit, "0.57");
            vt_test::Press(level, vt::kIdOk);
        });
        vt::CDialogViewWx* levels = ShowPage(editor, EditorPageKind::Levels);
        ASSERT_NE(levels, nullptr);
        Activate(*levels, CAlarmLevelsPage::kList, 0);
        // Channel 1's first eight-point cells: upper 3.15, then lower 1.77 below it.
        vt::CDialogViewWx* profiles = ShowPage(editor, EditorPageKind::Profiles);
        ASSERT_NE(profiles, nullptr);
        auto* grid = vt_test::FindChild<editor::CProfileGrid>(profiles->Window());
        ASSERT_NE(grid, nullptr);
        for (const auto& [column, text] : {std::pair{1, "3.15"}, std::pair{0, "1.77"}}) {
            grid->SetGridCursor(0, column);
            grid->EnableCellEditControl();
            ASSERT_TRUE(grid->IsCellEditControlShown());
            wxGridCellEditor* cell = grid->GetCellEditor(0, column);
            auto* edit = dynamic_cast<wxTextCtrl*>(cell->GetControl());
            cell->DecRef();
            ASSERT_NE(edit, nullptr);
            edit->SetValue(text);
            grid->DisableCellEditControl();
            vt_test::PumpEvents(3);
        }
        // The grid's columns: lower, upper (the times are its row labels).
        EXPECT_FLOAT_EQ(std::stof(grid->GetCellValue(0, 0).utf8_string()), 1.77f);
        EXPECT_FLOAT_EQ(std::stof(grid->GetCellValue(0, 1).utf8_string()), 3.15f);
        EXPECT_TRUE(vt_test::SaveScreenshot(editor.Dialog(), "enter_new_type14_eight_point_edits"));

        // OK, and the user goes back to the editor.
        ui.steps["dialog195"].push_back(pressOk);
        vt_test::Press(editor, vt::kIdOk);
        EXPECT_FALSE(editor.EndedWith()) << "Cancel keeps the editor open";
        ratesAfterCancel =
            Column(vt_test::PageOf(editor, EditorPageKind::Levels), CAlarmLevelsPage::kList, 4);
        queuedAtCancel = std::filesystem::exists(requests);
        // OK again, and the user sends the other settings.
        ui.steps["dialog195"].push_back(pressOk);
        ui.steps["dialog232"].push_back(pressOk);
        vt_test::Press(editor, vt::kIdOk);
        EXPECT_EQ(editor.EndedWith(), vt::kIdOk) << "the upload was queued";
    });

    EXPECT_FALSE(queuedAtCancel) << "nothing was queued before the user said so";
    ASSERT_FALSE(ratesAfterCancel.empty());
    EXPECT_EQ(ratesAfterCancel[0], "0.570000") << "going back keeps the edits";
    ASSERT_EQ(boxes.Seen().size(), 2u) << "asked at each OK";
    for (const vt_test::RealBoxUi::SeenBox& box : boxes.Seen()) {
        EXPECT_EQ(box.title, "Upload Alarm Configuration");
        EXPECT_EQ(Lines(box.text),
                  (std::vector<std::string>{
                      "An upload by SMS does not send everything the editor shows for this logger. Not sent:",
                      "- the rates of change (channels: 1)", "- the alarm profiles (channels: 1)",
                      "Upload the other settings without them?"}));
        EXPECT_EQ(box.buttons, (std::vector<std::string>{"Cancel", "OK"}));
    }
    // What was queued, decoded: the settings a type 14 logger's editor shows, and no curve.
    std::vector<std::vector<std::string>> queued;
    for (const vt_test::RemoteBytes& payload : vt_test::QueuedSmsPayloads(requests))
        queued.push_back(vt_test::PartNames(vt_test::DecodeCommandBlock(payload, false)));
    EXPECT_EQ(queued, (std::vector<std::vector<std::string>>{{"telephones 1-3", "levels 1-4"},
                                                             {"alarm entries 1-7", "short comment"},
                                                             {"differential level x16"}}));
}

}  // namespace
