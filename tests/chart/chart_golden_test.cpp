// Whole charts drawn on the raster canvas and compared pixel for pixel with pictures in
// tests/fixtures/chart. Set VT_UPDATE_GOLDENS=1 to write the pictures anew (look at them
// before committing). Every picture is drawn under several time zones: the logger clock has
// none, so the pixels must not change.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "chart_test_support.h"

using namespace charttest;

namespace {

std::string GoldenPath(const std::string& name) {
    return std::string(VT_SOURCE_DIR) + "/tests/fixtures/chart/" + name + ".png";
}

// Answers the number of differing pixels, or -1 when the golden cannot be read or differs in size.
int CompareWithGolden(const vt::ChartSurface& s, const std::string& name) {
    cairo_surface_t* g = cairo_image_surface_create_from_png(GoldenPath(name).c_str());
    if (cairo_surface_status(g) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(g);
        return -1;
    }
    int w = cairo_image_surface_get_width(g), h = cairo_image_surface_get_height(g);
    if (w != s.Width() || h != s.Height()) {
        cairo_surface_destroy(g);
        return -1;
    }
    cairo_surface_flush(g);
    const unsigned char* data = cairo_image_surface_get_data(g);
    int stride = cairo_image_surface_get_stride(g);
    int diff = 0;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) diff += (row[x] & 0xFFFFFFu) != (s.Row(y)[x] & 0xFFFFFFu);
    }
    cairo_surface_destroy(g);
    return diff;
}

void CheckGolden(const CChartWnd& chart, const std::string& name) {
    const vt::ChartSurface& s = *chart.Surface();
    if (std::getenv("VT_UPDATE_GOLDENS")) {
        std::filesystem::create_directories(std::filesystem::path(GoldenPath(name)).parent_path());
        ASSERT_TRUE(s.WritePng(GoldenPath(name)));
        return;
    }
    int diff = CompareWithGolden(s, name);
    if (diff != 0) {
        std::string actual = std::string(VT_BINARY_DIR) + "/" + name + ".actual.png";
        s.WritePng(actual);
        FAIL() << name << ": " << diff << " pixels differ (-1: missing or resized); drawn: " << actual;
    }
}

constexpr int32_t kMonday = 1710115200;  // 11/03/24 00:00 on the logger clock

// The profile page's picture: seven days of quarter hours for three channels.
std::unique_ptr<CChartWnd> ProfileChart(int width, int height) {
    auto chart = MakeChart({}, width, height);
    const char* names[3] = {"Flow", "Pressure", "Level"};
    std::vector<ChartSeries*> series;
    for (int k = 0; k < 3; ++k)
        series.push_back(MakeSeries(
            0, 672, [k](int i) { return ProfileValue(k, i); }, kMonday, 900, names[k]));
    AddAll(*chart, series);
    return chart;
}

}  // namespace

TEST(ChartGolden, ProfileChartOfThreeWeeklySeries) {
    for (const char* zone : kZones) {
        ScopedTz tz(zone);
        SCOPED_TRACE(zone);
        auto chart = ProfileChart(1000, 600);
        CheckGolden(*chart, "profile_chart");
    }
}

TEST(ChartGolden, ThreeDRibbonWithLevelAndNote) {
    for (const char* zone : {"UTC", "Asia/Kolkata"}) {
        ScopedTz tz(zone);
        ChartOptions o;
        o.graphType = 2;
        auto chart = MakeChart(o, 640, 420);
        std::vector<ChartSeries*> series;
        for (int k = 0; k < 3; ++k) {
            ChartSeries* s = MakeSeries(
                0, 48, [k](int i) { return ProfileValue(k, i * 2); }, kMonday, 1800);
            series.push_back(s);
        }
        ChartLevel& l = series[2]->data->levels[0];
        l.on = 1;
        l.value = 330;
        l.text = "High alarm";
        ChartNote& note = series[2]->data->notes.emplace_back();
        note.anchorX = kMonday + 20 * 1800;
        note.labelX = kMonday + 26 * 1800;
        note.labelValue = 140;
        note.showLeader = 1;
        note.text = "Peak";
        AddAll(*chart, series);
        CheckGolden(*chart, "ribbon_3d");
    }
}

TEST(ChartGolden, TimeAxisOfAZoomedDay) {
    for (const char* zone : kZones) {
        ScopedTz tz(zone);
        SCOPED_TRACE(zone);
        ChartOptions o;
        o.roundXRange = 1;
        o.graphType = 3;
        auto chart = MakeChart(o, 720, 320);
        ChartSeries* s = MakeSeries(
            0, 192, [](int i) { return ProfileValue(0, i) - 250; }, kMonday, 900, "Flow");
        s->data->caption = "UTC+1";
        AddAll(*chart, {s});
        // A zoom from 03:07 to 14:52 is rounded to whole hours.
        chart->ZoomTo(kMonday + 86400 + 3 * 3600 + 7 * 60, kMonday + 86400 + 14 * 3600 + 52 * 60,
                      chart->View(0)->visibleMin, chart->View(0)->visibleMax, 0);
        ASSERT_EQ(chart->VisXMin(), kMonday + 86400 + 3 * 3600);
        ASSERT_EQ(chart->VisXMax(), kMonday + 86400 + 15 * 3600);
        CheckGolden(*chart, "time_axis");
    }
}
