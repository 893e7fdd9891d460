/*
 * Tests the suite's file helpers on real files: making and removing folder paths, copying a
 * read-only file, clearing the read-only mode, existence checks and deletion, wildcard matching,
 * rewriting file-dialog filters, and listing files with CFileSearch. Each test that touches the
 * disk enters its own ScratchFolder, so relative names resolve inside it. Lookups by name ignore
 * case: "sub/file.txt" finds "Sub/File.Txt", and "a/b/c/" finds "A/B/C".
 */
#include "suite/file_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "suite/file_search.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using vt_test::ScratchFolder;

TEST(CreateDirectoryPath, MakesMissingFoldersAndAnswersTheirFullPath) {
    ScratchFolder tmp{ScratchFolder::kEnter};
    fs::create_directory("A");
    vt_test::WriteFile("plain", "a file in the way");
    // The root is made canonical so that the expected paths match the absolute form given back for
    // a relative input, e.g. "A/B/C" becomes root/"A/B/C".
    const fs::path root = fs::canonical(tmp.Path());
    struct Case {
        const char* legend;
        std::string path;
        int result;
        std::string after;  // the path afterwards
        bool made;
    };
    // Results are 0 for success, 255 for an empty path or a last part with an extension, and 253
    // when a file stands where a folder should be. Only a newly made folder's text is rewritten; a
    // path that already exists keeps the caller's text.
    const Case cases[] = {
        {"two levels below an existing one", "A/B/C", 0, (root / "A/B/C").string(), true},
        {"absolute path", (root / "X/Y").string(), 0, (root / "X/Y").string(), true},
        {"existing folder keeps the caller's text", "A/B", 0, "A/B", true},
        {"existing folder in other case (found, not made)", "a/b/c/", 0, "a/b/c/", false},
        {"last part with an extension", "A/file.txt", 255, "A/file.txt", false},
        {"empty path", "", 255, "", false},
        {"a file where a folder should be", "plain/sub", 253, "plain/sub", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        std::string p = c.path;
        EXPECT_EQ(CreateDirectoryPath(p), c.result);
        EXPECT_EQ(p, c.after);
        // is_directory checks the exact case, so the "a/b/c/" case expects false.
        if (!c.path.empty()) {
            EXPECT_EQ(fs::is_directory(c.path), c.made);
        }
        EXPECT_EQ(fs::current_path(), tmp.Path()) << "the working folder must not move";
    }
    EXPECT_FALSE(fs::exists("A/file.txt"));
    EXPECT_FALSE(fs::exists("a"));  // "a/b/c" was found as "A/B/C", not made again

    RemoveDirectoryPath("A/B/C");
    EXPECT_FALSE(fs::exists("A/B/C"));
    RemoveDirectoryPath("A");  // not empty: stays, and nothing is reported
    EXPECT_TRUE(fs::exists("A/B"));
}

TEST(CopyFileClearReadOnly, ReadOnlySourceGivesWritableCopy) {
    ScratchFolder tmp{ScratchFolder::kEnter};
    // The source starts with a NUL byte, so the check needs all 7 bytes to match, not text up to
    // the first NUL.
    vt_test::WriteFile("src.dat", std::string("\x00\x01 data", 7));
    fs::permissions("src.dat", fs::perms::owner_read | fs::perms::group_read);
    // The old target is longer than the source, so the copy must cut the file to the new length.
    vt_test::WriteFile("dst.dat", "an older, longer target");
    EXPECT_EQ(CopyFileClearReadOnly("src.dat", "dst.dat"), 0);
    EXPECT_EQ(vt_test::ReadText("dst.dat"), std::string("\x00\x01 data", 7));
    EXPECT_NE(fs::status("dst.dat").permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(fs::status("src.dat").permissions() & fs::perms::owner_write, fs::perms::none);

    EXPECT_EQ(CopyFileClearReadOnly("missing.dat", "dst.dat"), 255);
    EXPECT_EQ(CopyFileClearReadOnly("src.dat", "no/folder/dst.dat"), 255);
    EXPECT_EQ(vt_test::ReadText("dst.dat"), std::string("\x00\x01 data", 7));
    // Only src.dat and dst.dat may remain in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2)
        << "no temporary file is left behind";
}

TEST(ClearReadOnly, MakesTheFileWritableAndKeepsItsTime) {
    ScratchFolder tmp{ScratchFolder::kEnter};
    vt_test::WriteFile("ro.txt", "x");
    fs::permissions("ro.txt", fs::perms::owner_read);
    // The time is moved back an hour, so that any touch of the file would show as a change.
    auto before = fs::last_write_time("ro.txt") - std::chrono::hours(1);
    fs::last_write_time("ro.txt", before);
    // The name is given in another case and is still found.
    ClearReadOnly("RO.TXT");
    EXPECT_NE(fs::status("ro.txt").permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(fs::last_write_time("ro.txt"), before);
}

TEST(FileHelpers, ExistenceAndDeletion) {
    ScratchFolder tmp{ScratchFolder::kEnter};
    fs::create_directory("Sub");
    vt_test::WriteFile("Sub/File.Txt", "x");
    EXPECT_TRUE(FileExists("sub/file.txt"));
    EXPECT_TRUE(FileExists("Sub"));
    EXPECT_FALSE(FileExists("sub/other.txt"));
    EXPECT_FALSE(FileExists(""));

    struct Case {
        const char* legend;
        const char* name;
        bool check;
        int result;
    };
    // DeleteFileIfPresent gives 1 once the file is gone. When the check is asked for, a missing
    // file counts as gone; without it, the failed removal gives 0. A folder is never removed.
    const Case cases[] = {
        {"missing, checked first: counts as gone", "sub/none.txt", true, 1},
        {"missing, not checked: removal fails", "sub/none.txt", false, 0},
        {"present, other case", "SUB/FILE.TXT", true, 1},
        {"a folder is not removed", "Sub", false, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DeleteFileIfPresent(c.name, c.check), c.result) << c.legend;
    EXPECT_FALSE(fs::exists("Sub/File.Txt"));
    EXPECT_TRUE(fs::exists("Sub"));
}

TEST(WildcardMatch, MatchesStarAndQuestionMarkIgnoringCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // '?' stands for exactly one character, '*' for any run, and the pattern must cover the whole
    // name. An empty pattern matches no name, while "*" matches an empty name.
    const Case cases[] = {
        {"*.dat", "LOGGER.DAT", true},
        {"*.dat", "logger.dat.bak", false},
        {"S????001.*", "s0012001.sor", true},
        {"S????001.*", "S001001.sor", false},
        {"*", "", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"", "a", false},
        {"*a", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

// The filter is split at ';' and '|', and only a piece that is exactly "*.*" becomes "*". "(*.*)"
// inside a description and "a*.*" stay as they are.
TEST(NativeFileWildcard, EveryFilePatternBecomesAStarPieceByPiece) {
    const struct {
        const char* wildcard;
        const char* native;
    } cases[] = {
        {"*.*", "*"},
        {"*.txt", "*.txt"},
        {"*.txt;*.*", "*.txt;*"},
        {"Text files (*.txt)|*.txt|All files (*.*)|*.*", "Text files (*.txt)|*.txt|All files (*.*)|*"},
        {"a*.*", "a*.*"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(NativeFileWildcard(c.wildcard), c.native) << c.wildcard;
}

TEST(CFileSearch, ListsMatchesInNameOrderAndCopiesNames) {
    ScratchFolder tmp{ScratchFolder::kEnter};
    fs::create_directory("Data");
    for (const char* n : {"b.dat", "A.DAT", "c.txt", "noext"})
        vt_test::WriteFile(fs::path("Data") / n, "12345");
    fs::create_directory("Data/sub.dat");

    CFileSearch search;
    std::vector<std::string> names;
    // The folder is named in another case, yet the paths come back in the folder's real case,
    // sorted without regard to case (A.DAT before b.dat). A folder that matches the pattern is
    // listed too.
    if (search.FindFile("data/*.DAT")) do {
            names.push_back(search.GetFilePath() + (search.IsDirectory() ? "/" : ""));
        } while (search.FindNextFile());
    EXPECT_EQ(names, (std::vector<std::string>{"Data/A.DAT", "Data/b.dat", "Data/sub.dat/"}));
    // Once the list is used up, Found is false and no name copy is given.
    EXPECT_FALSE(search.Found());
    EXPECT_EQ(search.GetFileNameCopy(1), nullptr);

    // The 5 entries are the four files and the sub.dat folder.
    ASSERT_TRUE(search.FindFile("Data/*.*"));
    int count = 1;
    while (search.FindNextFile()) ++count;
    EXPECT_EQ(count, 5) << "*.* matches names without a dot too, never . or ..";

    ASSERT_TRUE(search.FindFile("DATA/B.DAT"));
    // Argument 1 gives the name as the pattern spelt it; 0 gives the name as stored.
    EXPECT_STREQ(search.GetFileNameCopy(1), "B.DAT");
    EXPECT_STREQ(search.GetFileNameCopy(0), "b.dat");
    EXPECT_EQ(search.GetLength(), 5);
    // The time is changed after FindFile and is still reported, so it is read when asked for.
    fs::last_write_time("Data/b.dat", fs::file_time_type::clock::from_sys(
                                          std::chrono::sys_seconds(std::chrono::seconds(1'600'000'000))));
    // high starts at 7 so that the check shows it is written as 0 for a time that fits in 32 bits.
    std::uint32_t seconds = 0, high = 7;
    search.GetLastWriteTime(&seconds, &high);
    EXPECT_EQ(seconds, 1'600'000'000u);
    EXPECT_EQ(high, 0u);

    EXPECT_TRUE(search.FindFile("data/."));
    EXPECT_TRUE(search.IsDirectory());
    EXPECT_FALSE(search.FindFile("missing/*.dat"));
    EXPECT_FALSE(search.FindFile("Data/*.xyz"));
}

}  // namespace
