/*
 * Runs the alarm editor's profile page over the view and window parts it is given. OnInitDialog
 * fills the channel, day-type and exceedance lists, places the chart over the placeholder, creates
 * the series and fills the grid. OnCommand turns list changes and button clicks into model
 * changes, each followed by a refresh in the order model, series, chart, grid. The
 * layout-dependent steps are the virtual family operations, and the factory picks the family
 * subclass. The window parts come from AttachParts or else from the registered parts maker;
 * without either, the page fills only its lists.
 */
#include "editor/profile_pages.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "chart/chart_series.h"
#include "editor/alarm_editor_dialog.h"
#include "editor/combo_fillers.h"
#include "editor/profile_chart.h"
#include "editor/profile_families.h"
#include "logger/alarm_config.h"
#include "logger/alarm_profiles.h"
#include "logger/profile_builder.h"
#include "suite/logger_type_table.h"
#include "suite/suite_config.h"

namespace editor {

namespace {

// The page's three buttons and two labels, each paired with the number ControlWords answers for
// it.
constexpr vt::ControlWord kPageWords[] = {
    {CProfilePage::kCopyButton, 966},        {CProfilePage::kDataImportButton, 909},
    {CProfilePage::kAsciiImportButton, 910}, {CProfilePage::kLowerLabel, 907},
    {CProfilePage::kUpperLabel, 908},
};

// Exceedance lists offer 0 % to 100 % at opening and 0 % to 255 % after a channel change.
constexpr int kOpeningPercentLimit = 100;
constexpr int kChannelPercentLimit = 255;

// Empty when no suite configuration is loaded, so the series then get an empty zone name.
std::string TimeZoneName() {
    return g_suiteConfig != nullptr
               ? std::string(g_suiteConfig->GetRecord().Text(SuiteConfigRecord::timeZone))
               : std::string();
}

// A function-local static that stays empty until RegisterProfilePartsMaker stores one; a later
// registration replaces the earlier one.
ProfilePartsMaker& PartsMaker() {
    static ProfilePartsMaker maker;
    return maker;
}

}  // namespace

void RegisterProfilePartsMaker(ProfilePartsMaker maker) {
    PartsMaker() = std::move(maker);
}

// Out-of-range series counts are pulled into 1 to kMaxSeries, e.g. 0 becomes 1 and 5 becomes 3, so
// series_ indexes stay within its three slots.
CProfilePage::CProfilePage(CAlarmConfig& model, const CTypeImageList* images, int seriesCount)
    : model_(model), images_(images), seriesCount_(std::clamp(seriesCount, 1, kMaxSeries)) {}

// The chart (owned by the page's window) frees the series it holds.
CProfilePage::~CProfilePage() = default;

std::span<const vt::ControlWord> CProfilePage::ControlWords() const {
    return kPageWords;
}

// Only the channel and day-type lists draw item images; every other control gets none.
const CTypeImageList* CProfilePage::ItemImages(int control) const {
    return control == kChannelList || control == kDayTypeList ? images_ : nullptr;
}

IProfileGrid& CProfilePage::Grid() const {
    return parts_->Grid();
}

// Null for an index outside the series count and, before CreateSeries, for every slot.
ChartSeries* CProfilePage::Series(int index) const {
    return index >= 0 && index < seriesCount_ ? series_[static_cast<std::size_t>(index)] : nullptr;
}

// The span is bounded by both the clamped count and the vector's size, so a count larger than the
// values held cannot read past them; e.g. count 700 with 96 values gives 96.
std::span<float> CProfilePage::SeriesValues(int index) const {
    ChartSeries* s = Series(index);
    if (s == nullptr) return {};
    std::vector<float>& v = s->data->values;
    return {v.data(),
            std::min(v.size(), static_cast<std::size_t>(std::clamp(s->data->count, 0, kMaxPoints)))};
}

// Resizing the values to the clamped count keeps count and vector size equal, so SeriesValues then
// answers exactly count values.
void CProfilePage::SetSeriesCount(int index, int count) {
    if (ChartSeries* s = Series(index)) {
        s->data->count = std::clamp(count, 0, kMaxPoints);
        s->data->values.resize(static_cast<std::size_t>(s->data->count));
    }
}

void CProfilePage::SetSeriesLegend(int index, const std::string& name) {
    if (ChartSeries* s = Series(index)) s->data->legendName = name;
}

void CProfilePage::SetSeriesStart(int index, int xStart) {
    if (ChartSeries* s = Series(index)) s->data->xStart = xStart;
}

void CProfilePage::SetSeriesRange(int index, float minValue, float maxValue) {
    if (ChartSeries* s = Series(index)) {
        s->data->minValue = minValue;
        s->data->maxValue = maxValue;
    }
}

std::optional<float> CProfilePage::ParseCellNumber(std::string_view text) {
    // One rule for every profile value typed, pasted or imported.
    return ParseProfileValue(text);
}

// "%f" prints six decimals, so 2.5 shows as "2.500000".
std::string CProfilePage::CellText(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

float CProfilePage::HeldOfTyped(float value) const {
    return shown_.OfTyped(model_, channel_, HeldValueKind::Profile, value);
}

// The result points into shownCurve_, which each call reuses; a negative count gives an empty
// buffer, otherwise `curve` must hold count values.
const float* CProfilePage::ShownCurve(const float* curve, int count,
                                      const std::optional<UploadEncoding>& encoding) {
    shownCurve_.assign(static_cast<std::size_t>(std::max(count, 0)), 0.0f);
    for (std::size_t i = 0; i < shownCurve_.size(); ++i)
        shownCurve_[i] = CShownValues::OfModel(model_, channel_, HeldValueKind::Profile, curve[i], encoding);
    return shownCurve_.data();
}

// The steps depend on each other: the channel list settles channel_ before the chart, series and
// exceedance lists read it; the chart must exist before CreateSeries adds to it; and the splitter
// goes in only after chart and grid. Always answers true.
bool CProfilePage::OnInitDialog(vt::IDialogView& view) {
    view_ = &view;
    // Parts attached beforehand win; otherwise the registered maker supplies them and the page
    // owns the result through ownParts_.
    if (parts_ == nullptr && PartsMaker()) {
        ownParts_ = PartsMaker()(view, *this);
        parts_ = ownParts_.get();
    }
    FillChannelList(view);
    FillWeekdayCombo(view, kDayTypeList, dayType_, true);
    if (parts_ != nullptr) {
        // The placeholder's rectangle is read before the placeholder is hidden, and the chart is
        // shown over that rectangle.
        const vt::ControlRect place = view.GetControlRect(kChartPlace);
        view.Show(kChartPlace, false);
        chart_ = &parts_->AdoptChart(std::make_unique<CProfileChartWnd>(*this, GetDayStart()), place);
        chart_->SetShownSeriesCount(1);
        chart_->SetSecondAxis(0);
        chart_->EnableTextNotes(0);
        CreateSeries();
        FillGrid();
        Grid().Redraw();
    }
    FillExceedanceLists(view, kOpeningPercentLimit);
    if (parts_ != nullptr) parts_->CreateSplitter();
    // The copy button stays disabled while all days are shown, matching OnCopy's refusal for that
    // day type.
    view.Enable(kCopyButton, dayType_ != kAllDays);
    return true;
}

// One flag per channel of the logger type, set where the model allows an alarm on that channel;
// when the combo lists no channel, channel_ keeps its earlier value.
void CProfilePage::FillChannelList(vt::IDialogView& view) {
    const std::uint8_t type = model_.GetLoggerType();
    std::vector<std::uint8_t> flags(FindLoggerTypeRow(type).channels);
    for (std::size_t c = 0; c < flags.size(); ++c)
        flags[c] = model_.CanChannelAlarm(static_cast<int>(c)) ? 1 : 0;
    const int listed = FillChannelCombo(view, kChannelList, channel_, type, false, flags);
    if (listed != kNoChannel) channel_ = listed;
}

void CProfilePage::FillExceedanceLists(vt::IDialogView& view, int last) {
    FillPercentCombo(view, kLowerList, model_.GetLowerExceedance(channel_), 0, last);
    FillPercentCombo(view, kUpperList, model_.GetUpperExceedance(channel_), 0, last);
}

// Each series is sized to kMaxPoints and named, then filled by LoadSeriesFromModel, and only then
// added to the chart, so chart_ must already be set.
void CProfilePage::CreateSeries() {
    const std::string zone = TimeZoneName();
    for (int i = 0; i < seriesCount_; ++i) {
        auto* s = new ChartSeries(0, zone.c_str());
        s->data->xStart = GetDayStart();
        s->data->xStep = GetPointSpacing();
        series_[static_cast<std::size_t>(i)] = s;
        SetSeriesCount(i, kMaxPoints);
        SetSeriesLegend(i, GetSeriesName(i));
    }
    LoadSeriesFromModel();
    for (int i = 0; i < seriesCount_; ++i) chart_->AddSeries(series_[static_cast<std::size_t>(i)], nullptr);
    chart_->RefreshSeries(0, 1, 1);
    chart_->BringSeriesToFront(0);
}

// The series are loaded even without a chart; chart_ is only set when parts exist, so parts_ is
// non-null for the ChartChanged call.
void CProfilePage::RefreshFromModel() {
    LoadSeriesFromModel();
    if (chart_ == nullptr) return;
    chart_->RefreshSeries(0, 1, 1);
    parts_->ChartChanged();
}

void CProfilePage::RefreshAll() {
    RefreshFromModel();
    if (parts_ == nullptr) return;
    FillGrid();
    Grid().Redraw();
}

// Refills the exceedance lists with the wider 0 to 255 % range, and only once the view is known.
void CProfilePage::ReloadChannel() {
    RefreshAll();
    if (view_ != nullptr) FillExceedanceLists(*view_, kChannelPercentLimit);
}

bool CProfilePage::OnCellTextEdited(int row, int column, std::string_view text) {
    const std::optional<float> value = ParseCellNumber(text);
    if (!value) return false;
    OnCellEdited(row, column, *value);
    return true;
}

// Clicks are handled first and always return; every other event except a selection change is
// ignored.
void CProfilePage::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    if (event == vt::ControlEvent::Clicked) {
        switch (control) {
            case kDataImportButton:
                if (actions_.importFromData && actions_.importFromData(channel_)) RefreshAll();
                return;
            case kAsciiImportButton: OnAsciiImport(); return;
            case kCopyButton: OnCopy(); return;
            default: return;
        }
    }
    if (event != vt::ControlEvent::SelectionChanged) return;
    const int selected = view.GetSelection(control);
    switch (control) {
        case kChannelList:
            if (selected < 0) return;
            // The channel number is read from the item's data, not taken from the selection index.
            channel_ = static_cast<int>(view.GetItemData(control, selected));
            ReloadChannel();
            return;
        case kDayTypeList:
            // Indexes 0 to 6 are single day types and 7 (kAllDays) shows all days; anything else
            // is ignored.
            if (selected < 0 || selected > kAllDays) return;
            dayType_ = selected;
            RefreshAll();
            view.Enable(kCopyButton, dayType_ != kAllDays);
            return;
        case kLowerList:
        case kUpperList:
            if (selected < 0) return;
            // The selected index itself is stored as the current channel's exceedance.
            if (control == kLowerList)
                model_.SetLowerExceedance(channel_, selected);
            else
                model_.SetUpperExceedance(channel_, selected);
            RefreshAll();
            return;
        default: return;
    }
}

void CProfilePage::OnAsciiImport() {
    if (!actions_.chooseAsciiFile || !actions_.importAscii) return;
    // The file dialog comes back until the user cancels or names a file that exists.
    for (;;) {
        const std::optional<std::string> path = actions_.chooseAsciiFile();
        if (!path) return;
        std::error_code ec;
        // The error_code overload keeps a failed check from throwing; a missing file or a folder
        // just reopens the dialog.
        if (!std::filesystem::is_regular_file(*path, ec)) continue;
        if (actions_.importAscii(*path, channel_)) RefreshAll();
        return;
    }
}

// Targets are copied in ascending order; entries outside 0 to 6 are skipped, and a target listed
// twice is copied twice.
void CProfilePage::OnCopy() {
    if (dayType_ == kAllDays || !actions_.chooseCopyTargets) return;
    const std::optional<std::vector<int>> targets = actions_.chooseCopyTargets(dayType_);
    if (!targets) return;
    std::vector<int> days = *targets;
    std::sort(days.begin(), days.end());
    for (int d : days)
        if (d >= 0 && d < kAllDays) CopyDayType(d);
}

std::unique_ptr<CProfilePage> CreateProfilePage(CAlarmConfig& model, const CTypeImageList* images) {
    return CreateProfilePage(model, images, model.GetProfileFamily());
}

// The factory returns an empty page entry for an unknown family; the reload callback keeps a raw
// pointer to the page, valid while the entry's logic owns it.
void RegisterProfilePages(const CTypeImageList* images,
                          std::function<ProfilePageActions(CAlarmConfig&)> actions) {
    RegisterProfilePageFactory([images, actions](CAlarmConfig& model, int family, CShownValues shown) {
        EditorPage made;
        std::unique_ptr<CProfilePage> page = CreateProfilePage(model, images, family);
        if (page == nullptr) return made;
        // Without an actions function the page keeps empty actions, and its buttons then return
        // without doing anything.
        if (actions) page->SetActions(actions(model));
        page->SetShownValues(std::move(shown));
        CProfilePage* raw = page.get();
        // After a stored configuration replaced the model.
        made.reload = [raw](vt::IDialogView&) { raw->ReloadChannel(); };
        made.logic = std::move(page);
        return made;
    });
}

std::unique_ptr<CProfilePage> CreateProfilePage(CAlarmConfig& model, const CTypeImageList* images,
                                                int family) {
    switch (family) {
        case kProfileQuarterHour: return std::make_unique<CQuarterHourProfilePage>(model, images);
        case kProfileHourly: return std::make_unique<CHourlyProfilePage>(model, images);
        case kProfileEightPoint: return std::make_unique<CEightPointProfilePage>(model, images);
        default: return nullptr;
    }
}

}  // namespace editor
