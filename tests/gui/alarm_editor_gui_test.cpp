// The alarm editor for real under Xvfb: its template, words and pages; a configuration edited
// in every page and through the alarm list, saved as a stored configuration, read back and
// compared, then loaded again from the editor's tree; the rights that disable OK and Save; the
// controls and pages following the editor's size. Screenshots of every page for a reviewer.
#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
// The generic box needs the message dialog's base first.
#include <wx/generic/msgdlgg.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editor/alarm_editor_dialog.h"
#include "editor/alarm_editor_dlg.h"
#include "editor/alarm_entry_dialog.h"
#include "editor/alarm_levels.h"
#include "editor/combo_fillers.h"
#include "editor/phone_book_dialog.h"
#include "editor/telephone_pages.h"
#include "logger/alarm_config.h"
#include "logger/session_records.h"
#include "logger/setup_layout.h"
#include "logger/stored_alarm_config.h"
#include "platform/le_bytes.h"
#include "platform/services.h"
#include "platform/ui_services_wx.h"
#include "suite/dialog_view_wx.h"
#include "suite/records_test_support.h"
#include "suite/type_image_list_wx.h"
#include "suite/user_session.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/dialog_smoke.h"
#include "support/picture_compare.h"
#include "support/scratch_folder.h"
#include "support/wx_clicks.h"

namespace {

using vt_test::Press;

using editor::EditorPageKind;
using Dlg = CAlarmEditorDlg;
using Step = std::function<void(vt::CDialogViewWx&, vt::CDialogLogic&)>;

// Runs every dialog with the generic view, shown modeless, and hands it to the step kept for
// its template; boxes are recorded and answered from a queue (OK when it is empty).
class EditorUi final : public vt::IUiServices {
public:
    // Records every box's text in arrival order, so a test can compare the whole sequence of
    // questions. When enterInRealBoxes is set, the box is handed to a real box instead; otherwise
    // the next queued answer is taken from the front.
    vt::BoxAnswer MessageBox(void* owner, const std::string& text, const std::string& caption,
                             vt::BoxIcon icon, vt::BoxButtons buttons) override {
        if (enterInRealBoxes) return EnterInRealBox(owner, text, caption, icon, buttons);
        boxes.push_back(text);
        // An empty queue answers Ok, so a test only queues answers that differ from Ok.
        if (answers.empty()) return vt::BoxAnswer::Ok;
        const vt::BoxAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    // Shows the dialog modeless so the step can drive it directly, then waits until it is mapped
    // and its events are pumped so its controls have their real sizes. It then runs the step kept
    // under the template name. The result is what the view ended with, or -1 when the view could
    // not be built or the step left the dialog open.
    int RunDialog(void* owner, vt::CDialogLogic& logic) override {
        vt::CDialogViewWx view(static_cast<wxWindow*>(owner), logic);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions
        // returning void and this one returns int.
        EXPECT_TRUE(view.Valid()) << logic.TemplateName();
        if (!view.Valid()) return -1;
        // Reads the global word table, so the fixture must set g_wordTable before any dialog runs.
        view.Initialise(g_wordTable);
        view.Dialog()->Show();
        vt_test::WaitUntilMapped(view.Dialog());
        vt_test::PumpEvents();
        // Steps are keyed by template name; the editor itself is "dialog256". A dialog with no
        // step is reported as a failure and ends with -1.
        auto step = steps.find(logic.TemplateName());
        EXPECT_NE(step, steps.end()) << "no step for " << logic.TemplateName();
        if (step != steps.end()) step->second(view, logic);
        vt_test::PumpEvents();
        return view.EndedWith().value_or(-1);
    }
    // One step per template name; storing under the same name again replaces the earlier step.
    std::map<std::string, Step> steps;
    // Texts of all boxes, faked and real alike.
    std::vector<std::string> boxes;
    // Answers are consumed front first, one per faked box.
    std::deque<vt::BoxAnswer> answers;
    // Boxes are the program's own wx boxes, answered by a user who clicks on the box and presses
    // Enter.
    bool enterInRealBoxes = false;
    // What each real box returned, in order.
    std::vector<vt::BoxAnswer> realAnswers;

private:
    // A timer ticking every 100 ms plays the user while the real box runs its own modal loop
    // inside WxUiServices().MessageBox. Each tick looks for a shown generic message box and clicks
    // on it until it is active. Once it is active, the tick takes a screenshot and presses Enter,
    // so the answer is the box's default button.
    vt::BoxAnswer EnterInRealBox(void* owner, const std::string& text, const std::string& caption,
                                 vt::BoxIcon icon, vt::BoxButtons buttons) {
        boxes.push_back(text);
        wxTimer user;
        int ticks = 0;
        // Captures the timer and counter by reference; both live until the real MessageBox below
        // has returned.
        user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows) {
                auto* box = dynamic_cast<wxGenericMessageDialog*>(w);
                // Skips every other top-level window, such as the editor itself.
                if (box == nullptr || !box->IsShownOnScreen()) continue;
                wxUIActionSimulator hands;
                // Ticks count only while a box is found, so at 100 ms the 101st such tick, about
                // ten seconds on, gives up and closes the box with OK.
                if (++ticks > 100) {
                    ADD_FAILURE() << "the box never had the keyboard";
                    box->EndModal(wxID_OK);
                } else if (!box->IsActive()) {
                    // Points half-way across the box and 8 pixels below its top edge, so the click
                    // lands on the box's own area.
                    hands.MouseMove(box->GetScreenPosition() + wxPoint(box->GetSize().x / 2, 8));
                    hands.MouseClick();
                } else {
                    EXPECT_TRUE(vt_test::SaveScreenshot(box, "alarm_editor_discard_question"));
                    // Stops before pressing Enter, so a later tick cannot find the still-open box
                    // and press a second time.
                    user.Stop();
                    hands.Char(WXK_RETURN);
                }
                // Handles only the first shown box found on each tick.
                return;
            }
        });
        user.Start(100);
        const vt::BoxAnswer answer = vt::WxUiServices().MessageBox(owner, text, caption, icon, buttons);
        // Stops again because the give-up branch ends the box without stopping the timer; no tick
        // may fire once this frame is gone.
        user.Stop();
        realAnswers.push_back(answer);
        return answer;
    }
};

