// The profile page of the alarm editor: the day-type alarm profiles of one channel shown in a
// chart above and a grid below, kept in step with the editor's model. Everything that depends
// on the logger's profile layout is left to the family pages (profile_families.h); this class
// holds the controls' logic, the order of the refresh steps and the buttons.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/profile_grid.h"
#include "editor/shown_values.h"
#include "suite/dialog_logic.h"

class CAlarmConfig;
class CTypeImageList;
class ChartSeries;

namespace editor {

class CProfileChartWnd;

// What the page's window supplies beyond the controls of its template.
class IProfilePageParts {
public:
    virtual ~IProfilePageParts() = default;
    virtual IProfileGrid& Grid() = 0;
    // Shows the chart over `rect` (page client coordinates) and keeps it as long as the page's
    // window lives; answers the chart.
    virtual CProfileChartWnd& AdoptChart(std::unique_ptr<CProfileChartWnd> chart, vt::ControlRect rect) = 0;
    // Puts the page's horizontal splitter bar between the chart (above) and the grid (below).
    virtual void CreateSplitter() = 0;
    // The chart's picture changed.
    virtual void ChartChanged() = 0;
};

// The dialogs the page's buttons start, supplied by the editor. Each answers whether its
// dialog ended with OK (and so changed the model).
struct ProfilePageActions {
    // The import from the suite's logged data for a channel.
    std::function<bool(int channel)> importFromData;
    // The file-open dialog of the ASCII import; nullopt when the user cancelled.
    std::function<std::optional<std::string>()> chooseAsciiFile;
    // The ASCII import wizard for a file and a channel.
    std::function<bool(const std::string& path, int channel)> importAscii;
    // The copy dialog for a source day type: the chosen target day types, nullopt on Cancel.
    std::function<std::optional<std::vector<int>>(int sourceDayType)> chooseCopyTargets;
};

class CProfilePage;

// Makes the window parts of a page whose view was loaded by someone else (the alarm editor's
// page host); the wx side registers it at start-up. Without one a page has no grid and chart
// unless AttachParts gave them.
using ProfilePartsMaker = std::function<std::unique_ptr<IProfilePageParts>(vt::IDialogView&, CProfilePage&)>;
void RegisterProfilePartsMaker(ProfilePartsMaker maker);

class CProfilePage : public vt::CDialogLogic {
public:
    enum : int {
        kChannelList = 1002,
        kDayTypeList = 1010,
        kUpperList = 1011,
        kLowerList = 1012,
        kDataImportButton = 1015,
        kGridControl = 1059,
        kChartPlace = 1063,
        kLowerLabel = 1065,
        kUpperLabel = 1066,
        kAsciiImportButton = 1085,
        kCopyButton = 1158,
    };
    static constexpr int kSplitterId = 9999;
    static constexpr int kAllDays = 7;
    static constexpr int kFirstDayWord = 308;
    static constexpr int kAllDaysWord = 317;
    static constexpr int kMaxSeries = 3;
    static constexpr int kMaxPoints = 672;

    CProfilePage(CAlarmConfig& model, const CTypeImageList* images, int seriesCount);
    ~CProfilePage() override;
    CProfilePage(const CProfilePage&) = delete;
    CProfilePage& operator=(const CProfilePage&) = delete;

    // Set by the page's window before the initialisation.
    void AttachParts(IProfilePageParts* parts) { parts_ = parts; }
    void SetActions(ProfilePageActions actions) { actions_ = std::move(actions); }
    // How the page shows the profile values: as the logger will hold them after the upload.
    void SetShownValues(CShownValues shown) { shown_ = std::move(shown); }

    const char* TemplateName() const override { return "dialog206"; }
    std::span<const vt::ControlWord> ControlWords() const override;
    const CTypeImageList* ItemImages(int control) const override;
    bool OnInitDialog(vt::IDialogView& view) override;
    void OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) override;
    // Enter does not close a page.
    void OnOK(vt::IDialogView&) override {}
    void OnCancel(vt::IDialogView&) override {}

