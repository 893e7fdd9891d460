#include "suite/site_data_file.h"

#include "suite/suite_config.h"

CSiteDataFile::CSiteDataFile() {
    if (g_suiteConfig != nullptr) {
        codec_.SetIdLengths(g_suiteConfig->GetZoneIdLength(), g_suiteConfig->GetLocationIdLength());
    }
}

CSiteDataFile::~CSiteDataFile() = default;
