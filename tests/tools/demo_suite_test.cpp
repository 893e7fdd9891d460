// The demo suite written by mkdemosuite, read back with the program's own readers.
#include "demo_suite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "editor/combo_fillers.h"
#include "editor/link_dialog.h"
#include "editor/port_choice.h"
#include "editor/site_settings.h"
#include "editor/telephone_pages.h"
#include "logger/alarm_config.h"
#include "logger/profile_builder.h"
#include "logger/session_records.h"
#include "logger/unit_files.h"
#include "platform/le_bytes.h"
#include "sharedfiles/record_file.h"
#include "shell/help_document.h"
#include "shell/splash_dialog.h"
#include "suite/config_file.h"
#include "suite/dib_bitmap_decode.h"
#include "suite/logger_setup_record.h"
#include "suite/logger_type_table.h"
#include "suite/office_names.h"
#include "suite/password_file.h"
#include "suite/phone_book.h"
#include "suite/record_store.h"
#include "suite/site_folders.h"
#include "suite/suite_config.h"
#include "suite/user_session.h"
#include "suite/word_table.h"
#include "suite_writers.h"
#include "suitelibs/logger_db_catalog.h"
#include "support/fake_dialog_view.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes a folder the working folder for a scope.
class InFolder {
public:
    explicit InFolder(const std::string& folder) : saved_(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(saved_); }

private:
    fs::path saved_;
};

// One suite for the whole file: writing it hashes two passwords.
class DemoSuiteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = new vt_test::ScratchFolder(false, "vt_demo");
        folder_ = scratch_->Path().string() + "/suite";
        demo::DemoSuiteOptions o;
        o.folder = folder_;
        o.resource = std::string(VT_SOURCE_DIR) + "/res";
        o.now = kNow;  // a fixed logger-clock time, so the logged data are the same each run
        std::string error;
        ASSERT_TRUE(demo::WriteDemoSuite(o, &error)) << error;
    }
    static void TearDownTestSuite() {
        delete scratch_;
        scratch_ = nullptr;
    }
    static std::string Data() { return folder_ + "/DATA"; }
    static constexpr std::int64_t kNow = 1'765'000'000;  // 6 December 2025, 05:46:40

    static vt_test::ScratchFolder* scratch_;
    static std::string folder_;
};
vt_test::ScratchFolder* DemoSuiteTest::scratch_ = nullptr;
std::string DemoSuiteTest::folder_;

TEST_F(DemoSuiteTest, WordListsLoadWholeInTheChosenLanguage) {
    // As start-up loads them: from the current folder, with "default.lan" beside them.
    InFolder enter(folder_);
    CWordTable table;
    table.SetProgramFolder("");
    table.LoadWordFiles(kProgramWordLists);
    for (const WordListEntry& l : kProgramWordLists)
        EXPECT_EQ(table.LoadWordFile(nullptr, l.name, l.first, l.count), CWordTable::kLoaded) << l.name;

    char language[100] = {};
    char extension[5] = {};
    ASSERT_TRUE(CWordTable::ParseLanguageChoice(
        std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(ReadFile(folder_ + "/default.lan").data()),
            CWordTable::kLanguageRecordSize),
        language, extension));
    EXPECT_STREQ(language, "English");
    EXPECT_STREQ(extension, "eng");

    for (int n = 0; n < 1054; ++n) EXPECT_STRNE(table.GetWord(n), CWordTable::kMissingWord) << "word " << n;
    struct Case {
        int number;
        const char* text;
    };
    const Case cases[] = {
        {0, "OK"},                            // general list, first record
        {5, "File"},                          // the menu mnemonic '&' is removed
        {874, "Location Select...\tCtrl+O"},  // program list; "<TAB>" becomes a tab
        {788, "Vantrel"},                     // first record of the program's list
        {2, "[word 2]"},                      // a number without text
        {787, "[word 787]"},                  // last record of the general list
        {1053, "Low Total"},                  // last record of the program's list
        {875, "[word 875]"},                  // a number without text in the program's list
        {747, "You do not have the right to run this program."},
    };
    for (const Case& c : cases) EXPECT_STREQ(table.GetWord(c.number), c.text) << "word " << c.number;
}

