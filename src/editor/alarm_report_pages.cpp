/*
 * Builds the report page, whose tab control holds up to three read-only list pages over the
 * model's report data. The constructor always makes the exceedances page; it makes the min/max and
 * occurrences pages only when the logger type or profile family has them. At initialisation each
 * existing page gets a tab, and host_ creates its view inside that tab, kept in views_ by kind.
 * Choosing a tab shows only that kind's view, plus the channel controls for the per-channel pages.
 * Choosing a channel refills both per-channel lists. The list pages share their column setup in
 * CReportListPage::OnInitDialog and fill their rows through the virtual FillRows.
 */
#include "editor/alarm_report_pages.h"

#include <algorithm>
#include <string>
#include <vector>

#include "editor/combo_fillers.h"
#include "editor/editor_words.h"
#include "logger/alarm_config.h"
#include "logger/alarm_profiles.h"
#include "suite/checked_format.h"

namespace {

// The logger types that keep min/max data per channel.
constexpr int kMinMaxTypes[] = {1, 2, 3, 50, 51, 52};

// Tab words of the kinds, in kind order.
constexpr int kTabWords[kReportKinds] = {813, 812, 811};

constexpr vt::ControlWord kReportWords[] = {
    {CAlarmReportPage::kChannelLabel, CAlarmReportPage::kChannelWord}};

// The tenths of each table sum to less than 120: 116 for exceedances and min/max, 100 for
// occurrences. The columns therefore leave part of the list's width unused.
constexpr CReportListPage::Column kExceedanceColumns[] = {{840, 30}, {810, 20}, {386, 20}, {171, 46}};
constexpr CReportListPage::Column kMinMaxColumns[] = {{299, 15}, {805, 20}, {806, 20},
                                                      {807, 20}, {808, 20}, {809, 21}};
constexpr CReportListPage::Column kOccurrenceColumns[] = {{299, 20}, {803, 40}, {804, 40}};

// The fields of an exceedance record.
struct Exceedance {
    int entry;
    int minute;
    int hour;
    int day;
};

// Reads four bytes of the record and keeps only their low bits. For example, a first byte of 0x2A
// gives entry 10, so entry is always 0 to 15, minute 0 to 63, and hour and day 0 to 31.
Exceedance DecodeExceedance(const std::uint8_t* record) {
    return {record[0] & 0x0F, record[1] & 0x3F, record[2] & 0x1F, record[3] & 0x1F};
}

// Compares a kind with a loop index over the kinds.
bool IsKind(ReportKind kind, int value) {
    return static_cast<int>(kind) == value;
}

}  // namespace

CReportListPage::CReportListPage(CAlarmConfig& model, const CTypeImageList* images, ReportKind kind)
    : model_(model), images_(images), kind_(kind) {}

int CReportListPage::List() const {
    // Any kind other than MinMax and Occurrences, Exceedances included, maps to the exceedance
    // list.
    switch (kind_) {
        case ReportKind::MinMax: return CReportMinMaxPage::kList;
        case ReportKind::Occurrences: return CReportOccurrencesPage::kList;
        case ReportKind::Exceedances: break;
    }
    return CReportExceedancesPage::kList;
}

const CTypeImageList* CReportListPage::ItemImages(int control) const {
    // Only the report list gets the type images; every other control gets none.
    return control == List() ? images_ : nullptr;
}

bool CReportListPage::OnInitDialog(vt::IDialogView& view) {
    // Widths are whole twelfths of the list's width, times a factor, truncated.
    const int w = view.GetControlRect(List()).width / 12;
    std::vector<vt::ListColumn> columns;
    for (const Column& column : Columns())
        columns.push_back({editor::Word(column.word), w * column.tenths / 10});
    view.SetColumns(List(), columns);
    FillRows(view);
    return true;
}

std::span<const CReportListPage::Column> CReportExceedancesPage::Columns() const {
    return kExceedanceColumns;
}

