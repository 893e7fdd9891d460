/*
 * Tests CRetryFile's retried open and its error log, file modes and line handling. ScriptedOpener
 * stands in for the file system and answers each try with a cause, while the fake clock and
 * sleeper make the 500 ms waits instant and countable. The tests check the try limit per cause,
 * the line written to FileErrors.txt, the calls a held-file observer receives, the mapping from
 * errno to cause, and the line format. They then run the real opener for case-blind names,
 * truncation, private create, line ends and line reading. TZ is set to UTC for each test so that
 * the local time in the log is fixed.
 */
#include "sharedfiles/retry_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/services.h"
#include "suite/record_fixtures.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using vt_test::ScratchFolder;

// Answers each open from a script: the cause for the try (0-based), or an open stream when
// the script says kOpen.
constexpr int kOpen = -1;

// The script gets the 0-based try number. A std::tmpfile stream stands in for a file that opened.
class ScriptedOpener final : public IFileOpener {
public:
    explicit ScriptedOpener(std::function<int(int)> script) : script_(std::move(script)) {}
    std::FILE* OpenStream(const char*, unsigned, int* cause) override {
        int answer = script_(calls_++);
        if (answer == kOpen) {
            *cause = kCauseNone;
            return std::tmpfile();
        }
        *cause = answer;
        return nullptr;
    }
    int Calls() const { return calls_; }

private:
    std::function<int(int)> script_;
    int calls_ = 0;
};

