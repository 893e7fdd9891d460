// Every word number that the program uses has a text in the demo word source, found by reading
// the program's own sources, so that no user meets "[word N]".
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "editor/copy_profile_dialog.h"
#include "editor/profile_import_dialog.h"
#include "logger/alarm_config.h"
#include "logger/unit_files.h"
#include "shell/launcher.h"
#include "source_words.h"
#include "suite/date_formatter.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "suite_writers.h"

namespace {

using Uses = std::map<int, std::set<std::string>>;

// Reads the whole file below VT_SOURCE_DIR as raw bytes, in binary mode, so line ends reach the
// word parser and the line search unchanged. A file that fails to open inserts nothing, so the
// result is an empty text.
std::string ReadText(const char* name) {
    std::ifstream in(std::string(VT_SOURCE_DIR) + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The suite's words, as the demo suite's word files hold them.
std::string ReadWordSource() {
    return ReadText("/res/words/english.txt");
}
// The program's own words, shipped beside the program.
std::string ReadOwnWordSource() {
    return ReadText("/res/words/own.txt");
}

// The end of the highest word list, used as the bound both for parsing the suite's words and for
// sizing the numbered table. For example, lists {first 0, count 900} and {first 1000, count 50}
// give max(900, 1050) = 1050.
int WordLimit() {
    int limit = 0;
    for (const WordListEntry& list : kProgramWordLists) limit = std::max(limit, list.first + list.count);
    return limit;
}

// The word number a text of the numbered table names ("word N"); -1 for any other text.
int NumberOf(const std::string& text) {
    // n stays -1 unless sscanf matches the literal "word " and then reads an integer, so "word
    // 814" gives 814 and "Monday" gives -1.
    int n = -1;
    return std::sscanf(text.c_str(), "word %d", &n) == 1 ? n : -1;
}

// Words that the program computes from a number instead of naming them, each asked of the
// function that computes it, with a table in which word n reads "word n".
void AddComputedWords(Uses& uses) {
    // Builds a table holding WordLimit() entries, each reading "word n". It then puts that table
    // in place of the global table, so each computing function looks its text up there and the
    // number can be read back from the text.
    CWordTable table;
    vt_test::NumberedWordTable(table, WordLimit());
    // The global table is saved here and restored at the end, so later tests and lookups see the
    // real table again.
    CWordTable* const saved = g_wordTable;
    g_wordTable = &table;
    // Negative results are dropped, so a text that is not of the form "word N", or a returned id
    // of -1, adds no use.
    const auto add = [&uses](int n, const char* where) {
        if (n >= 0) uses[n].insert(where);
    };
    // Each computing function is asked over a fixed range of inputs. Only numbers that some input
    // in that range reaches are recorded.
    for (int type = 0; type <= 15; ++type) add(NumberOf(GetAlarmTypeName(type)), "GetAlarmTypeName");
    for (int code = 0; code <= 100; ++code)
        add(NumberOf(GetQuantityName(code, "/nonexistent")), "GetQuantityName");
    // GetDayTypeWordId returns the word number itself, so it needs no round trip through the text.
    for (int day = -1; day <= 7; ++day) add(GetDayTypeWordId(day), "GetDayTypeWordId");
    for (int weekday = 0; weekday <= 6; ++weekday) {
        // GetDayName may give a null pointer. It becomes "", which NumberOf maps to -1, so nothing
        // is added.
        const char* name = CDateFormatter::GetDayName(weekday);
        add(NumberOf(name ? name : ""), "CDateFormatter::GetDayName");
    }
    g_wordTable = saved;
}

// The words the program uses: those its sources name, and those it computes.
const vt_test::WordScan& ProgramScan() {
    // The scan is built once, on first call, as a function-local static, and every test of this
    // file then shares that one result. It reads every .h and .cpp file below VT_SOURCE_DIR/src
    // and then adds the computed words.
    static const vt_test::WordScan scan = [] {
        vt_test::WordScan s =
            vt_test::ScanWordNumbers(vt_test::ReadSourceTree(std::filesystem::path(VT_SOURCE_DIR) / "src"));
        AddComputedWords(s.uses);
        return s;
    }();
    return scan;
}

// The used words that neither `source` (the suite's words) nor `own` (the program's own list,
// which holds only numbers beyond the suite's) gives a text, each with where it was first seen.
std::map<int, std::string> MissingWords(const Uses& uses, const std::string& source,
                                        const std::string& own = ReadOwnWordSource()) {
    // Both parses share one error string. They are EXPECTs, so a failed parse still lets the
    // comparison run on whatever words were read.
    std::map<int, std::string> words;
    std::string error;
    EXPECT_TRUE(demo::ParseWordSource(source, WordLimit(), words, &error)) << error;
    std::map<int, std::string> ownWords;
    // The own list is parsed up to the end of kOwnWordList, not to WordLimit(), so its numbers may
    // lie beyond the suite's lists.
    EXPECT_TRUE(demo::ParseWordSource(own, kOwnWordList.first + kOwnWordList.count, ownWords, &error))
        << error;
    for (const auto& [number, text] : ownWords) {
        // An own word below kOwnWordList.first is flagged. emplace never overwrites, so where both
        // sources give a number, the suite's text stays.
        EXPECT_GE(number, kOwnWordList.first)
            << "the program's own word " << number << " takes a suite number";
        words.emplace(number, text);
    }
    std::map<int, std::string> missing;
    // Each place set is ordered, so *where.begin() is the alphabetically least place, not the
    // earliest one scanned.
    for (const auto& [number, where] : uses)
        if (!words.count(number)) missing[number] = *where.begin();
    return missing;
}

TEST(WordUsageTest, TheWordSourceHasATextForEveryWordTheProgramUses) {
    // Any word field the scan could not read fails the test, because a word hidden in such a field
    // could lack a text unnoticed.
    const vt_test::WordScan& scan = ProgramScan();
    EXPECT_TRUE(scan.unreadable.empty()) << "word fields the scan cannot read (teach it the form): "
                                         << testing::PrintToString(scan.unreadable);
    // Each missing word gives its own failure, so one run lists all of them.
    for (const auto& [number, where] : MissingWords(scan.uses, ReadWordSource()))
        ADD_FAILURE() << "word " << number << " has no text; used at " << where;
}

// Each of these words reaches the table by another way in the program's sources; taking its
// line out of the word source must make the check name it.
TEST(WordUsageTest, AWordTakenOutOfTheSourceIsReported) {
    // own chooses which text loses the word's line: the program's own list when true, the suite's
    // word source otherwise.
    struct Case {
        int number;
        const char* how;
        bool own = false;  // a word of the program's own list
    };
    const Case cases[] = {
        {846, "a named constant passed to a lookup, and a tool tip of a command-word table"},
        {126, "a named constant read as the channel format"},
        {395, "the word field of the connection methods' table"},
        {40, "the name word of a row of the logger type table"},
        {89, "a control-word table of a dialog"},
        {552, "a code-word table of the port messages"},
        {1038, "an integer array named as words"},
        {70, "the range of a quantity-name row"},
        {536, "the second member of a pair table"},
        {563, "what a function named as a word returns"},
        {535, "a constant passed where the parameter is a word"},
        {869, "a tool tip that had no text"},
        {814, "an alarm type name that the program computes"},
        {309, "a day name"},
        {CDataProfileImportDlg::kUnreadableDataWord,
         "a local word chosen by a conditional, in the program's own list", true},
        {CDataProfileImportDlg::kNoViewerWord,
         "a named constant passed to a lookup, in the program's own list", true},
    };
    const std::string source = ReadWordSource();
    const std::string own = ReadOwnWordSource();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string& from = c.own ? own : source;
        // The line is matched as newline, number, tab, so word 12 does not match a line for 123. A
        // word on the very first line of the text has no newline before it and so is not found.
        const std::string line = "\n" + std::to_string(c.number) + "\t";
        const std::size_t at = from.find(line);
        ASSERT_NE(at, std::string::npos) << "word " << c.number << " is not in the source";
        std::string without = from;
        // The erase keeps the newline before the line and removes the number, the text and the
        // line's own newline. For example, with at = 10 and the next newline at 20, it erases 10
        // characters, from 11 through 20. On a last line with no newline, find gives npos and the
        // erase runs to the end.
        without.erase(at + 1, from.find('\n', at + 1) - at);
        const std::map<int, std::string> missing =
            MissingWords(ProgramScan().uses, c.own ? source : without, c.own ? without : own);
        ASSERT_EQ(missing.size(), 1u) << testing::PrintToString(missing);
        EXPECT_EQ(missing.begin()->first, c.number);
    }
}

// A demo word that the program shows in several places must fit each of them. Each row names
// the files that use the word, so that a new use brings the word back here to be checked.
TEST(WordUsageTest, ADemoWordShownInSeveralPlacesFitsEachOfThem) {
    // These texts are parsed as in the first test, up to WordLimit(), but the own list is not
    // included here.
    std::map<int, std::string> words;
    std::string error;
    ASSERT_TRUE(demo::ParseWordSource(ReadWordSource(), WordLimit(), words, &error)) << error;
    // The text is lowercased before the search, so each part must be given in lower case.
    const auto has = [](const std::string& text, const char* part) {
        std::string lower = text;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lower.find(part) != std::string::npos;
    };
    struct Case {
        int number;
        std::set<std::string> files;
        const char* places;
        std::function<bool(const std::string&)> fits;
    };
    // Some fits compare with another word through words[...] on the captured map, so those rules
    // read the current text of that word.
    const Case cases[] = {
        {972,
         {"remote/sms_sample_rate_dialog.cpp"},
         "the caption of the sample-rate question, asked before SMS and internet uploads alike: it "
         "names both links or neither",
         [&](const std::string& t) { return has(t, "sms") == has(t, "internet"); }},
        {477,
         {"editor/link_dialog.cpp"},
         "the label of the second number, which is the wake-up number of a dial-up site and the "
         "pager's number of a pager site",
         [&](const std::string& t) { return has(t, "wake") && has(t, "pager"); }},
        {958,
         {"editor/link_dialog.cpp"},
         "the template text of the same label",
         [&](const std::string& t) { return t == words[477]; }},
        {468,
         {"comms/comms_dialog.cpp"},
         "the status while the logger is called, which the exchange follows with \" : \" and the "
         "number as it does the wake-up and pager statuses: it names what is dialled, or the "
         "colon stands after a bare verb",
         [&](const std::string& t) { return t.find(' ') != std::string::npos && t.back() != ':'; }},
        {947,
         {"editor/link_dialog.cpp"},
         "the first item of the profile choice of downloads and uploads, which takes every channel's "
         "profiles whatever the logger's profile layout: it names no layout",
         [&](const std::string& t) { return !has(t, "quarter") && !has(t, "hour") && !has(t, "eight"); }},
        {946,
         {"editor/link_dialog.cpp"},
         "the second item of the same choice, which also takes every channel: it names no layout and "
         "reads apart from the first",
         [&](const std::string& t) {
             return !has(t, "quarter") && !has(t, "hour") && !has(t, "eight") && t != words[947];
         }},
        {1046,
         {"remote/remote_program_dialog.cpp"},
         "the caption once an internet upload has gone, which must not read as the caption while the "
         "file is being sent",
         [&](const std::string& t) { return t != words[1041]; }},
        {1047,
         {"remote/remote_program_dialog.cpp"},
         "the first line once an internet upload has gone, which must not read as the line while the "
         "file is being sent",
         [&](const std::string& t) { return t != words[1042] && !has(t, "being sent"); }},
    };
    // Each place is cut at its first colon and the part before it is kept. For example, the
    // computed place "CDateFormatter::GetDayName" becomes "CDateFormatter". The resulting set must
    // equal the row's files exactly, so a word used nowhere fails too.
    for (const Case& c : cases) {
        SCOPED_TRACE("word " + std::to_string(c.number) + ": " + c.places);
        std::set<std::string> files;
        if (const auto used = ProgramScan().uses.find(c.number); used != ProgramScan().uses.end())
            for (const std::string& where : used->second) files.insert(where.substr(0, where.find(':')));
        EXPECT_EQ(files, c.files) << "a new place shows the word: check that its text fits there too";
        // The ASSERT stops the loop at a word with no text, so fits is never given an inserted
        // empty string.
        ASSERT_TRUE(words.count(c.number));
        EXPECT_TRUE(c.fits(words[c.number])) << "\"" << words[c.number] << "\"";
    }
}

// The Start menu names each of the suite's programs by a word; the program that the profile
// import starts as the data viewer must be the one the menu calls so, or a user looks for it
// under another name.
TEST(WordUsageTest, TheStartMenuNamesTheDataViewerByTheNameTheProfileImportGivesIt) {
    std::map<int, std::string> words;
    std::string error;
    ASSERT_TRUE(demo::ParseWordSource(ReadWordSource(), WordLimit(), words, &error)) << error;
    const auto lower = [](std::string t) {
        for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    // viewerWord stays -1 if no row matches. Names are compared in lower case, and where several
    // rows match, the last one wins.
    int viewerWord = -1;
    for (const LaunchRow& row : kLaunchTable)
        if (lower(row.executable) == lower(kDataViewerProgram)) viewerWord = row.word;
    ASSERT_GE(viewerWord, 0) << "no Start row starts " << kDataViewerProgram;
    // operator[] gives an empty text for a word the source lacks, so the ASSERT below also catches
    // a viewer word with no text.
    const std::string viewerName = words[viewerWord];
    ASSERT_FALSE(viewerName.empty());
    // The import's button that starts the viewer names it.
    EXPECT_NE(lower(words[912]).find(lower(viewerName)), std::string::npos)
        << "the Start menu calls the viewer \"" << viewerName << "\", the import's button reads \""
        << words[912] << "\"";
    // No other program of the menu carries the viewer's name.
    for (const StartMenuItem& item : kStartMenu) {
        // The viewer's own menu item is skipped. Every other item must differ from the viewer's
        // name in its full text, not merely in containing it.
        if (item.word == viewerWord) continue;
        EXPECT_NE(words[item.word], viewerName) << "word " << item.word;
    }
}

// Each case feeds small in-memory files to the scanner and gives the exact set of word numbers
// expected. The places recorded are not compared.
TEST(SourceWordScanTest, FindsWordNumbersInEveryFormTheCodeUses) {
    struct Case {
        const char* legend;
        std::vector<vt_test::SourceFile> files;
        std::set<int> words;
        // unreadable is false by default. Only the last case expects a field the scan cannot read.
        bool unreadable = false;
    };
    const Case cases[] = {
        {"a literal in a lookup", {{"a.cpp", "void F() { Show(Word(12)); }"}}, {12}},
        {"a named constant in a lookup",
         {{"a.cpp", "constexpr int kTitleWord = 846; void F() { g->GetWordString(kTitleWord); }"}},
         {846}},
        {"either side of a conditional", {{"a.cpp", "void F(bool a) { Word(a ? 794 : 795); }"}}, {794, 795}},
        {"an element of a named array",
         {{"a.cpp", "constexpr int kTabs[] = {813, 812}; void F(int k) { Word(kTabs[k]); }"}},
         {812, 813}},
        {"the constant a computed word starts from",
         {{"a.cpp", "constexpr int kFirstDayWord = 308; void F(int d) { Word(kFirstDayWord + d - 1); }"}},
         {308}},
        {"the word of each control, never the control",
         {{"d.h", "struct ControlWord { int control; int word; };"},
          {"a.cpp",
           "constexpr int kLabel = 1112; constexpr ControlWord kWords[] = {{kLabel, 898}, {1113, 899}};"}},
         {898, 899}},
        {"a name field beside arrays",
         {{"a.cpp",
           "struct Row { int code; std::uint16_t nameWord; std::array<int, 2> kinds; };\n"
           "constexpr Row kRows[2] = {{49, 15, {1, 2}}, {53, 38, {3, 4}}};"}},
         {15, 38}},
        {"a std::array of structures",
         {{"a.cpp",
           "struct CommandWord { int command; int word; };\n"
           "inline constexpr std::array<CommandWord, 2> kTips = {{{415, 730}, {416, 728}}};"}},
         {728, 730}},
        {"a first word spanning its row's range",
         {{"a.cpp",
           "struct QuantityWords { int firstCode; int lastCode; int firstWord; };\n"
           "constexpr QuantityWords kQ[] = {{1, 3, 60}, {26, 27, 764}};"}},
         {60, 61, 62, 764, 765}},
        {"the second member of a pair table",
         {{"a.cpp",
           "constexpr std::array<std::pair<int, int>, 2> kFindUserWords = {{{255, 536}, {kX, 537}}};"}},
         {536, 537}},
        {"an integer array named as words",
         {{"a.cpp", "constexpr int kWeekdayWords[] = {308, 309};"}},
         {308, 309}},
        {"a local word chosen by a conditional",
         {{"a.cpp",
           "constexpr int kUnreadableWord = 2001, kEmptyWord = 2002;\n"
           "void F(bool a, int* raw) { const int word = a ? kUnreadableWord : kEmptyWord; Show(Word(word));\n"
           "int rawWord = raw[3]; }"}},
         {2001, 2002}},
        {"what a word function returns",
         {{"a.cpp",
           "constexpr int kNarrowWord = 732, kWidenWord = 731; constexpr int kLimit = 5;\n"
           "int TipWord(int w) { if (w > kLimit) return kNarrowWord; return kWidenWord; }"}},
         {731, 732}},
        {"a constant passed as a word parameter",
         {{"a.h", "void ShowMessage(void* view, int word);"},
          {"a.cpp",
           "constexpr int kWrongPasswordWord = 535; void F() { ShowMessage(nullptr, kWrongPasswordWord); }"}},
         {535}},
        {"a designated initialiser",
         {{"a.cpp",
           "struct ControlWord { int control; int word; }; constexpr ControlWord kOne = {.control = 3, .word "
           "= 77};"}},
         {77}},
        {"the file's own constant before another file's, and a class's header before the rest",
         {{"a/first.cpp", "constexpr int kTitleWord = 846; void F() { Word(kTitleWord); }"},
          {"b/second.cpp", "constexpr int kTitleWord = 852;"},
          {"c/dlg.h", "struct Dlg { static constexpr int kCaptionWord = 970; };"},
          {"c/dlg.cpp", "void G() { Word(Dlg::kCaptionWord); }"},
          {"d/other.h", "struct Other { static constexpr int kCaptionWord = 996; };"}},
         {846, 970}},
        {"16-bit words of a level buffer are no word numbers",
         {{"a.cpp",
           "constexpr int kUpperWord = 0, kNightWord = 2; void F(short* raw) { raw[kNightWord] = 1; }"}},
         {}},
        {"declarations and plain variables are no use",
         {{"a.cpp",
           "std::string Word(int number);\n"
           "int PortOpenErrorWord(int code) { return code; }\n"
           "void F(int word) { Word(word); }"}},
         {}},
        {"a table without a word field",
         {{"a.cpp",
           "struct LaunchRow { const char* exe; int id; }; constexpr LaunchRow kL[] = {{\"A\", 139}};"}},
         {}},
        {"comments, strings and preprocessor lines",
         {{"a.cpp",
           "#define W Word(96)\n// Word(99)\nconst char* t = \"Word(98)\"; /* Word(97) */ auto r = "
           "R\"(Word(95))\";"}},
         {}},
        {"a word field the scan cannot read",
         {{"a.cpp",
           "struct ControlWord { int control; int word; }; int Compute();\n"
           "const ControlWord kW[] = {{1, Compute()}, {2, \"\"}};"}},
         {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // Each case is scanned on its own, so constants from one case never resolve names in
        // another.
        const vt_test::WordScan scan = vt_test::ScanWordNumbers(c.files);
        std::set<int> found;
        // Only the numbers are kept from the scan's uses, because the places depend on the
        // scanner's own wording.
        for (const auto& [number, where] : scan.uses) found.insert(number);
        EXPECT_EQ(found, c.words);
        // This checks only whether any unreadable field was reported, not which ones. The printed
        // list shows them when the check fails.
        EXPECT_EQ(!scan.unreadable.empty(), c.unreadable) << testing::PrintToString(scan.unreadable);
    }
}

}  // namespace