void CReportExceedancesPage::FillRows(vt::IDialogView& view) {
    view.ClearItems(kList);
    // Every record index gets a row, whatever the record holds; the item data keeps the index.
    for (int i = 0; i < CAlarmConfig::kExceedances; ++i) {
        const Exceedance record = DecodeExceedance(model_.GetExceedance(i));
        const int row = view.AddItem(
            kList, vt::CheckedFormat("%02d (%02d:%02d)", {record.day, record.hour, record.minute}), kRowImage,
            i);
        // The entry is shown 1-based.
        view.SetItemColumnText(kList, row, 1, vt::CheckedFormat("%d", {record.entry + 1}));
        // Channel and type only when the logger's own alarm table was read.
        const int type = model_.GetLoggerAlarmType(record.entry);
        // A negative type leaves the channel and type columns of this row empty.
        if (type < 0) continue;
        view.SetItemColumnText(kList, row, 2,
                               vt::CheckedFormat("%02d", {model_.GetLoggerAlarmChannel(record.entry) + 1}));
        view.SetItemColumnText(kList, row, 3, GetAlarmTypeName(type));
    }
}

std::span<const CReportListPage::Column> CReportMinMaxPage::Columns() const {
    return kMinMaxColumns;
}

void CReportMinMaxPage::FillList(vt::IDialogView& view, int channel) {
    view.ClearItems(kList);
    std::string date;
    // One row per report day. The date shown is formatted for day + 1, and the item data is the
    // 0-based day.
    for (int day = 0; day < CAlarmConfig::kReportDays; ++day) {
        model_.FormatReportDate(day + 1, date);
        const MinMaxResult entry = *model_.GetMinMaxEntry(channel, day);  // a copy: the buffer is shared
        const int row = view.AddItem(kList, date, kRowImage, day);
        view.SetItemColumnText(kList, row, 1, vt::CheckedFormat("%f", {entry.values[1]}));
        view.SetItemColumnText(
            kList, row, 2,
            vt::CheckedFormat("%02d:%02d:%02d", {entry.firstHours, entry.firstMinutes, entry.firstSeconds}));
        view.SetItemColumnText(kList, row, 3, vt::CheckedFormat("%f", {entry.values[2]}));
        view.SetItemColumnText(kList, row, 4,
                               vt::CheckedFormat("%02d:%02d:%02d", {entry.secondHours, entry.secondMinutes,
                                                                    entry.secondSeconds}));
        view.SetItemColumnText(kList, row, 5, vt::CheckedFormat("%f", {entry.values[0]}));
    }
}

std::span<const CReportListPage::Column> CReportOccurrencesPage::Columns() const {
    return kOccurrenceColumns;
}

void CReportOccurrencesPage::FillList(vt::IDialogView& view, int channel) {
    view.ClearItems(kList);
    std::string date;
    for (int day = 0; day < CAlarmConfig::kOccurrences; ++day) {
        model_.FormatReportDate(day + 1, date);
        // A copy, as with the min/max entry above.
        const OccurrenceResult times = *model_.GetOccurrenceTimes(channel, day);
        const int row = view.AddItem(kList, date, kRowImage, day);
        view.SetItemColumnText(kList, row, 1,
                               vt::CheckedFormat("%02d:%02d", {times.startHours, times.startMinutes}));
        view.SetItemColumnText(kList, row, 2,
                               vt::CheckedFormat("%02d:%02d", {times.endHours, times.endMinutes}));
    }
}

bool CAlarmReportPage::Wanted(const CAlarmConfig& model, bool reportAsked) {
    const char* zone = model.GetZoneId();
    const char* location = model.GetLocationId();
    // A null or empty zone or location id hides the report even when one was asked for.
    return reportAsked && zone != nullptr && *zone != '\0' && location != nullptr && *location != '\0';
}

bool CAlarmReportPage::HasMinMaxPage(const CAlarmConfig& model) {
    // True only when the logger type is one of kMinMaxTypes.
    return std::ranges::find(kMinMaxTypes, static_cast<int>(model.GetLoggerType())) != std::end(kMinMaxTypes);
}

bool CAlarmReportPage::HasOccurrencesPage(const CAlarmConfig& model) {
    const int family = model.GetProfileFamily();
    return family == kProfileQuarterHour || family == kProfileEightPoint;
}

CAlarmReportPage::CAlarmReportPage(CAlarmConfig& model, const CTypeImageList* images, IReportPageHost& host)
    : model_(model), images_(images), host_(host) {
    // The exceedances page always exists. The other two stay null when absent, which Page and
    // OnInitDialog rely on.
    exceedances_ = std::make_unique<CReportExceedancesPage>(model, images);
    if (HasMinMaxPage(model)) minMax_ = std::make_unique<CReportMinMaxPage>(model, images);
    if (HasOccurrencesPage(model)) occurrences_ = std::make_unique<CReportOccurrencesPage>(model, images);
}

