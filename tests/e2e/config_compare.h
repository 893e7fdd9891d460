// Compares two whole alarm configurations field by field and names the fields that differ:
// the site, every alarm entry field, the telephone slots, the levels, rates of change and
// differential levels, both comments, the profiles of the logger's family and the report.
// Shared by the round trips of the upload tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "logger/alarm_config.h"

namespace e2e {

// One mismatch, with both values already turned into text for the message.
struct Difference {
    std::string field;  // e.g. "entry 3 channel"
    std::string got;
    std::string want;
};

// Formats a mismatch as "field: got instead of want".
inline std::string Describe(const Difference& d) {
    return d.field + ": " + d.got + " instead of " + d.want;
}

namespace detail {

// Collects mismatches in `out_` in the order in which Run calls the sections. It keeps references
// to both configurations, so they must outlive it.
class Comparer {
public:
    Comparer(CAlarmConfig& got, CAlarmConfig& want, int channels)
        : got_(got), want_(want), channels_(channels) {}

    // Meant to be called once: a second call appends every difference to `out_` again.
    std::vector<Difference> Run() {
        Site();
        Entries();
        Telephones();
        Levels();
        Comments();
        Profiles();
        Report();
        return out_;
    }

private:
    // Needs a std::to_string overload for T. Bools are printed as 1 or 0.
    template <class T>
    void Same(const std::string& field, const T& got, const T& want) {
        if (got != want) out_.push_back({field, std::to_string(got), std::to_string(want)});
    }
    void SameText(const std::string& field, const std::string& got, const std::string& want) {
        // Quotes both texts so that empty values and surrounding blanks stay visible in the
        // message.
        if (got != want) out_.push_back({field, "\"" + got + "\"", "\"" + want + "\""});
    }
    // Engineering values as the logger holds them: 16-bit raw values through the channel's
    // scaling; null where a value does not fit.
    void SameRaw(const std::string& field, const std::int16_t* got, const std::int16_t* want, int n) {
        // A null pointer stands for a value that could not be encoded. Two nulls count as equal,
        // while one null reports which side fits.
        if (!got || !want) {
            if (got != want)
                out_.push_back({field, got ? "fits" : "does not fit", want ? "fits" : "does not fit"});
            return;
        }
        // Reports only the first differing value. The index is added to the field name only when
        // more than one value is compared.
        for (int i = 0; i < n; ++i)
            if (got[i] != want[i]) {
                const std::string at = n > 1 ? " value " + std::to_string(i) : "";
                out_.push_back({field + at, std::to_string(got[i]), std::to_string(want[i])});
                return;
            }
    }
    // Labels count from 1, so index 2 prints as "entry 3".
    static std::string Entry(int i) { return "entry " + std::to_string(i + 1); }
    static std::string Channel(int c) { return "channel " + std::to_string(c + 1); }

    void Site() {
        SameText("zone id", got_.GetZoneId(), want_.GetZoneId());
        SameText("location id", got_.GetLocationId(), want_.GetLocationId());
        Same("logger type", got_.GetLoggerType(), want_.GetLoggerType());
    }

    void Entries() {
        // Both the narrow channel layout and the channel option are decided from `want_`'s type
        // and image. Both configurations are then read with that same layout.
        const int narrow = UsesNarrowChannelField(want_.GetLoggerType(), &want_.Image());
        const int pairs = UsesChannelOption(want_.GetLoggerType(), &want_.Image());
        // The loop bound is `want_`'s alarm count, so any further entries in `got_` are not
        // compared.
        for (int i = 0; i < want_.GetAlarmCount(); ++i) {
            Same(Entry(i) + " enabled", got_.IsAlarmEnabled(i), want_.IsAlarmEnabled(i));
            Same(Entry(i) + " type", got_.GetAlarmType(i), want_.GetAlarmType(i));
            Same(Entry(i) + " channel", got_.GetAlarmChannel(i, narrow), want_.GetAlarmChannel(i, narrow));
            if (narrow)
                Same(Entry(i) + " second channel", got_.GetAlarmSecondChannel(i),
                     want_.GetAlarmSecondChannel(i));
            if (pairs)
                Same(Entry(i) + " channel option", got_.GetChannelOption(i), want_.GetChannelOption(i));
            Same(Entry(i) + " telephone", got_.GetAlarmTelephone(i), want_.GetAlarmTelephone(i));
            Same(Entry(i) + " persistence", got_.GetAlarmPersistence(i), want_.GetAlarmPersistence(i));
            Same(Entry(i) + " out of", got_.GetAlarmOutOf(i), want_.GetAlarmOutOf(i));
        }
    }