TEST(WordSourceTest, RefusesMalformedLinesAndSkipsComments) {
    struct Case {
        const char* source;
        bool ok;
        const char* fault;
    };
    const Case cases[] = {
        {"# comment\r\n\r\n3\tThree\r\n", true, ""},
        {"12 no tab\n", false, "line 1: no word number and tab"},
        {"x1\tText\n", false, "line 1: no word number and tab"},
        {"1\tOne\n1054\tToo far\n", false, "line 2: word number out of range"},
        {"-1\tNegative\n", false, "line 1: word number out of range"},
        {"7\tSeven\n7\tAgain\n", false, "line 2: word number given twice"},
    };
    for (const Case& c : cases) {
        std::map<int, std::string> words;
        std::string error;
        EXPECT_EQ(demo::ParseWordSource(c.source, 1054, words, &error), c.ok) << c.source;
        EXPECT_EQ(error, c.fault) << c.source;
    }
    std::map<int, std::string> words;
    ASSERT_TRUE(demo::ParseWordSource("3\tThree\n", 1054, words, nullptr));
    EXPECT_EQ(words.at(3), "Three");
}

TEST_F(DemoSuiteTest, ConfigurationNamesTheDataFolderShortSplashAndPorts) {
    SuiteConfigRecord record;
    ASSERT_EQ(ReadSuiteConfigFile(record, folder_ + "/" + kConfigFileName, 3), 1);
    EXPECT_EQ(record.Text(SuiteConfigRecord::dataFolder), Data());
    EXPECT_EQ(record.Text(SuiteConfigRecord::logonPath), folder_);
    EXPECT_EQ(record.U8(SuiteConfigRecord::shortSplash), 1);
    EXPECT_EQ(record.U8(SuiteConfigRecord::helpPaneShown), 1);
    EXPECT_EQ(record.I32(SuiteConfigRecord::waitStepSeconds), 5);  // after a wake-up call
    EXPECT_EQ(record.I32(SuiteConfigRecord::carrierWaitSeconds), 45)
        << "the rest of its group keeps the defaults";
    EXPECT_EQ(record.Span(SuiteConfigRecord::portChoiceA)[0], 0);  // cable: COM1
    EXPECT_EQ(record.Span(SuiteConfigRecord::portChoiceB)[0], 1);  // modem: COM2
    EXPECT_EQ(record.Span(SuiteConfigRecord::portChoiceG)[0], 2);  // radio: COM3

    // The whole configuration, as start-up loads it, passes the database check.
    InFolder enter(folder_);
    CSuiteConfig config;
    config.Load();
    EXPECT_TRUE(config.IsLoaded());
    EXPECT_EQ(config.GetRecord().Text(SuiteConfigRecord::dataFolder), Data());
    // A group the file leaves out keeps its default.
    EXPECT_EQ(config.GetRecord().Text(SuiteConfigRecord::servers.At(5, 0, 303)), kSuiteServiceUrl);
    EXPECT_TRUE(config.CheckDatabaseVersion(nullptr));
    EXPECT_EQ(config.GetZoneIdLength(), 4);
    EXPECT_EQ(config.GetLocationIdLength(), 3);
}

