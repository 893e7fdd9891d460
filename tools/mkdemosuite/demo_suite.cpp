#include "demo_suite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "logger/unit_files.h"
#include "platform/le_bytes.h"
#include "sharedfiles/record_file.h"
#include "suite/config_file.h"
#include "suite/file_helpers.h"
#include "suite/logger_setup_record.h"
#include "suite/office_names.h"
#include "suite/password_file.h"
#include "suite/phone_book.h"
#include "suite/record_store.h"
#include "suite/site_folders.h"
#include "suite/user_session.h"
#include "suite/word_table.h"
#include "suite_writers.h"
#include "suitelibs/config_rewrite.h"
#include "suitelibs/ftp_site_list_writer.h"

namespace demo {

namespace le = vt::le;
namespace fs = std::filesystem;

namespace {

// Written both as each port's speed byte in the configuration and as the sites' default baud code.
constexpr int kBaudCode9600 = 4;
// The simulated loggers wake at once: a dial-up with a wake-up call waits only this long
// between the wake-up call and the call itself (instead of two minutes).
constexpr std::int32_t kWakeUpWaitSeconds = 5;
// Site keys are zone plus location, so "0001" and "001" give "0001001"; the same lengths go to the
// folder builder and to the record store.
constexpr int kZoneLength = 4;
constexpr int kLocationLength = 3;
// 900-second intervals give the 96 values per day that the series loop in WriteSites writes, so 14
// days make 1344 values per channel.
constexpr int kLoggedIntervalSeconds = 900;
constexpr int kLoggedDays = 14;
constexpr const char* kHelpFileName = "Vantrel Help.eng";
// The polling script is written under this name and made executable.
constexpr const char* kPollingStandIn = "POLLEX.EXE";
constexpr const char* kDataFolderName = "DATA";

// Returns false so that callers can end with return Fail(...).
bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

// Binary mode keeps line ends as they are; false only when the file cannot be opened.
bool ReadText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// Splits a line at tabs.
std::vector<std::string> Fields(std::string_view line) {
    // Empty fields are kept, so "a\t\tb" gives {"a", "", "b"}, and a line without a tab gives one
    // field.
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        out.emplace_back(
            line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return out;
        start = tab + 1;
    }
}

bool WriteWords(const DemoSuiteOptions& o, std::string* error) {
    std::string source;
    if (!ReadText(o.resource + "/words/english.txt", source))
        return Fail(error, "cannot read the word source");
    std::map<int, std::string> words;
    int limit = 0;
    // limit is the end of the furthest-reaching list, so lists starting at 0 with 10 words and at
    // 10 with 5 words give 15.
    for (const WordListEntry& list : kProgramWordLists) limit = std::max(limit, list.first + list.count);
    std::string why;
    if (!ParseWordSource(source, limit, words, &why)) return Fail(error, "word source: " + why);
    for (const WordListEntry& list : kProgramWordLists) {
        const std::string path = o.folder + "/" + list.name + ".eng";
        if (!WriteWholeFile(path, MakeWordFile(words, list.first, list.count)))
            return Fail(error, "cannot write " + path);
    }
    // default.lan picks English, matching the .eng files just written.
    if (!WriteWholeFile(o.folder + "/default.lan", MakeLanguageChoice("English", "eng")))
        return Fail(error, "cannot write default.lan");
    return true;
}

// Every default of the configuration, as the program sets them before it reads the file.
SuiteConfigRecord ConfigDefaults(const DemoSuiteOptions& o) {
    SuiteConfigRecord defaults;
    ConfigDefaultsContext context;
    context.workingFolder = o.folder;
    context.loggerNow = static_cast<std::int32_t>(o.now);
    SetConfigDefaults(defaults, context);
    return defaults;
}

// The configuration file as the suite's settings leave it: the demo's data folder, logon path,
// short splash and help pane, cable links on COM1, dialled ones on COM2 and radio links on COM3, a
// short wait after a wake-up call; every other group stays out of the file, so the program takes
// its default.
bool WriteConfig(const DemoSuiteOptions& o, const SuiteConfigRecord& defaults, const std::string& dataFolder,
                 std::string* error) {
    // The rewrite starts from the defaults; only the fields set below differ from them.
    CConfigRewrite config(defaults, o.folder + "/" + kConfigFileName);
    // A false return from SetText is reported as a path too long for its field.
    if (!config.SetText(SuiteConfigRecord::dataFolder, dataFolder) ||
        !config.SetText(SuiteConfigRecord::logonPath, o.folder))
        return Fail(error, "the suite folder's path is too long for the configuration");
    config.SetU8(SuiteConfigRecord::shortSplash, 1);
    config.SetU8(SuiteConfigRecord::helpPaneShown, 1);
    config.SetI32(SuiteConfigRecord::waitStepSeconds, kWakeUpWaitSeconds);
    // Sets a port choice and, in the byte right after it, that port's speed; index 0, 1 and 2
    // stand for COM1, COM2 and COM3.
    const auto port = [&config](ConfigField choice, std::uint8_t index) {
        config.SetU8(choice, index);
        config.SetU8(ConfigField{choice.offset + 1, 1}, kBaudCode9600);
    };
    // Legacy and current choice fields both get the same port, so either reading of the file picks
    // it.
    port(SuiteConfigRecord::portChoiceLegacyA, 0);
    port(SuiteConfigRecord::portChoiceA, 0);
    port(SuiteConfigRecord::portChoiceLegacyB, 1);
    port(SuiteConfigRecord::portChoiceB, 1);
    port(SuiteConfigRecord::portChoiceG, 2);
    if (!config.Write()) return Fail(error, "cannot write the configuration");
    return true;
}

bool WriteUsers(const DemoSuiteOptions& o, std::string* error) {
    std::string source;
    if (!ReadText(o.resource + "/demo/users.txt", source)) return Fail(error, "cannot read the users source");
    std::vector<DemoUser> users;
    std::string why;
    if (!ParseUsers(source, users, &why)) return Fail(error, "users source: " + why);

    std::vector<password_file::UserEntry> entries;
    for (const DemoUser& u : users) {
        password_file::UserEntry e;
        e.name = u.name;
        e.text1 = "Demo user";
        // Only the rights string "1111" is described as every right; any other string is described
        // as lacking the upload right.
        e.text2 = u.programRights == "1111" ? "Every right" : "No upload right";
        e.password = u.password;
        e.userNumber = static_cast<std::uint8_t>(u.userNumber);
        entries.push_back(std::move(e));
    }
    if (!password_file::WritePasswordFile(o.folder + "/" + GetPasswordFileName(), 1,
                                          std::span<const password_file::UserEntry>(entries)))
        return Fail(error, "cannot write the password file");

    // One rights record per user in each module's file.
    std::vector<std::vector<std::uint8_t>> records(users.size());
    // records is reused for every module; nodes point into it, so it must stay alive and unchanged
    // until WriteRecordList has run.
    for (int module = 0; module < CUserSession::kModuleCount; ++module) {
        const ModuleRightsFile& m = CUserSession::kModules[static_cast<std::size_t>(module)];
        std::vector<RecordRequest> nodes(users.size());
        for (std::size_t i = 0; i < users.size(); ++i) {
            std::vector<std::uint8_t>& r = records[i];
            r.assign(CUserSession::kRightsRecordSize, 0);
            le::PutText(r, 0, CUserSession::kRightsTextSize - 1, users[i].name);
            // The program's own module takes each flag from the user's rights digit ('1' gives 1,
            // anything else 0); every other module gets 1 for each flag.
            for (int f = 0; f < m.flagCount; ++f) {
                const bool ours = module == CUserSession::kThisModule;
                r[CUserSession::kRightsTextSize + static_cast<std::size_t>(f)] =
                    ours ? static_cast<std::uint8_t>(users[i].programRights[static_cast<std::size_t>(f)] ==
                                                     '1')
                         : 1;
            }
            nodes[i].type = CUserSession::kRightsRecordKind;
            nodes[i].tag = static_cast<std::uint8_t>(users[i].userNumber);
            nodes[i].data = r.data();
            nodes[i].elementSize = 1;
            nodes[i].elementCount = static_cast<std::int32_t>(r.size());
            // The nodes form a singly linked list in user order, each pointing at the next.
            if (i > 0) nodes[i - 1].next = &nodes[i];
        }
        const std::string path = o.folder + "/" + m.fileName;
        CRecordFile file;
        // With no users no file is written; WriteRecordList must return 1 to count as success.
        if (!nodes.empty() && file.WriteRecordList(path.c_str(), nodes.data(), 0) != 1)
            return Fail(error, "cannot write " + path);
    }
    return true;
}

// A day's flow or pressure: low at night, peaks in the morning and the evening.
std::int16_t DemandAt(int channel, int quarterHour, int day) {
    // h is the hour of day; demand peaks at 07:30 and 19:00 and is cut to 80% when day % 7 is 5 or
    // 6. Example: channel 1 at quarter hour 30 on a weekday gives 160 + 260 plus a near-zero
    // evening term, so 420.
    const double h = quarterHour / 4.0;
    const double morning = std::exp(-((h - 7.5) * (h - 7.5)) / 3.0);
    const double evening = std::exp(-((h - 19.0) * (h - 19.0)) / 5.0);
    const double weekend = (day % 7 >= 5) ? 0.8 : 1.0;
    const double base = 120.0 + 40.0 * channel;
    return static_cast<std::int16_t>(std::lround(base + weekend * (260.0 * morning + 180.0 * evening)));
}

bool WriteSites(const DemoSuiteOptions& o, const SuiteConfigRecord& config, const std::string& dataFolder,
                std::string* error) {
    LoggerSetupDefaults defaults;
    defaults.loggerType = config.U8(SuiteConfigRecord::defaultLoggerType);
    defaults.baudCode = kBaudCode9600;
    defaults.newLoggerText = std::string(config.Text(SuiteConfigRecord::newLoggerText));
    defaults.now = o.now;
    defaults.channel0Name = "Flow";
    defaults.channelName = "Pressure";
    defaults.configFolder = o.folder;

    const SiteIdLengths lengths{kZoneLength, kLocationLength};
    // The data run to the end of the day the suite is written, so that the profile import finds
    // a whole day from today's date, the date it proposes.
    const std::int64_t start = (o.now / 86400 - (kLoggedDays - 1)) * 86400;
    std::vector<StoreRecord> records;
    for (const DemoSite& site : DemoSites()) {
        LoggerSetupRecord r;
        // The defaults fill the record first; the site's own fields then overwrite them.
        SetSetupRecordDefaults(r, defaults);
        std::span<std::uint8_t> b = r.Span();
        const std::string key = std::string(site.zone) + site.location;
        b[LoggerSetupRecord::kTypeCode] = site.loggerType;
        le::PutText(b, LoggerSetupRecord::kLoggerId, LoggerSetupRecord::kLoggerIdSize - 1, key);
        b[LoggerSetupRecord::kConnectionType] = site.connectionType;
        b[LoggerSetupRecord::kDialMode] = site.dialMode;
        le::PutText(b, LoggerSetupRecord::kTelephone, LoggerSetupRecord::kTextSize31 - 1, site.telephone);
        le::PutText(b, LoggerSetupRecord::kPagerNumber, LoggerSetupRecord::kTextSize31 - 1, site.pager);
        // The site's telephone number is also stored as the logger's own number.
        le::PutText(b, LoggerSetupRecord::kOwnTelephone, LoggerSetupRecord::kTextSize31 - 1, site.telephone);
        le::PutText(b, LoggerSetupRecord::kPollingGroup + LoggerSetupRecord::kPollingName,
                    LoggerSetupRecord::kPollingGroupSize - LoggerSetupRecord::kPollingName, site.name);
        le::PutI32(b, LoggerSetupRecord::kInterval, kLoggedIntervalSeconds);
        records.push_back({key, std::vector<std::uint8_t>(r.bytes.begin(), r.bytes.end())});

        std::string zone = site.zone;
        std::string location = site.location;
        std::string folder;
        // zone and location are copied into locals because the folder builder takes them as
        // non-const arguments.
        BuildSiteFolderPathIn(dataFolder, &zone, location, site.name, folder, lengths);
        // Any result other than kDirectoryMade counts as failure.
        if (CreateDirectoryPath(folder) != kDirectoryMade) return Fail(error, "cannot make " + folder);
        // Channels are numbered from 1, and each channel gets one file holding all fourteen days.
        for (int channel = 1; channel <= site.channels; ++channel) {
            std::vector<std::int16_t> series;
            for (int day = 0; day < kLoggedDays; ++day)
                for (int q = 0; q < 96; ++q) series.push_back(DemandAt(channel, q, day));
            char name[32];
            // Channel 2 gives "/A0001001.02H".
            std::snprintf(name, sizeof name, "/A%04d001.%02dH", 1, channel);
            if (!WriteLoggedDataSet(folder + name, start, kLoggedIntervalSeconds, series))
                return Fail(error, "cannot write the logged data of " + key);
        }
    }
    // The database is written once after every site; a failure inside the loop leaves site folders
    // without a database.
    if (!WriteRecordStore(dataFolder, CRecordStore::kLoggerDb, records, kZoneLength, kLocationLength))
        return Fail(error, "cannot write the logger database");
    return true;
}

bool WriteLists(const std::string& dataFolder, std::string* error) {
    // An office per zone: its zone id and the name the location chooser shows for the zone.
    static const char* const kOffices[][2] = {
        {"0001", "North District"},
        {"0002", "River District"},
        {"0003", "Old Town District"},
    };
    // The whole table is zeroed first, so entries past the three offices stay empty.
    std::vector<std::uint8_t> offices(COfficeNames::kTableSize, 0);
    for (std::size_t i = 0; i < std::size(kOffices); ++i) {
        const std::size_t at = i * COfficeNames::kEntrySize;
        le::PutText(offices, at + COfficeNames::kFirstTextOffset, COfficeNames::kSecondTextOffset - 1,
                    kOffices[i][0]);
        le::PutText(offices, at + COfficeNames::kSecondTextOffset,
                    COfficeNames::kEntrySize - COfficeNames::kSecondTextOffset - 1, kOffices[i][1]);
    }
    RecordRequest officeNode;
    officeNode.type = COfficeNames::kRecordType;
    officeNode.tag = COfficeNames::kRecordTag;
    officeNode.data = offices.data();
    officeNode.elementSize = 1;
    officeNode.elementCount = static_cast<std::int32_t>(offices.size());
    // One CRecordFile object writes both the office names and the phone book.
    CRecordFile file;
    if (file.WriteRecordList((dataFolder + "/" + COfficeNames::kFileName).c_str(), &officeNode, 0) != 1)
        return Fail(error, "cannot write the office names");

    // The first field of an entry is the number that the telephone page takes from the book:
    // dial characters only, at most the 12 a telephone slot holds; the text beside it says whose
    // number it is.
    static const char* const kContacts[][3] = {
        {"01632960001", "Control Room", "Night duty: 01632960002"},
        {"07700900456", "Network Engineer (mobile)", "On call at weekends"},
        {"01632960077", "Pumping Station", "Ask for the shift lead"},
    };
    // The book is two parallel records: tag 0 holds each entry's number, a 16-bit value and its
    // name; tag 1 holds each entry's note at kSecondTextSize stride; unused entries stay zero.
    std::vector<std::uint8_t> first(CPhoneBook::kEntrySize * CPhoneBook::kEntryCount, 0);
    std::vector<std::uint8_t> second(CPhoneBook::kSecondTextSize * CPhoneBook::kEntryCount, 0);
    for (std::size_t i = 0; i < std::size(kContacts); ++i) {
        const std::size_t at = i * CPhoneBook::kEntrySize;
        le::PutText(first, at, CPhoneBook::kValueOffset - 1, kContacts[i][0]);
        // The value is the entry's position counted from 1.
        le::PutI16(first, at + CPhoneBook::kValueOffset, static_cast<std::int16_t>(i + 1));
        le::PutText(first, at + CPhoneBook::kTextOffset, CPhoneBook::kEntrySize - CPhoneBook::kTextOffset - 1,
                    kContacts[i][1]);
        le::PutText(second, i * CPhoneBook::kSecondTextSize, CPhoneBook::kSecondTextSize - 1,
                    kContacts[i][2]);
    }
    RecordRequest book[2];
    book[0].type = book[1].type = CPhoneBook::kRecordType;
    book[0].tag = 0;
    book[0].data = first.data();
    book[0].elementSize = 1;
    book[0].elementCount = static_cast<std::int32_t>(first.size());
    // The two nodes are chained so that one WriteRecordList call writes both records.
    book[0].next = &book[1];
    book[1].tag = 1;
    book[1].data = second.data();
    book[1].elementSize = 1;
    book[1].elementCount = static_cast<std::int32_t>(second.size());
    if (file.WriteRecordList((dataFolder + "/" + CPhoneBook::kFileName).c_str(), book, 0) != 1)
        return Fail(error, "cannot write the phone book");
    return true;
}

// A water-blue picture with a band of waves across its lower part.
std::vector<std::uint8_t> WavePicture(int width, int height) {
    // Three bytes per pixel, rows from the top; y grows downwards, so pixels below the wave line
    // are water.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The water line sits at 62% of the height, moving 8% of the height up and down, with
            // a period of width / 3 pixels but never under 24; a 360-pixel picture gives 120.
            const double wave = height * (0.62 + 0.08 * std::sin(x * 6.2832 / std::max(24, width / 3)));
            const bool water = y > wave;
            std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            // shade grows from 0 at the top towards 255 at the bottom, darkening the sky and
            // lightening the water.
            const int shade = 255 * y / std::max(1, height);
            p[0] = static_cast<std::uint8_t>(water ? 20 : 200 - shade / 4);
            p[1] = static_cast<std::uint8_t>(water ? 90 + shade / 4 : 225 - shade / 5);
            p[2] = static_cast<std::uint8_t>(water ? 170 + shade / 4 : 250);
        }
    }
    return rgb;
}

