#include "suite/word_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/services.h"
#include "suite/word_file_writer.h"
#include "support/scratch_folder.h"

namespace {

using vt_test::LanguageRecord;
using vt_test::NumberedWordFile;
using vt_test::ScratchFolder;
using vt_test::WordFile;
using vt_test::WordRecord;
using vt_test::WriteFile;

// The header and record bytes, written out by hand rather than by the test writer, so that a
// fault shared by the writer and the reader cannot hide.
TEST(WordFileFormat, HandWrittenBytesGiveTheDocumentedSumsAndCheckBytes) {
    std::vector<std::uint8_t> header(302, 0);
    const char ident[] = "Tolvex Binary Word File";
    std::copy(ident, ident + sizeof ident, header.begin());
    EXPECT_EQ(WordFileHeaderSum(header), 2147);  // 0x0863: the identification's bytes
    header[24] = 0xC8;                           // counts as -56
    header[299] = 0xFF;                          // counts as -1
    header[300] = 0x7F;                          // the sum's own bytes are not summed
    EXPECT_EQ(WordFileHeaderSum(header), 2090);

    header[300] = 2090 & 0xFF;
    header[301] = 2090 >> 8;
    // "key1" checks to 0x7A, "Open" to 0x92 (402 mod 256).
    const std::uint8_t record[] = {4, 0, 0x7A, 0, 4, 0, 0x92, 0, 'k', 'e', 'y', '1', 'O', 'p', 'e', 'n'};
    header.insert(header.end(), std::begin(record), std::end(record));
    CWordTable sized;
    vt_test::SizeEmptyTable(sized, 3);
    ASSERT_EQ(sized.Count(), 3);
    EXPECT_EQ(sized.ReadWordFileBytes(header, 1, 2), CWordTable::kLoaded);
    EXPECT_STREQ(sized.GetWord(1), "Open");
    EXPECT_STREQ(sized.GetWord(0), "*****");
}

TEST(WordFileFormat, LanguageRecordSumTakesBytesSigned) {
    std::vector<std::uint8_t> rec(206, 0);
    rec[0] = 0x80;  // -128
    rec[100] = 'E';
    rec[200] = 'f';
    rec[203] = 0x01;
    rec[204] = 0x33;  // not summed
    EXPECT_EQ(CWordTable::LanguageRecordSum(rec), (-128 + 'E' + 'f' + 1) & 0xFFFF);
}

class WordTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        vt_test::SizeEmptyTable(table_, 10);
        ASSERT_EQ(table_.Count(), 10);
    }
    CWordTable table_;
};

TEST_F(WordTableTest, ChecksAndRecordLimitsDecideResultAndStoredWords) {
    struct Case {
        const char* legend;
        std::vector<std::uint8_t> file;
        std::uint8_t result;
        std::vector<const char*> words;  // words 0.. after the load
    };
    auto truncated = WordFile({{"a", "one"}, {"b", "two"}});
    truncated.pop_back();
    auto negative = WordFile({{"a", "one"}, {"b", "two"}});
    negative[302 + 12 + 4] = 0xFF;  // second record's text length: -1
    negative[302 + 12 + 5] = 0xFF;
    auto negativeKey = WordFile({{"a", "one"}, {"b", "two"}});
    negativeKey[302 + 12 + 1] = 0x80;  // second record's key length: -32768
    auto headOnly = WordFile({{"a", "one"}});
    headOnly.insert(headOnly.end(), 7, 0);  // 7 bytes left: not a record head
    auto shortHeader = WordFile({});
    shortHeader.pop_back();
    auto ident = WordFile({{"a", "one"}});
    ident[23] = ' ';  // the NUL of the identification is compared too
    const Case cases[] = {
        {"good file", WordFile({{"a", "one"}, {"", "two"}, {"c", ""}}), 0, {"one", "two", "", "*****"}},
        {"bad key check still stores the word",
         WordFile({{"a", "one", 1}, {"b", "two"}}),
         255,
         {"one", "two"}},
        {"bad text check still stores the word",
         WordFile({{"a", "one"}, {"b", "two", 0, -1}}),
         255,
         {"one", "two"}},
        {"empty text with check 1 fails", WordFile({{"a", "", 0, 1}}), 255, {""}},
        {"header sum off by one loads nothing", WordFile({{"a", "one"}}, 1), 255, {"*****"}},
        {"identification differs", ident, 255, {"*****"}},
        {"header cut short", shortHeader, 255, {"*****"}},
        {"record cut off by the end", truncated, 255, {"one", "*****"}},
        {"negative text length", negative, 255, {"one", "*****"}},
        {"negative key length", negativeKey, 255, {"one", "*****"}},
        {"trailing bytes shorter than a head", headOnly, 0, {"one", "*****"}},
    };
    for (const Case& c : cases) {
        CWordTable t;
        vt_test::SizeEmptyTable(t, 4);
        EXPECT_EQ(t.ReadWordFileBytes(c.file, 0, 4), c.result) << c.legend;
        for (std::size_t i = 0; i < c.words.size(); ++i)
            EXPECT_STREQ(t.GetWord(static_cast<int>(i)), c.words[i]) << c.legend << " word " << i;
    }
}