class RetryFileTest : public ::testing::Test {
protected:
    // The old TZ is copied into a string before setenv, which may change what getenv points to.
    // tzset makes the local time follow the new value.
    void SetUp() override {
        savedTz_ = std::getenv("TZ") ? std::getenv("TZ") : "";
        hadTz_ = std::getenv("TZ") != nullptr;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    // TZ is put back, or removed if it was unset before, and tzset runs again so that later tests
    // see the old zone.
    void TearDown() override {
        if (hadTz_)
            ::setenv("TZ", savedTz_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    std::string Log() const { return vt_test::ReadText(folder_.Path() / "FileErrors.txt"); }

    ScratchFolder folder_{ScratchFolder::kEnter};
    vt::FakeClock clock_{1'700'000'000'000LL};  // 14/11/2023 22:13:20 UTC
    vt::FakeSleeper sleeper_{&clock_};
    vt::ScopedServices services_{&clock_, &sleeper_, nullptr};
    std::string savedTz_;
    bool hadTz_ = false;
};

// Held, locked, generic, too-many-files and hard I/O causes get 60 tries. A bad path or no cause
// gets 6, and the rest get 1. Only a missing file leaves no log line.
TEST_F(RetryFileTest, RetryRuleByCause) {
    struct Case {
        const char* legend;
        int cause;
        int tries;
        bool logged;
    };
    const Case cases[] = {
        {"missing file: one try, no log line", kCauseFileNotFound, 1, false},
        {"held by another program", kCauseSharingViolation, 60, true},
        {"locked region", kCauseLockViolation, 60, true},
        {"no permission or a read-only file system: no wait", kCauseAccessDenied, 1, true},
        {"generic failure", kCauseGeneric, 60, true},
        {"bad path", kCauseBadPath, 6, true},
        {"no cause at all", kCauseNone, 6, true},
        {"invalid file", kCauseInvalidFile, 1, true},
        {"disk full", kCauseDiskFull, 1, true},
        {"too many open files", kCauseTooManyOpenFiles, 60, true},
        {"hard I/O error", kCauseHardIO, 60, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        fs::remove(folder_.Path() / "FileErrors.txt");
        // The sleeper is shared across cases, so only the sleeps added by this case are counted.
        std::size_t sleepsBefore = sleeper_.Sleeps().size();
        ScriptedOpener opener([&](int) { return c.cause; });
        CRetryFile file(opener);
        EXPECT_EQ(file.OpenWithRetry("data.dat", CRetryFile::modeRead), 0);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(opener.Calls(), c.tries);
        EXPECT_EQ(file.LastTries(), c.tries);
        EXPECT_EQ(file.LastCause(), c.cause);
        std::size_t sleeps = sleeper_.Sleeps().size() - sleepsBefore;
        // A retried open sleeps once per try, including after its last, so 60 tries mean 60 sleeps
        // of 500 ms.
        if (c.tries > 1) {
            EXPECT_EQ(sleeps, static_cast<std::size_t>(c.tries));
            EXPECT_EQ(sleeper_.Sleeps().back(), 500);
        } else {
            EXPECT_EQ(sleeps, 0u);
        }
        std::string expected = c.logged ? "data.dat (tries:" + std::to_string(c.tries) +
                                              " cause:" + std::to_string(c.cause) + ")\n"
                                        : "";
        std::string log = Log();
        // Only the end of the line is compared, since its start holds the time and the program
        // path.
        if (c.logged) {
            ASSERT_GE(log.size(), expected.size());
            EXPECT_EQ(log.substr(log.size() - expected.size()), expected);
        } else {
            EXPECT_EQ(log, "");
        }
    }
}

TEST_F(RetryFileTest, LogLineCarriesLocalTimeProgramAndName) {
    ScriptedOpener opener([](int) { return kCauseSharingViolation; });
    CRetryFile file(opener);
    ASSERT_EQ(file.OpenWithRetry("sites/S0001.dat", CRetryFile::modeRead), 0);
    // The 60 waits of 500 ms have moved the clock on by 30 s before the line is written.
    std::string program = fs::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(Log(), "14/11/2023 22:13:50 " + program + ": sites/S0001.dat (tries:60 cause:11)\n");
    // A second failure appends a second line.
    ASSERT_EQ(file.OpenWithRetry("b", CRetryFile::modeRead), 0);
    // "b (tries:60 cause:11)\n" is 22 characters, so finding it at size - 22 means the second line
    // comes last.
    EXPECT_EQ(Log().find("b (tries:60 cause:11)\n"), Log().size() - 22);
}

TEST_F(RetryFileTest, FileThatFreesAfterThreeSecondsOpensOnTheSeventhTry) {
    std::int64_t start = clock_.MonotonicMillis();
    // Tries fall at 0, 500, ..., 3000 ms, so the seventh try, at 3000 ms, is the first to open. A
    // success writes no log line.
    ScriptedOpener opener(
        [&](int) { return clock_.MonotonicMillis() - start >= 3000 ? kOpen : kCauseSharingViolation; });
    CRetryFile file(opener);
    EXPECT_NE(file.OpenWithRetry("held.dat", CRetryFile::modeRead), 0);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(opener.Calls(), 7);
    EXPECT_FALSE(fs::exists(folder_.Path() / "FileErrors.txt"));
}

TEST_F(RetryFileTest, BadPathThenHeldFileKeepsTheShortLimit) {
    // After a bad-path answer only 5 more tries are allowed, whatever the later causes are.
    ScriptedOpener opener([](int n) { return n == 0 ? kCauseBadPath : kCauseSharingViolation; });
    CRetryFile file(opener);
    EXPECT_EQ(file.OpenWithRetry("x", CRetryFile::modeRead), 0);
    // Without the first answer, held causes would allow 60 tries.
    EXPECT_EQ(opener.Calls(), 6);
}

// Writes down what an open tells of its wait for a held file.
class RecordingHeldObserver final : public IHeldFileObserver {
public:
    void OnHeldStart(const std::string& name) override { said += "start " + name + ";"; }
    // Tries here count every try so far, not only the held ones.
    void OnHeldWait(const std::string& name, int tries) override {
        said += "wait " + name + " " + std::to_string(tries) + ";";
    }
    void OnHeldEnd(const std::string& name, bool opened) override {
        said += std::string(opened ? "opened " : "gave up ") + name + ";";
    }
    std::string said;
};

// "wait <name> 1;" ... "wait <name> n;".
std::string Waits(const std::string& name, int first, int last) {
    std::string out;
    for (int i = first; i <= last; ++i) out += "wait " + name + " " + std::to_string(i) + ";";
    return out;
}

// Only lock and sharing causes count as held. Start comes at the first held try, then one wait per
// held try numbered by its overall try count, then the outcome. In the hard-error case, tries 3
// and 4 are held, so the waits are numbered 3 and 4.
TEST_F(RetryFileTest, AWaitForAHeldFileIsToldFromItsFirstHeldTryToItsEnd) {
    struct Case {
        const char* legend;
        std::function<int(int)> script;
        std::string said;
    };
    const Case cases[] = {
        {"opened at once: nothing", [](int) { return kOpen; }, ""},
        {"held for three tries, then opened", [](int n) { return n < 3 ? kCauseLockViolation : kOpen; },
         "start f;" + Waits("f", 1, 3) + "opened f;"},
        {"held to the last try", [](int) { return kCauseLockViolation; },
         "start f;" + Waits("f", 1, 60) + "gave up f;"},
        {"replaced again and again under the open", [](int) { return kCauseSharingViolation; },
         "start f;" + Waits("f", 1, 60) + "gave up f;"},
        {"a hard error first, then held: told from the first held try",
         [](int n) { return n < 2   ? kCauseHardIO
                            : n < 4 ? kCauseLockViolation
                                    : kOpen; },
         "start f;" + Waits("f", 3, 4) + "opened f;"},
        {"a missing file: nothing", [](int) { return kCauseFileNotFound; }, ""},
        {"a bad path: nothing", [](int) { return kCauseBadPath; }, ""},
        {"a hard error to the end: nothing", [](int) { return kCauseHardIO; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        RecordingHeldObserver observer;
        // SetHeldFileObserver returns the observer it replaces, which is put back after each case.
        IHeldFileObserver* previous = SetHeldFileObserver(&observer);
        ScriptedOpener opener(c.script);
        CRetryFile file(opener);
        file.OpenWithRetry("f", CRetryFile::modeRead);
        SetHeldFileObserver(previous);
        EXPECT_EQ(observer.said, c.said);
    }
    // Without an observer an open waits as before.
    ScriptedOpener opener([](int n) { return n < 3 ? kCauseLockViolation : kOpen; });
    CRetryFile file(opener);
    EXPECT_NE(file.OpenWithRetry("f", CRetryFile::modeRead), 0);
    // Three locked tries and then the open make 4 calls.
    EXPECT_EQ(opener.Calls(), 4);
}

TEST(FileCauseFromErrno, MapsErrnoToTheLoggedCauses) {
    // The causes as the numbers that "FileErrors.txt" shows.
    struct Case {
        int err;
        bool folderExists;
        int cause;
    };
    // ENOENT maps to 2 when the folder exists and to 3, a bad path, when it does not. ENOSPC and
    // EDQUOT both map to 13, and EINTR maps to 1.
    const Case cases[] = {
        {0, true, 0},       {ENOENT, true, 2},       {ENOENT, false, 3},
        {ENOTDIR, true, 3}, {ENAMETOOLONG, true, 3}, {EMFILE, true, 4},
        {EACCES, true, 5},  {EROFS, true, 5},        {EPERM, true, 5},
        {EDQUOT, true, 13}, {EISDIR, true, 6},       {ELOOP, true, 6},
        {EIO, true, 10},    {EBUSY, true, 11},       {ETXTBSY, true, 11},
        {EAGAIN, true, 12}, {ENOSPC, true, 13},      {EINTR, true, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileCauseFromErrno(c.err, c.folderExists), c.cause) << "errno " << c.err;
}

TEST(FileErrorLine, WritesZerosAndMinusOnesWithoutALocalTime) {
    std::tm when{};
    when.tm_mday = 5;
    when.tm_mon = 0;
    when.tm_year = 126;
    when.tm_hour = 7;
    when.tm_min = 8;
    when.tm_sec = 9;
    // The month is printed as tm_mon + 1 and the year as tm_year + 1900.
    EXPECT_EQ(FileErrorLine(when, "/opt/vt/vantrel", "a.dat", 6, 3),
              "05/01/2026 07:08:09 /opt/vt/vantrel: a.dat (tries:6 cause:3)\n");
    // A zeroed tm stands for no local time: its date prints as zeros and each time field as -1.
    EXPECT_EQ(FileErrorLine(std::tm{}, "/opt/vt/vantrel", "a.dat", 1, 13),
              "00/00/0000 -1:-1:-1 /opt/vt/vantrel: a.dat (tries:1 cause:13)\n");
}

TEST(FileErrorLine, AWriteNotUndoneGivesTheFileAndTheCauseOfItsErrno) {
    std::tm when{};
    when.tm_mday = 31;
    when.tm_mon = 11;
    when.tm_year = 125;
    when.tm_hour = 23;
    when.tm_min = 59;
    when.tm_sec = 58;
    // The errno is logged as its cause number: ENOSPC as 13 and EIO as 10.
    EXPECT_EQ(
        NotUndoneLine(when, "/opt/vt/vantrel", "site/ALRM0001.dat", ENOSPC),
        "31/12/2025 23:59:58 /opt/vt/vantrel: site/ALRM0001.dat (write failed and not undone, cause:13)\n");
    EXPECT_EQ(NotUndoneLine(std::tm{}, "/opt/vt/vantrel", "corvane.cfg", EIO),
              "00/00/0000 -1:-1:-1 /opt/vt/vantrel: corvane.cfg (write failed and not undone, cause:10)\n");
}

TEST_F(RetryFileTest, RealOpenerReportsMissingFileAndBadPath) {
    CRetryFile missing;
    EXPECT_EQ(missing.OpenWithRetry("absent.dat", CRetryFile::modeRead), 0);
    EXPECT_EQ(missing.LastTries(), 1);
    EXPECT_EQ(missing.LastCause(), kCauseFileNotFound);
    EXPECT_FALSE(fs::exists(folder_.Path() / "FileErrors.txt"));

    CRetryFile badPath;
    // A create inside a missing folder is a bad path, so it takes 6 tries and is logged.
    EXPECT_EQ(badPath.OpenWithRetry("no/such/folder/x.dat", CRetryFile::modeCreate | CRetryFile::modeWrite),
              0);
    EXPECT_EQ(badPath.LastTries(), 6);
    EXPECT_EQ(badPath.LastCause(), kCauseBadPath);
    EXPECT_NE(Log().find("no/such/folder/x.dat (tries:6 cause:3)"), std::string::npos);
}

TEST_F(RetryFileTest, RealOpenerFindsNamesThatDifferInCase) {
    fs::create_directory(folder_.Path() / "Data");
    vt_test::WriteFile(folder_.Path() / "Data" / "Logger.DAT", "abc");
    CRetryFile file;
    // Each path part is matched without regard to case, so "data/logger.dat" opens
    // Data/Logger.DAT.
    ASSERT_NE(file.OpenWithRetry("data/logger.dat", CRetryFile::modeRead), 0);
    char buf[4] = {};
    EXPECT_EQ(file.Read(buf, 3), 3u);
    EXPECT_STREQ(buf, "abc");
    file.Close();
    file.Close();  // closing twice is harmless

    // A new file in a folder whose case differs goes into that folder.
    ASSERT_NE(file.OpenWithRetry("DATA/new.txt", CRetryFile::modeCreate | CRetryFile::modeWrite), 0);
    file.Close();
    EXPECT_TRUE(fs::exists(folder_.Path() / "Data" / "new.txt"));
}

TEST_F(RetryFileTest, CreateTruncatesUnlessNoTruncate) {
    vt_test::WriteFile("f.txt", "old contents");
    CRetryFile file;
    // modeNoTruncate keeps the 12 old bytes, so writing "+" at the end gives a length of 13.
    ASSERT_TRUE(
        file.Open("f.txt", CRetryFile::modeCreate | CRetryFile::modeNoTruncate | CRetryFile::modeReadWrite));
    ASSERT_TRUE(file.Seek(0, SEEK_END));
    ASSERT_TRUE(file.Write("+", 1));
    EXPECT_EQ(file.GetLength(), 13);
    file.Close();
    EXPECT_EQ(vt_test::ReadText("f.txt"), "old contents+");
    // modeCreate on its own empties the file.
    ASSERT_TRUE(file.Open("f.txt", CRetryFile::modeCreate | CRetryFile::modeWrite));
    file.Close();
    EXPECT_EQ(vt_test::ReadText("f.txt"), "");
}

TEST_F(RetryFileTest, TheLengthIsUnknownWhileBufferedBytesCannotBeWritten) {
    CRetryFile file;
    ASSERT_TRUE(
        file.Open("f.dat", CRetryFile::modeCreate | CRetryFile::modeReadWrite | CRetryFile::typeBinary));
    const std::string bytes(100, 'x');
    ASSERT_TRUE(file.Write(bytes.data(), bytes.size()));  // held in the stream's buffer
    {
        // With the limit in place the buffered bytes cannot all be written, so GetLength gives -1.
        // SIGXFSZ is ignored meanwhile, and the old limit returns when the block ends.
        rectest::FileSizeLimit full(10);
        EXPECT_EQ(file.GetLength(), -1) << "10 bytes reached the file, 90 did not";
    }
}

// A private create replaces a link at the path with a new file of mode 0600 and leaves the link's
// target unchanged.
TEST_F(RetryFileTest, PrivateCreateReplacesAPlantedLinkInsteadOfFollowingIt) {
    vt_test::WriteFile("victim.txt", "keep me");
    fs::create_symlink(folder_.Path() / "victim.txt", folder_.Path() / "capture.cap");
    CRetryFile file;
    ASSERT_TRUE(
        file.Open("capture.cap", CRetryFile::modeCreate | CRetryFile::modePrivate | CRetryFile::modeWrite));
    ASSERT_TRUE(file.Write("new", 3));
    file.Close();
    EXPECT_EQ(vt_test::ReadText("victim.txt"), "keep me");
    EXPECT_FALSE(fs::is_symlink(folder_.Path() / "capture.cap"));
    EXPECT_EQ(vt_test::ReadText("capture.cap"), "new");
    struct stat st {};
    ASSERT_EQ(::stat("capture.cap", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RetryFileTest, WriteTextStoresOneLineEndPerMode) {
    struct Case {
        const char* legend;
        unsigned type;
        const char* text;
        const char* stored;
    };
    // Text mode writes CR LF for every line end. Binary mode turns only a final CR LF into LF and
    // keeps inner ones.
    const Case cases[] = {
        {"text mode, final CR LF", CRetryFile::typeText, "abc\r\n", "abc\r\n"},
        {"text mode, lone LF", CRetryFile::typeText, "a\nb\n", "a\r\nb\r\n"},
        {"binary mode, final CR LF", CRetryFile::typeBinary, "abc\r\n", "abc\n"},
        {"binary mode, inner CR LF kept", CRetryFile::typeBinary, "a\r\nb", "a\r\nb"},
        {"no line end", CRetryFile::typeText, "abc", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        CRetryFile file;
        ASSERT_TRUE(file.Open("t.txt", CRetryFile::modeCreate | CRetryFile::modeWrite | c.type));
        EXPECT_TRUE(file.WriteText(c.text));
        file.Close();
        EXPECT_EQ(vt_test::ReadText("t.txt"), c.stored);
    }
    CRetryFile closed;
    // Writing to a closed file returns false.
    EXPECT_FALSE(closed.WriteText("x"));
}

TEST_F(RetryFileTest, ReadStringDropsLfAndCrLf) {
    vt_test::WriteFile("lines.txt", "one\r\ntwo\nthree");
    CRetryFile file;
    ASSERT_TRUE(file.Open("lines.txt", CRetryFile::modeRead | CRetryFile::typeText));
    std::string line;
    std::vector<std::string> lines;
    while (file.ReadString(line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
}

}  // namespace