bool WritePictures(const DemoSuiteOptions& o, std::string* error) {
    struct Picture {
        const char* name;
        int width;
        int height;
    };
    static constexpr Picture kPictures[] = {
        {"splash.bmp", 360, 140}, {"mainlogo.bmp", 180, 70}, {"helpbarlogo.bmp", 25, 24}};
    for (const Picture& p : kPictures) {
        if (!WriteWholeFile(o.folder + "/" + p.name,
                            MakeBitmapFile(p.width, p.height, WavePicture(p.width, p.height))))
            return Fail(error, std::string("cannot write ") + p.name);
    }
    return true;
}

bool CopyText(const std::string& from, const std::string& to, std::string* error) {
    std::string text;
    if (!ReadText(from, text)) return Fail(error, "cannot read " + from);
    if (!WriteWholeFile(to, text)) return Fail(error, "cannot write " + to);
    return true;
}

// The polling program stand-in notes each start (the user, never the password) in its log.
constexpr const char* kPollingScript = R"sh(#!/bin/sh
# Stand-in for the suite's polling program: notes the start and the queued requests.
cd "$(dirname "$0")" || exit 1
user=""
for a in "$@"; do
  case "$a" in username=*) user="${a#username=}" ;; esac
done
requests=0
[ -f DATA/allusers/remoterequest.001 ] && requests=$(wc -c < DATA/allusers/remoterequest.001)
printf '%s polling program stand-in started by %s; request file holds %s bytes\n' \
  "$(date '+%Y-%m-%d %H:%M:%S')" "${user:-nobody}" "$requests" >> pollex-standin.log
)sh";

