// Axis ranges, tick steps and label formats. Everything is computed in double; a step that
// is 0, infinite or NaN gives no ticks, and every refining loop ends.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart/chart_math.h"
#include "chart/chart_wnd.h"
#include "suite/date_formatter.h"

namespace {

// Steps of the time axis in seconds and in hundredths, largest first.
constexpr int32_t kSecondsLadder[] = {10800, 3600, 1800, 900, 300, 60, 30, 15, 5};
// The seconds ladder times 100, followed by finer rungs down to 5 hundredths, for x mode 1, which
// counts in hundredths.
constexpr int32_t kHundredthsLadder[] = {1080000, 360000, 180000, 90000, 30000, 6000, 3000,
                                         1500,    500,    100,    50,    10,    5};

// Calendar rounding steps by the length of the range: {more than, step}.
struct RoundStep {
    int64_t above;
    int32_t step;
};
// Scanned in order, and the first row whose `above` the range exceeds gives the step. A range over
// 31 days rounds to whole days from the month's first day; a range of 5 or less is not rounded.
constexpr RoundStep kRoundSteps[] = {
    {31LL * 86400, 86400},
    {86400, 86400},
    {3600, 3600},
    {1800, 1800},
    {900, 900},
    {300, 300},
    {60, 60},
    {30, 30},
    {15, 15},
    {5, 5},
};

// Brings r between 100 and 1000 (and on to 500 with the doubling); f collects the factor.
void Normalise(double* r, double* f, bool doubling) {
    // Each loop stops after 400 turns, so any finite r ends. For example r = 7.3 becomes 730 with
    // f = 100, and with doubling r = 250 becomes 500 with f doubled.
    for (int i = 0; i < 400 && *r < 100; ++i) *r *= 10, *f *= 10;
    for (int i = 0; i < 400 && *r > 1000; ++i) *r *= 0.1, *f *= 0.1;
    if (doubling)
        for (int i = 0; i < 10 && *r < 500; ++i) *r *= 2, *f *= 2;
}

// The rounded step p for r units over `labels` labels, as the value and index axes share it.
double RoundedStep(double r, int labels) {
    // p is the first power of ten at or above tr / labels + 2, and q counts the p steps in the
    // range. The step is cut to p/5 or p/2 when q is too small for the labels. For example r = 730
    // with 20 labels gives k = 38, p = 100 and q = 7; since 14 < 20, the step is 50.
    int64_t tr = static_cast<int64_t>(r);
    int64_t k = tr / labels + 2;
    int64_t p = 1;
    while (p < k) p *= 10;
    int64_t q = tr / p;
    double step = static_cast<double>(p);
    if (q * 5 < labels && p > 1)
        step = static_cast<double>(p) / 5;
    else if (q * 2 < labels && p > 1)
        step = static_cast<double>(p) / 2;
    return step;
}
}  // namespace

std::string CChartWnd::FormatNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}
// Identity conversions that a subclass may override. ComputeValueTicks computes steps in display
// units and turns them back into stored units with FromDisplayValue.
float CChartWnd::ToDisplayValue(float value, int) {
    return value;
}
float CChartWnd::GetDisplayValue(float value, int slot) {
    return ToDisplayValue(value, slot);
}
float CChartWnd::FromDisplayValue(float value, int) {
    return value;
}
const char* CChartWnd::GetUnitText(int) {
    return nullptr;
}