// A double-click on the chosen row of a list.
void Activate(vt::CDialogViewWx& view, int list, int row) {
    // Selects the row first so the selection and the activated item agree. It then sends the
    // activation straight to the list's handler, as a double-click would, with m_itemIndex
    // carrying the row.
    view.SetSelection(list, row);
    auto* control = dynamic_cast<wxListCtrl*>(view.Control(list));
    ASSERT_NE(control, nullptr);
    wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, control->GetId());
    event.SetEventObject(control);
    event.m_itemIndex = row;
    // ProcessEvent runs the handler synchronously, so whatever it opens or changes is done when
    // Activate returns.
    control->GetEventHandler()->ProcessEvent(event);
}

// What the user types into an edit: the text arrives and the edit reports the change.
void Type(vt::CDialogViewWx& view, int edit, const std::string& text) {
    auto* control = dynamic_cast<wxTextCtrl*>(view.Control(edit));
    ASSERT_NE(control, nullptr);
    control->SetValue(text);  // sends the text event
}

// Fetches the wx view of one editor page; a page whose view is not a CDialogViewWx is reported as
// a failure.
vt::CDialogViewWx& PageOf(const Dlg& dlg, EditorPageKind kind) {
    auto* view = dynamic_cast<vt::CDialogViewWx*>(dlg.PageView(kind));
    EXPECT_NE(view, nullptr);
    return *view;
}