bool WritePollingStandIn(const DemoSuiteOptions& o, std::string* error) {
    const std::string path = o.folder + "/" + kPollingStandIn;
    if (!WriteWholeFile(path, std::string_view(kPollingScript))) return Fail(error, "cannot write " + path);
    // 0755 lets the script be run as the polling program.
    if (chmod(path.c_str(), 0755) != 0) return Fail(error, "cannot make " + path + " executable");
    return true;
}

}  // namespace

bool WriteDemoFtpSites(const std::string& suiteFolder, const DemoReceivers& receivers, std::string* error) {
    // The two sites differ only in baseUrl, which only the first gets; snprintf cuts each text to
    // its fixed field, and FtpSite s{} zeroes the rest.
    const auto site = [&](bool web) {
        FtpSite s{};
        std::snprintf(s.host, sizeof s.host, "%s", kReceiverHost);
        std::snprintf(s.remoteFolder, sizeof s.remoteFolder, "%s", kReceiverFtpFolder);
        std::snprintf(s.user, sizeof s.user, "%s", kReceiverFtpUser);
        std::snprintf(s.password, sizeof s.password, "%s", kReceiverFtpPassword);
        s.passive = 1;
        s.port = static_cast<std::uint16_t>(receivers.ftpPort);
        if (web)
            std::snprintf(s.baseUrl, sizeof s.baseUrl, "http://%s:%d/demo", kReceiverHost,
                          receivers.httpPort);
        return s;
    };
    const FtpSite sites[] = {site(true), site(false)};
    const std::string dataFolder = suiteFolder + "/" + kDataFolderName;
    // The list goes in the DATA folder of the given suite folder, which WriteDemoSuite makes
    // first.
    if (!WriteFtpSiteList(dataFolder, sites))
        return Fail(error, "cannot write the FTP site list in " + dataFolder);
    return true;
}

