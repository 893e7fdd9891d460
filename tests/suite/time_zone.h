// Sets the process's time zone for one test and restores the former one after it.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace vt_test {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> saved_;
};

// The zones every date test runs under: both ends of the offsets, zones whose offset in 1970
// differs from today's, and zones with daylight saving.
inline constexpr const char* kTestZones[] = {
    "UTC", "Etc/GMT+12", "Etc/GMT-14", "Europe/London", "Pacific/Kiritimati", "America/Los_Angeles",
};

}  // namespace vt_test
