// Sets the process's time zone for one test and restores the former one after it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

namespace vt_test {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        // The C library quietly falls back to UTC for a zone it cannot find, which would let
        // every zone test pass as a UTC test; a named zone must exist in the zone database.
        // (A POSIX rule such as "CET-1CEST,M3.5.0,M10.5.0/3" needs no database.)
        if (std::string z = zone; z.find('/') != std::string::npos && z.find(',') == std::string::npos) {
            const char* dir = std::getenv("TZDIR");
            std::filesystem::path file = std::filesystem::path(dir ? dir : "/usr/share/zoneinfo") / zone;
            if (!std::filesystem::exists(file)) ADD_FAILURE() << "time zone " << zone << " is not installed";
        }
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