    void Telephones() {
        for (int s = 0; s < CAlarmConfig::kSlots; ++s) {
            // Each slot's bytes become a string from their full range, so embedded zeros take part
            // in the comparison.
            const auto& g = got_.GetTelephoneSlot(s)->bytes;
            const auto& w = want_.GetTelephoneSlot(s)->bytes;
            SameText("telephone slot " + std::to_string(s + 1), std::string(g.begin(), g.end()),
                     std::string(w.begin(), w.end()));
        }
    }

    void Levels() {
        for (int c = 0; c < channels_; ++c) {
            // Upper, lower, minimum night and rate of change as the logger holds them.
            std::int16_t g[4] = {}, w[4] = {};
            // The encoded levels are copied into zeroed arrays of four values. A null encoding
            // leaves the array unused and is passed on as null.
            const std::int16_t* rg = got_.EncodeAlarmLevels(c);
            if (rg) std::memcpy(g, rg, sizeof g);
            const std::int16_t* rw = want_.EncodeAlarmLevels(c);
            if (rw) std::memcpy(w, rw, sizeof w);
            static constexpr const char* kNames[] = {" upper level", " lower level", " minimum night level",
                                                     " rate of change"};
            // Each of the four values is compared on its own, so every one gets its own field
            // name.
            for (int k = 0; k < 4; ++k)
                SameRaw(Channel(c) + kNames[k], rg ? &g[k] : nullptr, rw ? &w[k] : nullptr, 1);
        }
        // Covers all kEntries entries, not just the alarm count. The channel comes from `want_` in
        // narrow mode, for both sides.
        for (int i = 0; i < CAlarmConfig::kEntries; ++i) {
            const int c = want_.GetAlarmChannel(i, CAlarmConfig::kNarrowMode);
            std::int16_t g = 0, w = 0;
            const std::int16_t* rg = got_.EncodeDifferentialLevel(i, c);
            if (rg) g = *rg;
            const std::int16_t* rw = want_.EncodeDifferentialLevel(i, c);
            if (rw) w = *rw;
            SameRaw(Entry(i) + " differential level", rg ? &g : nullptr, rw ? &w : nullptr, 1);
        }
    }

    void Comments() {
        SameText("short comment", std::string(got_.GetShortComment()), std::string(want_.GetShortComment()));
        SameText("long comment", std::string(got_.GetLongComment()), std::string(want_.GetLongComment()));
    }

    void Profiles() {
        for (int c = 0; c < channels_; ++c) {
            const std::string ch = Channel(c);
            // The family is taken from `want_`. Families other than the three listed compare no
            // profiles.
            switch (want_.GetProfileFamily()) {
                case kProfileQuarterHour: {
                    std::vector<std::int16_t> g, w;
                    // An empty vector means the profiles did not encode, and it is passed on as
                    // null. Otherwise each vector holds kDayTypes times kPoints values.
                    if (const std::int16_t* r = got_.EncodeQuarterHourProfiles(c))
                        g.assign(r, r + kDayTypes * QuarterHourProfiles::kPoints);
                    if (const std::int16_t* r = want_.EncodeQuarterHourProfiles(c))
                        w.assign(r, r + kDayTypes * QuarterHourProfiles::kPoints);
                    SameRaw(ch + " quarter-hour profile", g.empty() ? nullptr : g.data(),
                            w.empty() ? nullptr : w.data(), kDayTypes * QuarterHourProfiles::kPoints);
                    // Exceedance counts are compared only for the quarter-hour family.
                    Same(ch + " lower exceedance", got_.GetLowerExceedance(c), want_.GetLowerExceedance(c));
                    Same(ch + " upper exceedance", got_.GetUpperExceedance(c), want_.GetUpperExceedance(c));
                    break;
                }
                case kProfileHourly: {
                    std::vector<std::int16_t> g, w;
                    if (const std::int16_t* r = got_.EncodeHourlyProfiles(c))
                        g.assign(r, r + kDayTypes * HourlyProfiles::kPerDayType);
                    if (const std::int16_t* r = want_.EncodeHourlyProfiles(c))
                        w.assign(r, r + kDayTypes * HourlyProfiles::kPerDayType);
                    SameRaw(ch + " hourly profile", g.empty() ? nullptr : g.data(),
                            w.empty() ? nullptr : w.data(), kDayTypes * HourlyProfiles::kPerDayType);
                    break;
                }
                case kProfileEightPoint: {
                    const auto& g = got_.GetEightPointProfilesRaw(c)->values;
                    const auto& w = want_.GetEightPointProfilesRaw(c)->values;
                    // The raw eight-point values are compared directly over `want_`'s length,
                    // reporting the first difference only.
                    for (std::size_t k = 0; k < w.size(); ++k)
                        if (g[k] != w[k]) {
                            out_.push_back({ch + " eight-point profile value " + std::to_string(k),
                                            std::to_string(g[k]), std::to_string(w[k])});
                            break;
                        }
                    break;
                }
                default: break;
            }
        }
    }