// Each line holds name, password, user number and four 0/1 rights, separated by tabs; users is
// appended to, not cleared.
bool ParseUsers(const std::string& source, std::vector<DemoUser>& users, std::string* error) {
    std::istringstream in(source);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // A trailing CR is stripped, so files with CRLF line ends parse too.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Line numbers in messages count the blank and '#' lines skipped here.
        if (line.empty() || line.front() == '#') continue;
        const std::vector<std::string> f = Fields(line);
        DemoUser u;
        bool ok = f.size() == 4 && !f[0].empty() && !f[1].empty() && f[3].size() == 4 &&
                  f[3].find_first_not_of("01") == std::string::npos;
        if (ok) {
            // The number field must be all digits with nothing after them, so "12a" and "" are
            // rejected, as is anything outside 1 to 255.
            const auto [ptr, ec] = std::from_chars(f[2].data(), f[2].data() + f[2].size(), u.userNumber);
            ok = ec == std::errc() && ptr == f[2].data() + f[2].size() && u.userNumber >= 1 &&
                 u.userNumber <= 255;
        }
        if (!ok)
            return Fail(error, "line " + std::to_string(lineNumber) +
                                   ": expected name, password, number 1-255, four 0/1 rights");
        u.name = f[0];
        u.password = f[1];
        u.programRights = f[3];
        users.push_back(std::move(u));
    }
    // A source with only blank or comment lines fails here.
    if (users.empty()) return Fail(error, "no users");
    return true;
}

