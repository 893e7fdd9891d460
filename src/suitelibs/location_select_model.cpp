/*
 * Builds the chooser's data from a logger database catalog. Each entry's key is split into a zone
 * id and a location id, and the sites are sorted. Consecutive sites with the same zone id form one
 * zone, named from the office list. A site's setup details are read from the catalog only when
 * first asked for, and then cached.
 */
#include "suitelibs/location_select_model.h"

#include <algorithm>
#include <map>
#include <memory>
#include <span>

#include "platform/le_bytes.h"
#include "suite/logger_setup_record.h"
#include "suite/office_names.h"

// Leading underscores are dropped before UpperKey, so "__ab" and "ab" give the same key; an id of
// underscores alone gives UpperKey of an empty text.
std::string ZoneIdCore(std::string_view zoneId) {
    const std::size_t first = zoneId.find_first_not_of('_');
    return UpperKey(first == std::string_view::npos ? std::string_view() : zoneId.substr(first));
}

namespace {

// Office short text (as ZoneIdCore gives it) -> office name, the first office of a text winning.
std::map<std::string, std::string, std::less<>> OfficeNamesByZone(const COfficeNames* offices) {
    std::map<std::string, std::string, std::less<>> names;
    if (offices == nullptr) return names;
    for (int i = 0; i < COfficeNames::kEntryCount; ++i) {
        std::string key = ZoneIdCore(offices->FirstText(i));
        // emplace keeps an existing key, so the first office with a given text wins; offices whose
        // text gives an empty key are skipped.
        if (!key.empty()) names.emplace(std::move(key), std::string(offices->SecondText(i)));
    }
    return names;
}

}  // namespace

CLocationSelectModel::CLocationSelectModel(CLoggerDbCatalog& catalog, bool usesZones,
                                           const COfficeNames* offices)
    : catalog_(catalog), usesZones_(usesZones), defaults_(SuiteSetupDefaults()) {
    const auto zoneLength = static_cast<std::size_t>(std::max(catalog.ZoneIdLength(), 0));
    sites_.reserve(catalog.Entries().size());
    for (const CLoggerDbCatalog::Entry& entry : catalog.Entries()) {
        const std::string_view key = entry.key;
        // With zone length 3, key "ABC12" gives zone "ABC" and location "12"; a key no longer than
        // that becomes a zone id with an empty location. A negative length counts as 0.
        const std::size_t cut = std::min(zoneLength, key.size());
        sites_.push_back({std::string(key.substr(0, cut)), std::string(key.substr(cut)), &entry});
    }
    // With zones, sites are ordered by zone then location, so each zone's sites lie together;
    // without zones, by location then zone.
    std::sort(sites_.begin(), sites_.end(), [&](const LocationSite& a, const LocationSite& b) {
        if (usesZones_ && a.zoneId != b.zoneId) return a.zoneId < b.zoneId;
        return a.locationId != b.locationId ? a.locationId < b.locationId : a.zoneId < b.zoneId;
    });
    details_.resize(sites_.size());

    if (!usesZones_) {
        zones_.push_back({{}, {}, 0, sites_.size()});
        return;
    }
    const auto offices_ = OfficeNamesByZone(offices);
    for (std::size_t i = 0; i < sites_.size(); ++i) {
        if (zones_.empty() || zones_.back().zoneId != sites_[i].zoneId) {
            auto office = offices_.find(ZoneIdCore(sites_[i].zoneId));
            zones_.push_back(
                {sites_[i].zoneId, office == offices_.end() ? std::string() : office->second, i, 0});
        }
        ++zones_.back().count;
    }
}

std::span<const LocationSite> CLocationSelectModel::Locations(std::size_t zone) const {
    if (zone >= zones_.size()) return {};
    return std::span<const LocationSite>(sites_).subspan(zones_[zone].first, zones_[zone].count);
}

const LocationDetails& CLocationSelectModel::Details(std::size_t site) {
    std::optional<LocationDetails>& cached = details_.at(site);
    if (cached) return *cached;
    LocationDetails& d = cached.emplace();
    auto record = std::make_unique<LoggerSetupRecord>();
    // A failed read leaves the empty details cached with read false, so that site is not read
    // again.
    if (catalog_.ReadSetup(*sites_[site].entry, *record, defaults_) != 0) return d;
    d.read = true;
    d.typeCode = record->bytes[LoggerSetupRecord::kTypeCode];
    d.name = std::string(
        vt::le::Text(record->bytes, LoggerSetupRecord::kPollingGroup + LoggerSetupRecord::kPollingName,
                     LoggerSetupRecord::kPollingGroupSize - LoggerSetupRecord::kPollingName));
    return d;
}