TEST_F(WordTableTest, StoresOnlyTheListsCountAtItsFirstWord) {
    EXPECT_EQ(table_.ReadWordFileBytes(NumberedWordFile("w", 6), 5, 3), CWordTable::kLoaded);
    EXPECT_STREQ(table_.GetWord(4), "*****");
    EXPECT_STREQ(table_.GetWord(5), "w0");
    EXPECT_STREQ(table_.GetWord(7), "w2");
    EXPECT_STREQ(table_.GetWord(8), "*****");  // record 3 lies beyond the count
}

TEST_F(WordTableTest, GetWordAnswersStarsOutsideTheTable) {
    table_.SetWord("x", 1, 9);
    table_.SetWord("y", 1, 10);  // beyond the table: ignored
    table_.SetWord("z", 1, -1);
    EXPECT_STREQ(table_.GetWord(9), "x");
    EXPECT_STREQ(table_.GetWord(10), "*****");
    EXPECT_STREQ(table_.GetWord(-1), "*****");
    EXPECT_STREQ(table_.GetWord(3), "*****");
    EXPECT_EQ(table_.GetWordString(-1), "*****");
}

TEST_F(WordTableTest, SetWordPreparesTheText) {
    struct Case {
        std::string in;
        std::string stored;
    };
    const Case cases[] = {
        {"&Open", "Open"},
        {"a&b&c", "ab&c"},
        {"&&", "&"},
        {"x<TAB>y", "x\ty"},
        {"one<CR>two", "one\r\ntwo"},
        {"<TAB><TAB>&<CR>", "\t\t\r\n"},
        {"<<TAB>TAB>", "<\tTAB>"},
        {"<CR<CR>>", "<CR\r\n>"},
        {"caf\xE9 <tab>", "caf\xE9 <tab>"},  // 8-bit text kept, tags are case-sensitive
        {std::string("ab\0cd", 5), "ab"},    // a text ends at a NUL
    };
    for (const Case& c : cases) {
        table_.SetWord(c.in.data(), static_cast<int>(c.in.size()), 2);
        EXPECT_EQ(std::string(table_.GetWord(2)), c.stored) << c.in;
    }
    table_.SetWord("abcdef", 3, 2);  // only `length` bytes are taken
    EXPECT_STREQ(table_.GetWord(2), "abc");
}

TEST_F(WordTableTest, GetWordStringTurnsBackslashTIntoTab) {
    table_.SetWord("a\\tb\\\\tc\\", 9, 1);
    EXPECT_STREQ(table_.GetWord(1), "a\\tb\\\\tc\\");
    EXPECT_EQ(table_.GetWordString(1), "a\tb\\\tc\\");
}

