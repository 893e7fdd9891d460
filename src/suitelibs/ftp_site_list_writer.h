// Writes the suite's FTP site list, "cvftplist.000" in the data folder: the configuration
// library keeps the list, which the program reads back through CFtpSiteList.
#pragma once

#include <span>
#include <string>

#include "suite/ftp_site_list.h"

// Writes `sites` as rows 0, 1, ... of the list; the rows after them are empty. Each text is
// cut to its field with room for the terminator. The file holds passwords, so it is readable
// by its owner only. False when there are more sites than rows or the file was not written
// whole (an old list then stays as it was).
bool WriteFtpSiteList(const std::string& dataFolder, std::span<const FtpSite> sites);
