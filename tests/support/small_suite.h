// A small suite folder for the dialogs that choose a site or a link: the configuration naming the
// data folder, a logger database of the given sites, one FTP site and no serial ports, loaded as
// the program's suite configuration.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "suite/ftp_site_list.h"
#include "suite/record_fixtures.h"
#include "suite/store_writer.h"
#include "suite/suite_config.h"
#include "support/scratch_folder.h"

namespace vt_test {

struct SmallSuiteSite {
    const char* identity;     // zone and location, e.g. "AB12007"
    std::uint8_t loggerType;  // the record's first byte
    std::string_view name;    // the location's name in the record
};

// Writes the suite into `folder` (its data folder is folder/data) and loads its configuration;
// the caller installs it as g_suiteConfig.
inline std::unique_ptr<CSuiteConfig> WriteSmallSuite(ScratchFolder& folder,
                                                     std::initializer_list<SmallSuiteSite> sites) {
    using rectest::Bytes;
    const std::string data = folder.Sub("data").string();
    Bytes g0(150, 0);
    g0[0] = 1;
    std::memcpy(g0.data() + 1, data.data(), data.size());
    WriteFile(folder / "corvane.cfg", rectest::TaggedImage().Record(64, 0, g0).Finish());
    rectest::StoreWriter store(3.10f, 4, 3);
    for (const SmallSuiteSite& site : sites) {
        Bytes record(12476, 0);
        record[0] = site.loggerType;
        std::memcpy(record.data() + 5584, site.name.data(), site.name.size());
        store.Record(site.identity, record);
    }
    store.Write(data);
    Bytes rows(CFtpSiteList::kRecordSize, 0);
    std::memcpy(rows.data(), "ftp.north.example", 17);
    WriteFile(data + "/cvftplist.000", rectest::TaggedImage().Record(84, 2, rows).Finish());
    std::filesystem::create_directories(folder.Path() / "sys" / "class" / "tty");
    auto config = std::make_unique<CSuiteConfig>(ComPortSources{folder.Path().string(), folder / "sys"});
    config->Load();
    return config;
}

}  // namespace vt_test