// Recomputes each shown series' x span and each view's full value range, then resets the zoom
// through ZoomFull; it does nothing without a front slot.
void CChartWnd::UpdateAxes() {
    if (FrontSlot() < 0) return;
    std::vector<int> shown = ShownSlots();
    // Mode 1 places series relative to the earliest startSeconds among the shown ones, in
    // hundredths. A series starting 2 s later with 30 hundredths gets xStart 230.
    if (xMode_ == 1) {
        int64_t base = INT64_MAX;
        for (int s : shown)
            base = std::min<int64_t>(base, slots_[static_cast<size_t>(s)]->data->startSeconds);
        modeOneBase_ = static_cast<int32_t>(base);
        for (int s : shown) {
            ChartSeriesData& d = *slots_[static_cast<size_t>(s)]->data;
            d.xStart =
                vt::ClampToInt32((static_cast<int64_t>(d.startSeconds) - base) * 100 + d.startHundredths);
        }
    }
    for (int s : shown) {
        ChartSeriesData& d = *slots_[static_cast<size_t>(s)]->data;
        d.xEnd = vt::ClampToInt32(static_cast<int64_t>(d.xStep) * d.count + d.xStart);
        // Reversed bounds are swapped so that the steps below can rely on min <= max.
        if (d.maxValue < d.minValue) std::swap(d.maxValue, d.minValue);
    }
    // Value ranges widened by the levels that are on; series of one axis group share theirs.
    struct Saved {
        int slot;
        float min, max;
    };
    // Levels that are on widen a fit-to-data series' bounds only while the full ranges are
    // computed. The saved bounds are restored afterwards, so the data record keeps the owner's
    // values.
    std::vector<Saved> saved;
    for (int s : shown) {
        ChartSeriesView& v = *views_[static_cast<size_t>(s)];
        if (v.fitToData != 1) continue;
        ChartSeriesData& d = *slots_[static_cast<size_t>(s)]->data;
        saved.push_back({s, d.minValue, d.maxValue});
        for (const ChartLevel& l : d.levels) {
            if (!l.on) continue;
            if (l.value < d.minValue) d.minValue = l.value;
            if (l.value > d.maxValue) d.maxValue = l.value;
        }
    }
    for (const Saved& a : saved) {
        ChartSeriesView& v = *views_[static_cast<size_t>(a.slot)];
        ChartSeriesData& d = *slots_[static_cast<size_t>(a.slot)]->data;
        v.fullMax = d.maxValue;
        v.fullMin = d.minValue;
        // Fit-to-data series of the same axisGroup take the union of their widened ranges and so
        // share one value scale.
        for (const Saved& b : saved) {
            if (b.slot == a.slot) continue;
            ChartSeriesData& o = *slots_[static_cast<size_t>(b.slot)]->data;
            if (o.axisGroup != d.axisGroup) continue;
            v.fullMin = std::min(v.fullMin, o.minValue);
            v.fullMax = std::max(v.fullMax, o.maxValue);
        }
    }
    for (const Saved& a : saved) {
        ChartSeriesData& d = *slots_[static_cast<size_t>(a.slot)]->data;
        d.minValue = a.min;
        d.maxValue = a.max;
    }
    UpdateXRange();
    for (int s : shown) {
        ChartSeriesView& v = *views_[static_cast<size_t>(s)];
        float d = 1.0f;
        // A flat range is opened by 1, then 2, 4 and so on, until the floats differ; for example
        // 5..5 becomes 4..6. The loop is capped at 300 turns and skipped for non-finite values.
        for (int i = 0; i < 300 && v.fullMax == v.fullMin && std::isfinite(v.fullMax); ++i, d *= 2) {
            v.fullMax += d;
            v.fullMin -= d;
        }
        if (v.fitToData == 1) {
            // Adds a 10% margin at each end, but a range that started at or above 0 stays there.
            // For example 2..12 becomes 1..13, while 0..10 becomes 0..11.
            float m = (v.fullMax - v.fullMin) * 0.1f;
            v.fullMax += m;
            if (v.fullMin >= 0) {
                v.fullMin -= m;
                if (v.fullMin < 0) v.fullMin = 0;
            } else {
                v.fullMin -= m;
            }
        }
        // Moves the nearer end to 0 when the whole range lies on one side of zero.
        if (includeZero_ == 1) {
            if (v.fullMin > 0)
                v.fullMin = 0;
            else if (v.fullMax < 0)
                v.fullMax = 0;
        }
    }
    visXMax_ -= 1;
    ZoomFull();
}