// Each test gets a word table, the type pictures, a four-channel logger model and a context. The
// context's upload and save callbacks count uploads and write stored configuration 5 into the
// scratch data folder.
class AlarmEditorGui : public ::testing::Test {
protected:
    void SetUp() override {
        // 1100 entries cover the highest word number used here, 1037.
        vt_test::SizeEmptyTable(words_, 1100);
        const std::pair<int, const char*> words[] = {{0, "OK"},
                                                     {1, "Cancel"},
                                                     {171, "Type"},
                                                     {321, "Channel %d"},
                                                     {386, "Channel"},
                                                     {548, "between %3$g and %2$g"},
                                                     {790, "No."},
                                                     {791, "Telephone"},
                                                     {792, "Counts"},
                                                     {793, "%d of %d"},
                                                     {797, "Slot"},
                                                     {798, "Number"},
                                                     {799, "Levels"},
                                                     {800, "Telephones"},
                                                     {801, "Comments"},
                                                     {838, "Alarm configuration"},
                                                     {848, "Load"},
                                                     {897, "Levels"},
                                                     {898, "Upper"},
                                                     {899, "Lower"},
                                                     {900, "Night"},
                                                     {901, "Telephone %d"},
                                                     {902, "Telephone number"},
                                                     {903, "Number:"},
                                                     {905, "Short comment:"},
                                                     {906, "Long comment:"},
                                                     {933, "Alarm entry"},
                                                     {934, "Alarm"},
                                                     {944, "Discard the changes?"},
                                                     {959, "Alarms"},
                                                     {978, "Save"},
                                                     {979, "OK Upload"},
                                                     {1015, "Load configuration:"},
                                                     {1016, "Stored"},
                                                     {1028, "on"},
                                                     {1029, "off"},
                                                     {1037, "Rate"},
                                                     {841, "Report"}};
        // Each word is stored under its number, with its byte length.
        for (auto [n, text] : words) words_.SetWord(text, static_cast<int>(std::string(text).size()), n);
        // The views read this global; TearDown clears it so no later test reaches the fixture's
        // destroyed table.
        g_wordTable = &words_;
        // Loads the pictures before any dialog runs, so the lists and combo boxes built from the
        // context get them.
        images_.LoadIcons();
        // A downloaded four-channel logger whose third channel has no alarmable sensor; the
        // others hold steps of a quarter.
        main_.ApplyLoggerType(56, 0);
        main_.Image().valid = 1;
        for (int ch = 0; ch < 4; ++ch) {
            // Channel index 2, the third, gets type 4 and the others type 1; each record then gets
            // its defaults and a scale of 0.25 written little-endian.
            main_.Image().block[CSetupLayout::kChannelTypeOffset + ch] = ch == 2 ? 4 : 1;
            SetDefaultChannelRecord(main_.Channels().Record(ch)->Span(), 2);
            vt::le::PutF32(main_.Channels().Record(ch)->bytes, ChannelRecord::scale, 0.25f);
        }
        // The caption later combines the first and third fields: "ZN01" and "042" give "Alarm
        // configuration ZN01042 : Levels".
        main_.SetSite("ZN01", "North", "042", "Pump station");
        // Slot 0 starts as "0100"; the edit test later checks that it survives editing slot 3.
        ASSERT_TRUE(main_.SetTelephoneNumber(0, "0100"));
        context_.services.images = &images_;
        context_.services.dataFolder = data_;
        // Ignores the flag, counts each call and answers uploadAnswer_.
        context_.upload = [this](bool) {
            ++uploads_;
            return uploadAnswer_;
        };
        // Writes stored configuration 5 named "edited"; success is a return of 1, and the editor's
        // tree then lists it as "5: edited".
        context_.save = [this] { return SaveStoredConfig(main_, 5, "edited", data_.c_str()) == 1; };
    }
    void TearDown() override { g_wordTable = nullptr; }

    // Runs the editor with `step` as the user's part; answers its result.
    int Run(Step step) {
        // Only the editor's step is set here; tests register the steps of nested dialogs in
        // ui_.steps before calling Run.
        ui_.steps["dialog256"] = std::move(step);
        return editor::RunAlarmEditor(context_);
    }

    vt_test::ScratchFolder folder_;
    // folder_ is declared first, so it exists before this path is built from it.
    std::string data_ = folder_ / "data";
    CWordTable words_;
    CTypeImageList images_;
    CAlarmConfig main_;
    SessionRecord session_{};
    // Holds main_ and session_, which are declared above it and so are built before it.
    editor::AlarmEditorContext context_{main_, session_, nullptr, {}, false, {}, {}};
    EditorUi ui_;
    // Installs ui_ as the UI services for the fixture's life; ui_ is declared first, so it
    // outlives the installation.
    vt::ScopedServices services_{nullptr, nullptr, &ui_};
    int uploads_ = 0;
    bool uploadAnswer_ = true;
};

