/*
 * Imports a text file into a channel's profiles through one dialog whose two panels are shown in
 * turn. The format page loads the file's rows and keeps the separator and the start row. Entering
 * step 2 runs Prepare, which reads those settings, counts the columns of the start row and splits
 * every row from there into rows_. Finish passes rows_ and the chosen column, length, first day
 * and band to ImportProfilesFromList. The wizard owns both pages and handles Back and Next itself;
 * every other command goes to the format page, and only while step 1 shows.
 */
#include "editor/ascii_profile_wizard.h"

#include <algorithm>

#include "editor/ascii_profile_reader.h"
#include "editor/combo_fillers.h"
#include "editor/editor_words.h"
#include "logger/alarm_config.h"
#include "logger/profile_builder.h"
#include "platform/services.h"
#include "suite/checked_format.h"

namespace {

// Control numbers paired with the word numbers of their texts, handed out by ControlWords.
constexpr vt::ControlWord kWords[] = {
    {vt::kIdCancel, 1},
    {CAsciiImportWizardDlg::kBackButton, 637},
    {CAsciiImportWizardDlg::kNextButton, CAsciiImportWizardDlg::kNextWord},
    // Step 1.
    {1126, 920},
    {1127, 921},
    {CAsciiImportFormatPage::kFixedWidthRadio, 922},
    {CAsciiImportFormatPage::kDelimitedRadio, 923},
    {1128, 924},
    {1129, 925},
    {1130, 926},
    {1131, 927},
    // Step 2.
    {1136, 928},
    {1132, 929},
    {1133, 930},
    {1134, 931},
    {1135, 932},
    {CAsciiImportColumnPage::kBandLabel, 969},
};

// The client width of a list, as the column widths are measured from it.
int ListWidth(vt::IDialogView& view, int list) {
    return view.GetControlRect(list).width;
}

}  // namespace

// ---- Step 1 ----

CAsciiImportFormatPage::CAsciiImportFormatPage(std::string path) : path_(std::move(path)) {}

// The start row list gets one item per loaded row, with the row index as item data; with an
// unreadable file it stays empty.
void CAsciiImportFormatPage::OnInitDialog(vt::IDialogView& view) {
    SetupPreview(view);
    const int rows = LoadPreview(view);
    view.ClearItems(kStartRowList);
    for (int r = 1; r <= rows; ++r)
        view.AddItem(kStartRowList, vt::CheckedFormat(editor::Word(kRowItemWord), {r}),
                     CAsciiImportWizardDlg::kWeekdayImage, r - 1);
    view.SetSelection(kStartRowList, 0);
    // The members are reset to match the controls set below, so the getters agree with the view
    // before any command arrives.
    startRow_ = 0;
    fixedWidth_ = true;
    delimiter_ = ' ';
    view.SetCheck(kFixedWidthRadio, true);
    view.SetCheck(kDelimitedRadio, false);
    view.Enable(kDelimiterEdit, false);
    // Only the first character of the delimiter counts (see TakeDelimiter), so the edit takes one.
    view.SetTextLimit(kDelimiterEdit, 1);
}

void CAsciiImportFormatPage::SetupPreview(vt::IDialogView& view) {
    view.SetText(kFileLabel, path_);
    // The list width is split into twelfths: for 600 pixels, w = 50, giving 75 for the row column
    // and 500 for the text.
    const int w = ListWidth(view, kPreviewList) / 12;
    const vt::ListColumn columns[] = {
        {editor::Word(kRowHeaderWord), static_cast<int>(w * 1.5)},
        {editor::Word(kTextHeaderWord), w * 10},
    };
    view.SetColumns(kPreviewList, columns);
}

int CAsciiImportFormatPage::LoadPreview(vt::IDialogView& view) {
    view.ClearItems(kPreviewList);
    // lines_ is replaced on every call; Prepare on the column page reads these lines later through
    // Lines().
    lines_ = ascii_import::LoadPreviewLines(path_);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const int row = view.AddItem(kPreviewList, std::to_string(i + 1), -1, static_cast<std::intptr_t>(i));
        view.SetItemColumnText(kPreviewList, row, 1, lines_[i]);
    }
    return static_cast<int>(lines_.size());
}

void CAsciiImportFormatPage::TakeDelimiter(vt::IDialogView& view) {
    const std::string text = view.GetText(kDelimiterEdit);
    // An empty edit falls back to a blank.
    delimiter_ = text.empty() ? ' ' : text.front();
}