// xMin_ lies one xStep before the earliest shown xStart and xMax_ at the latest xEnd, both clamped
// to int32. The mode 0 defaults give 800000000 to 800087300.
void CChartWnd::UpdateXRange() {
    if (FrontSlot() < 0) return;
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    for (int s : ShownSlots()) {
        ChartSeriesData& d = *slots_[static_cast<size_t>(s)]->data;
        // The swap also rewrites the data record, so a reversed span stays fixed afterwards.
        if (d.xEnd < d.xStart) std::swap(d.xEnd, d.xStart);
        lo = std::min(lo, static_cast<int64_t>(d.xStart) - d.xStep);
        hi = std::max(hi, static_cast<int64_t>(d.xEnd));
    }
    xMin_ = vt::ClampToInt32(lo);
    xMax_ = vt::ClampToInt32(hi);
    // Calendar rounding applies only in time mode 0 and only when roundXRange_ is 1.
    if (xMode_ == 0 && roundXRange_ == 1) RoundTimeRange(&xMin_, &xMax_, 1);
}

// Moves first down, and last up when roundLast is set, to multiples of a kRoundSteps step counted
// from the anchor. For example a 2-hour range gets step 3600, so 10:20 becomes 10:00 and 12:20
// becomes 13:00.
void CChartWnd::RoundTimeRange(int32_t* first, int32_t* last, int roundLast) {
    int64_t a = *first, b = *last;
    int64_t d = b - a;
    int32_t s = 0;
    bool monthAnchor = false;
    for (size_t i = 0; i < std::size(kRoundSteps); ++i)
        if (d > kRoundSteps[i].above || (kRoundSteps[i].step == 5 && d >= 6)) {
            s = kRoundSteps[i].step;
            monthAnchor = i == 0;
            break;
        }
    if (s == 0) return;
    // The anchor is the start of a's calendar date (or of its month) on the logger clock.
    CivilDate date = CDateFormatter::CivilFromDays((a < 0 ? 0 : a) / 86400);
    int64_t anchor = CDateFormatter::DateToSeconds(static_cast<int>(date.year - 1900), date.month,
                                                   monthAnchor ? 1 : date.day);
    auto down = [&](int64_t v) {
        int64_t q = (v - anchor) / s;  // toward zero, as the division of the clock counts
        return anchor + s * q;
    };
    *first = vt::ClampToInt32(down(a));
    if (roundLast) {
        // Rounds last down, then adds a step unless it was already on a multiple, which rounds it
        // up.
        int64_t nb = down(b);
        if (nb < b) nb += s;
        *last = vt::ClampToInt32(nb);
    }
}

// n counts decimals: the step is multiplied by 10 until it reaches 10, less one if the whole part
// then ends in 0. Step 0.25 gives 25, so "%.2f". Step 0.5 gives 50, so "%.1f". Step 2 gives 20, so
// "%.0f".
CChartWnd::LabelFormat CChartWnd::MakeLabelFormat(int slot, float step, float first, float last,
                                                  int leastWidth, int greatestWidth) {
    double l = std::fabs(static_cast<double>(step));
    int n = 0;
    if (std::isfinite(l) && l > 0) {
        while (l < 10 && n < 30) l *= 10, ++n;
        if (std::fmod(std::trunc(l), 10.0) == 0 && n > 0) --n;
    }
    // Every slot other than the front gets one more decimal.
    if (slot != FrontSlot()) ++n;
    auto fixed = [](int decimals) { return "%." + std::to_string(std::clamp(decimals, 0, 99)) + "f"; };
    LabelFormat out{fixed(n), 0};
    char a[64], b[64];
    std::snprintf(a, sizeof a, out.format.c_str(), static_cast<double>(first));
    std::snprintf(b, sizeof b, out.format.c_str(), static_cast<double>(last));
    // Width is the longer end label plus one, and at least leastWidth. Past greatestWidth, a
    // format with 5 or more decimals loses the excess; with fewer decimals it switches to exponent
    // form. In both cases the width is capped.
    int w = static_cast<int>(std::max(std::strlen(a), std::strlen(b))) + 1;
    w = std::max(w, leastWidth);
    if (w > greatestWidth) {
        out.format = n >= 5 ? fixed(n + greatestWidth - w) : "%.4e";
        w = greatestWidth;
    }
    out.width = w;
    return out;
}