TEST_F(AlarmEditorGui, TemplateWordsAndEveryPage) {
    // Asks for the report page too, so four categories have pages.
    context_.reportWanted = true;
    const int result = Run([&](vt::CDialogViewWx& view, vt::CDialogLogic& logic) {
        auto& dlg = dynamic_cast<Dlg&>(logic);
        // The first page shown is Levels.
        EXPECT_EQ(view.GetText(vt::kDialogCaption), "Alarm configuration ZN01042 : Levels");
        // The page place is only a placeholder, never shown; each page takes its rectangle
        // instead.
        EXPECT_FALSE(view.IsShown(Dlg::kPagePlace));
        EXPECT_EQ(view.GetItemCount(Dlg::kAlarmList), 16);
        auto* list = dynamic_cast<wxListCtrl*>(view.Control(Dlg::kAlarmList));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetColumnCount(), 5);
        // Each category shows its own page, in the page place, and no other.
        const struct {
            int item;
            EditorPageKind kind;
            const char* screen;
        } pages[] = {{2, EditorPageKind::Telephones, "alarm_editor_telephones"},
                     {3, EditorPageKind::Comments, "alarm_editor_comments"},
                     {4, EditorPageKind::Report, "alarm_editor_report"},
                     {1, EditorPageKind::Levels, "alarm_editor_levels"}};
        const wxRect place = view.Control(Dlg::kPagePlace)->GetRect();
        for (const auto& p : pages) {
            SCOPED_TRACE(p.screen);
            // Levels comes last, so the smoke test compares the dialog with the page it opened on.
            view.SetSelection(Dlg::kCategoryTree, p.item);
            vt_test::PumpEvents();
            for (EditorPageKind k : dlg.PageKinds())
                EXPECT_EQ(PageOf(dlg, k).Window()->IsShown(), k == p.kind) << static_cast<int>(k);
            // Each page covers exactly the placeholder's rectangle.
            EXPECT_EQ(PageOf(dlg, p.kind).Window()->GetRect(), place);
            if (p.kind == EditorPageKind::Levels)
                vt_test::SmokeTestDialog(view.Dialog(), "res/alarm_editor_dlg.xrc", p.screen);
            else
                EXPECT_TRUE(vt_test::SaveScreenshot(view.Dialog(), p.screen));
        }
        // Answers the discard question that Cancel asks; its text is checked after the editor
        // ends.
        ui_.answers.push_back(vt::BoxAnswer::Ok);
        Press(view.Control(vt::kIdCancel));
    });
    EXPECT_EQ(result, vt::kIdCancel);
    EXPECT_EQ(ui_.boxes, std::vector<std::string>{"Discard the changes?"});
}

// The editor's Cancel asks before it throws the edits away; the question's default button keeps
// them, so an Enter meant for something else (a menu just closed with Escape) loses nothing.
TEST_F(AlarmEditorGui, EnterInTheDiscardQuestionKeepsTheEdits) {
    ui_.enterInRealBoxes = true;
    const int result = Run([&](vt::CDialogViewWx& view, vt::CDialogLogic&) {
        // Cancel opens the real question, and EnterInRealBox then presses Enter in it.
        Press(view.Control(vt::kIdCancel));
        vt_test::PumpEvents();
        // If the editor is still open, Enter picked the answer that keeps the edits.
        EXPECT_FALSE(view.EndedWith().has_value()) << "Enter in the question closed the editor";
        // Ends the editor directly, so no second question is asked.
        view.EndDialog(vt::kIdCancel);
    });
    EXPECT_EQ(result, vt::kIdCancel);
    EXPECT_EQ(ui_.boxes, std::vector<std::string>{"Discard the changes?"});
    // Enter gave Cancel, the box's default.
    EXPECT_EQ(ui_.realAnswers, std::vector<vt::BoxAnswer>{vt::BoxAnswer::Cancel});
}

