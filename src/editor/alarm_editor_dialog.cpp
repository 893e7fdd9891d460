/*
 * Runs the alarm editor dialog, in which a working copy of a logger's alarm configuration is
 * edited. The levels, telephone and comment pages are always present, and profile and report pages
 * are added when their registered factories give them. Beside the pages stand an alarm list, a
 * category tree that switches pages, and a tree of stored configurations. The constructor copies
 * the context's configuration twice: into the model that every page edits, and into a copy of what
 * was opened. OK and Save copy the model back into the context and Cancel copies the opened one
 * back. OnInitDialog must run first, since it makes the page windows and the trees, and OnCommand
 * then routes control events to their handlers.
 */
#include "editor/alarm_editor_dialog.h"

#include <optional>
#include <string>
#include <utility>

#include "editor/alarm_entry_dialog.h"
#include "editor/alarm_flows.h"
#include "editor/alarm_levels.h"
#include "editor/alarm_report_pages.h"
#include "editor/editor_rights.h"
#include "editor/editor_words.h"
#include "editor/phone_book_dialog.h"
#include "editor/telephone_pages.h"
#include "logger/alarm_config.h"
#include "logger/stored_alarm_config.h"
#include "platform/services.h"
#include "suite/checked_format.h"
#include "suite/logger_type_table.h"

namespace editor {

namespace {

// A function-local static exists on its first use, whatever order other files run their static
// initialisers in. A second registration of the same kind replaces the first.
EditorPageFactories& Factories() {
    static EditorPageFactories factories;
    return factories;
}

}  // namespace

void RegisterProfilePageFactory(ProfilePageFactory factory) {
    Factories().profile = std::move(factory);
}

void RegisterReportPageFactory(ReportPageFactory factory) {
    Factories().report = std::move(factory);
}

const EditorPageFactories& RegisteredPageFactories() {
    return Factories();
}

}  // namespace editor