// Sets tickStep and firstTick of every shown view and returns the value labels' width in digits.
// It returns 1 without a front slot and 3 at redraw levels 1 and 2, where only the front's first
// tick follows the visible range.
int16_t CChartWnd::ComputeValueTicks() {
    int front = FrontSlot();
    if (front < 0) return 1;
    ChartSeriesView& F = *views_[static_cast<size_t>(front)];
    // Gives the first multiple of step at or above low. Step 5 with low 12 gives 15; with low -12,
    // truncation gives -10, which is already above.
    auto firstTickOf = [](double step, double low) {
        if (!(std::isfinite(step) && step > 0)) return low;
        double t = step * std::trunc(low / step);
        return t < low ? t + step : t;
    };
    int width = 3;
    if (redrawLevel_ == 1 || redrawLevel_ == 2) {
        F.firstTick = static_cast<float>(firstTickOf(F.tickStep, F.visibleMin));
    } else {
        // Allows one label per two text lines after four lines of margin, and at least 1. Plot
        // height 300 with digit height 15 gives (300 - 60) / 30 = 8.
        int labels = std::max((plot_.Height() - 4 * digitHeight_) / std::max(2 * digitHeight_, 1), 1);
        int second = capacity_ > 1 && SlotSeries(order_[1]) && View(order_[1]) ? order_[1] : -1;
        int widths[2] = {0, 0};
        int idx = 0;
        for (int s : {second, front}) {
            if (s < 0) {
                ++idx;
                continue;
            }
            ChartSeriesView& v = *views_[static_cast<size_t>(s)];
            double r = std::fabs(static_cast<double>(ToDisplayValue(v.visibleMax - v.visibleMin, s)));
            double step = 0.0;
            if (std::isfinite(r) && r > 0) {
                double f = 1;
                // Normalise brings r to 500..1000 with factor f, and dividing by f returns the
                // step to display units. For example a range of 7.3 gives r = 730 and f = 100, and
                // with 8 labels the step is 100 / 100 = 1.
                Normalise(&r, &f, true);
                step = RoundedStep(r, labels) / f;
            }
            double low = ToDisplayValue(v.visibleMin, s);
            v.tickStep = FromDisplayValue(static_cast<float>(step), s);
            v.firstTick = FromDisplayValue(static_cast<float>(firstTickOf(step, low)), s);
            LabelFormat made = MakeLabelFormat(s, static_cast<float>(step), ToDisplayValue(v.fullMax, s),
                                               ToDisplayValue(v.fullMin, s), 8, 11);
            // The width is measured on the full range, not the visible one, so it holds while
            // zooming.
            slots_[static_cast<size_t>(s)]->data->axisFormat = made.format;
            widths[idx++] = made.width;
        }
        // widths[0] is the second slot's and widths[1] the front's, because a missing second slot
        // still advances idx.
        width = second >= 0 ? std::max(widths[0], widths[1]) : widths[1];
    }
    // The other shown series tick on the front series' rows.
    double span = std::fabs(static_cast<double>(F.visibleMax) - F.visibleMin);
    double g = span > 0 ? 1.0 / span : 0.0;
    std::vector<int> shown = ShownSlots();
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == front) continue;
        ChartSeriesView& v = *views_[static_cast<size_t>(shown[i])];
        double R = std::fabs(static_cast<double>(v.visibleMax) - v.visibleMin);
        // Scales the front's step and offset by this view's span, so its ticks fall on the same
        // rows. For example a front view 0..100 with step 20 gives a view 0..10 step 2.
        v.tickStep = static_cast<float>(std::fabs(g * F.tickStep) * R);
        v.firstTick = static_cast<float>(v.visibleMin + std::fabs((F.firstTick - F.visibleMin) * g) * R);
    }
    return static_cast<int16_t>(width);
}