TEST_F(AlarmEditorGui, EditedInEveryPageSavedLoadedBackAndCompared) {
    // The level dialog opened from the levels list gets new upper and lower values and OK.
    ui_.steps["dialog190"] = [](vt::CDialogViewWx& level, vt::CDialogLogic&) {
        level.SetText(CAlarmLevelDlg::kUpperEdit, "12.5");
        level.SetText(CAlarmLevelDlg::kLowerEdit, "-3.25");
        Press(level.Control(vt::kIdOk));
    };
    // The phone book opened from the number dialog shows its rows with the editor's pictures.
    ui_.steps["dialog233"] = [this](vt::CDialogViewWx& book, vt::CDialogLogic&) {
        auto* list = dynamic_cast<wxListCtrl*>(book.Control(CPhoneBookDlg::kList));
        ASSERT_NE(list, nullptr);
        // Compares pointers: the book uses the fixture's own image list object.
        EXPECT_EQ(list->GetImageList(wxIMAGE_LIST_SMALL), &images_);
        Press(book.Control(vt::kIdCancel));
    };
    ui_.steps["dialog191"] = [](vt::CDialogViewWx& number, vt::CDialogLogic&) {
        // The phone book runs as a nested dialog inside this step, and its step cancels it. The
        // number is then typed over.
        Press(number.Control(CTelephoneNumberDlg::kPhoneBookButton));
        number.SetText(CTelephoneNumberDlg::kNumberEdit, "0800 555");
        Press(number.Control(vt::kIdOk));
    };
    ui_.steps["dialog300"] = [](vt::CDialogViewWx& entry, vt::CDialogLogic& logic) {
        entry.SetCheck(CAlarmEntryDlg::kEnabledCheck, true);
        // Calls the click handler by hand after setting the check, so the entry reacts as to a
        // user's click.
        logic.OnCommand(entry, CAlarmEntryDlg::kEnabledCheck, vt::ControlEvent::Clicked);
        Press(entry.Control(vt::kIdOk));
    };
    std::string savedTree;
    const int result = Run([&](vt::CDialogViewWx& view, vt::CDialogLogic& logic) {
        auto& dlg = dynamic_cast<Dlg&>(logic);
        vt::CDialogViewWx& levels = PageOf(dlg, EditorPageKind::Levels);
        ASSERT_GT(levels.GetItemCount(CAlarmLevelsPage::kList), 0);
        // Activating row 0 opens the level dialog, whose step enters 12.5 and -3.25.
        Activate(levels, CAlarmLevelsPage::kList, 0);
        // Column 1 shows the upper level with six decimals.
        EXPECT_EQ(levels.GetItemColumnText(CAlarmLevelsPage::kList, 0, 1), "12.500000");

        // Tree item 2 is Telephones, as in the first test's table; row 3 opens the number dialog.
        view.SetSelection(Dlg::kCategoryTree, 2);
        vt::CDialogViewWx& telephones = PageOf(dlg, EditorPageKind::Telephones);
        Activate(telephones, CTelephonePage::kList, 3);
        EXPECT_EQ(telephones.GetItemColumnText(CTelephonePage::kList, 3, 1), "0800 555");

        view.SetSelection(Dlg::kCategoryTree, 3);
        vt::CDialogViewWx& comments = PageOf(dlg, EditorPageKind::Comments);
        Type(comments, CCommentsPage::kShortEdit, "north pump");
        Type(comments, CCommentsPage::kLongEdit, "checked after the storm");

        // Row 2 of the alarm list opens the entry dialog, whose step enables the alarm.
        Activate(view, Dlg::kAlarmList, 2);
        EXPECT_EQ(view.GetSelection(Dlg::kAlarmList), 2);
        EXPECT_TRUE(dlg.Model().IsAlarmEnabled(2));

        // Before any save, the stored tree is empty and its label disabled.
        EXPECT_EQ(view.GetItemCount(Dlg::kStoredTree), 0);
        EXPECT_FALSE(view.IsEnabled(Dlg::kStoredLabel));
        Press(view.Control(Dlg::kSaveButton));
        // Save calls context_.save; the tree then holds two items, and the second is the saved
        // configuration's.
        EXPECT_EQ(view.GetItemCount(Dlg::kStoredTree), 2);
        savedTree = view.GetItemText(Dlg::kStoredTree, 1);
        EXPECT_TRUE(vt_test::SaveScreenshot(view.Dialog(), "alarm_editor_saved"));

        // Edits after Save, then the stored configuration loaded from the tree takes them back.
        ASSERT_TRUE(dlg.Model().SetTelephoneNumber(3, "0999"));
        auto* tree = dynamic_cast<wxTreeCtrl*>(view.Control(Dlg::kStoredTree));
        ASSERT_NE(tree, nullptr);
        view.SetSelection(Dlg::kStoredTree, 1);
        // Builds the activation event for the selected item and sends it, as a double-click on the
        // tree would.
        wxTreeEvent activated(wxEVT_TREE_ITEM_ACTIVATED, tree, tree->GetSelection());
        tree->GetEventHandler()->ProcessEvent(activated);
        // Loading brings slot 3 back to the saved number and refreshes the telephone list; the
        // comment typed before the save is still there.
        EXPECT_STREQ(dlg.Model().GetTelephoneNumber(3), "0800 555");
        EXPECT_EQ(telephones.GetItemColumnText(CTelephonePage::kList, 3, 1), "0800 555");
        EXPECT_EQ(comments.GetText(CCommentsPage::kShortEdit), "north pump");

        // OK uploads once through context_.upload.
        Press(view.Control(vt::kIdOk));
    });
    EXPECT_EQ(result, vt::kIdOk);
    EXPECT_EQ(uploads_, 1);
    EXPECT_EQ(savedTree, "5: edited");

    CAlarmConfig loaded;
    // Starts as a copy of the edited model, so only what LoadStoredConfig reads from configuration
    // 5 can differ.
    loaded.CopyFrom(main_);
    ASSERT_EQ(LoadStoredConfig(loaded, 5, data_.c_str()), 1);
    for (const CAlarmConfig* m : {&main_, &loaded}) {
        SCOPED_TRACE(m == &main_ ? "main model" : "stored configuration");
        auto& c = const_cast<CAlarmConfig&>(*m);
        // Entry 0 holds the levels entered in the level dialog, compared within 1e-3.
        const AlarmLevels levels = *c.GetAlarmLevelsDisplay(0);
        EXPECT_NEAR(levels.upper, 12.5f, 1e-3);
        EXPECT_NEAR(levels.lower, -3.25f, 1e-3);
        EXPECT_STREQ(c.GetTelephoneNumber(3), "0800 555");
        EXPECT_STREQ(c.GetTelephoneNumber(0), "0100");
        EXPECT_EQ(std::string(c.GetShortComment()), "north pump");
        char longText[260] = {};
        c.GetLongCommentText(longText, sizeof longText);
        EXPECT_STREQ(longText, "checked after the storm");
        EXPECT_TRUE(c.IsAlarmEnabled(2));
        // Alarm 3 was never touched and stays disabled.
        EXPECT_FALSE(c.IsAlarmEnabled(3));
    }
}