void CAsciiImportFormatPage::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    if (control == kFixedWidthRadio && event == vt::ControlEvent::Clicked) {
        fixedWidth_ = true;
        view.Enable(kDelimiterEdit, false);
    } else if (control == kDelimitedRadio && event == vt::ControlEvent::Clicked) {
        fixedWidth_ = false;
        view.Enable(kDelimiterEdit, true);
    } else if (control == kDelimiterEdit && event == vt::ControlEvent::FocusLost) {
        // UpdateData reads the edit again before step 2, so a delimiter typed without leaving the
        // edit is still used.
        TakeDelimiter(view);
    } else if (control == kStartRowList && event == vt::ControlEvent::SelectionChanged) {
        // No selection (-1) counts as the first row.
        startRow_ = std::max(view.GetSelection(kStartRowList), 0);
    }
}

void CAsciiImportFormatPage::UpdateData(vt::IDialogView& view) {
    // Read from the radio itself rather than from the state that OnCommand keeps.
    fixedWidth_ = view.GetCheck(kFixedWidthRadio);
    TakeDelimiter(view);
    startRow_ = std::max(view.GetSelection(kStartRowList), 0);
}

// ---- Step 2 ----

CAsciiImportColumnPage::CAsciiImportColumnPage(std::string path, bool withBands)
    : path_(std::move(path)), withBands_(withBands) {}

// Lengths 1 to kMaxDays carry n as item data, and index 0 (one day) is selected. The bands carry 0
// and 1; their list and label are hidden for profile families without bands, and the list still
// holds its selection.
void CAsciiImportColumnPage::OnInitDialog(vt::IDialogView& view) {
    view.SetText(kFileLabel, path_);
    view.ClearItems(kLengthList);
    for (int n = 1; n <= kMaxDays; ++n)
        view.AddItem(kLengthList, vt::CheckedFormat(editor::Word(kLengthWord), {n}), -1, n);
    view.SetSelection(kLengthList, 0);
    editor::FillWeekdayCombo(view, kFirstDayList, 0, false);
    view.ClearItems(kBandList);
    view.AddItem(kBandList, editor::Word(kLowerBandWord), -1, 0);
    view.AddItem(kBandList, editor::Word(kUpperBandWord), -1, 1);
    view.SetSelection(kBandList, 0);
    view.Show(kBandList, withBands_);
    view.Show(kBandLabel, withBands_);
}

void CAsciiImportColumnPage::Prepare(vt::IDialogView& view, CAsciiImportFormatPage& format) {
    // UpdateData runs first so that the split uses what the controls show now, not only what
    // earlier commands recorded.
    format.UpdateData(view);
    separator_ = format.Separator();
    const auto& lines = format.Lines();
    const auto start = static_cast<std::size_t>(format.StartRow());
    columnCount_ =
        ascii_import::CountColumns(start < lines.size() ? lines[start] : std::string(), separator_);
    // SetupColumns also clears the list, so it has to run before FillFormattedList adds rows.
    SetupColumns(view, columnCount_);
    FillFormattedList(view, format);
    view.ClearItems(kColumnList);
    for (int c = 1; c <= columnCount_; ++c)
        view.AddItem(kColumnList, vt::CheckedFormat(editor::Word(kColumnWord), {c}), kColumnImage, c - 1);
    view.SetSelection(kColumnList, 0);
}

void CAsciiImportColumnPage::SetupColumns(vt::IDialogView& view, int count) {
    view.ClearItems(kFormattedList);
    const int v = ListWidth(view, kFormattedList);
    std::vector<vt::ListColumn> columns;
    for (int c = 1; c <= count; ++c)
        columns.push_back({vt::CheckedFormat(editor::Word(kColumnWord), {c}), (v - v / 12) / count});
    view.SetColumns(kFormattedList, columns);
}

void CAsciiImportColumnPage::FillFormattedList(vt::IDialogView& view, const CAsciiImportFormatPage& format) {
    rows_ = ascii_import::FormatRows(format.Lines(), format.StartRow(), columnCount_, separator_);
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const auto& fields = rows_[r];
        // Every row has columnCount_ (at least 1) fields, so front() exists.
        const int row = view.AddItem(kFormattedList, fields.front(), -1, static_cast<std::intptr_t>(r));
        for (std::size_t c = 1; c < fields.size(); ++c)
            view.SetItemColumnText(kFormattedList, row, static_cast<int>(c), fields[c]);
    }
}