TEST_F(DemoSuiteTest, UsersLogOnWithTheirPasswordsAndGetTheirRights) {
    struct Case {
        const char* name;
        const char* password;
        int number;
        std::uint8_t rights[4];  // download, upload, stored configurations, start
    };
    const Case cases[] = {
        {"demo", "vantrel-demo", 1, {1, 1, 1, 1}},
        {"viewer", "viewer-demo", 2, {1, 0, 1, 1}},
    };
    const std::string file = ReadFile(folder_ + "/" + GetPasswordFileName());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUserSession session;
        password_file::Record user{};
        password_file::Record group{};
        ASSERT_EQ(session.FindUser(folder_.c_str(), c.name, user, group), CUserSession::kUserFound);
        EXPECT_TRUE(CheckUserPassword(user, c.password));
        EXPECT_FALSE(CheckUserPassword(user, "wrong"));
        const auto hash = password_file::ParsePasswordHash(
            vt::le::Text(user, password_file::kPassword, password_file::kPasswordSize));
        ASSERT_TRUE(hash.has_value());
        EXPECT_EQ(hash->rounds, password_file::kRounds) << "the demo suite keeps the program's own count";
        EXPECT_EQ(file.find(c.password), std::string::npos) << "the password is stored in the clear";
        EXPECT_EQ(user[password_file::kUserNumber], c.number);

        ASSERT_EQ(session.LoadRights(folder_.c_str(), c.number), 1);
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(session.HasRight(CUserSession::kThisModule, r), c.rights[r]) << r;
        EXPECT_EQ(session.HasRight(CUserSession::kThisModule, 4), 0);  // beyond the module's four flags
        EXPECT_EQ(session.HasRight(4, 9), 1);                          // another program's last right
    }
    // The logon is required.
    InFolder enter(folder_);
    CUserSession session;
    g_userSession = &session;
    EXPECT_TRUE(IsLogonRequired());
    g_userSession = nullptr;
}

TEST(DemoUsersTest, RefusesMalformedLines) {
    const char* const bad[] = {
        "demo\tpw\t1\n",          // three fields
        "demo\tpw\tone\t1111\n",  // number not a number
        "demo\tpw\t0\t1111\n",    // number out of range
        "demo\tpw\t256\t1111\n",  // number out of range
        "demo\tpw\t1\t111\n",     // three rights
        "demo\tpw\t1\t11x1\n",    // a right that is not 0 or 1
        "\tpw\t1\t1111\n",        // no name
        "demo\t\t1\t1111\n",      // no password
        "# only a comment\n",     // no users
    };
    for (const char* source : bad) {
        std::vector<demo::DemoUser> users;
        std::string error;
        EXPECT_FALSE(demo::ParseUsers(source, users, &error)) << source;
        EXPECT_FALSE(error.empty()) << source;
    }
    std::vector<demo::DemoUser> users;
    ASSERT_TRUE(demo::ParseUsers("# users\r\nann\tp w\t7\t1010\r\n", users, nullptr));
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].name, "ann");
    EXPECT_EQ(users[0].password, "p w");
    EXPECT_EQ(users[0].userNumber, 7);
    EXPECT_EQ(users[0].programRights, "1010");
}

TEST_F(DemoSuiteTest, LoggerDatabaseHoldsEverySiteWithItsFolderAndLoggedData) {
    std::set<int> families;
    for (const demo::DemoSite& site : demo::DemoSites()) {
        const std::string key = std::string(site.zone) + site.location;
        SCOPED_TRACE(key);
        std::string zone = site.zone;
        std::string location = site.location;
        LoggerSetupRecord record;
        ASSERT_EQ(FindSiteRecord(zone, location, &record, Data().c_str(), SiteIdLengths{4, 3}), 0);
        EXPECT_EQ(record.bytes[LoggerSetupRecord::kTypeCode], site.loggerType);
        EXPECT_EQ(record.bytes[LoggerSetupRecord::kConnectionType], site.connectionType);
        EXPECT_EQ(record.bytes[LoggerSetupRecord::kDialMode], site.dialMode);
        EXPECT_STREQ(reinterpret_cast<const char*>(&record.bytes[LoggerSetupRecord::kTelephone]),
                     site.telephone);
        EXPECT_STREQ(reinterpret_cast<const char*>(&record.bytes[LoggerSetupRecord::kPagerNumber]),
                     site.pager);
        // The location's name as the location chooser lists it, whole.
        EXPECT_EQ(
            vt::le::Text(record.bytes, LoggerSetupRecord::kPollingGroup + LoggerSetupRecord::kPollingName,
                         LoggerSetupRecord::kPollingGroupSize - LoggerSetupRecord::kPollingName),
            std::string_view(site.name));
        families.insert(FindLoggerTypeRow(site.loggerType).family);

        std::string folder;
        BuildSiteFolderPathIn(Data(), &zone, location, site.name, folder, SiteIdLengths{4, 3});
        int number = 0;
        std::uint8_t parts[16] = {};
        FindNewestDataFileSet('A', folder, number, parts);
        EXPECT_EQ(number, 1);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(parts[i], i < site.channels ? 1 : 0) << "channel " << i + 1;

        CRecordFile file;
        std::int32_t total = 0;
        EXPECT_EQ(file.GetSeriesSize((folder + "/A0001001.01D").c_str(), 4, &total), 1);
        EXPECT_EQ(total, 14 * 96 * 2);  // two weeks of quarter-hour 16-bit values
    }
    EXPECT_GE(families.size(), 4u) << "the sites should show different logger families";

    // A key that the database does not hold is not found, and no folder is made for it.
    std::string zone = "0009";
    std::string location = "009";
    EXPECT_EQ(FindSiteRecord(zone, location, nullptr, Data().c_str(), SiteIdLengths{4, 3}), 255);
}

