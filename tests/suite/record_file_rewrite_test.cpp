// A rewritten record file must stay the file that the suite's other programs see: reached
// through the same links and every hard link, owned and shared as before, written even where
// the folder takes no new files, and never made again from nothing when it exists but cannot
// be opened. The tests run as root, so what root is never refused comes through injected
// failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "sharedfiles/record_file.h"
#include "sharedfiles/replacement_file.h"
#include "sharedfiles/retry_file.h"
#include "suite/record_fixtures.h"

using rectest::B;
using rectest::Bytes;
using rectest::TaggedImage;

namespace {

namespace fs = std::filesystem;

// Owner and group numbers that no user of the test machine needs to have.
constexpr uid_t kOtherOwner = 4321;
constexpr gid_t kOtherGroup = 4322;

// The file before every rewrite: two records, the second of which the rewrite replaces.
Bytes Original() {
    return TaggedImage().Record(5, 1, B("keep")).Record(6, 2, B("old")).Finish();
}
// The same file once (6, 2) holds "new".
Bytes Rewritten() {
    return TaggedImage().Record(5, 1, B("keep")).Record(6, 2, B("new")).Finish();
}

struct stat Stat(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// The names in a folder.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// Replacement calls that refuse what a user who is not root may be refused.
class RefusingCalls : public IReplacementCalls {
public:
    bool refuseOwner = false;  // giving the file to another owner
    bool refuseGroup = false;  // changing its group
    int createError = 0;       // errno of a refused create, 0: none
    int renameError = 0;       // errno of a refused rename, 0: none
    int writeError = 0;        // errno of a failed write in place, 0: none

    int Create(const char* path, mode_t mode) override {
        if (createError != 0) return Fail(createError);
        return IReplacementCalls::Create(path, mode);
    }
    int ChangeOwner(int fd, uid_t owner, gid_t group) override {
        if (owner != static_cast<uid_t>(-1) && refuseOwner) return Fail(EPERM);
        if (refuseGroup) return Fail(EPERM);
        return IReplacementCalls::ChangeOwner(fd, owner, group);
    }
    int Rename(const char* from, const char* to) override {
        if (renameError != 0) return Fail(renameError);
        return IReplacementCalls::Rename(from, to);
    }
    ssize_t WriteAt(int fd, const void* data, std::size_t count, off_t offset) override {
        if (writeError != 0) return Fail(writeError);
        return IReplacementCalls::WriteAt(fd, data, count, offset);
    }

private:
    static int Fail(int err) {
        errno = err;
        return -1;
    }
};

// Opens files as the program does, but a read/write open of one name fails with a given cause.
class FailingOpener final : public IFileOpener {
public:
    FailingOpener(std::string name, int cause) : name_(std::move(name)), cause_(cause) {}
    std::FILE* OpenStream(const char* name, unsigned flags, int* cause) override {
        if (name_ == name && (flags & CRetryFile::modeReadWrite)) {
            *cause = cause_;
            return nullptr;
        }
        return RealFileOpener().OpenStream(name, flags, cause);
    }

private:
    std::string name_;
    int cause_;
};

class RecordFileRewriteTest : public rectest::FolderTest {
protected:
    // Writes (6, 2, "new") in replace mode.
    int Rewrite(const std::string& name, CRecordFile& rf) {
        Bytes data = B("new");
        RecordRequest node;
        node.type = 6;
        node.tag = 2;
        node.data = data.data();
        node.elementSize = 1;
        node.elementCount = 3;
        return rf.WriteRecordList(name.c_str(), &node, 1);
    }
    int Rewrite(const std::string& name) {
        CRecordFile rf;
        return Rewrite(name, rf);
    }
};

TEST_F(RecordFileRewriteTest, ThroughALinkTheFileItNamesIsRewrittenAndTheLinkStays) {
    struct Case {
        const char* legend;
        // Links made in the folder "site", as {link name, link text}, the first one written to.
        std::vector<std::pair<std::string, std::string>> links;
        bool fileExists;
    };
    const std::string elsewhere = dir_ / "elsewhere";
    const Case cases[] = {
        {"relative link into a subfolder", {{"corvane.cfg", "shared/corvane.cfg"}}, true},
        {"absolute link to another folder", {{"corvane.cfg", elsewhere + "/shared/corvane.cfg"}}, true},
        {"chain of two links", {{"corvane.cfg", "second.cfg"}, {"second.cfg", "shared/corvane.cfg"}}, true},
        {"link to a file not made yet", {{"corvane.cfg", "shared/corvane.cfg"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        fs::remove_all(dir_ / "site");
        fs::remove_all(elsewhere);
        const fs::path site = dir_.Sub("site");
        // The file the chain ends at: in "shared" below the last link's folder.
        const std::string& lastText = c.links.back().second;
        const fs::path real = lastText.front() == '/' ? fs::path(lastText) : site / lastText;
        fs::create_directories(real.parent_path());
        if (c.fileExists) vt_test::WriteFile(real, Original());
        for (const auto& [name, text] : c.links) fs::create_symlink(text, site / name);
        const std::set<std::string> before = Names(site);
        const std::set<std::string> beforeReal = Names(real.parent_path());

        ASSERT_EQ(Rewrite(site / "corvane.cfg"), 1);
        for (const auto& [name, text] : c.links) {
            ASSERT_TRUE(fs::is_symlink(site / name)) << name;
            EXPECT_EQ(fs::read_symlink(site / name), text) << name;
        }
        EXPECT_EQ(vt_test::ReadBytes(real),
                  c.fileExists ? Rewritten() : TaggedImage().Record(6, 2, B("new")).Finish());
        // No temporary file is left in either folder.
        EXPECT_EQ(Names(site), before);
        std::set<std::string> afterReal = beforeReal;
        afterReal.insert(real.filename().string());
        EXPECT_EQ(Names(real.parent_path()), afterReal);
    }
}

TEST_F(RecordFileRewriteTest, LinksThatGoRoundInALoopAreRefused) {
    fs::create_symlink("b.cfg", dir_ / "a.cfg");
    fs::create_symlink("a.cfg", dir_ / "b.cfg");
    EXPECT_EQ(Rewrite(dir_ / "a.cfg"), 0);
    EXPECT_TRUE(fs::is_symlink(dir_ / "a.cfg"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "b.cfg"));
}

TEST_F(RecordFileRewriteTest, OwnerGroupAndModeAreKeptAsFarAsTheUserMay) {
    struct Case {
        const char* legend;
        mode_t mode;
        bool refuseOwner;
        bool refuseGroup;
        uid_t owner;
        gid_t group;
    };
    const Case cases[] = {
        {"a user who may give the file away keeps it all", 0640, false, false, kOtherOwner, kOtherGroup},
        {"a group-shared file stays the group's", 0664, true, false, ::geteuid(), kOtherGroup},
        {"neither owner nor group may change: the mode is kept", 0660, true, true, ::geteuid(), ::getegid()},
        {"a private file stays private", 0600, false, false, kOtherOwner, kOtherGroup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const std::string path = dir_ / "shared.dat";
        vt_test::WriteFile(path, Original());
        ASSERT_EQ(::chown(path.c_str(), kOtherOwner, kOtherGroup), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        RefusingCalls calls;
        calls.refuseOwner = c.refuseOwner;
        calls.refuseGroup = c.refuseGroup;
        CRecordFile rf;
        rf.SetFileSystem(nullptr, &calls);

        ASSERT_EQ(Rewrite(path, rf), 1);
        EXPECT_EQ(vt_test::ReadBytes(path), Rewritten());
        const struct stat st = Stat(path);
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
}

TEST_F(RecordFileRewriteTest, AFileTheFolderDoesNotLetThisUserReplaceIsWrittenInPlace) {
    struct Case {
        const char* legend;
        bool fileExists;
        int createError;
        int renameError;
        int result;
        bool inPlace;  // else the file keeps its old bytes (or stays missing)
    };
    const Case cases[] = {
        {"no new file may be made in the folder", true, EACCES, 0, 1, true},
        {"a sticky folder keeps another user's file from being replaced", true, 0, EPERM, 1, true},
        {"a folder that refuses the rename", true, 0, EACCES, 1, true},
        {"a full disk is no refusal: nothing is written", true, ENOSPC, 0, 0, false},
        {"a file that does not exist cannot be made in place", false, EACCES, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const fs::path folder = dir_.Sub("locked");
        const std::string path = folder / "ALRM0001.dat";
        fs::remove(path);
        if (c.fileExists) vt_test::WriteFile(path, Original());
        const ino_t inode = c.fileExists ? Stat(path).st_ino : 0;
        const std::set<std::string> before = Names(folder);
        RefusingCalls calls;
        calls.createError = c.createError;
        calls.renameError = c.renameError;
        CRecordFile rf;
        rf.SetFileSystem(nullptr, &calls);

        EXPECT_EQ(Rewrite(path, rf), c.result);
        EXPECT_EQ(Names(folder), before) << "no temporary file is left";
        if (!c.fileExists) {
            EXPECT_FALSE(fs::exists(path));
            continue;
        }
        EXPECT_EQ(vt_test::ReadBytes(path), c.inPlace ? Rewritten() : Original());
        EXPECT_EQ(Stat(path).st_ino, inode) << "the file itself, not a new one";
    }
}

TEST_F(RecordFileRewriteTest, AFileWithASecondNameIsWrittenInPlaceSoThatBothNamesSeeTheNewRecords) {
    struct Case {
        const char* legend;
        int writeError;
        int result;
    };
    const Case cases[] = {
        {"the write succeeds: both names hold the new records", 0, 1},
        {"the write fails: both names keep the old records", ENOSPC, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const fs::path folder = dir_.Sub("site");
        const std::string path = folder / "ALRM0001.dat";
        const std::string second = folder / "ALRM0002.dat";
        fs::remove(path);
        fs::remove(second);
        vt_test::WriteFile(path, Original());
        fs::create_hard_link(path, second);
        const ino_t inode = Stat(path).st_ino;
        RefusingCalls calls;
        calls.writeError = c.writeError;
        CRecordFile rf;
        rf.SetFileSystem(nullptr, &calls);

        EXPECT_EQ(Rewrite(path, rf), c.result);
        const Bytes expected = c.result == 1 ? Rewritten() : Original();
        EXPECT_EQ(vt_test::ReadBytes(path), expected);
        EXPECT_EQ(vt_test::ReadBytes(second), expected);
        EXPECT_EQ(Stat(path).st_ino, inode);
        EXPECT_EQ(Stat(second).st_ino, inode);
        EXPECT_EQ(Names(folder), (std::set<std::string>{"ALRM0001.dat", "ALRM0002.dat"}));
    }
}

TEST_F(RecordFileRewriteTest, AnExistingFileThatCannotBeOpenedIsNeverMadeAgain) {
    struct Case {
        const char* legend;
        int cause;
        int tries;
    };
    const Case cases[] = {
        {"no permission", kCauseAccessDenied, 1},
        {"held by another program", kCauseSharingViolation, 60},
        {"not a file that can be opened", kCauseInvalidFile, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const fs::path folder = dir_.Sub("site");
        const std::string path = folder / "corvane.cfg";
        vt_test::WriteFile(path, Original());
        fs::remove(dir_ / "FileErrors.txt");
        FailingOpener opener(path, c.cause);
        CRecordFile rf;
        rf.SetFileSystem(&opener, nullptr);

        EXPECT_EQ(Rewrite(path, rf), 0);
        // The file's other records are still there, and only the file is in its folder.
        EXPECT_EQ(vt_test::ReadBytes(path), Original());
        EXPECT_EQ(Names(folder), std::set<std::string>{"corvane.cfg"});
        const std::string log = vt_test::ReadText(dir_ / "FileErrors.txt");
        EXPECT_NE(log.find(path + " (tries:" + std::to_string(c.tries) + " cause:" + std::to_string(c.cause) +
                           ")\n"),
                  std::string::npos)
            << log;
    }
}

TEST_F(RecordFileRewriteTest, AFileLongerThanItsHeaderSaysIsCutToWhatTheHeaderVouchesForBeforeTheWrite) {
    // What a write cut short by a crash leaves behind the end that the header names: the new
    // records past it are found only once those bytes are gone. A header that does not vouch for
    // the bytes in front of them (the file was damaged otherwise) cuts nothing: the file is
    // written over as it stands, as before.
    const Bytes old = Original();
    auto with = [&](const Bytes& behind) {
        Bytes b = old;
        b.insert(b.end(), behind.begin(), behind.end());
        return b;
    };
    Bytes damaged =
        TaggedImage().Record(5, 1, B("keep")).Record(6, 2, B("old")).Record(7, 7, B("more")).Finish();
    damaged[0] ^= 1;  // a checksum that no longer matches
    struct Case {
        const char* legend;
        Bytes file;
        Bytes written;  // the file after the write of (6, 2, "new")
    };
    const Case cases[] = {
        {"room reserved, nothing written: zeros", with(Bytes(300, 0)), Rewritten()},
        {"a record begun, not finished", with({7, 7, 104, 0, 'h', 'a', 'l', 'f'}), Rewritten()},
        {"whole records written, the header not", with({7, 7, 8, 0, 'l', 'o', 's', 't'}), Rewritten()},
        {"a header that vouches for nothing", damaged,
         TaggedImage().Record(5, 1, B("keep")).Record(6, 2, B("new")).Record(7, 7, B("more")).Finish()},
    };
    for (const bool inPlace : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(inPlace ? "in place: " : "replaced: ") + c.legend);
            const fs::path folder = dir_.Sub("site");
            const std::string path = folder / "ALRM0001.dat";
            fs::remove(path);
            fs::remove(folder / "ALRM0002.dat");
            vt_test::WriteFile(path, c.file);
            if (inPlace) fs::create_hard_link(path, folder / "ALRM0002.dat");

            EXPECT_EQ(Rewrite(path), 1);
            EXPECT_EQ(vt_test::ReadBytes(path), c.written);
        }
    }
}

TEST_F(RecordFileRewriteTest, TemporaryCopiesOfWritersThatNoLongerRunAreRemovedByTheNextWrite) {
    // What a writer killed in the middle of a replacement leaves beside the file goes with the
    // next write in that folder; a copy that a running writer holds stays, and so does every
    // file whose name only looks like a temporary one.
    struct Case {
        const char* legend;
        const char* name;
        bool held;  // a running writer holds it
        bool stays;
    };
    const Case cases[] = {
        {"the file's copy, its writer gone", "ALRM0001.dat.tmp4242_0", false, false},
        {"another file's copy, its writer gone", "ALRM0002.dat.tmp4243_17", false, false},
        {"a copy that a running writer holds", "ALRM0003.dat.tmp4244_2", true, true},
        {"a name without the writer's number", "ALRM0001.dat.tmp", false, true},
        {"a name with letters where the number goes", "notes.tmpabc_1", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const fs::path folder = dir_.Sub("site");
        const std::string path = folder / "ALRM0001.dat";
        vt_test::WriteFile(path, Original());
        vt_test::WriteFile(folder / c.name, Bytes(5000, 't'));
        const int writer = ::open((folder / c.name).c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (c.held) {
            ASSERT_EQ(::fcntl(writer, F_OFD_SETLK, &lock), 0);
        }

        EXPECT_EQ(Rewrite(path), 1);
        EXPECT_EQ(fs::exists(folder / c.name), c.stays);
        EXPECT_EQ(vt_test::ReadBytes(path), Rewritten());
        ::close(writer);
        fs::remove_all(folder);
    }
}

// A file system that makes no unnamed files makes every copy with its name; one without hard links
// refuses every link (EPERM, as FAT does). Another writer's clean-up of dead copies can come in
// the instant between a copy's creation and its lock.
class ShareCalls : public IReplacementCalls {
public:
    bool noHardLinks = false;
    bool cleanUpAfterCreate = false;  // another writer removes the dead copies once, right then

    int Create(const char* path, mode_t mode) override {
        const int fd = ::open(path, O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 && cleanUpAfterCreate) {
            cleanUpAfterCreate = false;
            RemoveDeadCopies(fs::path(path).parent_path().string());
        }
        return fd;
    }
    int Link(int fd, const char* from, const char* to) override {
        if (noHardLinks) {
            errno = EPERM;
            return -1;
        }
        return IReplacementCalls::Link(fd, from, to);
    }
};

// Opens files as the program does; before the first read/write open of one name another writer
// makes that file, just too late for the open to find it.
class LateMakerOpener final : public IFileOpener {
public:
    LateMakerOpener(std::string name, Bytes contents)
        : name_(std::move(name)), contents_(std::move(contents)) {}
    std::FILE* OpenStream(const char* name, unsigned flags, int* cause) override {
        if (!made_ && name_ == name && (flags & CRetryFile::modeReadWrite)) {
            made_ = true;
            vt_test::WriteFile(name_, contents_);
            *cause = kCauseFileNotFound;
            return nullptr;
        }
        return RealFileOpener().OpenStream(name, flags, cause);
    }

private:
    std::string name_;
    Bytes contents_;
    bool made_ = false;
};

TEST_F(RecordFileRewriteTest, WithoutUnnamedFilesOrHardLinksAndWithOtherWritersEveryWriteSucceeds) {
    struct Case {
        const char* legend;
        bool exists;         // the file is there before the write
        bool noHardLinks;    // the file system makes none
        bool cleanUp;        // another writer's clean-up right after the copy's creation
        bool madeMeanwhile;  // another writer makes the file between the open and the new copy
    };
    const Case cases[] = {
        {"another writer's clean-up takes the copy before its lock: an existing file", true, false, true,
         false},
        {"the same for a new file", false, false, true, false},
        {"no hard links: a new file", false, true, false, false},
        {"no hard links: an existing file", true, true, false, false},
        {"no hard links, and another writer's clean-up after the copy's creation", false, true, true, false},
        {"another writer makes the file just after the open found none", false, false, false, true},
        {"the same without hard links", false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const fs::path folder = dir_.Sub("site");
        const std::string path = folder / "ALRM0001.dat";
        if (c.exists) vt_test::WriteFile(path, Original());
        ShareCalls calls;
        calls.noHardLinks = c.noHardLinks;
        calls.cleanUpAfterCreate = c.cleanUp;
        LateMakerOpener opener(path, Original());
        CRecordFile rf;
        rf.SetFileSystem(c.madeMeanwhile ? &opener : nullptr, &calls);

        EXPECT_EQ(Rewrite(path, rf), 1);
        EXPECT_EQ(rf.LastCause(), kCauseNone);
        EXPECT_EQ(vt_test::ReadBytes(path),
                  c.exists || c.madeMeanwhile ? Rewritten() : TaggedImage().Record(6, 2, B("new")).Finish());
        EXPECT_EQ(Names(folder), std::set<std::string>{"ALRM0001.dat"}) << "no copy is left";
        EXPECT_FALSE(fs::exists(dir_ / "FileErrors.txt"));
        fs::remove_all(folder);
        fs::remove(dir_ / "FileErrors.txt");
    }
}

// A write that fails says so in "FileErrors.txt", as a failed open does.
TEST_F(RecordFileRewriteTest, AFailedWriteHasItsLineInTheLog) {
    struct Case {
        const char* legend;
        std::function<void(const fs::path& folder)> prepare;
        int createError;
    };
    const Case cases[] = {
        {"links that go round in a loop",
         [](const fs::path& folder) {
             fs::create_symlink("b.cfg", folder / "ALRM0001.dat");
             fs::create_symlink("ALRM0001.dat", folder / "b.cfg");
         },
         0},
        {"a new file whose copy the folder refuses", [](const fs::path&) {}, EACCES},
        {"an existing file whose copy the file system refuses",
         [](const fs::path& folder) { vt_test::WriteFile(folder / "ALRM0001.dat", Original()); }, EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const fs::path folder = dir_.Sub("site");
        c.prepare(folder);
        RefusingCalls calls;
        calls.createError = c.createError;
        CRecordFile rf;
        rf.SetFileSystem(nullptr, &calls);

        EXPECT_EQ(Rewrite(folder / "ALRM0001.dat", rf), 0);
        EXPECT_NE(rf.LastCause(), kCauseNone);
        const std::string log = vt_test::ReadText(dir_ / "FileErrors.txt");
        EXPECT_NE(log.find("ALRM0001.dat"), std::string::npos) << log;
        EXPECT_NE(log.find("(tries:1 cause:" + std::to_string(rf.LastCause()) + ")"), std::string::npos)
            << log;
        fs::remove_all(folder);
        fs::remove(dir_ / "FileErrors.txt");
    }
}

}  // namespace
