/*
 * Implements the library entry points. Each checks its pointers, builds its dialog from the
 * configuration it was given (or from g_suiteConfig for the FTP list), and runs it modally through
 * vt::Ui().RunDialog. It then turns the dialog's result into the int its caller expects. Every
 * dialog, catalog and model lives only for the one call.
 */
#include "suitelibs/suite_libraries.h"

#include "logger/session_records.h"
#include "platform/services.h"
#include "suite/config_file.h"
#include "suite/ftp_site_list.h"
#include "suite/suite_config.h"
#include "suitelibs/database_path_dialog.h"
#include "suitelibs/ftp_site_select_dialog.h"
#include "suitelibs/location_select_dialog.h"
#include "suitelibs/location_select_model.h"
#include "suitelibs/suite_settings_dialog.h"

namespace {

constexpr const char* kConfigurationLibraryVersion = "1.0.0";
constexpr const char* kLocationLibraryVersion = "1.0.0";

int RunSettings(CSuiteSettingsDlg::Page page, CSuiteConfig* config) {
    // A null configuration shows nothing and reports no change.
    if (config == nullptr) return 0;
    CSuiteSettingsDlg dialog(page, config->GetRecord(), ConfigFilePath(config->GetWorkingFolder()),
                             SerialDeviceSources::System(config->GetWorkingFolder(), config->GetSysfsRoot()));
    // New port links change the port labels even when no setting changed.
    const bool changed = vt::Ui().RunDialog(nullptr, dialog) == vt::kIdOk;
    return changed || dialog.LinksChanged() ? 1 : 0;
}

}  // namespace

// Only checks that both pointers are given; nothing is stored or read.
int AmbrelDLLInitialiseUserDatabasePath(CUserSession* session, CSuiteConfig* config) {
    return session != nullptr && config != nullptr ? 1 : 0;
}

int AmbrelDLLDisplayDatabasePath(CSuiteConfig* config, const std::uint8_t* /*rightsTable*/,
                                 int /*reserved*/) {
    if (config == nullptr) return 0;
    CDatabasePathDlg dialog(config->GetRecord(), config->GetStoreVersion(),
                            ConfigFilePath(config->GetWorkingFolder()));
    return vt::Ui().RunDialog(nullptr, dialog) == vt::kIdOk ? 1 : 0;
}

int AmbrelDLLDisplayVantrelSimple(CSuiteConfig* config, const std::uint8_t* /*rightsTable*/,
                                  int /*reserved*/) {
    return RunSettings(CSuiteSettingsDlg::Page::General, config);
}

int AmbrelDLLDisplayVantrelAdvanced(CSuiteConfig* config, const std::uint8_t* /*rightsTable*/,
                                    int /*reserved*/) {
    return RunSettings(CSuiteSettingsDlg::Page::Advanced, config);
}

int AmbrelDLLDisplayFTPList(const std::uint8_t* /*rightsTable*/) {
    // With no global configuration the answer is -1, the same as when nothing is chosen.
    if (g_suiteConfig == nullptr) return -1;
    const CFtpSiteList sites{std::string(g_suiteConfig->GetDataFolder())};
    CFtpSiteSelectDlg dialog(sites);
    // ChosenRow is read only when the dialog ended with OK.
    return vt::Ui().RunDialog(nullptr, dialog) == vt::kIdOk ? dialog.ChosenRow() : -1;
}

const char* AmbrelDLLGetVersion() {
    return kConfigurationLibraryVersion;
}

int TarrowDLLViewLocationSelect(void* parent, const std::uint8_t* /*rightsTable*/, const char* title,
                                CSuiteConfig* config, const CTypeImageList* images,
                                const COfficeNames* officeNames, int /*reserved*/, std::int32_t* /*flags*/,
                                LocationChoice* choice) {
    if (config == nullptr || choice == nullptr) return 0;
    // The catalog is declared before the model and dialog that refer to it, so it is destroyed
    // after them.
    CLoggerDbCatalog catalog{std::string(config->GetDataFolder())};
    CLocationSelectModel model(catalog, config->UsesZones(), officeNames);
    CLocationSelectDlg dialog(title ? title : "", model, images);
    // On cancel, or OK with no site chosen, *choice is left untouched.
    if (vt::Ui().RunDialog(parent, dialog) != vt::kIdOk || !dialog.Choice()) return 0;
    *choice = *dialog.Choice();
    return 1;
}

const char* TarrowDLLGetVersion() {
    return kLocationLibraryVersion;
}