    // The report is the logger's own: no upload changes it.
    void Report() {
        // Exceedance records are compared byte by byte. The first differing record is reported,
        // and the rest are skipped.
        for (int i = 0; i < CAlarmConfig::kExceedances; ++i)
            if (std::memcmp(got_.GetExceedance(i), want_.GetExceedance(i),
                            CAlarmConfig::kExceedanceRecordSize)) {
                out_.push_back(
                    {"exceedance " + std::to_string(i + 1), "other bytes", "the first download's"});
                break;
            }
        for (int c = 0; c < channels_; ++c)
            for (int day = 0; day < CAlarmConfig::kReportDays; ++day) {
                const MinMaxResult g = *got_.GetMinMaxEntry(c, day);
                const MinMaxResult w = *want_.GetMinMaxEntry(c, day);
                const OccurrenceResult go = *got_.GetOccurrenceTimes(c, day);
                const OccurrenceResult wo = *want_.GetOccurrenceTimes(c, day);
                // Compares the whole day's entry at once, counting both the values and their
                // times.
                const bool sameMinMax = g.values == w.values && g.firstHours == w.firstHours &&
                                        g.firstMinutes == w.firstMinutes && g.secondHours == w.secondHours &&
                                        g.secondMinutes == w.secondMinutes;
                const bool sameOccurrence = go.startHours == wo.startHours &&
                                            go.startMinutes == wo.startMinutes &&
                                            go.endHours == wo.endHours && go.endMinutes == wo.endMinutes;
                // The first differing day ends the report comparison. The label names min/max if
                // those differ, and occurrence otherwise; channel 2, day 3, with only the times
                // different, gives "channel 2 occurrence 3".
                if (!sameMinMax || !sameOccurrence) {
                    out_.push_back(
                        {Channel(c) + (sameMinMax ? " occurrence " : " min/max ") + std::to_string(day + 1),
                         "other values", "the first download's"});
                    return;
                }
            }
    }

    CAlarmConfig& got_;
    CAlarmConfig& want_;
    int channels_;
    std::vector<Difference> out_;
};

}  // namespace detail

// Every field in which `got` differs from `want`, in the order listed above. The channel
// fields are compared for the channels below `channels`.
inline std::vector<Difference> Differences(CAlarmConfig& got, CAlarmConfig& want, int channels) {
    // A temporary Comparer runs exactly once, so its list holds each difference a single time.
    return detail::Comparer(got, want, channels).Run();
}

// The first difference as text ("entry 3 channel: 2 instead of 1"), or an empty text.
inline std::string FirstDifference(CAlarmConfig& got, CAlarmConfig& want, int channels) {
    // Runs the full comparison and keeps only the first result.
    const std::vector<Difference> d = Differences(got, want, channels);
    return d.empty() ? std::string() : Describe(d.front());
}

// Every difference as text, for a failure message.
inline std::vector<std::string> AllDifferences(CAlarmConfig& got, CAlarmConfig& want, int channels) {
    // Each call runs the whole comparison again.
    std::vector<std::string> texts;
    for (const Difference& d : Differences(got, want, channels)) texts.push_back(Describe(d));
    return texts;
}

// The names of the differing fields.
inline std::vector<std::string> DifferingFields(CAlarmConfig& got, CAlarmConfig& want, int channels) {
    // Keeps the field names in comparison order, without the values.
    std::vector<std::string> names;
    for (const Difference& d : Differences(got, want, channels)) names.push_back(d.field);
    return names;
}

}  // namespace e2e
