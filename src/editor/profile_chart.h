// The chart of the profile page: a chart window that reports the cursor's x to the page and
// names the day type under the cursor instead of a date.
#pragma once

#include <array>
#include <string>

#include "chart/chart_wnd.h"

namespace editor {

class CProfilePage;

class CProfileChartWnd final : public CChartWnd {
public:
    // The chart of the page with the page's day start (the x of day type 0's first point).
    CProfileChartWnd(CProfilePage& page, int dayStart);

    void OnCursorMoved(int32_t x) override;
    int FormatCursorValue(int32_t x, std::string& xText, std::string& dateText) override;

    int DayStart() const { return dayStart_; }

private:
    CProfilePage& page_;
    int dayStart_;
    std::array<std::string, 21> menuTexts_;
};

}  // namespace editor
