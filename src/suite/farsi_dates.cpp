/*
 * Keeps one program-wide table of key and text pairs read from a CSV file, plus an on/off switch
 * that is set apart from the table. The table is reference counted: only the first
 * LoadFarsiDateTable reads the file, and only the release that brings the count back to zero
 * empties the pairs. Lookups scan the pairs in file order.
 */
#include "suite/farsi_dates.h"

#include "platform/path.h"
#include "sharedfiles/retry_file.h"

namespace {

constexpr const char* kFarsiFileName = "farsi.csv";
constexpr std::size_t kMaxLinePiece = 254;

struct FarsiTable {
    std::vector<FarsiDatePair> pairs;
    int references = 0;
    bool enabled = false;
};

FarsiTable& Table() {
    // A function-local static, so there is one table for the whole program, made on first use.
    static FarsiTable table;
    return table;
}

void AddPiece(std::string_view piece, std::vector<FarsiDatePair>& pairs) {
    std::string line;
    for (char c : piece)
        if (c != '\r' && c != '\n' && c != ' ') line += c;
    // Only the first comma splits, so any later commas stay in the text part.
    std::size_t comma = line.find(',');
    if (comma == std::string::npos) return;
    pairs.emplace_back(line.substr(0, comma), line.substr(comma + 1));
}

}  // namespace

void EnableFarsiDates() {
    Table().enabled = true;
}
void DisableFarsiDates() {
    Table().enabled = false;
}
bool FarsiDatesEnabled() {
    return Table().enabled;
}
int FarsiDateTableReferences() {
    return Table().references;
}

void ParseFarsiDateText(std::string_view text, std::vector<FarsiDatePair>& pairs) {
    while (!text.empty()) {
        // A line is read in pieces of at most 254 characters; its line feed ends the piece.
        std::size_t end = text.find('\n');
        // The line feed is kept in the line, so it lands in the last piece, where AddPiece strips
        // it. For example, a 300-character line with its LF is read as a 254-character piece and
        // then a 47-character piece.
        std::size_t lineLength = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = text.substr(0, lineLength);
        text.remove_prefix(lineLength);
        do {
            std::size_t take = line.size() > kMaxLinePiece ? kMaxLinePiece : line.size();
            AddPiece(line.substr(0, take), pairs);
            line.remove_prefix(take);
        } while (!line.empty());
    }
}

void LoadFarsiDateTable() {
    FarsiTable& table = Table();
    // The post-increment counts this call even when the open below fails. Later loads never retry
    // while references remain, and a failed load still needs its matching release.
    if (table.references++ > 0) return;
    std::string found = vt::path::FindCaseInsensitive(kFarsiFileName);
    CRetryFile file;
    // A name not found in any case falls back to the plain name; its open then fails and the table
    // stays empty.
    if (!file.OpenWithRetry(found.empty() ? kFarsiFileName : found.c_str(),
                            CRetryFile::modeRead | CRetryFile::typeText))
        return;
    std::string text;
    char chunk[4096];
    for (std::size_t got; (got = file.Read(chunk, sizeof chunk)) > 0;) text.append(chunk, got);
    file.Close();
    ParseFarsiDateText(text, table.pairs);
}

void ReleaseFarsiDateTable() {
    FarsiTable& table = Table();
    // A release without a load is ignored, so the count never drops below zero.
    if (table.references <= 0) return;
    if (--table.references == 0) table.pairs.clear();
}

const std::string* FindFarsiDate(std::string_view key) {
    // With duplicate keys the first pair wins. The pointer stays valid until the pairs are
    // cleared.
    for (const FarsiDatePair& p : Table().pairs)
        if (p.first == key) return &p.second;
    return nullptr;
}
