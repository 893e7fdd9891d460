// A write that runs out of room must leave the file as it was, on every branch: the record file
// written in place because its folder takes no new names, the suite configuration's logon path,
// the keyed record file, and a file with a second name (a hard link), which is written in place
// so that both names see the new data. Each case runs on a small tmpfs of its own, filled to
// every amount of room from none to more than the write needs, in a child process without
// capabilities so that the folder's mode 0555 really refuses. Each write that fails says so in
// "FileErrors.txt", with the full disk as its cause; one that succeeds says nothing there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sharedfiles/keyed_record_file.h"
#include "sharedfiles/record_file.h"
#include "suite/config_file.h"
#include "suite/record_fixtures.h"
#include "suite/suite_config.h"
#include "support/private_disk.h"
#include "support/record_lists.h"

using rectest::B;
using rectest::Bytes;
using rectest::KeyedImage;
using rectest::TaggedImage;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kDiskBytes = 1 << 20;
// Room beyond what a write needs, byte by byte and then page by page, so that every case also
// ends in successes, even a write that makes a whole new copy of the file.
constexpr std::size_t kExtraRoom = 64;
constexpr std::size_t kExtraPages = 3;
// Past the first page of room and short of the last bytes before the write fits, a write is
// cut in the middle of the same record's data whatever the room: there the room grows in steps
// of a prime number of bytes, which still land on every part of a page.
constexpr std::size_t kMiddleStep = 61;

Bytes Filled(std::size_t n, char c) {
    return Bytes(n, static_cast<std::uint8_t>(c));
}

Bytes Text(std::string_view text, std::size_t size) {
    Bytes b(size, 0);
    std::memcpy(b.data(), text.data(), std::min(text.size(), size));
    return b;
}

// One record of a write or of a file.
using Rec = vt_test::TaggedRecord;

// A record file: a padding record of `pad` bytes first (it sets where the file's last page
// ends), then the records.
Bytes RecordFile(std::size_t pad, const std::vector<Rec>& records) {
    TaggedImage image;
    image.Record(9, 9, Filled(pad, 'p'));
    for (const Rec& r : records) image.Record(r.type, r.tag, r.data);
    return image.Finish();
}

// Writes records through the record file's list writer.
bool WriteRecords(const std::string& path, std::vector<Rec> records, std::uint8_t replace) {
    return vt_test::WriteTaggedRecords(path, std::move(records), replace);
}

bool RecordFileReads(const std::string& path) {
    RecordRequest none;
    CRecordFile file;
    return file.ReadRecords(path.c_str(), &none) == 0;
}

struct SweepCase {
    const char* legend;
    const char* fileName;
    std::function<Bytes(std::size_t pad)> before;  // the file before the write
    std::function<Bytes(std::size_t pad)> after;   // the file after a write that succeeded
    std::function<bool(const std::string& path)> write;
    // Whether the file after a successful write reads back through the program's own reader.
    std::function<bool(const std::string& path)> readsBack;
    bool refuseFolder;  // the folder takes no new names (mode 0555)
    bool secondName;    // the file has a second name in its folder
};

const std::string kNewLogonPath = "/home/office/logon/after";