TEST_F(WordTableTest, PointersStayValidUntilTheWordIsReplaced) {
    table_.SetWord("a fairly long text beyond any small-string buffer", 49, 0);
    table_.SetWord("b", 1, 1);
    const char* kept = table_.GetWord(0);
    table_.SetWord("c", 1, 1);
    EXPECT_STREQ(kept, "a fairly long text beyond any small-string buffer");
}

// Loading from folders: the English file, then the language that "default.lan" names.
class WordLoadTest : public ::testing::Test {
protected:
    WordLoadTest() : services_(nullptr, &sleeper_, nullptr) {}
    vt::FakeSleeper sleeper_;
    vt::ScopedServices services_;
    ScratchFolder dir_{true};
};

TEST_F(WordLoadTest, LanguageWordsReplaceEnglishOnesTheyHold) {
    WriteFile("vntrword.eng", NumberedWordFile("en", 4));
    WriteFile("VNTRWORD.FRA", NumberedWordFile("fr", 2));  // shorter, and named in capitals
    WriteFile("default.lan", LanguageRecord("Francais", "fra"));
    CWordTable t;
    t.SetProgramFolder("");
    const WordListEntry lists[] = {{"vntrword", 10, 4}};
    t.LoadWordFiles(lists);
    EXPECT_STREQ(t.GetWord(10), "fr0");
    EXPECT_STREQ(t.GetWord(11), "fr1");
    EXPECT_STREQ(t.GetWord(12), "en2");
    EXPECT_STREQ(t.GetWord(13), "en3");
    EXPECT_STREQ(t.GetWord(9), "*****");
    EXPECT_EQ(t.LoadWordFile(nullptr, "vntrword", 10, 4), CWordTable::kLoaded);
}

