// Writes a complete demo suite folder in which the program runs: the word files and the
// language choice, the configuration, the password and rights files, the logger database with
// its site folders and logged data, the shared lists, the pictures, the support and help
// texts, a stand-in for the polling program and the "ports" folder of the serial links.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

// A user of the demo suite, from the users source: "name<TAB>password<TAB>user number<TAB>
// this program's four rights as 0/1 characters"; every other module's rights are granted.
struct DemoUser {
    std::string name;
    std::string password;
    int userNumber = 0;
    std::string programRights;  // e.g. "1111"; position n is right n
};

// False (and `error` set) for a line that does not have the four fields or whose number or
// rights are malformed; '#' lines and empty lines are skipped.
bool ParseUsers(const std::string& source, std::vector<DemoUser>& users, std::string* error);

// One site of the demo's logger database.
struct DemoSite {
    const char* zone;
    const char* location;
    const char* name;
    std::uint8_t loggerType;
    // The link: 1 cable, 0 with dial mode 1 modem, 3 SMS, 4 radio, 6 internet. The logger type
    // must offer it, or the connection list would put another in its place.
    std::uint8_t connectionType;
    std::uint8_t dialMode;
    const char* telephone;
    const char* pager;  // with dial mode 1 the number of the wake-up call made before the call
    int channels;       // logged-data sets written for channels 1..channels
};

// The sites written, in key order.
const std::vector<DemoSite>& DemoSites();

// The telephone number of the modem site; the simulated logger behind the modem answers it.
inline constexpr const char* kModemSiteNumber = "0123456";

// The receivers of internet uploads that scripts/run starts on 127.0.0.1: a web receiver
// (the FTP site list's base URL is http://127.0.0.1:<httpPort>/demo) and an FTP server that
// the login below reaches.
struct DemoReceivers {
    int httpPort = 8080;
    int ftpPort = 2121;
};
inline constexpr const char* kReceiverHost = "127.0.0.1";
inline constexpr const char* kReceiverFtpFolder = "demo";
inline constexpr const char* kReceiverFtpUser = "vantrel";
inline constexpr const char* kReceiverFtpPassword = "demo-ftp";

struct DemoSuiteOptions {
    std::string folder;    // the suite folder; made when missing
    std::string resource;  // the folder of the text sources (words, users, help, support)
    // The logger-clock time the suite is written at: the logged data run to the end of its day.
    std::int64_t now = 0;
    DemoReceivers receivers;
};

// Writes the suite's FTP site list into the data folder of `suiteFolder`: the first site is the
// web receiver with the FTP server as its fallback, the second the FTP server alone (it has no
// web address, so an upload to it goes by FTP).
bool WriteDemoFtpSites(const std::string& suiteFolder, const DemoReceivers& receivers, std::string* error);

// Makes "ports/com<port>" of the suite a symbolic link to `device`, replacing an old link.
bool LinkPort(const std::string& folder, int port, const std::string& device, std::string* error);

// Writes the suite; false (and `error` set) at the first file that could not be made.
bool WriteDemoSuite(const DemoSuiteOptions& options, std::string* error);

}  // namespace demo
