// The three profile families of the profile page and the mappings they share: which day type,
// point and band a grid cell stands for, the row labels, and the grid cell under a chart x.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "editor/profile_pages.h"

namespace editor {

// How one family lays its profiles out on the page.
struct ProfileFamilyLayout {
    int seriesCount;
    int pointsPerDay;
    int pointSpacing;  // seconds between two points
    int columns;
    int fixedColumns;                // columns below this one are not edited
    std::array<int, 4> headerWords;  // columns 0 to 3 (0: no column)
    bool labelsWrap;                 // row labels restart at 00:00 every day
    int PointsAllDays() const { return pointsPerDay * 7; }
};

inline constexpr int kProfileColumn = 3;  // quarter-hour: the profile's own column

inline constexpr ProfileFamilyLayout kQuarterHourLayout{3, 96, 900, 4, 3, {301, 795, 794, 811}, true};
inline constexpr ProfileFamilyLayout kHourlyLayout{2, 24, 3600, 3, 1, {301, 795, 794, 0}, true};
inline constexpr ProfileFamilyLayout kEightPointLayout{2, 8, 10800, 3, 1, {301, 795, 794, 0}, false};

// The model's place of a grid cell. band: 0 lower, 1 upper, -1 the quarter-hour profile.
struct ProfileCell {
    int day;
    int point;
    int band;
    bool operator==(const ProfileCell&) const = default;
};

// The place of an editable cell (row from 1) in the view of `dayType` (7: all days); nullopt
// for a label, a fixed column or a row past the view.
std::optional<ProfileCell> CellToModel(const ProfileFamilyLayout& layout, int dayType, int row, int column);

// The label of a grid row (from 1).
std::string RowLabel(const ProfileFamilyLayout& layout, int row);

// The grid row of the point under chart x for a series of `count` points starting at
// `xStart`; nullopt when x lies before the first point or past the last.
std::optional<int> CursorRow(const ProfileFamilyLayout& layout, long long x, int xStart, int count);

// The day type (0 to 6) whose name the chart shows for x: 6 before the day start.
int CursorDayIndex(long long x, int dayStart);

// The quarter-hour bands' factors from the exceedances in whole percent.
float UpperBandFactor(int upperPercent);
float LowerBandFactor(int lowerPercent);

// Family 1: one curve of 96 quarter-hour values per day type; the bands follow from it.
class CQuarterHourProfilePage final : public CProfilePage {
public:
    CQuarterHourProfilePage(CAlarmConfig& model, const CTypeImageList* images);
    void LoadSeriesFromModel() override;
    void FillGrid() override;
    void OnCellEdited(int row, int column, float value) override;
    void ReadGridIntoModel() override;
    void OnChartCursor(int x) override;
    std::string GetSeriesName(int index) override;
    int GetPointSpacing() const override { return kQuarterHourLayout.pointSpacing; }
    void CopyDayType(int target) override;

private:
    void WriteModel(int row, float value);
};

// Families 2 and 3: a lower and an upper band stored per day type.
class CBandProfilePage : public CProfilePage {
public:
    void LoadSeriesFromModel() override;
    void FillGrid() override;
    void OnCellEdited(int row, int column, float value) override;
    void ReadGridIntoModel() override;
    void OnChartCursor(int x) override;
    std::string GetSeriesName(int index) override;
    int GetPointSpacing() const override { return layout_.pointSpacing; }
    void CopyDayType(int target) override;

protected:
    CBandProfilePage(CAlarmConfig& model, const CTypeImageList* images, const ProfileFamilyLayout& layout);
    // The band of a day type as the model holds it (engineering units); null outside.
    virtual float* ReadBand(int band, int day) = 0;
    virtual void WriteValue(int day, int band, int point, float value) = 0;

private:
    bool WriteModel(int row, int column, float value);
    const ProfileFamilyLayout& layout_;
};

// Family 2: 24 hourly values per band and day type.
class CHourlyProfilePage final : public CBandProfilePage {
public:
    CHourlyProfilePage(CAlarmConfig& model, const CTypeImageList* images);

private:
    float* ReadBand(int band, int day) override;
    void WriteValue(int day, int band, int point, float value) override;
};

// Family 3: 8 values per band and day type, one every three hours.
class CEightPointProfilePage final : public CBandProfilePage {
public:
    CEightPointProfilePage(CAlarmConfig& model, const CTypeImageList* images);

private:
    float* ReadBand(int band, int day) override;
    void WriteValue(int day, int band, int point, float value) override;
};

}  // namespace editor