// Picks the x tick step, xStepUnits_, and its width in pixels, xStepPixels_, for about one label
// per ten digit widths. The start is a day for mode 0, a day in hundredths for mode 1, or the
// whole range in the index modes.
void CChartWnd::ComputeTimeStep() {
    if (FrontSlot() < 0) return;
    int64_t labels = std::max<int64_t>(plot_.Width() / std::max(digitWidth_ * 10, 1), 1);
    int64_t R = static_cast<int64_t>(visXMax_) - visXMin_;
    int64_t S = xMode_ == 1 ? 8640000 : (xMode_ == 2 || xMode_ == 3) ? R : 86400;
    if (S <= 0) S = 1;
    if (R < 0) R = 0;
    // Mode 0 over 7 days with 5 labels: 604800 / 86400 = 7 > 5, so S doubles to 172800, giving 3
    // steps.
    if (R / S > labels) {
        while (R / S > labels) S *= 2;
    } else if (R / S < labels / 2 || R < S) {
        if (xMode_ == 2 || xMode_ == 3) {
            // One rounding of the step to 1, 2 or 3 times a power of ten.
            int64_t p = 1, m = S;
            while (m > 10) m /= 10, p *= 10;
            if (m < 1) m = 1;
            // The leading digit m picks p for 1 to 4 or 7, 3p for 9, and 2p otherwise. S = 560
            // gives m = 5 and p = 100, so the step is 200.
            S = (m <= 4 || m == 7) ? p : (m == 9 ? 3 * p : 2 * p);
        } else {
            const int32_t* ladder = xMode_ == 1 ? kHundredthsLadder : kSecondsLadder;
            size_t rungs = xMode_ == 1 ? std::size(kHundredthsLadder) : std::size(kSecondsLadder);
            while (S > ladder[0] && labels > 2 * R / S) S /= 2;
            if (S == ladder[0]) {
                size_t i = 0;
                while (i + 1 < rungs && labels > R / ladder[i + 1]) ++i;
                S = ladder[i];
            }
            // A range shorter than the label count falls from the finest rung to a step of 1.
            if (S == ladder[rungs - 1] && R < labels) S = 1;
        }
    }
    xStepUnits_ = vt::ClampToInt32(S);
    // Divides the plot width by the whole steps in view, so 600 pixels over 4 steps gives 150.
    // With no whole step, the value is the full width.
    int64_t steps = S > 0 ? R / S : 0;
    xStepPixels_ = static_cast<float>(steps > 0 ? plot_.Width() / static_cast<double>(steps) : plot_.Width());
}

// Maps the visible x positions to index units and fills the first tick, the low end, units per
// pixel and the step. It returns how many steps fit, and every output stays 0 without a front
// slot.
int CChartWnd::ComputeIndexTicks(double* firstTick, double* low, double* unitsPerPixel, double* step,
                                 const ChartRect& plot, int digitWidth) {
    int front = FrontSlot();
    *firstTick = *low = *unitsPerPixel = *step = 0.0;
    if (front < 0) return 0;
    const ChartSeriesData& d = *slots_[static_cast<size_t>(front)]->data;
    // u is index units per point. The defaults 0..100 over 100 points give u = 1, so visible
    // 10..60 maps to 10..60.
    double u = d.count != 0 ? (static_cast<double>(d.indexMax) - d.indexMin) / d.count : 0.0;
    double lo = d.indexMin + u * visXMin_;
    double hiRaw = d.indexMin + u * visXMax_;
    // A zero-width range is widened by 1 for the step only; unitsPerPixel still uses the raw end.
    double hi = hiRaw == lo ? hiRaw + 1 : hiRaw;
    int labels = std::max(plot.Width() / std::max(digitWidth * 10, 1), 1);
    double r = std::fabs(hi - lo), f = 1;
    *low = lo;
    *unitsPerPixel = plot.Width() > 0 ? (hiRaw - lo) / plot.Width() : 0.0;
    if (!(std::isfinite(r) && r > 0)) return 0;
    Normalise(&r, &f, false);
    double p = RoundedStep(r, labels);
    *step = p / f;
    *firstTick = std::trunc(f * lo) / f;
    // Whole normalised range over the step: r = 730 with p = 100 gives 7.
    return vt::TruncToInt32(std::trunc(r) / p);
}