std::vector<SweepCase> Cases() {
    const std::vector<Rec> two = {{5, 1, B("keep")}, {6, 2, B("old")}};
    const Rec deletedOld{0xFF, 2, B("old")};
    auto recordCase = [](const char* legend, std::vector<Rec> before, std::vector<Rec> write,
                         std::uint8_t replace, std::vector<Rec> after, bool secondName) {
        return SweepCase{
            legend,
            "ALRM0001.dat",
            [before](std::size_t pad) { return RecordFile(pad, before); },
            [after](std::size_t pad) { return RecordFile(pad, after); },
            [write, replace](const std::string& path) { return WriteRecords(path, write, replace); },
            RecordFileReads,
            !secondName,
            secondName};
    };
    std::vector<SweepCase> cases = {
        recordCase("a record replaced by a longer one", two, {{6, 2, Filled(300, 'n')}}, 1,
                   {two[0], deletedOld, {6, 2, Filled(300, 'n')}}, false),
        recordCase("a record appended at the end", two, {{7, 3, Filled(500, 'a')}}, 0,
                   {two[0], two[1], {7, 3, Filled(500, 'a')}}, false),
        recordCase("a record larger than the stream buffer", two, {{6, 2, Filled(10000, 'L')}}, 1,
                   {two[0], deletedOld, {6, 2, Filled(10000, 'L')}}, false),
        recordCase("several records, one of the same length",
                   {{5, 1, B("keep")}, {6, 2, B("old")}, {6, 3, B("same")}, {6, 4, B("x")}},
                   {{6, 2, B("new")}, {6, 3, Filled(200, 'b')}, {6, 4, Filled(100, 'c')}, {6, 5, B("added")}},
                   1,
                   {{5, 1, B("keep")},
                    {6, 2, B("new")},
                    {0xFF, 3, B("same")},
                    {0xFF, 4, B("x")},
                    {6, 3, Filled(200, 'b')},
                    {6, 4, Filled(100, 'c')},
                    {6, 5, B("added")}},
                   false),
        recordCase("a file with a second name", two, {{6, 2, Filled(300, 'h')}}, 1,
                   {two[0], deletedOld, {6, 2, Filled(300, 'h')}}, true),
    };

    // The logon path of the suite configuration, stored by another program in a shorter record.
    const Rec shortLogon{64, 40, Text("/home/office/logon/before", 100)};
    cases.push_back(SweepCase{
        "the logon path of the suite configuration", kConfigFileName,
        [shortLogon](std::size_t pad) {
            return RecordFile(pad, {{64, 19, {60}}, shortLogon});
        },
        [shortLogon](std::size_t pad) {
            return RecordFile(pad, {{64, 19, {60}},
                                    {0xFF, 40, shortLogon.data},
                                    {64, 40, Text(kNewLogonPath, SuiteConfigRecord::logonPath.size)}});
        },
        [](const std::string& path) {
            const std::string folder = fs::path(path).parent_path().string();
            CSuiteConfig config(ComPortSources{folder, folder});
            return config.SaveLogonPath(kNewLogonPath.c_str(), folder.c_str());
        },
        [](const std::string& path) {
            const std::string folder = fs::path(path).parent_path().string();
            CSuiteConfig config(ComPortSources{folder, folder});
            return config.ReadConfigFile(folder.c_str()) == 1 &&
                   config.GetRecord().Text(SuiteConfigRecord::logonPath) == kNewLogonPath;
        },
        true, false});

    // A request of the polling program's file, of a length no stored record has.
    auto keyed = [](std::size_t pad) {
        return KeyedImage().Record(0, Filled(pad, 'p')).Record(0, B("AAAA")).Record(1, B("fff"));
    };
    cases.push_back(SweepCase{
        "a keyed record appended", "remoterequest.001",
        [keyed](std::size_t pad) { return keyed(pad).Bytes_(); },
        [keyed](std::size_t pad) { return keyed(pad).Record(0, Filled(364, 'R')).Bytes_(); },
        [](const std::string& path) {
            CKeyedRecordFile file(path.c_str(), nullptr, nullptr);
            Bytes request = Filled(364, 'R');
            return file.WriteRecord(request.data(), static_cast<std::int32_t>(request.size()), 0) == 1;
        },
        nullptr, true, false});
    return cases;
}

// What one case's sweep gave.
struct Tally {
    int levels = 0;
    int failed = 0;
    int succeeded = 0;
    int changedAfterFailure = 0;
    int wrongAfterSuccess = 0;
    int logWrong = 0;  // a failure without its line, or a line after a success
    std::string firstProblem;

    void Problem(std::size_t room, const std::string& what) {
        if (firstProblem.empty()) firstProblem = "room " + std::to_string(room) + ": " + what;
    }
};

