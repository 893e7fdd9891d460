#include "suite/word_table.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/le_bytes.h"
#include "platform/path.h"
#include "sharedfiles/retry_file.h"

CWordTable* g_wordTable = nullptr;

namespace {

constexpr const char* kLanguageFileName = "default.lan";
constexpr const char* kEnglishExtension = "eng";

// Sum of the bytes, each taken as a signed 8-bit value, modulo 65536.
std::uint16_t SignedByteSum(std::span<const std::uint8_t> bytes) {
    std::uint16_t sum = 0;
    for (std::uint8_t b : bytes) sum = static_cast<std::uint16_t>(sum + static_cast<std::int8_t>(b));
    return sum;
}

// A string passes when its check byte minus every byte of it leaves 0 in 8 bits.
bool StringCheckPasses(std::span<const std::uint8_t> text, std::uint8_t check) {
    std::uint8_t rest = check;
    for (std::uint8_t b : text) rest = static_cast<std::uint8_t>(rest - b);
    return rest == 0;
}

void ReplaceAll(std::string& s, std::string_view what, std::string_view with) {
    // Searching again from the start after each replacement; no replacement can form `what`
    // anew, so this ends.
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what))
        s.replace(at, what.size(), with);
}

// The language extension becomes part of a file name: keep it to letters, digits, '_', '+'
// and '-', so that no separator or ".." can come from the file.
void CleanExtension(char* ext) {
    for (char* p = ext; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
                  c == '+' || c == '-';
        if (!ok) *p = '_';
    }
}

// Reads the whole of a file opened through the retrying file; false when it cannot be opened.
bool ReadWholeFile(const std::string& name, std::vector<std::uint8_t>& out, std::size_t limit) {
    std::string found = vt::path::FindCaseInsensitive(name);
    CRetryFile file;
    if (!file.OpenWithRetry(found.empty() ? name.c_str() : found.c_str(),
                            CRetryFile::modeRead | CRetryFile::typeBinary))
        return false;
    out.clear();
    std::uint8_t chunk[4096];
    while (out.size() < limit) {
        std::size_t want = std::min(sizeof chunk, limit - out.size());
        std::size_t got = file.Read(chunk, want);
        out.insert(out.end(), chunk, chunk + got);
        if (got < want) break;
    }
    file.Close();
    return true;
}

std::string WordFileName(const char* folder, const char* listName, const char* extension) {
    std::string name = std::string(listName) + "." + extension;
    return folder ? vt::path::Join(folder, name) : name;
}

}  // namespace

std::uint16_t WordFileHeaderSum(std::span<const std::uint8_t> header) {
    return SignedByteSum(header.first(std::min<std::size_t>(header.size(), CWordTable::kHeaderSumOffset)));
}

std::uint16_t CWordTable::LanguageRecordSum(std::span<const std::uint8_t> record) {
    return SignedByteSum(record.first(std::min<std::size_t>(record.size(), kLanguageSumOffset)));
}

CWordTable::CWordTable(const char* folder) {
    if (folder && *folder) {
        folder_ = folder;
        hasFolder_ = true;
    }
}

CWordTable::~CWordTable() = default;

void CWordTable::LoadWordFiles(std::span<const WordListEntry> lists) {
    int count = Count();
    for (const WordListEntry& e : lists)
        if (e.first >= 0 && e.count >= 0) count = std::max(count, e.first + e.count);
    texts_.clear();
    texts_.resize(static_cast<std::size_t>(count));

    for (const WordListEntry& e : lists) {
        // 1: the table's folder; a table without one counts this attempt as failed.
        if (hasFolder_ && LoadWordFile(folder_.c_str(), e.name, e.first, e.count) != kLoadFailed) continue;
        // 2: the current folder.
        if (LoadWordFile(nullptr, e.name, e.first, e.count) != kLoadFailed) continue;
        // 3: the program's folder, which then becomes the current folder so that every
        // relative file name of the program follows the word files.
        std::string programFolder = ProgramFolderForLoad();
        while (programFolder.size() > 1 && programFolder.back() == '/') programFolder.pop_back();
        if (programFolder.empty()) continue;
        if (LoadWordFile(programFolder.c_str(), e.name, e.first, e.count) != kLoadFailed &&
            ::chdir(programFolder.c_str()) == 0)
            LoadWordFile(nullptr, e.name, e.first, e.count);
    }
}

