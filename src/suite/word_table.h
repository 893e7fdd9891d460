// The numbered words of the suite's word files: nearly every text the user sees. The table is
// filled from the English word file of each word list and then from the file of the language
// that "default.lan" names, so the program follows the suite's language. Texts stay 8-bit
// (the language's code page) and are converted only where they reach the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One word list: its file name without extension and the word numbers its records carry.
struct WordListEntry {
    const char* name;
    int first;
    int count;
};

// The program's two word lists, in the order start-up loads them.
inline constexpr WordListEntry kProgramWordLists[] = {
    {"vntrword", 788, 266},
    {"gnrlword", 0, 788},
};

// The word list of the program's own texts: messages that no suite word list numbers. A suite's
// word files own every number of the two lists above and hold texts of their own there, so these
// words are numbered beyond them and ship in a list of their own beside the program, never in
// the suite's folders.
inline constexpr WordListEntry kOwnWordList = {"vntrown", 2000, 1000};
// Where an installed program's own list lies, from the folder above the program's
// (<prefix>/bin/vantrel reads <prefix>/share/vantrel/vntrown.eng).
inline constexpr const char* kInstalledDataFolder = "share/vantrel";

class CWordTable {
public:
    // Results of LoadWordFile.
    static constexpr std::uint8_t kLoaded = 0;
    static constexpr std::uint8_t kNoLanguageChoice = 254;  // English loaded, no language choice
    static constexpr std::uint8_t kLoadFailed = 255;        // a file missing or failing a check

    static constexpr std::size_t kHeaderSize = 302;
    static constexpr std::size_t kIdentSize = 24;
    static constexpr std::size_t kHeaderSumOffset = 300;
    static constexpr std::size_t kRecordHeadSize = 8;
    static constexpr std::size_t kLanguageRecordSize = 206;
    static constexpr std::size_t kLanguageNameOffset = 100;
    static constexpr std::size_t kLanguageNameSize = 100;
    static constexpr std::size_t kLanguageExtOffset = 200;
    static constexpr std::size_t kLanguageExtSize = 5;  // buffer: four bytes and a NUL
    static constexpr std::size_t kLanguageSumOffset = 204;

    // The identification text at the start of every word file, NUL included.
    static constexpr char kIdent[kIdentSize + 1] = "Tolvex Binary Word File";
    // What a word that was never loaded reads.
    static constexpr const char* kMissingWord = "*****";

    // `folder` may be null (words are then sought in the current and the program's folder).
    explicit CWordTable(const char* folder = nullptr);
    ~CWordTable();
    CWordTable(const CWordTable&) = delete;
    CWordTable& operator=(const CWordTable&) = delete;

    // Sizes the table for every list and loads each in turn from the table's folder, the
    // current folder and the program's folder. A list that cannot be loaded keeps its words
    // empty; nothing is reported.
    void LoadWordFiles(std::span<const WordListEntry> lists);

    // What the load of the program's own list found beside the program.
    struct OwnListLoad {
        // The English file: kLoaded, or kLoadFailed when it is missing or damaged.
        std::uint8_t english = kLoadFailed;
        // The chosen language's file: kLoaded; kNoLanguageChoice when no language is chosen or
        // the program's folder has no list in it; kLoadFailed when it is damaged.
        std::uint8_t language = kNoLanguageChoice;
        // Where the English file was sought; empty without a program folder.
        std::string englishPath;
    };

    // Loads the program's own list (kOwnWordList), growing the table to hold it: first
    // `builtIn`, the English word file built into the program, so that the program reads right
    // wherever it runs from; then, from the program's folder only, the English file, whose
    // texts win where it is present and whole, and the file of the language that
    // "default.lan" names, whose texts win over both. A language without a list of its own
    // reads English.
    OwnListLoad LoadOwnWordFile(std::span<const std::uint8_t> builtIn,
                                const WordListEntry& list = kOwnWordList);

    // Loads one list from `folder` (null: the current folder): English first, then the
    // language that "default.lan" names. Answers kLoaded, kNoLanguageChoice or kLoadFailed.
    std::uint8_t LoadWordFile(const char* folder, const char* listName, int first, int count);

    // Reads the records of one word file held in memory into words first.. of the table.
    // Answers kLoaded or kLoadFailed (bad header, bad check byte, record cut off or with a
    // negative length; such a record ends the file and stores nothing).
    std::uint8_t ReadWordFileBytes(std::span<const std::uint8_t> file, int first, int count);

    // The word's text, or "*****" for a number out of range or a word never loaded. The
    // pointer stays valid until the word is loaded again or the table is destroyed.
    const char* GetWord(int number) const;
    // A copy of the word in which every backslash + 't' became a TAB.
    std::string GetWordString(int number) const;

    // Stores a prepared copy of `length` bytes of `text` as word `number`: the first '&' is
    // removed, every "<TAB>" becomes a TAB and every "<CR>" a CR LF. Numbers outside the
    // table are ignored.
    void SetWord(const char* text, int length, int number);

    // Reads "default.lan": true when it holds at least 206 bytes with a matching sum; then
    // the language name (100-byte buffer) and the word-file extension (5-byte buffer) are
    // copied out. False leaves both buffers untouched.
    bool ReadLanguageChoice(char* languageName, char* extension) const;
    // The same check on a record held in memory.
    static bool ParseLanguageChoice(std::span<const std::uint8_t> record, char* languageName,
                                    char* extension);
    // "default.lan" in the table's folder, or alone without a folder.
    std::string GetLanguageFilePath() const;

    // The 16-bit sum of bytes 0..203 of a 206-byte "default.lan" record, bytes taken signed.
    static std::uint16_t LanguageRecordSum(std::span<const std::uint8_t> record);

    int Count() const { return static_cast<int>(texts_.size()); }

    // The folder the third load attempt uses; the running program's folder unless set.
    void SetProgramFolder(std::string folder) { programFolder_ = std::move(folder); }

private:
    std::uint8_t ReadWordFile(const std::string& path, int first, int count);
    std::string ProgramFolderForLoad() const;

    std::vector<std::unique_ptr<std::string>> texts_;
    std::string folder_;
    bool hasFolder_ = false;
    std::optional<std::string> programFolder_;
};

// The 16-bit sum of bytes 0..299 of a word file's 302-byte header, bytes taken signed.
std::uint16_t WordFileHeaderSum(std::span<const std::uint8_t> header);

// The program's one word table, built at start-up; null before that.
extern CWordTable* g_wordTable;

// The text of word `number` in the program's word table; empty before the table is built.
std::string WordText(int number);