// The whole file in one read (the sweep reads thousands of files); empty when it is missing.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    Bytes bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return in ? bytes : Bytes{};
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// Runs one case at every amount of room from none to more than the write needs (in steps in
// the middle of a long record). The amount of room is the free pages of the disk and the
// unused end of the file's last page, which the padding record sets byte by byte.
Tally Sweep(const SweepCase& c, const std::string& disk) {
    Tally t;
    vt_test::DiskFiller filler(disk);
    const std::size_t page = filler.PageSize();
    const std::string folder = disk + "/site";
    const std::string path = folder + "/" + c.fileName;
    const std::string other = folder + "/second name";
    fs::create_directories(folder);
    const std::size_t fixed = c.before(0).size();
    const std::size_t growth = c.after(0).size() - fixed;
    const std::set<std::string> names =
        c.secondName ? std::set<std::string>{c.fileName, "second name"} : std::set<std::string>{c.fileName};
    std::vector<std::size_t> rooms;
    for (std::size_t room = 0; room <= growth + kExtraRoom;
         room += room < page || room + kExtraRoom > growth ? 1 : kMiddleStep)
        rooms.push_back(room);
    for (std::size_t k = 1; k <= kExtraPages; ++k) rooms.push_back(growth + kExtraRoom + k * page);
    for (const std::size_t room : rooms) {
        // The file must end `room % page` bytes before the end of its last page.
        std::size_t pad = (2 * page - room % page - fixed % page) % page;
        if (pad == 0) pad = page;
        const Bytes before = c.before(pad);
        const Bytes after = c.after(pad);
        ::chmod(folder.c_str(), 0755);
        fs::remove(other);
        if (!filler.LeaveFreePages(16)) {
            t.Problem(room, "the disk cannot be emptied");
            break;
        }
        vt_test::WriteFile(path, before);
        if (c.secondName) fs::create_hard_link(path, other);
        struct stat st {};
        ::stat(path.c_str(), &st);
        if (ReadFile(path) != before || (page - before.size() % page) % page != room % page ||
            !filler.LeaveFreePages(room / page)) {
            t.Problem(room, "the disk cannot be filled to this room");
            break;
        }
        if (c.refuseFolder) ::chmod(folder.c_str(), 0555);
        fs::remove("FileErrors.txt");

        const bool written = c.write(path);
        const std::string log = vt_test::ReadText("FileErrors.txt");
        const std::string line = " " + path + " (tries:1 cause:13)\n";
        if (written ? !log.empty()
                    : log.size() < line.size() || !log.ends_with(line) ||
                          std::count(log.begin(), log.end(), '\n') != 1) {
            ++t.logWrong;
            t.Problem(room, written ? "a successful write logged: " + log
                                    : "the log does not say the disk is full: " + log);
        }

        ++t.levels;
        struct stat now {};
        ::stat(path.c_str(), &now);
        const Bytes expected = written ? after : before;
        const bool same = ReadFile(path) == expected && (!c.secondName || ReadFile(other) == expected) &&
                          Names(folder) == names && now.st_ino == st.st_ino;
        if (written) {
            ++t.succeeded;
            if (!same || (c.readsBack && !c.readsBack(path))) {
                ++t.wrongAfterSuccess;
                t.Problem(room, "the written file is not what was written");
            }
        } else {
            ++t.failed;
            if (!same) {
                ++t.changedAfterFailure;
                t.Problem(room, "the failed write changed the file");
            }
        }
    }
    ::chmod(folder.c_str(), 0755);
    fs::remove_all(folder);
    return t;
}

class FullDiskWriteTest : public rectest::FolderTest {};

TEST_F(FullDiskWriteTest, AFailedWriteLeavesTheFileByteForByteAndASuccessfulOneReadsBack) {
    const std::vector<SweepCase> cases = Cases();
    const std::string disk = dir_.Sub("disk").string();
    const vt_test::PrivateDiskRun run = vt_test::RunOnPrivateDisk(disk, kDiskBytes, [&](int report) {
        std::ostringstream out;
        for (const SweepCase& c : cases) {
            const Tally t = Sweep(c, disk);
            out << c.legend << '\t' << t.levels << '\t' << t.failed << '\t' << t.succeeded << '\t'
                << t.changedAfterFailure << '\t' << t.wrongAfterSuccess << '\t' << t.logWrong << '\t'
                << t.firstProblem << '\n';
        }
        const std::string text = out.str();
        return ::write(report, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1;
    });
    if (!run.ran) GTEST_SKIP() << run.report;
    ASSERT_EQ(run.status, 0) << run.report;

    std::istringstream in(run.report);
    std::string line;
    std::size_t row = 0;
    std::cout << std::left << std::setw(44) << "case"
              << " levels  failed  succeeded  changed  wrong  log wrong\n";
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string legend, problem;
        Tally t;
        std::getline(fields, legend, '\t');
        fields >> t.levels >> t.failed >> t.succeeded >> t.changedAfterFailure >> t.wrongAfterSuccess >>
            t.logWrong;
        fields.ignore(1);
        std::getline(fields, problem);
        std::cout << std::left << std::setw(44) << legend << std::right << std::setw(7) << t.levels
                  << std::setw(8) << t.failed << std::setw(11) << t.succeeded << std::setw(9)
                  << t.changedAfterFailure << std::setw(7) << t.wrongAfterSuccess << std::setw(11)
                  << t.logWrong << '\n';
        SCOPED_TRACE(legend);
        ASSERT_LT(row, cases.size());
        EXPECT_EQ(legend, cases[row].legend);
        EXPECT_EQ(t.changedAfterFailure, 0) << problem;
        EXPECT_EQ(t.wrongAfterSuccess, 0) << problem;
        EXPECT_EQ(t.logWrong, 0) << problem;
        // The sweep reached both ends: writes that found no room and writes that found enough.
        EXPECT_GT(t.failed, 0) << problem;
        EXPECT_GT(t.succeeded, 0) << problem;
        EXPECT_EQ(t.failed + t.succeeded, t.levels) << problem;
        ++row;
    }
    EXPECT_EQ(row, cases.size()) << run.report;
}

}  // namespace