TEST_F(DemoSuiteTest, TheProfileImportFindsAWholeDayOnTheDayTheSuiteIsWritten) {
    // The import proposes today's date and imports from its midnight; without a data viewer the
    // user types the site's identity (zone and location) and the data file of a channel.
    const std::int64_t today = kNow / 86400 * 86400;
    for (const demo::DemoSite& site : demo::DemoSites()) {
        const std::string identity = std::string(site.zone) + site.location;
        SCOPED_TRACE(identity);
        CAlarmConfig model;
        model.ApplyLoggerType(site.loggerType, 0);
        model.SetSite(site.zone, nullptr, site.location, nullptr);
        const int points = model.GetProfileFamily() == 1 ? 96 : model.GetProfileFamily() == 3 ? 8 : 24;
        for (const auto& [align, whole] : {std::pair{today, true}, std::pair{today + 86400, false}}) {
            SCOPED_TRACE(whole ? "today" : "tomorrow");
            CAlarmConfig imported;
            imported.CopyFrom(model);
            const int taken = ImportProfilesFromSiteData(imported, 0, identity.c_str(), "A0001001.01D", align,
                                                         1, 0, Data().c_str());
            if (!whole) {
                EXPECT_EQ(taken, 0) << "the data end with the day the suite is written";
                continue;
            }
            EXPECT_GT(taken, 0);
            const float* curve = imported.GetLowerProfile(0, 0);
            ASSERT_NE(curve, nullptr);
            for (int p = 0; p < points; ++p) EXPECT_GT(curve[p], 0.0f) << "point " << p;
        }
    }
}

TEST_F(DemoSuiteTest, OfficeNamesAndPhoneBookRead) {
    COfficeNames offices(Data().c_str());
    // Each zone of the logger database has its office, named by the zone id.
    std::set<std::string> zones;
    for (const demo::DemoSite& site : demo::DemoSites()) zones.insert(site.zone);
    for (int i = 0; i < static_cast<int>(zones.size()); ++i)
        EXPECT_TRUE(zones.count(std::string(offices.FirstText(i)))) << i;
    EXPECT_EQ(offices.SecondText(2), "Old Town District");
    EXPECT_EQ(offices.FirstText(static_cast<int>(zones.size())), "");

    CPhoneBook book(Data().c_str());
    EXPECT_EQ(book.Name(0), "01632960001");
    EXPECT_EQ(book.Text(0), "Control Room");
    EXPECT_EQ(book.Entry(1).value, 2);
    EXPECT_EQ(book.SecondText(2), "Ask for the shift lead");
    EXPECT_EQ(book.Name(3), "");
    // The telephone page takes an entry's first field as the number: each one the book holds
    // fits a telephone slot as the number dialog and the model check it.
    CAlarmConfig model;
    for (int n = 0; n < CPhoneBook::kEntryCount && !book.Name(n).empty(); ++n) {
        const std::string number(book.Name(n));
        EXPECT_LE(number.size(), static_cast<std::size_t>(CTelephoneNumberDlg::kMaxNumber)) << number;
        EXPECT_TRUE(model.SetTelephoneNumber(0, number.c_str())) << "not a number: " << number;
    }
}