TEST_F(AlarmEditorGui, MissingRightsDisableOkAndSave) {
    const struct {
        const char* legend;
        std::uint8_t upload;
        std::uint8_t save;
    } cases[] = {{"no upload right", 0, 1}, {"no save right", 1, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.legend);
        vt_test::ScratchFolder rightsFolder;
        // A zeroed rights record; three flag bytes follow its text part, the second giving upload
        // and the third save.
        std::vector<std::uint8_t> record(CUserSession::kRightsRecordSize, 0);
        const std::uint8_t flags[] = {1, k.upload, k.save};
        std::memcpy(record.data() + CUserSession::kRightsTextSize, flags, sizeof flags);
        ASSERT_TRUE(records_test::AddRecord(rightsFolder / "vantrix.prf", CUserSession::kRightsRecordKind, 5,
                                            record));
        CUserSession session;
        // Loads the rights of user 5 from the scratch folder; 1 means they were found.
        ASSERT_EQ(session.LoadRights(rightsFolder.Path().c_str(), 5), 1);
        // Points at this iteration's session and is reset below before the session is destroyed,
        // so a later Run never sees a dead pointer.
        context_.rights = &session;
        Run([&](vt::CDialogViewWx& view, vt::CDialogLogic&) {
            // OK, which uploads, needs the upload right; Save needs the save right; Cancel stays
            // enabled either way.
            EXPECT_EQ(view.Control(vt::kIdOk)->IsEnabled(), k.upload == 1);
            EXPECT_EQ(view.Control(Dlg::kSaveButton)->IsEnabled(), k.save == 1);
            EXPECT_TRUE(view.Control(vt::kIdCancel)->IsEnabled());
            EXPECT_TRUE(vt_test::SaveScreenshot(
                view.Dialog(), k.upload ? "alarm_editor_no_save" : "alarm_editor_no_upload"));
            view.EndDialog(vt::kIdCancel);
        });
        context_.rights = nullptr;
    }
    // Every case ended with Cancel, so nothing was uploaded.
    EXPECT_EQ(uploads_, 0);
}

