#include "editor/profile_chart.h"

#include "editor/editor_words.h"
#include "editor/profile_families.h"
#include "editor/profile_pages.h"

namespace editor {

namespace {

// The popup menu's texts in the chart's order; 0 leaves a text empty (the text-note submenu,
// which the page switches off).
constexpr std::array<int, 21> kMenuWords = {678,  679, 680, 681, 682,  683, 684, 685, 686, 687, 688,
                                            1012, 689, 690, 691, 1013, 0,   0,   0,   0,   1014};

// Longest day-type name in the cursor read-out.
constexpr int kDayNameChars = 9;

}  // namespace

// x mode 0, grid, notes, snap, cursor mark, default fonts, include zero, no bands, line graph.
CProfileChartWnd::CProfileChartWnd(CProfilePage& page, int dayStart)
    : CChartWnd(0, 1, 1, 1, 1, 0, nullptr, nullptr, nullptr, nullptr, 1, 0, 0, 0),
      page_(page),
      dayStart_(dayStart) {
    const char* texts[21];
    for (std::size_t i = 0; i < kMenuWords.size(); ++i) {
        if (kMenuWords[i] != 0) menuTexts_[i] = Word(kMenuWords[i]);
        texts[i] = menuTexts_[i].c_str();
    }
    SetMenuTexts(texts);
}

void CProfileChartWnd::OnCursorMoved(int32_t x) {
    page_.OnChartCursor(x);
}

int CProfileChartWnd::FormatCursorValue(int32_t x, std::string& xText, std::string& dateText) {
    CChartWnd::FormatCursorValue(x, xText, dateText);
    const int day = CursorDayIndex(x, dayStart_);
    dateText = Word(CProfilePage::kFirstDayWord + day).substr(0, kDayNameChars);
    return (day + 1) % 7;
}

}  // namespace editor
