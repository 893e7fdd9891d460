/*
 * Runs the data-import dialog. On init it fills the length and first-day lists and loads any
 * selection the data viewer left. On OK it reads the controls, moves the start to a midnight and
 * has the model import. For hourly and eight-point families it then offers to widen the imported
 * bands through the offsets dialog. The viewer button starts the data viewer, and the load button
 * reads its selection again.
 */
#include "editor/profile_import_dialog.h"

#include <algorithm>

#include "editor/combo_fillers.h"
#include "editor/editor_words.h"
#include "editor/profile_import_offsets_dialog.h"
#include "logger/alarm_config.h"
#include "logger/alarm_profiles.h"
#include "logger/profile_builder.h"
#include "platform/path.h"
#include "platform/services.h"
#include "suite/checked_format.h"
#include "suite/shared_helpers.h"
#include "suite/site_folders.h"
#include "suite/suite_config.h"

namespace {

constexpr std::int64_t kDaySeconds = 86400;
constexpr int kHourlyPoints = 24;
constexpr int kEightPoints = 8;

// Pairs each control with the word-list entry that labels it; ControlWords returns this table.
constexpr vt::ControlWord kWords[] = {
    {vt::kDialogCaption, CDataProfileImportDlg::kCaptionWord},
    {vt::kIdOk, 0},
    {vt::kIdCancel, 1},
    {1119, 911},
    {CDataProfileImportDlg::kViewerButton, 912},
    {CDataProfileImportDlg::kLoadButton, 913},
    {1120, 914},
    {1121, 915},
    {1122, 916},
    {1123, 917},
    {1124, 918},
    {1125, 919},
};

// A picker without a window: it holds the value it was given.
class HeldPicker final : public editor::IDateTimePicker {
public:
    editor::PickerDateTime GetValue() const override { return value_; }
    void SetValue(const editor::PickerDateTime& value) override { value_ = value; }
    void ShowTimeOfDay() override {}

private:
    editor::PickerDateTime value_;
};

// The points a day type has in the bands that the offsets move; 0 for other families.
int BandPointsOfFamily(int family) {
    if (family == kProfileHourly) return kHourlyPoints;
    if (family == kProfileEightPoint) return kEightPoints;
    return 0;
}

// Truncates to at most `chars` bytes, and shorter text passes unchanged: "ABCDEFGHI" cut to 7 is
// "ABCDEFG".
std::string Cut(std::string text, std::size_t chars) {
    if (text.size() > chars) text.resize(chars);
    return text;
}

}  // namespace

std::int64_t NextMidnight(std::int64_t seconds) {
    // Floor division, so that times before 1970 move up as well.
    std::int64_t day = seconds / kDaySeconds;
    // Division truncates toward zero. For -1 the quotient is 0 and the remainder -1, so the day
    // becomes -1, midnight is -86400 and the result is 0. For 90000 the day is 1, midnight is
    // 86400 and the result is 172800. An exact midnight such as 86400 is returned as it is.
    if (seconds % kDaySeconds < 0) --day;
    const std::int64_t midnight = day * kDaySeconds;
    return midnight == seconds ? seconds : midnight + kDaySeconds;
}

std::optional<ValueRange> LowerBandRange(CAlarmConfig& model, int channel, int first, int days, int points) {
    std::optional<ValueRange> range;
    for (int k = 0; k < days; ++k) {
        // Day types wrap after the last: with seven day types, first 5 with 3 days reads 5, 6 and
        // 0.
        const float* values = model.GetLowerProfile((first + k) % kDayTypes, channel);
        // A day type without a lower band is skipped; if none has one, the result stays empty.
        if (values == nullptr) continue;
        for (int p = 0; p < points; ++p) {
            const float v = values[p];
            if (!range) {
                range = ValueRange{v, v};
                continue;
            }
            range->minimum = std::min(range->minimum, v);
            range->maximum = std::max(range->maximum, v);
        }
    }
    return range;
}

CDataProfileImportDlg::CDataProfileImportDlg(CAlarmConfig& model, const CTypeImageList* images, int channel)
    : model_(model), images_(images), channel_(channel) {}

std::span<const vt::ControlWord> CDataProfileImportDlg::ControlWords() const {
    return kWords;
}

const CTypeImageList* CDataProfileImportDlg::ItemImages(int control) const {
    return control == kFirstDayList ? images_ : nullptr;
}

void CDataProfileImportDlg::SetDataFolder(const char* dataFolder) {
    // A null folder is remembered as absent, so DataFolder passes null on rather than an empty
    // string.
    hasDataFolder_ = dataFolder != nullptr;
    dataFolder_ = dataFolder != nullptr ? dataFolder : "";
}

void CDataProfileImportDlg::SetViewerStarter(vt::IProcessStarter& starter, std::string folder) {
    starter_ = &starter;
    viewerFolder_ = std::move(folder);
    hasViewerFolder_ = true;
}

int CDataProfileImportDlg::DoModal(void* owner) {
    return vt::Ui().RunDialog(owner, *this);
}

bool CDataProfileImportDlg::OnInitDialog(vt::IDialogView& view) {
    // When there is no factory, or it gives no picker, a windowless picker holds the start date so
    // that LoadSelection and OnOK still have one.
    picker_ = pickerFactory_ ? pickerFactory_(view, kStartPicker) : nullptr;
    if (!picker_) picker_ = std::make_unique<HeldPicker>();

    view.ClearItems(kLengthList);
    for (int n = 1; n <= kMaxDays; ++n)
        view.AddItem(kLengthList, vt::CheckedFormat(editor::Word(kLengthWord), {n}), -1, n);
    view.SetSelection(kLengthList, 0);
    editor::FillWeekdayCombo(view, kFirstDayList, 0, false);
    view.SetTextLimit(kIdentityEdit, static_cast<int>(kIdentityChars));
    view.SetTextLimit(kFileNameEdit, static_cast<int>(kFileNameChars));
    LoadSelection(view);
    return true;
}