TEST_F(AlarmEditorGui, ControlsAndPagesFollowTheEditorsSize) {
    Run([&](vt::CDialogViewWx& view, vt::CDialogLogic& logic) {
        auto& dlg = dynamic_cast<Dlg&>(logic);
        wxWindow* editor = view.Dialog();
        // Rectangles are read in the parent's coordinates, before and after the resize.
        auto rect = [&](int control) { return view.Control(control)->GetRect(); };
        const wxRect list = rect(Dlg::kAlarmList), ok = rect(vt::kIdOk), save = rect(Dlg::kSaveButton),
                     categories = rect(Dlg::kCategoryTree), stored = rect(Dlg::kStoredTree);
        const wxRect telephones = PageOf(dlg, EditorPageKind::Telephones).Window()->GetRect();
        const wxSize before = editor->GetClientSize();
        // Grows the client area by 200 by 100.
        editor->SetClientSize(before.x + 200, before.y + 100);
        // Waits up to 10000 ms for the window manager to apply the new size.
        vt_test::PumpUntil([&] { return editor->GetClientSize().x == before.x + 200; }, 10000);
        vt_test::PumpEvents();
        const wxSize grown = editor->GetClientSize() - before;
        // Growth must be exact, or the expectations below would measure the wrong amount.
        ASSERT_EQ(grown, wxSize(200, 100));
        // The alarm list grows both ways; OK moves right and down; Save only moves down; the
        // category tree stays put; the stored tree only grows taller.
        EXPECT_EQ(rect(Dlg::kAlarmList), wxRect(list.x, list.y, list.width + 200, list.height + 100));
        EXPECT_EQ(rect(vt::kIdOk), wxRect(ok.x + 200, ok.y + 100, ok.width, ok.height));
        EXPECT_EQ(rect(Dlg::kSaveButton), wxRect(save.x, save.y + 100, save.width, save.height));
        EXPECT_EQ(rect(Dlg::kCategoryTree), categories);
        EXPECT_EQ(rect(Dlg::kStoredTree), wxRect(stored.x, stored.y, stored.width, stored.height + 100));
        // A hidden page follows too, so it shows at the new size when chosen.
        EXPECT_EQ(PageOf(dlg, EditorPageKind::Telephones).Window()->GetRect(),
                  wxRect(telephones.x, telephones.y, telephones.width + 200, telephones.height));
        EXPECT_TRUE(vt_test::SaveScreenshot(editor, "alarm_editor_resized"));
        view.EndDialog(vt::kIdCancel);
    });
}

}  // namespace

// Made as small as the user can drag it, the editor keeps its buttons and its alarm list whole.
TEST_F(AlarmEditorGui, TheEditorCannotBeMadeSmallerThanItsControlsNeed) {
    Run([&](vt::CDialogViewWx& view, vt::CDialogLogic&) {
        wxWindow* editor = view.Dialog();
        const wxSize shown = editor->GetSize();
        // Asks for 500 by 400; the editor must stay at least as large as it was first shown.
        editor->SetSize(500, 400);
        // Waits up to 1000 ms for the size to change, then pumps further events so the layout
        // settles.
        vt_test::PumpUntil([&] { return editor->GetSize() != shown; }, 1000);
        vt_test::PumpEvents(20);
        EXPECT_GE(editor->GetSize().x, shown.x);
        EXPECT_GE(editor->GetSize().y, shown.y);
        // A rectangle at the origin with the client size, against which each control's rectangle
        // is tested.
        const wxRect client(editor->GetClientSize());
        // The casts give the initialiser list a single element type, since the dialog's constants
        // and the view's ids have different types.
        for (int control : {vt::kIdOk, vt::kIdCancel, static_cast<int>(Dlg::kSaveButton),
                            static_cast<int>(Dlg::kAlarmList), static_cast<int>(Dlg::kStoredTree)}) {
            const wxRect r = view.Control(control)->GetRect();
            EXPECT_TRUE(client.Contains(r)) << control << " at " << r.x << "," << r.y << " " << r.width << "x"
                                            << r.height << " in " << client.width << "x" << client.height;
            // A control squeezed to zero height would fit inside the client area yet show nothing.
            EXPECT_GT(r.height, 0) << control;
        }
        EXPECT_TRUE(vt_test::SaveScreenshot(editor, "alarm_editor_smallest"));
        view.EndDialog(vt::kIdCancel);
    });
}