const std::vector<DemoSite>& DemoSites() {
    // Built once on first call and shared by every caller afterwards.
    static const std::vector<DemoSite> kSites = {
        {"0001", "001", "Northgate Reservoir", 56, 1, 0, "", "", 4},
        // The logger wakes on a call to its own line, then is called again.
        {"0001", "002", "Hill Street PRV", 56, 0, 1, kModemSiteNumber, kModemSiteNumber, 4},
        {"0002", "001", "River Crossing", 14, 3, 0, "07700900123", "", 4},
        // The logger's own number names its command files.
        {"0002", "002", "Industrial Estate", 12, 6, 0, "07700900456", "", 4},
        // Radio, so that its logger has a port of its own beside the cable site's.
        {"0003", "001", "Old Town Pumps", 3, 4, 0, "", "", 7},
    };
    return kSites;
}

bool LinkPort(const std::string& folder, int port, const std::string& device, std::string* error) {
    const std::string link = folder + "/ports/com" + std::to_string(port);
    // Any old entry is removed first, and its result is ignored, so a missing link is no error;
    // port 2 gives folder/ports/com2.
    unlink(link.c_str());
    if (symlink(device.c_str(), link.c_str()) != 0)
        return Fail(error, "cannot link " + link + ": " + std::strerror(errno));
    return true;
}