// A site of the written logger database as the program loads a chosen site.
struct LoadedSite {
    std::string key;
    SessionRecord session{};
};

std::vector<LoadedSite> LoadEverySite(const std::string& dataFolder) {
    std::vector<LoadedSite> sites;
    CLoggerDbCatalog catalog(dataFolder);
    EXPECT_TRUE(catalog.Valid());
    for (const CLoggerDbCatalog::Entry& entry : catalog.Entries()) {
        const std::string zone = entry.key.substr(0, 4);
        const std::string location = entry.key.substr(4);
        LoadedSite site{entry.key, {}};
        CAlarmConfig model;
        EXPECT_TRUE(editor::LoadSiteSettings(model, site.session, dataFolder.c_str(), zone.c_str(), "",
                                             location.c_str(), ""))
            << entry.key;
        sites.push_back(site);
    }
    return sites;
}

// The port (1 = COM1) a site's download takes, or 0 for a link that uploads without a port.
int PortOf(const SuiteConfigRecord& config, const SessionRecord& s) {
    if (!editor::PortIndexFor(config, editor::SessionFlow::Upload, s.connectionType)) return 0;
    return editor::PortIndexFor(config, editor::SessionFlow::Download, s.connectionType).value_or(-1) + 1;
}

TEST_F(DemoSuiteTest, EachSiteOffersItsStoredLink) {
    // The connection list of the link dialogs, filled for each site's logger type in the
    // suite's own words: a link the type does not offer would silently become the first one the
    // type offers (and OK would then look for a port the suite has not set up).
    struct Case {
        const char* key;
        const char* link;
        int port;  // 1 = COM1; 0: sent without a port
    };
    const Case cases[] = {
        {"0001001", "Direct Cable", 1},   // Northgate Reservoir
        {"0001002", "Dial-up Modem", 2},  // Hill Street PRV
        {"0002001", "SMS", 0},            // River Crossing
        {"0002002", "Internet", 0},       // Industrial Estate
        {"0003001", "Radio", 3},          // Old Town Pumps
    };
    InFolder enter(folder_);
    CWordTable words;
    words.SetProgramFolder("");
    words.LoadWordFiles(kProgramWordLists);
    g_wordTable = &words;
    SuiteConfigRecord config;
    ASSERT_EQ(ReadSuiteConfigFile(config, folder_ + "/" + kConfigFileName, 3), 1);

    const std::vector<LoadedSite> sites = LoadEverySite(Data());
    ASSERT_EQ(sites.size(), std::size(cases));
    for (std::size_t i = 0; i < sites.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.key);
        ASSERT_EQ(sites[i].key, c.key);
        SessionRecord s = sites[i].session;
        auto view = vt_test::FakeDialogView::FromTemplate("configuration_dlg.xrc");
        editor::FillConnectionTypeCombo(view, editor::CLinkDialog::kConnectionCombo, s.loggerType,
                                        s.connectionType, s.dialMode);
        EXPECT_EQ(s.connectionType, sites[i].session.connectionType) << "the type does not offer the link";
        EXPECT_EQ(s.dialMode, sites[i].session.dialMode);
        const int selected = view.GetSelection(editor::CLinkDialog::kConnectionCombo);
        EXPECT_EQ(view.GetItemText(editor::CLinkDialog::kConnectionCombo, selected), c.link);
        EXPECT_EQ(PortOf(config, s), c.port);
        // Remote programming goes only to a logger with a number: the upload options ask for it.
        if (c.port == 0) {
            EXPECT_NE(RecordText(s.loggerNumber), "") << "no logger number";
        }
    }
    g_wordTable = nullptr;
}

// A simulated logger that scripts/run starts: its port, type and options.
struct Simulator {
    int port = 0;
    int type = -1;
    bool modem = false;
    std::string number;
    std::string key;  // zone + location when the script names the site
};