// A double-click on a row of the editor's alarm list opens that entry's dialog with the editor's
// pictures: every item of every combo box the dialog shows carries its picture on the real
// control, as the user sees it.
TEST_F(AlarmEditorGui, DoubleClickedEntryShowsItsPicturesInEveryComboBox) {
    // The entry dialog's labels and alarm types, for the screenshot.
    const std::pair<int, const char*> words[] = {{126, "Channel %d"},
                                                 {814, "High Profile"},
                                                 {815, "Low Profile"},
                                                 {816, "Profile Band"},
                                                 {817, "High Level"},
                                                 {818, "Low Level"},
                                                 {819, "High/Low Level"},
                                                 {820, "Minimum Night"},
                                                 {935, "Status:"},
                                                 {936, "Channel:"},
                                                 {937, "Type:"},
                                                 {938, "Telephone:"},
                                                 {939, "Persistence:"},
                                                 {940, "Out Of"},
                                                 {941, "Occurrences"},
                                                 {942, "Enabled"},
                                                 {1023, "High Differential"},
                                                 {1024, "Low Differential"},
                                                 {1026, "Differential Level:"}};
    // Adds the entry dialog's words to the fixture's table.
    for (auto [n, text] : words) words_.SetWord(text, static_cast<int>(std::string(text).size()), n);
    // A logger whose entries take channel pairs, and an entry of a two-channel type: the second
    // channel's combo box is shown too.
    main_.Image().block[LoggerInfoImage::kLayoutMarker] = 21;
    SetChannelPairsFlag(1, 56, &main_.Image());
    // Entry 1 is the row activated below.
    main_.SetAlarmType(1, 8);
    int opened = 0;
    ui_.steps["dialog300"] = [&](vt::CDialogViewWx& entry, vt::CDialogLogic&) {
        ++opened;
        // The entry at index 1 is titled "Alarm 02".
        EXPECT_EQ(entry.GetText(CAlarmEntryDlg::kGroup), "Alarm 02");
        struct Case {
            int combo;
            int picture;
        };
        // The type and telephone combo boxes expect their own pictures; every other combo box
        // expects the channel picture.
        const Case cases[] = {
            {CAlarmEntryDlg::kTypeCombo, 59},
            {CAlarmEntryDlg::kChannelCombo, editor::kChannelImage},
            {CAlarmEntryDlg::kSecondChannelCombo, editor::kChannelImage},
            {CAlarmEntryDlg::kOptionCombo, editor::kChannelImage},
            {CAlarmEntryDlg::kTelephoneCombo, 61},
            {CAlarmEntryDlg::kPersistenceCombo, editor::kChannelImage},
            {CAlarmEntryDlg::kOutOfCombo, editor::kChannelImage},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.combo);
            auto* combo = dynamic_cast<wxBitmapComboBox*>(entry.Control(c.combo));
            ASSERT_NE(combo, nullptr);
            EXPECT_TRUE(combo->IsShown());
            ASSERT_GT(combo->GetCount(), 0u);
            // Collects each item whose picture differs, so a single failure lists them all.
            std::vector<unsigned> without;
            for (unsigned i = 0; i < combo->GetCount(); ++i)
                if (!vt_test::SamePicture(combo->GetItemBitmap(i), images_.GetBitmap(c.picture)))
                    without.push_back(i);
            EXPECT_EQ(without, std::vector<unsigned>{}) << "items without their picture";
        }
        EXPECT_TRUE(vt_test::SaveScreenshot(entry.Dialog(), "alarm_editor_entry_pictures"));
        Press(entry.Control(vt::kIdCancel));
    };
    Run([&](vt::CDialogViewWx& view, vt::CDialogLogic&) {
        // Activating row 1 opens the entry dialog whose step is above.
        Activate(view, Dlg::kAlarmList, 1);
        view.EndDialog(vt::kIdCancel);
    });
    // The double-click opened the entry exactly once.
    EXPECT_EQ(opened, 1);
}
