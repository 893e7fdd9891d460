// The word table filled from the program's English word source (res/words/english.txt), as a
// user of the demo suite reads the words.
#pragma once

#include <fstream>
#include <string>

#include "suite/word_file_writer.h"
#include "suite/word_table.h"

namespace vt_test {

inline void LoadEnglishWords(CWordTable& table, int count = 1100) {
    SizeEmptyTable(table, count);
    std::ifstream in(std::string(VT_SOURCE_DIR) + "/res/words/english.txt");
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
        const int n = std::stoi(line.substr(0, tab));
        const std::string text = line.substr(tab + 1);
        if (n < count) table.SetWord(text.c_str(), static_cast<int>(text.size()), n);
    }
}

}  // namespace vt_test