std::vector<Simulator> SimulatorsOfRunScript() {
    std::string script = ReadFile(std::string(VT_SOURCE_DIR) + "/scripts/run");
    for (std::size_t at; (at = script.find("\\\n")) != std::string::npos;) script.erase(at, 2);
    std::vector<Simulator> sims;
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("tools/loggersim\"") == std::string::npos || line.find("--link") == std::string::npos)
            continue;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) {
            word.erase(std::remove(word.begin(), word.end(), '"'), word.end());
            w.push_back(word);
        }
        Simulator sim;
        std::string zone, location;
        for (std::size_t i = 0; i + 1 < w.size(); ++i) {
            if (w[i] == "--link" && w[i + 1].find("ports/com") != std::string::npos)
                sim.port = std::atoi(w[i + 1].c_str() + w[i + 1].find("ports/com") + 9);
            if (w[i] == "--type") sim.type = std::atoi(w[i + 1].c_str());
            if (w[i] == "--number") sim.number = w[i + 1];
            if (w[i] == "--zone") zone = w[i + 1];
            if (w[i] == "--location") location = w[i + 1];
        }
        sim.modem = std::find(w.begin(), w.end(), "--modem") != w.end();
        if (!zone.empty() && !location.empty()) sim.key = zone + location;
        sims.push_back(sim);
    }
    return sims;
}

TEST_F(DemoSuiteTest, TheRunScriptsSimulatedLoggersAnswerAsTheSitesOnTheirPortsName) {
    InFolder enter(folder_);
    SuiteConfigRecord config;
    ASSERT_EQ(ReadSuiteConfigFile(config, folder_ + "/" + kConfigFileName, 3), 1);
    const std::vector<LoadedSite> sites = LoadEverySite(Data());
    const std::vector<Simulator> sims = SimulatorsOfRunScript();
    ASSERT_FALSE(sims.empty()) << "no simulated logger found in scripts/run";
    // A port is one terminal: a second simulator linked to it would take the first one's place.
    std::set<int> ports;
    for (const Simulator& sim : sims)
        EXPECT_TRUE(ports.insert(sim.port).second) << "two simulated loggers on COM" << sim.port;
    for (const Simulator& sim : sims) {
        SCOPED_TRACE("the simulated logger on COM" + std::to_string(sim.port));
        // The sites this logger can stand for: those on its port (the one the script names).
        bool answered = false;
        for (const LoadedSite& site : sites) {
            const SessionRecord& s = site.session;
            if (PortOf(config, s) != sim.port || (!sim.key.empty() && site.key != sim.key)) continue;
            const bool dialled = s.connectionType == 0 && s.dialMode != 0;
            answered = answered || (s.loggerType == sim.type && dialled == sim.modem &&
                                    (!dialled || sim.number == RecordText(s.telephone)));
        }
        EXPECT_TRUE(answered) << "no site on COM" << sim.port << " has logger type " << sim.type
                              << (sim.modem ? " behind a modem answering " + sim.number : std::string());
    }
    // Every site that the program reaches through a port finds there a simulated logger of its
    // own type, behind a modem that answers its number when the site is dialled.
    for (const LoadedSite& site : sites) {
        const SessionRecord& s = site.session;
        const int port = PortOf(config, s);
        if (port == 0) continue;
        const bool dialled = s.connectionType == 0 && s.dialMode != 0;
        const bool served = std::any_of(sims.begin(), sims.end(), [&](const Simulator& sim) {
            return sim.port == port && sim.type == s.loggerType && sim.modem == dialled &&
                   (!dialled || sim.number == RecordText(s.telephone)) &&
                   (sim.key.empty() || sim.key == site.key);
        });
        EXPECT_TRUE(served) << site.key << " (logger type " << int{s.loggerType} << ") on COM" << port
                            << " finds no simulated logger of its type there";
    }
    // Every number a dialled site calls (with a wake-up call first, that number too) is answered.
    for (const LoadedSite& site : sites) {
        const SessionRecord& s = site.session;
        if (s.connectionType != 0 || s.dialMode == 0) continue;
        std::vector<std::string_view> numbers{RecordText(s.telephone)};
        if (s.dialMode == kDialModem) numbers.push_back(RecordText(s.pager));
        for (std::string_view number : numbers) {
            const bool reached = std::any_of(sims.begin(), sims.end(), [&](const Simulator& sim) {
                return sim.modem && sim.port == PortOf(config, s) && sim.number == number;
            });
            EXPECT_TRUE(reached) << site.key << " dials \"" << number << "\" and nothing answers";
        }
    }
}

