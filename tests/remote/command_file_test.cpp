#include "remote/command_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <vector>

#include "platform/clock.h"
#include "platform/services.h"
#include "platform/sleeper.h"
#include "support/scratch_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(CommandFileTest, HexTextIsTwoUpperCaseDigitsPerByte) {
    EXPECT_EQ(HexText(Bytes{}), "");
    EXPECT_EQ(HexText(Bytes{0x00, 0x0A, 0x7F, 0xAB, 0xFF, 0x10}), "000A7FABFF10");
}

TEST(CommandFileTest, NameKeepsOnlyDigitsAndPlusOfTheNumber) {
    LoggerTime t;
    t.year = 26;
    t.month = 12;
    t.day = 4;
    t.hours = 9;
    t.minutes = 5;
    t.seconds = 0x80 | 7;  // the flag bit is not part of the seconds
    EXPECT_EQ(CommandFileName("+44 7700-900123", t), "Upload+447700900123_261204090507.txt");
    EXPECT_EQ(CommandFileName("../../etc/*?", t), "Upload_261204090507.txt");
}

class CommandFileWriteTest : public ::testing::Test {
protected:
    vt_test::ScratchFolder folder_{vt_test::ScratchFolder::kEnter};
    vt::FakeClock clock_;
    vt::FakeSleeper sleeper_{&clock_};
    vt::ScopedServices services_{&clock_, &sleeper_, nullptr};
};

TEST_F(CommandFileWriteTest, FileIsPrivateReplacesTheOldOneAndNeverFollowsALink) {
    const std::string path = folder_ / "Upload1_260101000000.txt";
    vt_test::WriteFile(path, std::string("OLD CONTENT THAT IS LONGER"));
    ASSERT_TRUE(WriteHexTextFile(path, Bytes{0x01, 0xFE}));
    EXPECT_EQ(vt_test::ReadText(path), "01FE");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A link planted under the name is replaced, its target untouched.
    const std::string target = folder_ / "target.txt";
    vt_test::WriteFile(target, std::string("keep"));
    std::filesystem::remove(path);
    std::filesystem::create_symlink(target, path);
    ASSERT_TRUE(WriteHexTextFile(path, Bytes{0x02}));
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(vt_test::ReadText(path), "02");
    EXPECT_EQ(vt_test::ReadText(target), "keep");
}

TEST_F(CommandFileWriteTest, CommandFolderIsBesideTheProgramFolder) {
    folder_.Sub("suite/prog");
    const std::string prog = folder_ / "suite/prog";
    ASSERT_TRUE(WriteCommandFileToFolder(prog, "Upload1_x.txt", Bytes{0xC3}));
    EXPECT_EQ(vt_test::ReadText(folder_.Path() / "suite/cmd/Upload1_x.txt"), "C3");
    // A folder made on the way works too.
    ASSERT_TRUE(WriteCommandFileToFolder(folder_ / "other/prog", "Upload2_x.txt", Bytes{0x01}));
    EXPECT_EQ(vt_test::ReadText(folder_.Path() / "other/cmd/Upload2_x.txt"), "01");
}

// Half a command is never left: a file that the file system refuses to take whole (here the
// process's file size limit, as a full disk would) is removed, in the working folder and in a
// command folder that another program reads.
TEST_F(CommandFileWriteTest, AFileNotWrittenWholeIsRemoved) {
    const Bytes command(4096, 0xAB);
    folder_.Sub("suite/prog");
    bool written = true, writtenToFolder = true;
    {
        struct rlimit before {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto signal = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = before;
        small.rlim_cur = 1000;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        written = WriteHexTextFile(folder_ / "Upload1_x.txt", command);
        writtenToFolder = WriteCommandFileToFolder(folder_ / "suite/prog", "Upload1_x.txt", command);
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, signal);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "Upload1_x.txt"));
    EXPECT_FALSE(writtenToFolder);
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "suite/cmd/Upload1_x.txt"));
}

TEST_F(CommandFileWriteTest, FolderThatCannotBeMadeOrFileThatCannotBeWrittenFails) {
    folder_.Sub("a/prog");
    vt_test::WriteFile(folder_.Path() / "a/cmd", std::string("a file where the folder should be"));
    EXPECT_FALSE(WriteCommandFileToFolder(folder_ / "a/prog", "Upload1_x.txt", Bytes{0x01}));
    folder_.Sub("b/prog");
    folder_.Sub("b/cmd/Upload1_x.txt");  // a folder of the file's name
    EXPECT_FALSE(WriteCommandFileToFolder(folder_ / "b/prog", "Upload1_x.txt", Bytes{0x01}));
}

}  // namespace
