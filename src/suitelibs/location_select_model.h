// The zones and locations of the logger database, as the location chooser lists them. Built
// in one pass over the catalog's entries: each key splits into its zone id (the zone-id length
// of the index header) and location id, the sites are sorted by zone and location, and each
// zone is one run of that order, named by the office whose short text is the zone id. The
// location's own name and logger type come from its record, read only when its zone is shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "suite/logger_setup_record.h"
#include "suitelibs/logger_db_catalog.h"

class COfficeNames;

struct LocationSite {
    std::string zoneId;
    std::string locationId;
    const CLoggerDbCatalog::Entry* entry = nullptr;
};

struct LocationZone {
    std::string zoneId;
    std::string zoneText;  // the office name of the zone; empty when no office names it
    std::size_t first = 0;
    std::size_t count = 0;
};

// What a site's record says of it.
struct LocationDetails {
    bool read = false;  // false when the record could not be read
    std::uint8_t typeCode = 0;
    std::string name;  // the logger's name for the polling program
};

class CLocationSelectModel {
public:
    // Without zones every site lies in one zone with an empty id (the sites keep their own).
    CLocationSelectModel(CLoggerDbCatalog& catalog, bool usesZones, const COfficeNames* offices);

    bool UsesZones() const { return usesZones_; }
    const std::vector<LocationZone>& Zones() const { return zones_; }
    const std::vector<LocationSite>& Sites() const { return sites_; }
    // The sites of a zone, in location order; empty for a zone number outside the list.
    std::span<const LocationSite> Locations(std::size_t zone) const;
    // The index in Sites() of a zone's n-th location.
    std::size_t SiteIndex(std::size_t zone, std::size_t n) const { return zones_[zone].first + n; }

    // The site's record details, read once from the store.
    const LocationDetails& Details(std::size_t site);

private:
    CLoggerDbCatalog& catalog_;
    bool usesZones_;
    std::vector<LocationSite> sites_;
    std::vector<LocationZone> zones_;
    LoggerSetupDefaults defaults_;
    std::vector<std::optional<LocationDetails>> details_;
};

// The zone id as an office's short text names it: without the '_' that pads it on the left.
std::string ZoneIdCore(std::string_view zoneId);