TEST_F(WordLoadTest, LanguageChoiceOutcomes) {
    WriteFile("vntrword.eng", NumberedWordFile("en", 2));
    WriteFile("vntrword.fra", NumberedWordFile("fr", 2));
    struct Case {
        const char* legend;
        std::vector<std::uint8_t> lan;  // empty: no file
        std::uint8_t result;
        const char* word0;
    };
    const Case cases[] = {
        {"good choice", LanguageRecord("Francais", "fra"), 0, "fr0"},
        {"205 bytes", LanguageRecord("Francais", "fra", 0, 205), 254, "en0"},
        {"sum off by one", LanguageRecord("Francais", "fra", 1), 254, "en0"},
        {"no file", {}, 254, "en0"},
        {"longer file still read", LanguageRecord("Francais", "fra", 0, 400), 0, "fr0"},
        {"language file missing", LanguageRecord("Deutsch", "deu"), 255, "en0"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("default.lan");
        if (!c.lan.empty()) WriteFile("default.lan", c.lan);
        CWordTable t;
        vt_test::SizeEmptyTable(t, 2);
        EXPECT_EQ(t.LoadWordFile(nullptr, "vntrword", 0, 2), c.result) << c.legend;
        EXPECT_STREQ(t.GetWord(0), c.word0) << c.legend;
    }
}

TEST_F(WordLoadTest, LanguageFileIsNotReadWhenTheEnglishOneFailed) {
    WriteFile("vntrword.fra", NumberedWordFile("fr", 2));
    WriteFile("default.lan", LanguageRecord("Francais", "fra"));
    struct Case {
        const char* legend;
        std::vector<std::uint8_t> english;  // empty: no English file
    };
    const Case cases[] = {
        {"no English file", {}},
        {"English header sum off by one", WordFile({{"a", "en0"}}, 1)},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("vntrword.eng");
        if (!c.english.empty()) WriteFile("vntrword.eng", c.english);
        CWordTable t;
        vt_test::SizeEmptyTable(t, 2);
        EXPECT_EQ(t.LoadWordFile(nullptr, "vntrword", 0, 2), CWordTable::kLoadFailed) << c.legend;
        EXPECT_STREQ(t.GetWord(0), "*****") << c.legend;
    }
}

// A table without a folder takes "default.lan" from the current folder, wherever the word
// files themselves are loaded from.
TEST_F(WordLoadTest, LanguageChoiceComesFromTheCurrentFolderNotTheWordFilesFolder) {
    auto words = dir_.Sub("words");
    WriteFile(words / "gnrlword.eng", NumberedWordFile("en", 2));
    WriteFile(words / "gnrlword.fra", NumberedWordFile("fr", 2));
    WriteFile(words / "default.lan", LanguageRecord("Francais", "fra"));
    CWordTable t;
    vt_test::SizeEmptyTable(t, 2);
    EXPECT_EQ(t.LoadWordFile(words.c_str(), "gnrlword", 0, 2), CWordTable::kNoLanguageChoice);
    EXPECT_STREQ(t.GetWord(0), "en0");

    std::filesystem::remove(words / "default.lan");
    WriteFile("default.lan", LanguageRecord("Francais", "fra"));
    EXPECT_EQ(t.LoadWordFile(words.c_str(), "gnrlword", 0, 2), CWordTable::kLoaded);
    EXPECT_STREQ(t.GetWord(0), "fr0");
}

TEST_F(WordLoadTest, LanguageChoiceCopiesNameAndCleanedExtension) {
    struct Case {
        std::string ext;
        const char* cleaned;
    };
    const Case cases[] = {{"eng", "eng"}, {"../x", "___x"}, {"a/b", "a_b"}, {"f+-_", "f+-_"}};
    for (const Case& c : cases) {
        WriteFile("default.lan", LanguageRecord(std::string(120, 'N'), c.ext));
        char name[100];
        char ext[5];
        ASSERT_TRUE(CWordTable().ReadLanguageChoice(name, ext));
        EXPECT_STREQ(ext, c.cleaned);
        EXPECT_EQ(std::string(name), std::string(99, 'N'));  // cut to the buffer
    }
    char name[100] = "keep";
    char ext[5] = "kep";
    WriteFile("default.lan", LanguageRecord("x", "fra", 1));
    EXPECT_FALSE(CWordTable().ReadLanguageChoice(name, ext));
    EXPECT_STREQ(name, "keep");
    EXPECT_STREQ(ext, "kep");
}

TEST_F(WordLoadTest, FolderOfTheTableIsTriedFirstAndHoldsTheLanguageChoice) {
    auto words = dir_.Sub("words");
    WriteFile(words / "gnrlword.eng", NumberedWordFile("table", 2));
    WriteFile("gnrlword.eng", NumberedWordFile("current", 2));
    CWordTable t(words.c_str());
    EXPECT_EQ(t.GetLanguageFilePath(), (words / "default.lan").string());
    EXPECT_EQ(CWordTable().GetLanguageFilePath(), "default.lan");
    t.SetProgramFolder("");
    t.LoadWordFiles(kProgramWordLists);
    EXPECT_EQ(t.Count(), 1054);
    EXPECT_STREQ(t.GetWord(0), "table0");
    EXPECT_STREQ(t.GetWord(788), "*****");  // "vntrword" is nowhere
}

TEST_F(WordLoadTest, ProgramFolderServesAndBecomesTheCurrentFolder) {
    auto program = dir_.Sub("bin");
    auto elsewhere = dir_.Sub("elsewhere");
    WriteFile(program / "vntrword.eng", NumberedWordFile("v", 266));
    WriteFile(program / "gnrlword.eng", NumberedWordFile("g", 788));
    std::filesystem::current_path(elsewhere);
    CWordTable t;
    t.SetProgramFolder(program.string() + "/");
    t.LoadWordFiles(kProgramWordLists);
    EXPECT_STREQ(t.GetWord(0), "g0");
    EXPECT_STREQ(t.GetWord(787), "g787");
    EXPECT_STREQ(t.GetWord(788), "v0");
    EXPECT_STREQ(t.GetWord(1053), "v265");
    EXPECT_STREQ(t.GetWord(1054), "*****");
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(program));
}

