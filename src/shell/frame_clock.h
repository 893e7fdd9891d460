// The status-bar clock of the main window: the logger clock (local time plus the configuration's
// daylight-saving or fixed offset) in the configuration's date format, then hours, minutes and
// seconds. The window's timer asks it twice a second; the text changes once a logger second.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class CSuiteConfig;

class CFrameClock {
public:
    explicit CFrameClock(const CSuiteConfig& config);

    // The pattern of the clock text: a space, the date pattern, two spaces, hours:minutes:seconds.
    static std::string ClockFormat(const char* datePattern);
    // The widest text the pane must hold.
    static constexpr const char* kWidestText = " 00//00//0000  00:00:00 ";

    // The new clock text when the logger-clock second moved since the last call, else none.
    std::optional<std::string> Tick();

private:
    const CSuiteConfig& config_;
    std::string format_;
    std::int64_t lastSecond_ = INT64_MIN;
};