CAlarmReportPage::~CAlarmReportPage() = default;

std::span<const vt::ControlWord> CAlarmReportPage::ControlWords() const {
    return kReportWords;
}

const CTypeImageList* CAlarmReportPage::ItemImages(int control) const {
    return control == kChannelCombo ? images_ : nullptr;
}

CReportListPage* CAlarmReportPage::Page(ReportKind kind) const {
    // Any kind other than MinMax and Occurrences returns the exceedances page, which is never
    // null.
    switch (kind) {
        case ReportKind::MinMax: return minMax_.get();
        case ReportKind::Occurrences: return occurrences_.get();
        case ReportKind::Exceedances: break;
    }
    return exceedances_.get();
}

vt::IDialogView* CAlarmReportPage::PageView(ReportKind kind) const {
    // Null before OnInitDialog, for an absent page, or when the host could not make the view.
    return views_[static_cast<std::size_t>(kind)];
}

bool CAlarmReportPage::OnInitDialog(vt::IDialogView& view) {
    for (ReportKind kind : {ReportKind::Exceedances, ReportKind::MinMax, ReportKind::Occurrences})
        if (Page(kind) != nullptr) CreateSubPage(view, kind);
    // Channel 0 matches the rows that FillRows put into the per-channel lists.
    channel_ = 0;
    editor::FillChannelCombo(view, kChannelCombo, channel_, model_.GetLoggerType(), false);
    view.SetText(kUnitLabel, model_.GetChannelLabel(channel_));
    current_ = ReportKind::Exceedances;
    view.SetSelection(kTabs, 0);
    ShowSubPage(view);
    return true;
}

// The tab comes first so that the page can be placed inside it.
void CAlarmReportPage::CreateSubPage(vt::IDialogView& view, ReportKind kind) {
    const int k = static_cast<int>(kind);
    // The item data is the kind, not the tab's place. Without a min/max page, for example, the
    // occurrences tab is tab 1 with data 2, and OnCommand still maps it to Occurrences.
    const int tab = view.AddItem(kTabs, editor::Word(kTabWords[k]), -1, k);
    // May be null when the host fails; ShowSubPage and ChangeChannel skip null views.
    views_[static_cast<std::size_t>(k)] = host_.CreateSubPage(*Page(kind), tab);
}

void CAlarmReportPage::ShowSubPage(vt::IDialogView& view) {
    // Shows only the current kind's view and hides the rest.
    for (int k = 0; k < kReportKinds; ++k)
        if (views_[static_cast<std::size_t>(k)] != nullptr)
            host_.ShowSubPage(*views_[static_cast<std::size_t>(k)], IsKind(current_, k));
    // The channel combo and its labels are shown only on the per-channel pages.
    const bool perChannel = current_ != ReportKind::Exceedances;
    for (int control : {kChannelCombo, kUnitLabel, kChannelLabel}) view.Show(control, perChannel);
}

void CAlarmReportPage::ChangeChannel(vt::IDialogView& view) {
    const int selected = view.GetSelection(kChannelCombo);
    // A combo with no selection leaves the channel unchanged.
    if (selected < 0) return;
    channel_ = selected;
    // Both per-channel lists are refilled even when hidden, so switching tabs later shows the
    // chosen channel.
    if (occurrences_ && PageView(ReportKind::Occurrences) != nullptr)
        occurrences_->FillList(*PageView(ReportKind::Occurrences), channel_);
    if (minMax_ && PageView(ReportKind::MinMax) != nullptr)
        minMax_->FillList(*PageView(ReportKind::MinMax), channel_);
    view.SetText(kUnitLabel, model_.GetChannelLabel(channel_));
}

void CAlarmReportPage::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    if (event != vt::ControlEvent::SelectionChanged) return;
    if (control == kChannelCombo) return ChangeChannel(view);
    if (control != kTabs) return;
    const int tab = view.GetSelection(kTabs);
    if (tab < 0) return;
    const auto data = view.GetItemData(kTabs, tab);
    // Only a valid kind is cast, so stray item data cannot select a kind that does not exist.
    if (data < 0 || data >= kReportKinds) return;
    current_ = static_cast<ReportKind>(data);
    ShowSubPage(view);
}
