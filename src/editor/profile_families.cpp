/*
 * Fills the profile page's chart series and grid from the alarm configuration model and writes
 * grid edits back, for three profile families. The free functions map between grid cells, model
 * places, row labels and chart x. The quarter-hour page keeps one curve per day type and derives
 * both bands from the exceedance percentages. The band pages read and write a lower and an upper
 * band through ReadBand and WriteValue of the hourly and eight-point subclasses.
 * LoadSeriesFromModel sets the series counts that FillGrid, ReadGridIntoModel and OnChartCursor
 * take as the number of grid rows, and every edit passes through HeldOfTyped, a model write and
 * RefreshFromModel.
 */
#include "editor/profile_families.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "chart/chart_series.h"
#include "editor/editor_words.h"
#include "editor/profile_chart.h"
#include "logger/alarm_config.h"

namespace editor {

namespace {

constexpr int kSecondsPerDay = 86400;
constexpr int kDayTypes = 7;

// Points of the view of a day type (7: all seven in a row).
int ViewPoints(const ProfileFamilyLayout& layout, int dayType) {
    return dayType == CProfilePage::kAllDays ? layout.PointsAllDays() : layout.pointsPerDay;
}

// Smallest and largest value, starting from the first.
std::pair<float, float> ValueRange(std::span<const float> values) {
    // An empty span answers a flat 0 to 0 range instead of dereferencing an end iterator.
    if (values.empty()) return {0.0f, 0.0f};
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    return {*lo, *hi};
}

// Copies the profile of one day type, or of all seven in a row, into `out` with `read`
// answering a day type's values (null: the model has none). Answers the points copied.
int CopyDays(const ProfileFamilyLayout& layout, int dayType, const std::function<const float*(int)>& read,
             std::span<float> out) {
    const int n = layout.pointsPerDay;
    // A single day type copies only its own n points; if its read gives null, control falls
    // through to the seven-day copy and the answer becomes 7·n.
    if (dayType != CProfilePage::kAllDays) {
        const float* p = read(dayType);
        if (p != nullptr) {
            std::copy_n(p, n, out.begin());
            return n;
        }
    }
    // A missing day type becomes n zeros so each later day keeps its place at d·n, e.g. hourly day
    // 3 starts at point 72; `out` must have room for seven days.
    for (int d = 0; d < kDayTypes; ++d) {
        const float* p = read(d);
        auto at = out.begin() + static_cast<std::ptrdiff_t>(d) * n;
        if (p != nullptr)
            std::copy_n(p, n, at);
        else
            std::fill_n(at, n, 0.0f);
    }
    return layout.PointsAllDays();
}

// Empties the grid and lays out its columns, headers and row labels for `rows` points.
void PrepareGrid(IProfileGrid& grid, const ProfileFamilyLayout& layout, int rows) {
    grid.DeleteAllItems();
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(layout.fixedColumns);
    grid.SetColumnCount(layout.columns);
    // One more than the points because row 0 is the header row, e.g. 96 quarter-hours give 97 grid
    // rows.
    grid.SetRowCount(rows + 1);
    grid.EnableRowResize(false);
    // From the default width, so that refills do not shrink the columns again and again.
    const int width = grid.GetDefaultColumnWidth() * 7 / 8;
    // Column 0, the row labels, keeps its own width.
    for (int c = 1; c < layout.columns; ++c) grid.SetColumnWidth(c, width);
    for (int c = 0; c < layout.columns; ++c) grid.SetItemText(0, c, Word(layout.headerWords[c]));
    for (int r = 1; r <= rows; ++r) {
        grid.SetItemText(r, 0, RowLabel(layout, r));
        grid.SetItemFormat(r, 0, kRowLabelFormat);
    }
}

}  // namespace

std::optional<ProfileCell> CellToModel(const ProfileFamilyLayout& layout, int dayType, int row, int column) {
    if (dayType < 0 || dayType > CProfilePage::kAllDays) return std::nullopt;
    if (row < 1 || row > ViewPoints(layout, dayType)) return std::nullopt;
    // Column 0 is excluded even when fixedColumns is 0. With the quarter-hour layout (fixed 3,
    // columns 4) only column 3 passes; with hourly and eight-point (fixed 1, columns 3) columns 1
    // and 2 pass.
    if (column < std::max(layout.fixedColumns, 1) || column >= layout.columns) return std::nullopt;
    const int i = row - 1;
    // Only the quarter-hour profile column maps to -1; elsewhere column 1 gives band 0 and column
    // 2 band 1.
    const int band = column == kProfileColumn && layout.seriesCount == 3 ? -1 : column - 1;
    // In the all-days view rows run through the week: hourly row 30 gives i 29, day 29 / 24 = 1,
    // point 29 % 24 = 5.
    if (dayType == CProfilePage::kAllDays)
        return ProfileCell{i / layout.pointsPerDay, i % layout.pointsPerDay, band};
    return ProfileCell{dayType, i, band};
}

std::string RowLabel(const ProfileFamilyLayout& layout, int row) {
    // Row r is labelled r spacings after midnight, so the first row reads one spacing in:
    // quarter-hour row 1 gives 00:15, and row 96 gives 24 hours, which wrapping turns into 00:00.
    const long long minutes = static_cast<long long>(row) * (layout.pointSpacing / 60);
    long long hours = minutes / 60;
    // Eight-point labels do not wrap, so in the all-days view row 56 gives 56 · 180 = 10080
    // minutes, shown as 168:00.
    if (layout.labelsWrap) hours %= 24;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", hours, minutes % 60);
    return text;
}

std::optional<int> CursorRow(const ProfileFamilyLayout& layout, long long x, int xStart, int count) {
    const long long d = x - xStart;
    // The spacing check guards the division below.
    if (d < 0 || layout.pointSpacing <= 0) return std::nullopt;
    // e.g. 1800 s past xStart with a 900 s spacing gives i 2, row 3; an x inside a point's
    // interval counts toward the earlier point.
    const long long i = d / layout.pointSpacing;
    if (i >= count) return std::nullopt;
    return static_cast<int>(i) + 1;
}

int CursorDayIndex(long long x, int dayStart) {
    const long long d = x - dayStart;
    // Whole days past the start count forward and wrap every seven: 90000 s after dayStart gives
    // day 1, and eight days give day 1 again.
    return d < 0 ? 6 : static_cast<int>((d / kSecondsPerDay) % kDayTypes);
}

float UpperBandFactor(int upperPercent) {
    // e.g. 20 percent gives 1.2.
    return static_cast<float>(upperPercent + 100) * 0.01f;
}
float LowerBandFactor(int lowerPercent) {
    // e.g. 20 percent gives 0.8; above 100 percent the factor turns negative.
    return static_cast<float>(100 - lowerPercent) * 0.01f;
}

// --- quarter-hour ------------------------------------------------------------------------------

CQuarterHourProfilePage::CQuarterHourProfilePage(CAlarmConfig& model, const CTypeImageList* images)
    : CProfilePage(model, images, kQuarterHourLayout.seriesCount) {}

void CQuarterHourProfilePage::LoadSeriesFromModel() {
    CAlarmConfig& m = Model();
    const std::string label = m.GetChannelLabel(Channel());
    // Legends and starts are set before the null check, so every series has them even when series
    // 0 is missing.
    for (int s = 0; s < SeriesCount(); ++s) {
        SetSeriesLegend(s, label);
        SetSeriesStart(s, GetDayStart());
    }
    if (Series(0) == nullptr) return;
    // The count is raised to the capacity first so that SeriesValues(0) spans room for the copy;
    // it is cut to the copied count below.
    SetSeriesCount(0, CProfilePage::kMaxPoints);
    std::span<float> p = SeriesValues(0);
    QuarterHourProfiles* curves = m.GetQuarterHourProfilesRaw(Channel());
    const std::optional<UploadEncoding> encoding = HeldEncoding();
    const int count = CopyDays(
        kQuarterHourLayout, DayType(),
        [&](int d) { return ShownCurve(curves->Curve(d), kQuarterHourLayout.pointsPerDay, encoding); }, p);
    // A single day's points are shifted to that day's place in the week, e.g. day type 2 starts at
    // dayStart + 172800, so the chart's day read-out names the shown day.
    const bool oneDay = count == kQuarterHourLayout.pointsPerDay;
    const int start = GetDayStart() + (oneDay ? DayType() * kSecondsPerDay : 0);
    const float fU = UpperBandFactor(m.GetUpperExceedance(Channel()));
    const float fL = LowerBandFactor(m.GetLowerExceedance(Channel()));
    // Series 1 is the upper band and series 2 the lower; index 0 is the profile itself and stays
    // unscaled.
    const std::array<float, 3> factors{1.0f, fU, fL};
    for (int s = 0; s < SeriesCount(); ++s) {
        SetSeriesCount(s, count);
        SetSeriesStart(s, start);
    }
    // Re-taken because the series count changed since the span was read.
    p = SeriesValues(0);
    const auto [lo, hi] = ValueRange(p);
    SetSeriesRange(0, lo, hi);
    for (int s = 1; s < SeriesCount(); ++s) {
        const float f = factors[static_cast<std::size_t>(s)];
        std::span<float> band = SeriesValues(s);
        for (std::size_t k = 0; k < p.size(); ++k) band[k] = p[k] * f;
        // Taking min and max of the scaled ends keeps the range ordered when a negative factor
        // swaps lo·f and hi·f.
        SetSeriesRange(s, std::min(lo * f, hi * f), std::max(lo * f, hi * f));
    }
}

void CQuarterHourProfilePage::FillGrid() {
    IProfileGrid& grid = Grid();
    const std::span<float> p = SeriesValues(0);
    // The row count comes from series 0 as LoadSeriesFromModel left it.
    PrepareGrid(grid, kQuarterHourLayout, static_cast<int>(p.size()));
    const float fU = UpperBandFactor(Model().GetUpperExceedance(Channel()));
    const float fL = LowerBandFactor(Model().GetLowerExceedance(Channel()));
    for (std::size_t k = 0; k < p.size(); ++k) {
        const int r = static_cast<int>(k) + 1;
        grid.SetItemText(r, kProfileColumn, CellText(p[k]));
        // The band columns are computed from the current exceedances, lower in column 1 and upper
        // in column 2, and are read-only in this layout.
        grid.SetItemText(r, 1, CellText(fL * p[k]));
        grid.SetItemText(r, 2, CellText(fU * p[k]));
    }
}

void CQuarterHourProfilePage::WriteModel(int row, float value) {
    const std::optional<ProfileCell> cell = CellToModel(kQuarterHourLayout, DayType(), row, kProfileColumn);
    if (cell) Model().SetQuarterHourProfileValue(cell->day, Channel(), cell->point, value);
}

void CQuarterHourProfilePage::OnCellEdited(int row, int column, float value) {
    // Only column 3 of a row inside the view passes, so edits to the band columns are ignored.
    if (!CellToModel(kQuarterHourLayout, DayType(), row, column)) return;
    const float held = HeldOfTyped(value);
    IProfileGrid& grid = Grid();
    // The cell shows the value the model will hold when that differs from the one typed.
    if (held != value) grid.SetItemText(row, kProfileColumn, CellText(held));
    // Both band cells of the row follow the new value before the model is written and refreshed.
    grid.SetItemText(row, 1, CellText(LowerBandFactor(Model().GetLowerExceedance(Channel())) * held));
    grid.SetItemText(row, 2, CellText(UpperBandFactor(Model().GetUpperExceedance(Channel())) * held));
    grid.RedrawRow(row);
    WriteModel(row, held);
    RefreshFromModel();
}

void CQuarterHourProfilePage::ReadGridIntoModel() {
    IProfileGrid& grid = Grid();
    const std::span<float> p = SeriesValues(0);
    for (std::size_t k = 0; k < p.size(); ++k) {
        const int r = static_cast<int>(k) + 1;
        const std::string text = grid.GetItemText(r, kProfileColumn);
        // A cell that still shows its value to six places keeps the value itself.
        if (text == CellText(p[k])) continue;
        // A parsed value is written to the model at once; text that does not parse is put back to
        // the shown value, and one RefreshFromModel ends the pass.
        if (const std::optional<float> v = ParseCellNumber(text)) {
            const float held = HeldOfTyped(*v);
            WriteModel(r, held);
            if (held != *v) grid.SetItemText(r, kProfileColumn, CellText(held));
        } else {
            grid.SetItemText(r, kProfileColumn, CellText(p[k]));
        }
    }
    RefreshFromModel();
}

void CQuarterHourProfilePage::OnChartCursor(int x) {
    const ChartSeries* s = Series(0);
    if (s == nullptr) return;
    // The row follows from series 0's own start and count, so in a one-day view it is the row
    // within that day.
    const std::optional<int> row = CursorRow(kQuarterHourLayout, x, s->data->xStart, s->data->count);
    if (!row) return;
    Grid().SetFocusCell(*row, kProfileColumn);
    Grid().EnsureVisible(*row, kProfileColumn);
}

std::string CQuarterHourProfilePage::GetSeriesName(int index) {
    std::string name = std::string(Model().GetChannelLabel(Channel())) + " ";
    // Index 0, the profile, gets only the channel label and a trailing space.
    if (index == 1) name += Word(794);
    if (index == 2) name += Word(795);
    return name;
}

void CQuarterHourProfilePage::CopyDayType(int target) {
    QuarterHourProfiles* curves = Model().GetQuarterHourProfilesRaw(Channel());
    // No curve set, a target outside 0 to 6 or the shown day type itself copies nothing.
    if (curves == nullptr || target < 0 || target >= kDayTypes || target == DayType()) return;
    const float* from = curves->Curve(DayType());
    // Only the model changes; nothing here reloads the series or the grid.
    std::copy_n(from, kQuarterHourLayout.pointsPerDay, curves->Curve(target));
}

// --- hourly and eight-point --------------------------------------------------------------------

CBandProfilePage::CBandProfilePage(CAlarmConfig& model, const CTypeImageList* images,
                                   const ProfileFamilyLayout& layout)
    : CProfilePage(model, images, layout.seriesCount), layout_(layout) {}

void CBandProfilePage::LoadSeriesFromModel() {
    const std::string label = Model().GetChannelLabel(Channel());
    const std::optional<UploadEncoding> encoding = HeldEncoding();
    int count = 0;
    for (int s = 0; s < SeriesCount(); ++s) {
        SetSeriesLegend(s, label);
        // A missing series is skipped; `count` ends as the copied count of the last series
        // present, and stays 0 when none is, which leaves the start at dayStart.
        if (Series(s) == nullptr) continue;
        SetSeriesCount(s, CProfilePage::kMaxPoints);
        count = CopyDays(
            layout_, DayType(),
            [&](int d) {
                const float* band = ReadBand(s, d);
                // A null band makes CopyDays copy the whole week, with zeros for each day type the
                // model lacks.
                return band != nullptr ? ShownCurve(band, layout_.pointsPerDay, encoding) : nullptr;
            },
            SeriesValues(s));
        SetSeriesCount(s, count);
        const auto [lo, hi] = ValueRange(SeriesValues(s));
        SetSeriesRange(s, lo, hi);
    }
    // Same week placement as the quarter-hour page: a one-day view starts at that day's offset.
    const int start = GetDayStart() + (count == layout_.pointsPerDay ? DayType() * kSecondsPerDay : 0);
    for (int s = 0; s < SeriesCount(); ++s) SetSeriesStart(s, start);
}

void CBandProfilePage::FillGrid() {
    if (vt::IDialogView* view = View()) {
        // The lower and upper labels and lists are hidden on these pages.
        for (int control : {kLowerLabel, kUpperLabel, kLowerList, kUpperList}) view->Show(control, false);
    }
    IProfileGrid& grid = Grid();
    const std::span<float> lower = SeriesValues(0);
    const std::span<float> upper = SeriesValues(1);
    PrepareGrid(grid, layout_, static_cast<int>(lower.size()));
    for (std::size_t k = 0; k < lower.size(); ++k) {
        const int r = static_cast<int>(k) + 1;
        grid.SetItemText(r, 1, CellText(lower[k]));
        // The row count comes from the lower band; the upper fills only the rows it has.
        if (k < upper.size()) grid.SetItemText(r, 2, CellText(upper[k]));
    }
}

bool CBandProfilePage::WriteModel(int row, int column, float value) {
    const std::optional<ProfileCell> cell = CellToModel(layout_, DayType(), row, column);
    if (!cell) return false;
    WriteValue(cell->day, cell->band, cell->point, value);
    return true;
}

void CBandProfilePage::OnCellEdited(int row, int column, float value) {
    // Column 1 edits the lower band and column 2 the upper; any other cell is ignored.
    if (!CellToModel(layout_, DayType(), row, column)) return;
    const float held = HeldOfTyped(value);
    if (held != value) Grid().SetItemText(row, column, CellText(held));
    Grid().RedrawRow(row);
    WriteModel(row, column, held);
    RefreshFromModel();
}

void CBandProfilePage::ReadGridIntoModel() {
    IProfileGrid& grid = Grid();
    const std::size_t rows = SeriesValues(0).size();
    for (std::size_t k = 0; k < rows; ++k) {
        const int r = static_cast<int>(k) + 1;
        for (int column = 1; column <= 2; ++column) {
            // Grid column c shows series c - 1; rows past a shorter series are skipped.
            const std::span<float> shown = SeriesValues(column - 1);
            if (k >= shown.size()) continue;
            const std::string text = grid.GetItemText(r, column);
            // A cell that still shows its value to six places keeps the value itself.
            if (text == CellText(shown[k])) continue;
            if (const std::optional<float> v = ParseCellNumber(text)) {
                const float held = HeldOfTyped(*v);
                WriteModel(r, column, held);
                if (held != *v) grid.SetItemText(r, column, CellText(held));
            } else {
                grid.SetItemText(r, column, CellText(shown[k]));
            }
        }
    }
    RefreshFromModel();
}

void CBandProfilePage::OnChartCursor(int x) {
    const ChartSeries* s = Series(0);
    const CProfileChartWnd* chart = Chart();
    if (s == nullptr || chart == nullptr) return;
    const std::optional<int> row = CursorRow(layout_, x, s->data->xStart, s->data->count);
    if (!row) return;
    // The column to focus follows the series the chart's order puts first: series 0 gives column
    // 1, series 1 column 2, and any other series no focus.
    const ChartSeries* front = chart->SlotSeries(chart->OrderAt(0));
    int column = 0;
    if (front == Series(0)) column = 1;
    if (front == Series(1)) column = 2;
    if (column == 0) return;
    Grid().SetFocusCell(*row, column);
    Grid().EnsureVisible(*row, column);
}

std::string CBandProfilePage::GetSeriesName(int index) {
    return std::string(Model().GetChannelLabel(Channel())) + " " + Word(index == 1 ? 794 : 795);
}

void CBandProfilePage::CopyDayType(int target) {
    if (target < 0 || target >= kDayTypes || target == DayType()) return;
    for (int b = 0; b < 2; ++b) {
        const float* from = ReadBand(b, DayType());
        float* to = ReadBand(b, target);
        // The lower band is copied before the upper is checked, so a missing upper band leaves the
        // lower already copied.
        if (from == nullptr || to == nullptr) return;
        std::copy_n(from, layout_.pointsPerDay, to);
    }
}

CHourlyProfilePage::CHourlyProfilePage(CAlarmConfig& model, const CTypeImageList* images)
    : CBandProfilePage(model, images, kHourlyLayout) {}

float* CHourlyProfilePage::ReadBand(int band, int day) {
    HourlyProfiles* p = Model().GetHourlyProfilesRaw(Channel());
    // A day outside 0 to 6, a band outside 0 to 1 or no profiles for the channel gives null, which
    // callers treat as no data.
    return p != nullptr && day >= 0 && day < kDayTypes && band >= 0 && band < 2 ? p->Band(day, band)
                                                                                : nullptr;
}

void CHourlyProfilePage::WriteValue(int day, int band, int point, float value) {
    Model().SetHourlyProfileValue(day, Channel(), band, point, value);
}

CEightPointProfilePage::CEightPointProfilePage(CAlarmConfig& model, const CTypeImageList* images)
    : CBandProfilePage(model, images, kEightPointLayout) {}

float* CEightPointProfilePage::ReadBand(int band, int day) {
    EightPointProfiles* p = Model().GetEightPointProfilesRaw(Channel());
    return p != nullptr && day >= 0 && day < kDayTypes && band >= 0 && band < 2 ? p->Band(day, band)
                                                                                : nullptr;
}

void CEightPointProfilePage::WriteValue(int day, int band, int point, float value) {
    Model().SetEightPointProfileValue(day, Channel(), band, point, value);
}

}  // namespace editor