TEST_F(WordLoadTest, BadCheckInTheCurrentFolderFallsThroughToTheProgramFolder) {
    auto program = dir_.Sub("bin");
    // The current folder's file has a bad check byte on word 1: its words are used, but
    // the good file of the program's folder then replaces them.
    WriteFile("gnrlword.eng", WordFile({{"a", "cur0"}, {"b", "cur1", 0, 3}, {"c", "cur2"}}));
    WriteFile(program / "gnrlword.eng", NumberedWordFile("prog", 2));
    CWordTable t;
    t.SetProgramFolder(program.string());
    const WordListEntry lists[] = {{"gnrlword", 0, 3}};
    t.LoadWordFiles(lists);
    EXPECT_STREQ(t.GetWord(0), "prog0");
    EXPECT_STREQ(t.GetWord(1), "prog1");
    EXPECT_STREQ(t.GetWord(2), "cur2");  // the program folder's file is shorter
}

// The program's own list: the English texts built into the program stand wherever the program's
// folder gives none; its English file there wins where it is present and whole, and a
// translation there wins over both. A suite folder (the current folder) that holds a list of
// that name never counts, and the suite's words stay.
TEST_F(WordLoadTest, OwnListIsBuiltInAndTheProgramFoldersFilesWin) {
    using Bytes = std::vector<std::uint8_t>;
    auto program = dir_.Sub("bin");
    const WordListEntry list = {"vntrown", 2000, 3};
    const Bytes builtIn = NumberedWordFile("built", 3);
    WriteFile("gnrlword.eng", NumberedWordFile("suite", 788));
    WriteFile("vntrown.eng", NumberedWordFile("planted", 3));
    struct Case {
        const char* legend;
        Bytes englishFile;     // the program folder's English file; none when empty
        const char* language;  // extension that "default.lan" names; null for no file
        Bytes translatedFile;  // the program folder's list in that language
        std::uint8_t english;  // what the load answers of the English file and of the language's
        std::uint8_t translated;
        std::string words;  // 2000, 2001 and 2002
    };
    const Bytes none;
    const Bytes own = NumberedWordFile("own", 3);
    // Its first record fails its check, after its text was taken.
    const Bytes damaged = WordFile({{"k", "bad0", 0, 1}, {"k", "bad1"}, {"k", "bad2"}});
    const Bytes german = NumberedWordFile("eigen", 2);  // shorter than the list
    constexpr std::uint8_t kLoaded = CWordTable::kLoaded, kFailed = CWordTable::kLoadFailed,
                           kNone = CWordTable::kNoLanguageChoice;
    const Case cases[] = {
        {"no file beside the program", none, nullptr, none, kFailed, kNone, "built0 built1 built2"},
        {"the English file", own, nullptr, none, kLoaded, kNone, "own0 own1 own2"},
        {"a damaged English file", damaged, nullptr, none, kFailed, kNone, "built0 built1 built2"},
        {"a language without a list of its own", own, "fra", none, kLoaded, kNone, "own0 own1 own2"},
        {"a language with a list of its own", own, "deu", german, kLoaded, kLoaded, "eigen0 eigen1 own2"},
        {"a translation without the English file", none, "deu", german, kFailed, kLoaded,
         "eigen0 eigen1 built2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        for (const char* name : {"vntrown.eng", "vntrown.deu"}) std::filesystem::remove(program / name);
        std::filesystem::remove(dir_.Path() / std::filesystem::path("default.lan"));
        if (!c.englishFile.empty()) WriteFile(program / "vntrown.eng", c.englishFile);
        if (c.language) WriteFile("default.lan", LanguageRecord("Other", c.language));
        if (!c.translatedFile.empty())
            WriteFile(program / (std::string("vntrown.") + c.language), c.translatedFile);
        CWordTable t;
        t.SetProgramFolder(program.string());
        const WordListEntry suite[] = {{"gnrlword", 0, 788}};
        t.LoadWordFiles(suite);
        const CWordTable::OwnListLoad load = t.LoadOwnWordFile(builtIn, list);
        EXPECT_EQ(load.english, c.english);
        EXPECT_EQ(load.language, c.translated);
        EXPECT_EQ(load.englishPath, (program / "vntrown.eng").string());
        EXPECT_EQ(t.Count(), 2003);
        EXPECT_EQ(std::string(t.GetWord(2000)) + " " + t.GetWord(2001) + " " + t.GetWord(2002), c.words);
        EXPECT_STREQ(t.GetWord(5), "suite5");
        EXPECT_STREQ(t.GetWord(1500), "*****");
    }
}

// An installed program lies in <prefix>/bin and its own list in <prefix>/share/vantrel: the
// list is read from there when the program's folder holds none of it, in English and in the
// suite's language. A list beside the program wins (a copy of the build tree, or a user's own).
TEST_F(WordLoadTest, OwnListOfAnInstalledProgramIsReadFromItsDataFolder) {
    using Bytes = std::vector<std::uint8_t>;
    const std::filesystem::path bin = dir_.Sub("usr/bin");
    const std::filesystem::path data = dir_.Sub("usr/share/vantrel");
    const WordListEntry list = {"vntrown", 2000, 2};
    const Bytes builtIn = NumberedWordFile("built", 2);
    struct Case {
        const char* legend;
        bool besideProgram;          // an English file beside the program
        bool inDataFolder;           // an English file in the data folder
        bool translatedData;         // a translation in the data folder, chosen by the suite
        std::string words;           // 2000 and 2001
        std::filesystem::path path;  // the English file the load names
    };
    const Case cases[] = {
        {"only in the data folder", false, true, false, "data0 data1", data / "vntrown.eng"},
        {"beside the program and in the data folder", true, true, false, "beside0 beside1",
         bin / "vntrown.eng"},
        {"a translation in the data folder", false, true, true, "eigen0 data1", data / "vntrown.eng"},
        {"nowhere", false, false, false, "built0 built1", bin / "vntrown.eng"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        for (const auto& file : {bin / "vntrown.eng", data / "vntrown.eng", data / "vntrown.deu"})
            std::filesystem::remove(file);
        std::filesystem::remove(dir_.Path() / "default.lan");
        if (c.besideProgram) WriteFile(bin / "vntrown.eng", NumberedWordFile("beside", 2));
        if (c.inDataFolder) WriteFile(data / "vntrown.eng", NumberedWordFile("data", 2));
        if (c.translatedData) {
            WriteFile(data / "vntrown.deu", NumberedWordFile("eigen", 1));
            WriteFile("default.lan", LanguageRecord("Deutsch", "deu"));
        }
        CWordTable t;
        t.SetProgramFolder(bin.string());
        const CWordTable::OwnListLoad load = t.LoadOwnWordFile(builtIn, list);
        EXPECT_EQ(std::string(t.GetWord(2000)) + " " + t.GetWord(2001), c.words);
        EXPECT_EQ(std::filesystem::path(load.englishPath).lexically_normal(), c.path.lexically_normal());
        EXPECT_EQ(load.english,
                  c.besideProgram || c.inDataFolder ? CWordTable::kLoaded : CWordTable::kLoadFailed);
    }
}

TEST_F(WordLoadTest, MissingListLeavesItsWordsEmpty) {
    CWordTable t;
    t.SetProgramFolder(dir_.Sub("bin").string());
    t.LoadWordFiles(kProgramWordLists);
    EXPECT_EQ(t.Count(), 1054);
    EXPECT_STREQ(t.GetWord(500), "*****");
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir_.Path()));
}

}  // namespace
