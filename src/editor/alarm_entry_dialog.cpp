/*
 * Edits one alarm entry of the editor's model in a modal dialog. It works on a copy of the model
 * made at construction: the check and combo changes are written into that copy at once. Only OnOK
 * copies it back to the editor's model and then reports the entry through onAccepted, and for a
 * pair type it first checks that the two channels differ and share their units. The chosen type
 * decides which controls show. Types 8 and 9 add a second channel and the differential level,
 * whose text is converted between shown and held values by the CShownValues given. The telephone
 * numbers and the channels allowed to alarm are read from the editor's model, not from the copy.
 */
#include "editor/alarm_entry_dialog.h"

#include <limits>
#include <string>
#include <vector>

#include "editor/combo_fillers.h"
#include "editor/editor_words.h"
#include "logger/alarm_config.h"
#include "logger/alarm_profiles.h"
#include "platform/services.h"
#include "suite/checked_format.h"
#include "suite/logger_type_table.h"
#include "suite/shared_helpers.h"

namespace {

// Each control's id with the word it shows, served through ControlWords.
constexpr vt::ControlWord kWords[] = {
    {1138, 935},
    {1139, 936},
    {1140, 937},
    {1141, 938},
    {1142, 939},
    {1144, 940},
    {1143, 941},
    {CAlarmEntryDlg::kEnabledCheck, 942},
    {CAlarmEntryDlg::kDifferentialLabel, 1026},
    {vt::kIdOk, 0},
    {vt::kIdCancel, 1},
};

constexpr int kTypeImage = 59;
constexpr int kTelephoneImage = 61;
constexpr int kOptionOnWord = 1028;
constexpr int kOptionOffWord = 1029;
// The persistence and out-of combos offer the counts 1 to this number.
constexpr int kMaxCount = 31;
// A differential level at or above this is not taken (the parse fallback lies above it).
constexpr float kDifferentialLimit = 999999.0f;

// The two types with a second channel and a differential level, as FillTypes,
// UpdateChannelControls and OnOK treat them.
bool IsPair(int alarmType) {
    return alarmType == 8 || alarmType == 9;
}

}  // namespace

CAlarmEntryDlg::CAlarmEntryDlg(int entry, CAlarmConfig& editorModel, const CTypeImageList* images,
                               std::function<void(int)> onAccepted, editor::CShownValues shown)
    : entry_(entry),
      editorModel_(editorModel),
      images_(images),
      own_(std::make_unique<CAlarmConfig>()),
      onAccepted_(std::move(onAccepted)),
      shown_(std::move(shown)) {
    // Taken once: edits stay in the copy until OnOK copies it back.
    own_->CopyFrom(editorModel_);
}

CAlarmEntryDlg::~CAlarmEntryDlg() = default;

std::span<const vt::ControlWord> CAlarmEntryDlg::ControlWords() const {
    return kWords;
}

const CTypeImageList* CAlarmEntryDlg::ItemImages(int control) const {
    // Only these combos draw item pictures from images_; every other control gets null.
    switch (control) {
        case kTypeCombo:
        case kChannelCombo:
        case kSecondChannelCombo:
        case kOptionCombo:
        case kTelephoneCombo:
        case kPersistenceCombo:
        case kOutOfCombo: return images_;
        default: return nullptr;
    }
}

int CAlarmEntryDlg::DoModal(void* owner) {
    return vt::Ui().RunDialog(owner, *this);
}

bool CAlarmEntryDlg::Narrow() const {
    return UsesNarrowChannelField(own_->GetLoggerType(), &own_->Image()) != 0;
}

bool CAlarmEntryDlg::CarriesOption() const {
    return UsesChannelOption(own_->GetLoggerType(), &own_->Image()) != 0;
}

bool CAlarmEntryDlg::IsPairType() const {
    return IsPair(own_->GetAlarmType(entry_));
}

bool CAlarmEntryDlg::UnitsDiffer() const {
    const std::string first = own_->GetChannelLabel(own_->GetAlarmChannel(entry_, CAlarmConfig::kNarrowMode));
    const std::string second = own_->GetChannelLabel(own_->GetAlarmSecondChannel(entry_));
    return first != second;
}

int CAlarmEntryDlg::SelectedData(const vt::IDialogView& view, int combo) const {
    const int selected = view.GetSelection(combo);
    // -1 when nothing is selected, otherwise the data stored with the item: the alarm type for the
    // type combo, the channel for the channel combos.
    return selected < 0 ? -1 : static_cast<int>(view.GetItemData(combo, selected));
}