// The units files, one for each units setting: the names and factors in which the editor shows
// the channels' values.
bool CopyUnitFiles(const DemoSuiteOptions& o, std::string* error) {
    // Stops at the first file that fails, with CopyText's message left in error.
    for (const char* name : CUnitFiles::kFileNames)
        if (!CopyText(o.resource + "/demo/" + name, o.folder + "/" + name, error)) return false;
    return true;
}

bool WriteDemoSuite(const DemoSuiteOptions& o, std::string* error) {
    std::error_code ec;
    // The folders come first: DATA/allusers and ports must exist before any writer or LinkPort
    // puts files in them.
    fs::create_directories(o.folder, ec);
    const std::string dataFolder = o.folder + "/" + kDataFolderName;
    fs::create_directories(dataFolder + "/allusers", ec);
    fs::create_directories(o.folder + "/ports", ec);
    if (ec) return Fail(error, "cannot make the suite folders: " + ec.message());

    const SuiteConfigRecord defaults = ConfigDefaults(o);
    // The chain stops at the first false, so later files are not written; WriteConfig and
    // WriteSites read the same defaults.
    return WriteWords(o, error) && WriteConfig(o, defaults, dataFolder, error) && WriteUsers(o, error) &&
           WriteSites(o, defaults, dataFolder, error) && WriteLists(dataFolder, error) &&
           WritePictures(o, error) &&
           CopyText(o.resource + "/demo/techsprt.txt", o.folder + "/techsprt.txt", error) &&
           CopyText(o.resource + "/demo/help.txt", o.folder + "/" + kHelpFileName, error) &&
           CopyUnitFiles(o, error) && WritePollingStandIn(o, error) &&
           WriteDemoFtpSites(o.folder, o.receivers, error);
}

}  // namespace demo