TEST_F(DemoSuiteTest, PicturesDecodeWithWaterAtTheBottom) {
    struct Case {
        const char* name;
        std::int32_t width;
        std::int32_t height;
    };
    const Case cases[] = {{"splash.bmp", 360, 140}, {"mainlogo.bmp", 180, 70}, {"helpbarlogo.bmp", 25, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = ReadFile(folder_ + "/" + c.name);
        DibImage image;
        ASSERT_TRUE(DecodeDibFile(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), image));
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        // Top row: pale sky (red high); bottom row: deep water (red low, blue high).
        const std::uint8_t* top = image.rgb.data();
        const std::uint8_t* bottom =
            image.rgb.data() + (static_cast<std::size_t>(c.height) - 1) * c.width * 3;
        EXPECT_GT(top[0], 150);
        EXPECT_LT(bottom[0], 50);
        EXPECT_GT(bottom[2], 200);
    }
}

TEST_F(DemoSuiteTest, HelpAndSupportTextsReadAsTheShellReadsThem) {
    CHelpDocument help;
    ASSERT_TRUE(help.Parse(ReadFile(folder_ + "/Vantrel Help.eng")));
    ASSERT_GE(help.Index().size(), 5u);
    EXPECT_EQ(help.Index().front().title, "Welcome");
    const auto rows = help.Search("simulated");
    ASSERT_TRUE(rows.has_value());
    EXPECT_GE(CHelpDocument::FirstMatchRow(*rows), 0);

    InFolder enter(folder_);
    CTechSupportDlg support;
    EXPECT_EQ(support.SupportText().rfind("Vantrel demo suite\r\n", 0), 0u);
}

// Every units setting finds its file in the suite, and the quantities of the simulated loggers'
// channels (flow and pressure) have a unit there, so that no channel reads "Flow - ".
TEST_F(DemoSuiteTest, EveryUnitsSettingNamesTheUnitsOfFlowAndPressure) {
    const CUnitFiles files(folder_);
    for (int kind = 0; kind < 3; ++kind) {
        for (int code : {1, 2}) {
            SCOPED_TRACE("units setting " + std::to_string(kind) + ", quantity " + std::to_string(code));
            ChannelUnits units;
            UnitExtraRecord extra;
            LoadChannelUnits(code, files.GetPath(kind), folder_, units, extra);
            EXPECT_FALSE(units.Name().empty());
            EXPECT_GT(units.Factor(), 0.0f);
        }
    }
}

TEST_F(DemoSuiteTest, PollingStandInNotesTheUserButNeverThePassword) {
    const std::string program = folder_ + "/POLLEX.EXE";
    struct stat st {};
    ASSERT_EQ(stat(program.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(program.c_str(), program.c_str(), "username=demo", "password=s3cret-Value", nullptr);
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string log = ReadFile(folder_ + "/pollex-standin.log");
    EXPECT_NE(log.find("started by demo"), std::string::npos) << log;
    EXPECT_EQ(log.find("s3cret-Value"), std::string::npos) << log;
}

TEST_F(DemoSuiteTest, PortLinkPointsAtTheDeviceAndIsReplaced) {
    std::string error;
    ASSERT_TRUE(demo::LinkPort(folder_, 1, "/dev/null", &error)) << error;
    ASSERT_TRUE(demo::LinkPort(folder_, 1, "/dev/zero", &error)) << error;
    EXPECT_EQ(fs::read_symlink(folder_ + "/ports/com1"), "/dev/zero");
    EXPECT_FALSE(demo::LinkPort(folder_ + "/no-such-folder", 1, "/dev/null", &error));
    EXPECT_NE(error.find("cannot link"), std::string::npos);
}

}  // namespace