bool CAlarmEntryDlg::OnInitDialog(vt::IDialogView& view) {
    view.SetText(vt::kDialogCaption, editor::Word(kTitleWord));
    // Entries are shown counting from one, so entry 0 reads as the group word followed by 01.
    view.SetText(kGroup, vt::CheckedFormat("%s %02d", {editor::Word(kGroupWord), entry_ + 1}));
    view.SetCheck(kEnabledCheck, own_->IsAlarmEnabled(entry_) != 0);

    FillTypes(view);
    UpdateChannelControls(view);

    view.ClearItems(kTelephoneCombo);
    // The item index and the item data are both the slot, so the entry's stored telephone slot
    // selects its own item directly.
    for (int slot = 0; slot < CAlarmConfig::kSlots; ++slot) {
        const std::string number = editorModel_.GetTelephoneNumber(slot);
        view.AddItem(kTelephoneCombo, vt::CheckedFormat("%02d  -  '%s'", {slot + 1, number}), kTelephoneImage,
                     slot);
    }
    view.SetSelection(kTelephoneCombo, own_->GetAlarmTelephone(entry_));

    for (int combo : {kPersistenceCombo, kOutOfCombo}) {
        view.ClearItems(combo);
        for (int n = 1; n <= kMaxCount; ++n) view.AddItem(combo, std::to_string(n), editor::kChannelImage, n);
    }
    // Counts are stored from 1 and items are indexed from 0, so a persistence of 3 selects index
    // 2.
    view.SetSelection(kPersistenceCombo, own_->GetAlarmPersistence(entry_) - 1);
    view.SetSelection(kOutOfCombo, own_->GetAlarmOutOf(entry_) - 1);

    const bool option = CarriesOption();
    if (option) {
        view.ClearItems(kOptionCombo);
        view.AddItem(kOptionCombo, editor::Word(kOptionOnWord), editor::kChannelImage, 0);
        view.AddItem(kOptionCombo, editor::Word(kOptionOffWord), editor::kChannelImage, 1);
        // Item 0 is "on": a nonzero option selects it.
        view.SetSelection(kOptionCombo, own_->GetChannelOption(entry_) != 0 ? 0 : 1);
    }
    view.Show(kOptionCombo, option);

    if (HasSixteenAlarms(own_->GetLoggerType(), &own_->Image()) == 0) {
        view.Show(kTelephoneLabel, false);
        view.Show(kTelephoneCombo, false);
    }
    return true;
}

void CAlarmEntryDlg::FillTypes(vt::IDialogView& view) {
    const int type = own_->GetLoggerType();
    const LoggerInfoImage* image = &own_->Image();
    const int family = GetProfileFamily(type, image, entry_);
    const bool narrow = Narrow();
    const bool type10 = SupportsAlarmType10(type, image) != 0;
    const bool sixAlarm = IsSixAlarmLogger(type, image) != 0;
    view.ClearItems(kTypeCombo);
    const int current = own_->GetAlarmType(entry_);
    // Types 1 to 12, filtered by the logger. For an eight-point family on a narrow logger, with
    // neither type 10 nor six alarms, the list holds 3 to 9.
    for (int t = 1; t <= 12; ++t) {
        if (t <= 3 && family == kProfileNone) continue;
        if (t <= 2 && family == kProfileEightPoint) continue;
        if (IsPair(t) && !narrow) continue;
        if (t == 10 && !type10) continue;
        if (t >= 11 && !sixAlarm) continue;
        const int index = view.AddItem(kTypeCombo, GetAlarmTypeName(t), kTypeImage, t);
        // A current type that the filters remove leaves the combo with nothing selected.
        if (t == current) view.SetSelection(kTypeCombo, index);
    }
}