    // --- the family's operations ---------------------------------------------------------------
    virtual void LoadSeriesFromModel() {}
    virtual void FillGrid() {}
    virtual void OnCellEdited(int /*row*/, int /*column*/, float /*value*/) {}
    virtual void ReadGridIntoModel() {}
    virtual void OnChartCursor(int /*x*/) {}
    virtual std::string GetSeriesName(int /*index*/) { return {}; }
    virtual int GetPointSpacing() const { return 900; }
    virtual void CopyDayType(int /*target*/) {}

    // --- the grid's two extensions -----------------------------------------------------------
    // The end of an in-place edit with the typed text: a number goes into the model as the
    // logger will hold it, the cell shows that value when it differs from the number typed, and
    // the chart follows (true); any other text is refused (false) and the cell keeps its old text.
    bool OnCellTextEdited(int row, int column, std::string_view text);
    // After a paste into the grid.
    void OnGridPasted() { ReadGridIntoModel(); }

    int GetDayStart() const { return GetPointSpacing() + 86400; }
    // Reloads series, chart, grid and exceedance lists for the current channel.
    void ReloadChannel();
    // The series from the model, then the chart (the grid is not rebuilt).
    void RefreshFromModel();

    int Channel() const { return channel_; }
    int DayType() const { return dayType_; }
    int SeriesCount() const { return seriesCount_; }
    ChartSeries* Series(int index) const;
    CProfileChartWnd* Chart() const { return chart_; }
    CAlarmConfig& Model() const { return model_; }

protected:
    // A number typed in a cell, read without the locale; nullopt for anything else.
    static std::optional<float> ParseCellNumber(std::string_view text);
    // How a cell shows a value.
    static std::string CellText(float value);
    // A value typed into a cell of the current channel, as the logger will hold it.
    float HeldOfTyped(float value) const;
    // The encoding the page's values are held for now (asked once for a whole refresh).
    std::optional<UploadEncoding> HeldEncoding() const { return shown_.Encoding(); }
    // The values of `count` points of a curve of the model (engineering units) as the page shows
    // them with that encoding; valid until the next call.
    const float* ShownCurve(const float* curve, int count, const std::optional<UploadEncoding>& encoding);
    IProfileGrid& Grid() const;
    vt::IDialogView* View() const { return view_; }
    void SetDayType(int dayType) { dayType_ = dayType; }
    // The page's series as value arrays (the values of `count` points each).
    std::span<float> SeriesValues(int index) const;
    void SetSeriesCount(int index, int count);
    void SetSeriesLegend(int index, const std::string& name);
    void SetSeriesStart(int index, int xStart);
    void SetSeriesRange(int index, float minValue, float maxValue);

private:
    void CreateSeries();
    void FillChannelList(vt::IDialogView& view);
    void FillExceedanceLists(vt::IDialogView& view, int last);
    void RefreshAll();  // model -> series -> chart -> grid -> redraw
    void OnCopy();
    void OnAsciiImport();

    CAlarmConfig& model_;
    const CTypeImageList* images_;
    int seriesCount_;
    IProfilePageParts* parts_ = nullptr;
    std::unique_ptr<IProfilePageParts> ownParts_;
    vt::IDialogView* view_ = nullptr;
    ProfilePageActions actions_;
    CShownValues shown_;
    std::vector<float> shownCurve_;  // ShownCurve's result
    std::array<ChartSeries*, kMaxSeries> series_{};
    CProfileChartWnd* chart_ = nullptr;
    int dayType_ = 0;
    int channel_ = 0;
};

// The family page of a profile family (1 quarter-hour, 2 hourly, 3 eight-point); null for
// any other family. Without a family, the model's own.
std::unique_ptr<CProfilePage> CreateProfilePage(CAlarmConfig& model, const CTypeImageList* images,
                                                int family);
std::unique_ptr<CProfilePage> CreateProfilePage(CAlarmConfig& model, const CTypeImageList* images);

// Makes the alarm editor show the profile page of the logger's family, its lists with the
// main frame's images and its buttons running the dialogs `actions` gives for the editor's
// model (none: the buttons do nothing).
void RegisterProfilePages(const CTypeImageList* images,
                          std::function<ProfilePageActions(CAlarmConfig&)> actions = {});

}  // namespace editor
