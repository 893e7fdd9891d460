// The internet mode's last steps: the command buffer becomes a command file that is either
// left in the command folder of the suite program that the configuration names for it, or
// written into the working folder and delivered over the internet.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "remote/internet_delivery.h"
#include "suite/logger_time.h"
#include "suite/suite_config_record.h"

inline constexpr int kWordCommandFolderFailed = 1045;
// A command file that a full disk refused, in the command folder and in the working folder
// (words of the program's own list).
inline constexpr int kWordCommandFolderDiskFull = 2122;
inline constexpr int kWordWorkingFolderDiskFull = 2123;

// The settings of the session that delivery uses.
struct InternetDeliverySettings {
    std::string loggerNumber;
    std::string uploadUrl;
    std::string ftpHost;
    std::string ftpFolder;
    std::string ftpUser;
    std::string ftpPassword;
    bool ftpPassive = true;
    int ftpPort = 21;
};

enum class CommandDelivery { LeftInCommandFolder, Sent, Failed };

// The first row of the configuration's connection flags whose byte 0 is 1 and byte 2 is 21:
// its program folder takes command files. -1 when none.
int FindCommandFolderRow(const SuiteConfigRecord& config);

// Names the file after the logger's number and `now`, then leaves it in the command folder
// (an error box, word 1045, when that fails) or writes and uploads it (a failed write or
// upload shows word 1044 and closes the dialog). A write that a full disk refused says so
// instead (words 2122 and 2123). Failed whenever the command did not go, and
// then no command file is left: neither in the command folder nor in the working folder.
CommandDelivery DeliverCommandBuffer(const SuiteConfigRecord& config, const LoggerTime& now,
                                     std::span<const std::uint8_t> buffer,
                                     const InternetDeliverySettings& settings, CCommandFileSender& sender,
                                     IDeliveryView* view);