CWordTable::OwnListLoad CWordTable::LoadOwnWordFile(std::span<const std::uint8_t> builtIn,
                                                    const WordListEntry& list) {
    OwnListLoad load;
    if (list.first < 0 || list.count < 0) return load;
    const std::size_t needed = static_cast<std::size_t>(list.first) + static_cast<std::size_t>(list.count);
    if (texts_.size() < needed) texts_.resize(needed);
    ReadWordFileBytes(builtIn, list.first, list.count);
    std::string folder = ProgramFolderForLoad();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) return load;

    char languageName[kLanguageNameSize];
    char extension[kLanguageExtSize];
    const bool languageChosen = ReadLanguageChoice(languageName, extension);
    // The list lies beside the program (a build tree, or a copy of the program with its files),
    // or, where the program's folder holds none of it, in the data folder of an installed program
    // (<prefix>/bin/vantrel, <prefix>/share/vantrel).
    const auto holdsList = [&](const std::string& candidate) {
        return !vt::path::FindCaseInsensitive(WordFileName(candidate.c_str(), list.name, kEnglishExtension))
                    .empty() ||
               (languageChosen &&
                !vt::path::FindCaseInsensitive(WordFileName(candidate.c_str(), list.name, extension))
                     .empty());
    };
    if (!holdsList(folder)) {
        const std::string installed = vt::path::Folder(folder) + "/" + kInstalledDataFolder;
        if (holdsList(installed)) folder = installed;
    }

    load.englishPath = WordFileName(folder.c_str(), list.name, kEnglishExtension);
    load.english = ReadWordFile(load.englishPath, list.first, list.count);
    // A damaged file may have replaced some texts before its fault: the built-in ones stand.
    if (load.english != kLoaded) ReadWordFileBytes(builtIn, list.first, list.count);
    if (!languageChosen) return load;
    const std::string translated = WordFileName(folder.c_str(), list.name, extension);
    if (vt::path::FindCaseInsensitive(translated).empty()) return load;
    load.language = ReadWordFile(translated, list.first, list.count);
    return load;
}

std::string CWordTable::ProgramFolderForLoad() const {
    return programFolder_ ? *programFolder_ : vt::path::ProgramFolder();
}

std::uint8_t CWordTable::LoadWordFile(const char* folder, const char* listName, int first, int count) {
    // Pass 1: English.
    std::uint8_t result = ReadWordFile(WordFileName(folder, listName, kEnglishExtension), first, count);

    // Pass 2: the chosen language, whose words replace the English ones it holds.
    char languageName[kLanguageNameSize];
    char extension[kLanguageExtSize];
    if (!ReadLanguageChoice(languageName, extension)) return result == kLoaded ? kNoLanguageChoice : result;
    if (result != kLoaded) return result;
    return ReadWordFile(WordFileName(folder, listName, extension), first, count);
}

std::uint8_t CWordTable::ReadWordFile(const std::string& path, int first, int count) {
    std::vector<std::uint8_t> bytes;
    // A word record is at most 8 + 2 x 32767 bytes, and a list has at most `count` words
    // that matter; the cap only bounds what a foreign file can make us hold.
    constexpr std::size_t kLimit = 64u << 20;
    if (!ReadWholeFile(path, bytes, kLimit)) return kLoadFailed;
    return ReadWordFileBytes(bytes, first, count);
}