void CAlarmEntryDlg::FillChannels(vt::IDialogView& view, int combo, int channel) {
    // The channels the editor's model lets alarm, as the filler's enable map.
    const int n = FindLoggerTypeRow(own_->GetLoggerType()).channels;
    // A row without channels gives an empty map.
    std::vector<std::uint8_t> enabled(static_cast<std::size_t>(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i)
        enabled[static_cast<std::size_t>(i)] = editorModel_.CanChannelAlarm(i) ? 1 : 0;
    editor::FillChannelCombo(view, combo, channel, own_->GetLoggerType(), false, enabled);
}

void CAlarmEntryDlg::UpdateChannelControls(vt::IDialogView& view) {
    const bool pair = IsPairType();
    FillChannels(view, kChannelCombo,
                 own_->GetAlarmChannel(entry_, Narrow() ? CAlarmConfig::kNarrowMode : 0));
    if (pair) FillChannels(view, kSecondChannelCombo, own_->GetAlarmSecondChannel(entry_));
    view.Show(kSecondChannelCombo, pair);
    UpdateDifferential(view);
    for (int control : {kDifferentialLabel, kDifferentialEdit, kUnitLabel}) view.Show(control, pair);
}

void CAlarmEntryDlg::UpdateDifferential(vt::IDialogView& view) {
    const int channel = own_->GetAlarmChannel(entry_, CAlarmConfig::kNarrowMode);
    // When the two channels' labels differ, the unit label shows the units-differ word instead of
    // a unit.
    unitText_ = UnitsDiffer() ? editor::Word(kUnitsDifferWord) : std::string(own_->GetChannelLabel(channel));
    const float* level = own_->GetDifferentialLevel(entry_);
    const float shown =
        level != nullptr ? shown_.OfModel(*own_, channel, HeldValueKind::Differential, *level) : 0.0f;
    differentialText_ = vt::CheckedFormat("%f", {shown});
    view.SetText(kUnitLabel, unitText_);
    view.SetText(kDifferentialEdit, differentialText_);
    // Reset to the text shown, so leaving the edit untouched stores nothing.
    takenText_ = differentialText_;
}

void CAlarmEntryDlg::TakeDifferential(vt::IDialogView& view) {
    std::string text = view.GetText(kDifferentialEdit);
    // Unchanged since it was shown or last taken: nothing new was typed. (The text shown is the
    // stored level rounded to six places, which must not replace the level itself.)
    if (text == takenText_) return;
    takenText_ = text;
    int error = 0;
    const double value = ParseLocaleNumberF(text.data(), kDifferentialLimit, &error);
    // Below the limit, and no lower than a float holds (a longer negative number is refused,
    // never converted out of range).
    if (!(value < kDifferentialLimit && value >= -std::numeric_limits<float>::max())) return;
    const int channel = own_->GetAlarmChannel(entry_, CAlarmConfig::kNarrowMode);
    const auto typed = static_cast<float>(value);
    // The typed value becomes the held one. When the two differ, the edit shows the held value,
    // and takenText_ follows it so that the next loss of focus does not take it again.
    const float held = shown_.OfTyped(*own_, channel, HeldValueKind::Differential, typed);
    own_->SetDifferentialLevelDisplay(entry_, channel, held);
    if (held == typed) return;
    differentialText_ = vt::CheckedFormat("%f", {held});
    takenText_ = differentialText_;
    view.SetText(kDifferentialEdit, differentialText_);
}

void CAlarmEntryDlg::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    if (control == kEnabledCheck && event == vt::ControlEvent::Clicked) {
        own_->SetAlarmEnabled(entry_, view.GetCheck(kEnabledCheck) ? 1 : 0);
        return;
    }
    if (control == kDifferentialEdit) {
        // Taken when the user leaves the edit, not while typing: each part typed on the way
        // ("99999" of "999999") is no value of its own.
        if (event == vt::ControlEvent::FocusLost && view.IsShown(kDifferentialEdit)) TakeDifferential(view);
        return;
    }
    if (event != vt::ControlEvent::SelectionChanged) return;
    const int data = SelectedData(view, control);
    const int index = view.GetSelection(control);
    // A cleared selection changes nothing.
    if (index < 0) return;
    switch (control) {
        case kTypeCombo:
            own_->SetAlarmType(entry_, data);
            UpdateChannelControls(view);
            break;
        case kChannelCombo:
            // Written wide unless the entries carry the option, which clears the second channel
            // and the option bit of the loggers that read it narrow.
            own_->SetAlarmChannel(entry_, data, CarriesOption() ? CAlarmConfig::kNarrowMode : 0);
            UpdateDifferential(view);
            break;
        case kSecondChannelCombo:
            own_->SetAlarmSecondChannel(entry_, data);
            UpdateDifferential(view);
            break;
        // The telephone, persistence and out-of combos go by the item index, since their items
        // were added in order.
        case kTelephoneCombo: own_->SetAlarmTelephone(entry_, index); break;
        case kPersistenceCombo: own_->SetAlarmPersistence(entry_, index + 1); break;
        case kOutOfCombo: own_->SetAlarmOutOf(entry_, index + 1); break;
        default: break;
    }
}

void CAlarmEntryDlg::OnOK(vt::IDialogView& view) {
    // The "on" item, index 0, is stored as 1.
    if (CarriesOption()) own_->SetChannelOption(entry_, view.GetSelection(kOptionCombo) == 0 ? 1 : 0);
    if (IsPairType()) {
        // Enter fires OK before the edit loses the focus: what was typed is taken here.
        TakeDifferential(view);
        // The same narrow or wide reading that UpdateChannelControls used for the channel combo.
        const int channel = own_->GetAlarmChannel(entry_, Narrow() ? CAlarmConfig::kNarrowMode : 0);
        if (channel == own_->GetAlarmSecondChannel(entry_)) {
            ShowErrorBox(view.Owner(), "%s", editor::Word(kSameChannelWord).c_str());
            return;
        }
        if (UnitsDiffer()) {
            ShowErrorBox(view.Owner(), "%s", editor::Word(kUnitsDifferWord).c_str());
            return;
        }
    }
    // The only place where the dialog's changes reach the editor's model.
    editorModel_.CopyFrom(*own_);
    // Runs after the copy back, so it sees the updated entry.
    if (onAccepted_) onAccepted_(entry_);
    view.EndDialog(vt::kIdOk);
}