void CDataProfileImportDlg::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    if (event != vt::ControlEvent::Clicked) return;
    if (control == kViewerButton) OnStartViewer(view);
    // A selection the viewer left is loaded even when the viewer is gone; without either the
    // button would do nothing the user could see.
    if (control == kLoadButton && !LoadSelection(view) && ViewerProgram().empty()) TellNoViewer(view);
}

std::string CDataProfileImportDlg::ViewerFolder() const {
    // A folder set through SetViewerStarter wins; otherwise the configuration's working folder is
    // used, or "." when there is no configuration.
    return hasViewerFolder_ ? viewerFolder_
                            : (g_suiteConfig != nullptr ? g_suiteConfig->GetWorkingFolder() : ".");
}

std::string CDataProfileImportDlg::ViewerProgram() const {
    // The name is matched case-insensitively in that folder, and a directory of that name counts
    // as no viewer.
    const std::string program =
        vt::path::FindCaseInsensitive(vt::path::Join(ViewerFolder(), kDataViewerProgram));
    return program.empty() || vt::path::IsDirectory(program) ? std::string() : program;
}

void CDataProfileImportDlg::TellNoViewer(vt::IDialogView& view) {
    vt::Ui().MessageBox(view.Owner(), editor::Word(kNoViewerWord), editor::Word(kCaptionWord),
                        vt::BoxIcon::Information, vt::BoxButtons::Ok);
}

void CDataProfileImportDlg::OnStartViewer(vt::IDialogView& view) {
    const std::string program = ViewerProgram();
    if (program.empty()) return TellNoViewer(view);
    vt::IProcessStarter& starter = starter_ != nullptr ? *starter_ : vt::RealProcessStarter();
    // The viewer runs on its own; whether it started is not looked at.
    starter.Start({program, kDataViewerProfileArgument}, ViewerFolder());
}

bool CDataProfileImportDlg::LoadSelection(vt::IDialogView& view) {
    // The buffers leave one byte beyond the 7 and 12 characters that the controls take from them.
    char identity[8] = {};
    char fileName[13] = {};
    std::int32_t start = 0, second = 0, third = 0;
    // A failed read leaves the controls as they are and returns false, which OnCommand uses to
    // decide whether to tell the user there is no viewer.
    if (!ReadViewerSelection(identity, fileName, start, second, third, DataFolder())) return false;
    view.SetText(kIdentityEdit, Cut(identity, kSelectionIdentityChars));
    view.SetText(kFileNameEdit, Cut(fileName, kSelectionFileNameChars));
    editor::SetPickerFromSeconds(start, picker_.get(), false);
    return true;
}

void CDataProfileImportDlg::OnOK(vt::IDialogView& view) {
    const int family = model_.GetProfileFamily();
    // Clamping keeps a negative selection on the first day type and at one day (-1 + 1 gives 1).
    const int first = std::clamp(view.GetSelection(kFirstDayList), 0, kDayTypes - 1);
    const int days = std::clamp(view.GetSelection(kLengthList) + 1, 1, kMaxDays);
    const std::string identity = Cut(view.GetText(kIdentityEdit), kIdentityChars);
    const std::string fileName = Cut(view.GetText(kFileNameEdit), kFileNameChars);
    // A start inside a day moves to the next midnight, so the import always begins on a whole day.
    const std::int64_t start = NextMidnight(editor::GetPickerSeconds(picker_.get()));

    const int taken = ImportProfilesFromSiteData(model_, channel_, identity.c_str(), fileName.c_str(), start,
                                                 days, first, DataFolder());
    // Zero or less means no profile changed. kImportUnreadable selects the unreadable-data
    // message, and any other such count selects the nothing-imported one.
    if (taken <= 0) {
        // Nothing changed: the user can correct the choice or cancel.
        const int word = taken == kImportUnreadable ? kUnreadableDataWord : kNothingImportedWord;
        ShowErrorBox(view.Owner(), "%s", editor::Word(word).c_str());
        return;
    }
    // The dialog ends with OK whether or not offsets were applied, because the import has already
    // changed the model.
    if (const int points = BandPointsOfFamily(family); points > 0) OfferOffsets(view, first, days, points);
    view.EndDialog(vt::kIdOk);
}

void CDataProfileImportDlg::OfferOffsets(vt::IDialogView& view, int first, int days, int points) {
    const std::optional<ValueRange> range = LowerBandRange(model_, channel_, first, days, points);
    if (!range) return;
    CProfileOffsetsDlg offsets(range->minimum, range->maximum);
    if (offsets.DoModal(view.Owner()) != vt::kIdOk) return;
    for (int k = 0; k < days; ++k) {
        // These are the same day types that LowerBandRange measured for the range the user saw.
        const int dayType = (first + k) % kDayTypes;
        float* lower = model_.GetLowerProfile(dayType, channel_);
        float* upper = model_.GetUpperProfile(dayType, channel_);
        for (int p = 0; p < points; ++p) {
            // Each band is moved only where the model has it, point by point.
            if (lower != nullptr) lower[p] = offsets.ApplyLower(lower[p]);
            if (upper != nullptr) upper[p] = offsets.ApplyUpper(upper[p]);
        }
    }
}