std::uint8_t CWordTable::ReadWordFileBytes(std::span<const std::uint8_t> file, int first, int count) {
    if (file.size() < kHeaderSize) return kLoadFailed;
    if (std::memcmp(file.data(), kIdent, kIdentSize) != 0) return kLoadFailed;
    if (vt::le::U16(file, kHeaderSumOffset) != WordFileHeaderSum(file.first(kHeaderSize))) return kLoadFailed;

    std::uint8_t result = kLoaded;
    std::size_t pos = kHeaderSize;
    for (int n = 0; file.size() - pos >= kRecordHeadSize; ++n) {
        std::span<const std::uint8_t> head = file.subspan(pos, kRecordHeadSize);
        int keyLength = vt::le::I16(head, 0);
        int textLength = vt::le::I16(head, 4);
        pos += kRecordHeadSize;
        // A negative length, or strings cut off by the end of the file, end the file.
        if (keyLength < 0 || textLength < 0 ||
            static_cast<std::size_t>(keyLength) + static_cast<std::size_t>(textLength) > file.size() - pos)
            return kLoadFailed;
        std::span<const std::uint8_t> key = file.subspan(pos, static_cast<std::size_t>(keyLength));
        std::span<const std::uint8_t> text =
            file.subspan(pos + static_cast<std::size_t>(keyLength), static_cast<std::size_t>(textLength));
        pos += key.size() + text.size();
        // A bad check byte fails the load but the word is still used.
        if (!StringCheckPasses(key, head[2]) || !StringCheckPasses(text, head[6])) result = kLoadFailed;
        if (n < count) SetWord(reinterpret_cast<const char*>(text.data()), textLength, first + n);
    }
    return result;
}

const char* CWordTable::GetWord(int number) const {
    if (number < 0 || number >= Count() || !texts_[static_cast<std::size_t>(number)]) return kMissingWord;
    return texts_[static_cast<std::size_t>(number)]->c_str();
}

std::string CWordTable::GetWordString(int number) const {
    std::string s = GetWord(number);
    ReplaceAll(s, "\\t", "\t");
    return s;
}

void CWordTable::SetWord(const char* text, int length, int number) {
    if (number < 0 || number >= Count() || length < 0) return;
    // The text ends at its first NUL, as any C text would.
    auto word = std::make_unique<std::string>(text, strnlen(text, static_cast<std::size_t>(length)));
    if (std::size_t amp = word->find('&'); amp != std::string::npos) word->erase(amp, 1);
    ReplaceAll(*word, "<TAB>", "\t");
    ReplaceAll(*word, "<CR>", "\r\n");
    texts_[static_cast<std::size_t>(number)] = std::move(word);
}

std::string CWordTable::GetLanguageFilePath() const {
    return hasFolder_ ? vt::path::Join(folder_, kLanguageFileName) : kLanguageFileName;
}

bool CWordTable::ReadLanguageChoice(char* languageName, char* extension) const {
    std::vector<std::uint8_t> record;
    if (!ReadWholeFile(GetLanguageFilePath(), record, kLanguageRecordSize)) return false;
    return ParseLanguageChoice(record, languageName, extension);
}

bool CWordTable::ParseLanguageChoice(std::span<const std::uint8_t> record, char* languageName,
                                     char* extension) {
    if (record.size() < kLanguageRecordSize) return false;
    if (vt::le::U16(record, kLanguageSumOffset) != LanguageRecordSum(record)) return false;
    std::string_view name = vt::le::Text(record, kLanguageNameOffset, kLanguageNameSize - 1);
    std::memcpy(languageName, name.data(), name.size());
    languageName[name.size()] = '\0';
    std::string_view ext = vt::le::Text(record, kLanguageExtOffset, kLanguageExtSize - 1);
    std::memcpy(extension, ext.data(), ext.size());
    extension[ext.size()] = '\0';
    CleanExtension(extension);
    return true;
}

std::string WordText(int number) {
    return g_wordTable != nullptr ? g_wordTable->GetWordString(number) : std::string();
}
