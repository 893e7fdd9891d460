/*
 * Makes the status-bar clock text at most once per logger second, from a pattern built once out of
 * the configuration's date format.
 */
#include "shell/frame_clock.h"

#include <array>
#include <ctime>

#include "platform/services.h"
#include "suite/suite_config.h"

CFrameClock::CFrameClock(const CSuiteConfig& config)
    : config_(config), format_(ClockFormat(config.GetDateFormatString())) {}

std::string CFrameClock::ClockFormat(const char* datePattern) {
    return std::string(" ") + (datePattern ? datePattern : "") + "  %H:%M:%S";
}

std::optional<std::string> CFrameClock::Tick() {
    const std::int64_t now = config_.GetNow(nullptr, 0);
    // lastSecond_ starts at INT64_MIN, so the first call yields text.
    if (now == lastSecond_) return std::nullopt;
    lastSecond_ = now;
    const std::tm shown = vt::LocalTime(vt::Clock().NowSeconds() + config_.GetDstOffset());
    std::array<char, 64> text{};
    // A text that would not fit in 64 bytes makes strftime return 0, and the result is then an
    // empty string.
    const std::size_t n = std::strftime(text.data(), text.size(), format_.c_str(), &shown);
    return std::string(text.data(), n);
}
