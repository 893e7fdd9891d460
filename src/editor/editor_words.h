// The words of the program's word table as the editor's dialogs and fillers use them.
#pragma once

#include <string>

#include "suite/word_table.h"

namespace editor {

// The word's text (tabs expanded); empty before the word table is built.
inline std::string Word(int number) {
    return g_wordTable != nullptr ? g_wordTable->GetWordString(number) : std::string();
}

}  // namespace editor
