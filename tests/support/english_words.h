// The word table filled from the program's English word sources (res/words/english.txt, the
// suite's words, and res/words/own.txt, the program's own), as a user of the demo suite reads
// the words.
#pragma once

#include <algorithm>
#include <fstream>
#include <string>

#include "suite/word_file_writer.h"
#include "suite/word_table.h"

namespace vt_test {

inline void LoadEnglishWords(CWordTable& table, int count = 1100) {
    const int size = std::max(count, kOwnWordList.first + kOwnWordList.count);
    SizeEmptyTable(table, size);
    for (const char* source : {"/res/words/english.txt", "/res/words/own.txt"}) {
        std::ifstream in(std::string(VT_SOURCE_DIR) + source);
        std::string line;
        while (std::getline(in, line)) {
            const auto tab = line.find('\t');
            if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
            const int n = std::stoi(line.substr(0, tab));
            const std::string text = line.substr(tab + 1);
            if (n < size) table.SetWord(text.c_str(), static_cast<int>(text.size()), n);
        }
    }
}

}  // namespace vt_test
