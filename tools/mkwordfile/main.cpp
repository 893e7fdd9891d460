// mkwordfile: compiles a word source ("number<TAB>text" lines) into a binary word file, so that
// the program's own word list ships beside the program in the format of the suite's lists.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "suite/word_table.h"
#include "suite_writers.h"

namespace {

// The %d fields are filled with the list's word range, so this text must go through fprintf as its
// format.
constexpr const char* kUsage = R"(usage: mkwordfile SOURCE OUTPUT

Writes OUTPUT, the program's own word list (words %d to %d) in the binary word-file format,
from SOURCE, a text of "number<TAB>text" lines.
)";

}  // namespace

// Reads the whole source and parses it with limit first + count, which rejects numbers above the
// list. A loop then rejects numbers below the list's first word, and the file is encoded and
// written. With first 500 and count 100, word 600 fails in the parser and word 499 fails in the
// loop.
int main(int argc, char** argv) {
    const WordListEntry& list = kOwnWordList;
    if (argc != 3) {
        std::fprintf(stderr, kUsage, list.first, list.first + list.count - 1);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "mkwordfile: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    // Reads in binary, so CR bytes reach the parser, which strips them.
    text << in.rdbuf();
    std::map<int, std::string> words;
    std::string error;
    if (!demo::ParseWordSource(text.str(), list.first + list.count, words, &error)) {
        std::fprintf(stderr, "mkwordfile: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    for (const auto& [number, word] : words) {
        if (number < list.first) {
            std::fprintf(stderr, "mkwordfile: %s: word %d lies below the list's first word %d\n", argv[1],
                         number, list.first);
            return 1;
        }
    }
    // Numbers in the range without a source line become "[word N]" records.
    const std::vector<std::uint8_t> file = demo::MakeWordFile(words, list.first, list.count);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // Closing before the check makes a failed final flush report as a write error.
    out.close();
    if (!out) {
        std::fprintf(stderr, "mkwordfile: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