int CAsciiImportColumnPage::Import(vt::IDialogView& view, CAlarmConfig& model, int channel) {
    // Without rows the model would write zeros over the chosen days: nothing to import.
    if (rows_.empty()) return 0;
    const int first = std::max(view.GetSelection(kFirstDayList), 0);
    // Index 0 of the length list is one day, so days runs from 1 to kMaxDays.
    const int days = std::max(view.GetSelection(kLengthList), 0) + 1;
    // Column items are added in field order, so the selected index is the field index.
    const int column = std::max(view.GetSelection(kColumnList), 0);
    const int bandItem = view.GetSelection(kBandList);
    // The band is read from item data, 0 for lower and 1 for upper; with nothing selected it is 0.
    const int band = bandItem >= 0 ? static_cast<int>(view.GetItemData(kBandList, bandItem)) : 0;
    return ImportProfilesFromList(model, channel, rows_, column, days, first, band);
}

// ---- The wizard ----

CAsciiImportWizardDlg::CAsciiImportWizardDlg(CAlarmConfig& model, const CTypeImageList* images,
                                             std::string path, int channel)
    : model_(model),
      images_(images),
      channel_(channel),
      format_(path),
      columns_(path, model.GetProfileFamily() != kProfileQuarterHour) {}

std::span<const vt::ControlWord> CAsciiImportWizardDlg::ControlWords() const {
    return kWords;
}

// Only these three lists draw item images; every other control gets none.
const CTypeImageList* CAsciiImportWizardDlg::ItemImages(int control) const {
    const bool pictured = control == CAsciiImportFormatPage::kStartRowList ||
                          control == CAsciiImportColumnPage::kFirstDayList ||
                          control == CAsciiImportColumnPage::kColumnList;
    return pictured ? images_ : nullptr;
}

int CAsciiImportWizardDlg::DoModal(void* owner) {
    return vt::Ui().RunDialog(owner, *this);
}

// Both pages fill their controls before any step shows. Step_ is still None here, so ShowStep
// hides nothing itself, and both panels are hidden first.
bool CAsciiImportWizardDlg::OnInitDialog(vt::IDialogView& view) {
    format_.OnInitDialog(view);
    columns_.OnInitDialog(view);
    view.Show(CAsciiImportFormatPage::kPanel, false);
    view.Show(CAsciiImportColumnPage::kPanel, false);
    ShowStep(view, Step::Format);
    return true;
}

void CAsciiImportWizardDlg::ShowStep(vt::IDialogView& view, Step step) {
    // Asking for the step already shown does nothing, so Prepare does not run again.
    if (step == step_) return;
    if (step_ == Step::Format) view.Show(CAsciiImportFormatPage::kPanel, false);
    if (step_ == Step::Columns) view.Show(CAsciiImportColumnPage::kPanel, false);
    step_ = step;
    // Both buttons are disabled and the Next text reset, then re-enabled for the new step; Back
    // stays disabled on step 1.
    view.Enable(kBackButton, false);
    view.Enable(kNextButton, false);
    view.SetText(kNextButton, editor::Word(kNextWord));
    if (step == Step::Columns) {
        // Prepare runs on every entry to step 2, so going back and changing the separator or start
        // row splits the lines anew.
        columns_.Prepare(view, format_);
        view.Show(CAsciiImportColumnPage::kPanel, true);
        view.Enable(kBackButton, true);
        view.Enable(kNextButton, true);
        view.SetText(kNextButton, editor::Word(kFinishWord));
    } else if (step == Step::Format) {
        view.Show(CAsciiImportFormatPage::kPanel, true);
        view.Enable(kNextButton, true);
    }
    // The caption gets the step number: 1 for Format, 2 for Columns.
    view.SetText(vt::kDialogCaption,
                 vt::CheckedFormat(editor::Word(kCaptionWord), {static_cast<int>(step) + 1}));
}

void CAsciiImportWizardDlg::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    if (control == kBackButton && event == vt::ControlEvent::Clicked) {
        if (step_ == Step::Columns) ShowStep(view, Step::Format);
        return;
    }
    if (control == kNextButton && event == vt::ControlEvent::Clicked) {
        if (step_ == Step::Format) {
            ShowStep(view, Step::Columns);
        } else if (step_ == Step::Columns && columns_.Import(view, model_, channel_) != 0) {
            view.EndDialog(vt::kIdOk);
        }
        return;
    }
    // Step 2 controls need no handling here: Import reads their selections when Finish is clicked.
    if (step_ == Step::Format) format_.OnCommand(view, control, event);
}