namespace {

using editor::EditorPageKind;

constexpr vt::ControlWord kEditorWords[] = {
    {vt::kIdOk, 979},
    {CAlarmEditorDlg::kSaveButton, 978},
    {CAlarmEditorDlg::kStoredLabel, 1015},
    {vt::kIdCancel, 1},
};

// What each kind of page shows in the page strip and the category tree.
struct PageKindRow {
    EditorPageKind kind;
    int word;
    int image;
};
// RowOf indexes this table by a kind's value, so the rows must stay in the order of
// EditorPageKind.
constexpr PageKindRow kPageKinds[] = {
    {EditorPageKind::Levels, 799, 62},    {EditorPageKind::Telephones, 800, 61},
    {EditorPageKind::Comments, 801, 101}, {EditorPageKind::Profiles, 802, 25},
    {EditorPageKind::Report, 841, 63},
};

const PageKindRow& RowOf(EditorPageKind kind) {
    return kPageKinds[static_cast<int>(kind)];
}

// The alarm list's columns: header word and width in tenths of a twelfth of the list's width.
struct AlarmColumn {
    int word;
    int tenths;
};
// With a list 600 wide, a twelfth is 50 and the third column gets 50 * 30 / 10 = 150. The tenths
// add up to 115, so together the columns take 11.5 of the 12 twelfths.
constexpr AlarmColumn kAlarmColumns[] = {{790, 13}, {386, 15}, {171, 30}, {791, 30}, {792, 27}};
constexpr int kTelephoneColumn = 3;

constexpr int kEnabledImage = 59;
constexpr int kDisabledImage = 60;
constexpr int kStoredConfigImage = 19;
constexpr int kOptionOnWord = 1028;
constexpr int kOptionOffWord = 1029;
constexpr int kCountsWord = 793;
constexpr int kTitleWord = 838;
constexpr int kStoredRootWord = 1016;
constexpr int kLoadCaptionWord = 848;
constexpr int kDeleteMenuWord = 1020;
constexpr int kDeleteCaptionWord = 1021;
constexpr int kDeleteTextWord = 1022;
constexpr int kCancelTextWord = 944;
constexpr int kCancelCaptionWord = 959;
// Item data of the stored tree's root. Loading and deleting ignore items whose data is 0 or below,
// so the root is never loaded or deleted.
constexpr std::intptr_t kStoredRootData = -1;

// These alarm types have a second channel, which the list's channel column shows.
bool IsPairType(int alarmType) {
    return alarmType == 8 || alarmType == 9;
}

// Turns a null text into an empty string so it can be joined and formatted.
std::string Text(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace

CAlarmEditorDlg::CAlarmEditorDlg(editor::AlarmEditorContext& context, editor::IEditorPageHost& host,
                                 const editor::EditorPageFactories& factories)
    : context_(context),
      host_(host),
      model_(std::make_unique<CAlarmConfig>()),
      opened_(std::make_unique<CAlarmConfig>()) {
    // model_ takes every edit, and opened_ keeps the configuration as it was opened so that Cancel
    // can restore it.
    model_->CopyFrom(context_.config);
    opened_->CopyFrom(context_.config);
    // Asked whenever a value is shown: the upload options may change the link between two OKs.
    shown_ = editor::CShownValues(
        [this] { return editor::UploadEncodingOf(context_.session, *model_, context_.services.dataFolder); });
    // Dialogs opened from a page are owned by the editor's window once it exists, and by the
    // services' owner before that.
    auto owner = [this] { return view_ != nullptr ? view_->Owner() : context_.services.owner; };
    levels_ = std::make_unique<CAlarmLevelsPage>(
        *model_,
        [this, owner](int channel) {
            CAlarmLevelDlg dlg(*model_, channel, {}, shown_);
            return dlg.DoModal(owner());
        },
        shown_);
    // Picking from the phone book answers no number unless the book is closed with OK.
    telephones_ = std::make_unique<CTelephonePage>(*model_, [this, owner](int slot) {
        auto pickFromBook = [this, owner]() -> std::optional<std::string> {
            CPhoneBookDlg book(DataFolder(), context_.services.images);
            if (book.DoModal(owner()) != vt::kIdOk) return std::nullopt;
            return book.GetResult();
        };
        // A changed number shows in the alarm list's telephone column too.
        CTelephoneNumberDlg dlg(*model_, slot, pickFromBook, [this] {
            if (view_ != nullptr) FillAlarmList(*view_, -1);
        });
        return dlg.DoModal(owner());
    });
    comments_ = std::make_unique<CCommentsPage>(*model_);

    // These three pages are always held, in this order, so Find for them never answers null.
    pages_.push_back(
        {EditorPageKind::Levels, levels_.get(), [this](vt::IDialogView& v) { levels_->FillList(v); }, {}});
    pages_.push_back({EditorPageKind::Telephones,
                      telephones_.get(),
                      [this](vt::IDialogView& v) { telephones_->FillList(v); },
                      {}});
    pages_.push_back({EditorPageKind::Comments,
                      comments_.get(),
                      [this](vt::IDialogView& v) { comments_->ShowComments(v); },
                      {}});

    // A page with neither logic nor a window-maker is dropped and answers false. extra_ owns the
    // logic that a factory makes, and pages_ holds only a raw pointer to it.
    auto hold = [this](EditorPageKind kind, editor::EditorPage page) {
        if (!page.logic && !page.makeWindow) return false;
        pages_.push_back({kind, page.logic.get(), std::move(page.reload), std::move(page.makeWindow)});
        if (page.logic) extra_.push_back(std::move(page.logic));
        return true;
    };
    // The profile factory is asked only for a nonzero family, and profileFamily_ is set only when
    // the factory gives a page.
    const int family = context_.config.GetProfileFamily();
    if (family != 0 && factories.profile &&
        hold(EditorPageKind::Profiles, factories.profile(*model_, family, shown_)))
        profileFamily_ = family;
    if (CAlarmReportPage::Wanted(*model_, context_.reportWanted) && factories.report)
        hold(EditorPageKind::Report, factories.report(*model_));
}

CAlarmEditorDlg::~CAlarmEditorDlg() = default;

std::span<const vt::ControlWord> CAlarmEditorDlg::ControlWords() const {
    return kEditorWords;
}

// Only the two trees and the alarm list show item images.
const CTypeImageList* CAlarmEditorDlg::ItemImages(int control) const {
    const bool imaged = control == kCategoryTree || control == kStoredTree || control == kAlarmList;
    return imaged ? context_.services.images : nullptr;
}

// An empty data folder is passed on as null, not as an empty string.
const char* CAlarmEditorDlg::DataFolder() const {
    return context_.services.dataFolder.empty() ? nullptr : context_.services.dataFolder.c_str();
}

bool CAlarmEditorDlg::MemoryLogger() const {
    return IsSixAlarmLogger(model_->GetLoggerType(), &model_->Image()) != 0;
}

CAlarmEditorDlg::HeldPage* CAlarmEditorDlg::Find(EditorPageKind kind) {
    for (HeldPage& page : pages_)
        if (page.kind == kind) return &page;
    return nullptr;
}

// The const overload reuses the search of the other one, which only reads.
const CAlarmEditorDlg::HeldPage* CAlarmEditorDlg::Find(EditorPageKind kind) const {
    return const_cast<CAlarmEditorDlg*>(this)->Find(kind);
}

std::vector<EditorPageKind> CAlarmEditorDlg::PageKinds() const {
    std::vector<EditorPageKind> kinds;
    for (const HeldPage& page : pages_) kinds.push_back(page.kind);
    return kinds;
}

vt::CDialogLogic* CAlarmEditorDlg::Page(EditorPageKind kind) const {
    const HeldPage* page = Find(kind);
    return page != nullptr ? page->logic : nullptr;
}

vt::IDialogView* CAlarmEditorDlg::PageView(EditorPageKind kind) const {
    const HeldPage* page = Find(kind);
    return page != nullptr ? page->view : nullptr;
}

bool CAlarmEditorDlg::OnInitDialog(vt::IDialogView& view) {
    view_ = &view;
    const CUserSession* rights = context_.rights;
    // Without a user session every right is granted.
    const bool mayUpload = rights == nullptr || editor::HasEditorRight(*rights, editor::EditorRight::Upload);
    const bool maySave =
        rights == nullptr || editor::HasEditorRight(*rights, editor::EditorRight::SaveStoredConfig);
    view.Enable(vt::kIdOk, mayUpload);
    view.Enable(kSaveButton, maySave);
    host_.SetIcon(view, GetLoggerTypeImage(model_->GetLoggerType(), true));

    // A twelfth of the list's width is the unit of the column table.
    InsertAlarmColumns(view, view.GetControlRect(kAlarmList).width / 12);
    FillAlarmList(view, -1);

    // Every page stands at the rectangle of the hidden placeholder. A page with a window-maker is
    // adopted by the host, and any other gets a window made for its logic. A page whose window
    // could not be made gets no strip entry and is left out of the anchoring.
    const vt::ControlRect place = view.GetControlRect(kPagePlace);
    view.Show(kPagePlace, false);
    for (HeldPage& page : pages_) {
        if (page.makeWindow) {
            vt::IDialogView* made = page.makeWindow(view);
            page.view = made != nullptr ? host_.AdoptPage(*made, place) : nullptr;
        } else {
            page.view = host_.CreatePage(view, *page.logic, place);
        }
        if (page.view == nullptr) continue;
        const PageKindRow& row = RowOf(page.kind);
        // The strip item's data is the page kind's value.
        view.AddItem(kPageStrip, editor::Word(row.word), -1, static_cast<int>(page.kind));
    }
    // The strip and the shown page both start at the level page.
    view.SetSelection(kPageStrip, 0);
    if (HeldPage* levels = Find(EditorPageKind::Levels); levels->view != nullptr)
        host_.ShowPage(*levels->view, true);

    std::vector<vt::IDialogView*> views;
    for (const HeldPage& page : pages_)
        if (page.view != nullptr) views.push_back(page.view);
    host_.AnchorControls(view, views);

    BuildCategoryTree(view);
    BuildStoredConfigTree(view);
    return true;
}

void CAlarmEditorDlg::InsertAlarmColumns(vt::IDialogView& view, int w) {
    std::vector<vt::ListColumn> columns;
    for (int c = 0; c < static_cast<int>(std::size(kAlarmColumns)); ++c) {
        const AlarmColumn& column = kAlarmColumns[c];
        // For a memory logger the telephone column stays, with no header and no width, so the
        // columns after it keep their indexes.
        if (c == kTelephoneColumn && MemoryLogger()) {
            columns.push_back({std::string(), 0});
            continue;
        }
        columns.push_back({editor::Word(column.word), w * column.tenths / 10});
    }
    view.SetColumns(kAlarmList, columns);
}

// Rebuilds every row from the model, and a `selected` of -1 sets no selection. Rows are numbered
// from 1, so entry 0 shows as "01", and the item data is the entry index.
void CAlarmEditorDlg::FillAlarmList(vt::IDialogView& view, int selected) {
    view.ClearItems(kAlarmList);
    CAlarmConfig& m = *model_;
    const bool option = UsesChannelOption(m.GetLoggerType(), &m.Image()) != 0;
    const bool memory = MemoryLogger();
    for (int i = 0; i < m.GetAlarmCount(); ++i) {
        const int row = view.AddItem(kAlarmList, vt::CheckedFormat("%02d", {i + 1}),
                                     m.IsAlarmEnabled(i) ? kEnabledImage : kDisabledImage, i);
        const int type = m.GetAlarmType(i);
        const std::string optionWord = editor::Word(m.GetChannelOption(i) ? kOptionOnWord : kOptionOffWord);
        std::string channel;
        // A pair type shows both channels and the option word. A type whose channel option is used
        // shows one channel and the word, and any other shows the channel of mode 0. Channels are
        // shown from 1.
        if (IsPairType(type))
            channel = vt::CheckedFormat("%02d %02d %s", {m.GetAlarmChannel(i, CAlarmConfig::kNarrowMode) + 1,
                                                         m.GetAlarmSecondChannel(i) + 1, optionWord});
        else if (option)
            channel = vt::CheckedFormat("%02d %s",
                                        {m.GetAlarmChannel(i, CAlarmConfig::kNarrowMode) + 1, optionWord});
        else
            channel = vt::CheckedFormat("%02d", {m.GetAlarmChannel(i, 0) + 1});
        view.SetItemColumnText(kAlarmList, row, 1, channel);
        view.SetItemColumnText(kAlarmList, row, 2, GetAlarmTypeName(type));
        // A memory logger's list has no telephone column to fill.
        if (!memory) {
            const int slot = m.GetAlarmTelephone(i);
            const std::string number = Text(m.GetTelephoneNumber(slot));  // a shared buffer: copied
            view.SetItemColumnText(kAlarmList, row, kTelephoneColumn,
                                   vt::CheckedFormat("%02d - '%s'", {slot + 1, number}));
        }
        view.SetItemColumnText(
            kAlarmList, row, 4,
            vt::CheckedFormat(editor::Word(kCountsWord), {m.GetAlarmPersistence(i), m.GetAlarmOutOf(i)}));
    }
    if (selected >= 0) view.SetSelection(kAlarmList, selected);
}

void CAlarmEditorDlg::BuildCategoryTree(vt::IDialogView& view) {
    view.ClearItems(kCategoryTree);
    const std::uint8_t type = model_->GetLoggerType();
    // The root item carries the level page's kind, so selecting it shows the level page.
    view.AddItem(kCategoryTree, editor::Word(FindLoggerTypeRow(type).nameWord),
                 GetLoggerTypeImage(type, true), static_cast<int>(EditorPageKind::Levels));
    view.SetItemBold(kCategoryTree, 0, true);
    auto child = [&](EditorPageKind kind) {
        const PageKindRow& row = RowOf(kind);
        return view.AddItem(kCategoryTree, editor::Word(row.word), row.image, static_cast<int>(kind));
    };
    const int levels = child(EditorPageKind::Levels);
    if (Find(EditorPageKind::Profiles) != nullptr) child(EditorPageKind::Profiles);
    // Every logger shows its telephone numbers and comment: an SMS upload of a six-alarm logger
    // sends them too, so the user must see and change them before they go.
    child(EditorPageKind::Telephones);
    child(EditorPageKind::Comments);
    if (Find(EditorPageKind::Report) != nullptr) child(EditorPageKind::Report);
    // The levels child is selected, not the root, and the title follows that choice.
    view.SetSelection(kCategoryTree, levels);
    UpdateTitle(view);
}

void CAlarmEditorDlg::OnCategoryChanged(vt::IDialogView& view) {
    const int item = view.GetSelection(kCategoryTree);
    if (item < 0) return;
    const auto data = view.GetItemData(kCategoryTree, item);
    // Only the four first kinds name their page; anything else is the report.
    current_ = data >= 0 && data <= static_cast<int>(EditorPageKind::Profiles)
                   ? static_cast<EditorPageKind>(data)
                   : EditorPageKind::Report;
    // Every other held page is hidden first. A current kind with no page or window leaves every
    // page hidden.
    for (const HeldPage& page : pages_)
        if (page.view != nullptr && page.kind != current_) host_.ShowPage(*page.view, false);
    if (const HeldPage* page = Find(current_); page != nullptr && page->view != nullptr)
        host_.ShowPage(*page->view, true);
    UpdateTitle(view);
}

void CAlarmEditorDlg::UpdateTitle(vt::IDialogView& view) {
    const int item = view.GetSelection(kCategoryTree);
    const std::string category = item >= 0 ? view.GetItemText(kCategoryTree, item) : std::string();
    // A model whose site was never chosen has no site texts: an empty site.
    const std::string zone = Text(model_->GetZoneId());
    const std::string location = Text(model_->GetLocationId());
    const std::string title = editor::Word(kTitleWord);
    // With zone "A" and location "12", the caption is the title, then " A12 : ", then the
    // category. If either text is empty, the site part is left out.
    if (!zone.empty() && !location.empty())
        view.SetText(vt::kDialogCaption, title + " " + zone + location + " : " + category);
    else
        view.SetText(vt::kDialogCaption, title + " : " + category);
}

void CAlarmEditorDlg::BuildStoredConfigTree(vt::IDialogView& view) {
    view.ClearItems(kStoredTree);
    // The label is disabled and the context item is reset first, so with nothing stored the tree
    // stays empty and its label disabled.
    view.Enable(kStoredLabel, false);
    contextItem_ = -1;
    if (!HasStoredConfigs(context_.config, nullptr, nullptr, DataFolder())) return;
    view.Enable(kStoredLabel, true);
    const StoredConfigList comments = ListStoredConfigs(context_.config, DataFolder());
    const std::string zone = Text(model_->GetZoneId());
    const std::string location = Text(model_->GetLocationId());
    const std::string rootWord = editor::Word(kStoredRootWord);
    const std::string root =
        !zone.empty() && !location.empty() ? zone + location + " : " + rootWord : rootWord;
    view.AddItem(kStoredTree, root, GetLoggerTypeImage(model_->GetLoggerType(), true), kStoredRootData);
    // The comment list is indexed from the first stored number. Only numbers that have a comment
    // get an item, whose data is that number.
    for (int n = stored_config::kFirstNumber; n <= stored_config::kLastNumber; ++n) {
        const auto& comment = comments[static_cast<std::size_t>(n - stored_config::kFirstNumber)];
        if (comment)
            view.AddItem(kStoredTree, vt::CheckedFormat("%d: %s", {n, *comment}), kStoredConfigImage, n);
    }
}

void CAlarmEditorDlg::LoadStoredConfig(vt::IDialogView& view) {
    const int item = view.GetSelection(kStoredTree);
    if (item < 0) return;
    const auto number = view.GetItemData(kStoredTree, item);
    // Only an item holding a stored number can be loaded, and only after the user's OK.
    if (number <= 0) return;
    const std::string text =
        "Select OK to load the alarm configuration:\n\n" + view.GetItemText(kStoredTree, item);
    if (vt::Ui().MessageBox(view.Owner(), text, editor::Word(kLoadCaptionWord), vt::BoxIcon::Question,
                            vt::BoxButtons::OkCancel) != vt::BoxAnswer::Ok)
        return;
    // A file that cannot be read leaves the model reset; the refresh shows that as it is.
    ::LoadStoredConfig(*model_, static_cast<int>(number), DataFolder());
    FillAlarmList(view, -1);
    // Each page that has a reload shows the loaded model again.
    for (const HeldPage& page : pages_)
        if (page.view != nullptr && page.reload) page.reload(*page.view);
}

void CAlarmEditorDlg::OnStoredConfigMenu(vt::IDialogView& view) {
    // The right-clicked item is remembered, and only an item holding a stored number offers the
    // delete entry.
    contextItem_ = view.GetSelection(kStoredTree);
    if (contextItem_ < 0 || view.GetItemData(kStoredTree, contextItem_) <= 0) return;
    const vt::MenuItem menu[] = {{kDeleteCommand, editor::Word(kDeleteMenuWord)}};
    if (view.PopupMenu(kStoredTree, menu) != kDeleteCommand) return;
    const auto number = view.GetItemData(kStoredTree, contextItem_);
    const std::string text =
        editor::Word(kDeleteTextWord) + "\n\n" + view.GetItemText(kStoredTree, contextItem_);
    if (vt::Ui().MessageBox(view.Owner(), text, editor::Word(kDeleteCaptionWord), vt::BoxIcon::Question,
                            vt::BoxButtons::OkCancel) != vt::BoxAnswer::Ok)
        return;
    DeleteStoredConfig(context_.config, static_cast<int>(number), DataFolder());
    // The rebuild drops the deleted item and resets contextItem_ to -1.
    BuildStoredConfigTree(view);
}

void CAlarmEditorDlg::EditAlarmEntry(vt::IDialogView& view) {
    const int entry = view.GetSelection(kAlarmList);
    // With no entry selected, no dialog opens.
    if (entry < 0) return;
    // The entry dialog refreshes the list itself after its OK.
    CAlarmEntryDlg dlg(
        entry, *model_, context_.services.images, [this, &view](int edited) { FillAlarmList(view, edited); },
        shown_);
    dlg.DoModal(view.Owner());
}

void CAlarmEditorDlg::Save(vt::IDialogView& view) {
    // Without a save handler nothing happens. Otherwise the model is copied into the context first
    // so that the handler saves the edits, and then the tree is rebuilt to show what is stored
    // now.
    if (!context_.save) return;
    context_.config.CopyFrom(*model_);
    context_.save();
    BuildStoredConfigTree(view);
}

void CAlarmEditorDlg::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    using vt::ControlEvent;
    // Any other pair of control and event is ignored.
    if (control == kCategoryTree && event == ControlEvent::SelectionChanged) return OnCategoryChanged(view);
    if (control == kStoredTree && event == ControlEvent::DoubleClicked) return LoadStoredConfig(view);
    if (control == kStoredTree && event == ControlEvent::RightClicked) return OnStoredConfigMenu(view);
    if (control == kAlarmList && event == ControlEvent::DoubleClicked) return EditAlarmEntry(view);
    if (control == kSaveButton && event == ControlEvent::Clicked) return Save(view);
}

void CAlarmEditorDlg::OnOK(vt::IDialogView& view) {
    // The edits reach the main model first, whatever the upload does with them.
    context_.config.CopyFrom(*model_);
    if (!context_.upload) return;
    // The dialog closes only when the upload handler answers true. Without a handler, OK copies
    // the edits and leaves the dialog open.
    if (context_.upload(ProfilesAvailable())) view.EndDialog(vt::kIdOk);
}

void CAlarmEditorDlg::OnCancel(vt::IDialogView& view) {
    // Cancel is the question's default button: an Enter meant for something else keeps the edits.
    if (vt::Ui().MessageBox(view.Owner(), editor::Word(kCancelTextWord), editor::Word(kCancelCaptionWord),
                            vt::BoxIcon::Warning, vt::BoxButtons::OkCancelKeep) != vt::BoxAnswer::Ok)
        return;
    // OK and Save put the edits into the main model before their flows ran; discarded, they must
    // not stay there for the next editor (an "Enter New" on another site starts from it).
    context_.config.CopyFrom(*opened_);
    view.EndDialog(vt::kIdCancel);
}
