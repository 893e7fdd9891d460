// Word files: header checks, record lengths, check bytes and the text preparation.
#include <cstdint>
#include <cstring>
#include <span>

#include "suite/word_table.h"

namespace {

CWordTable& Table() {
    static CWordTable* table = [] {
        auto* t = new CWordTable;
        t->SetProgramFolder("");  // no third attempt
        const WordListEntry lists[] = {{"vt-no-such-word-list", 0, 40}};
        t->LoadWordFiles(lists);  // sizes the table; no file is found
        return t;
    }();
    return *table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CWordTable& table = Table();
    std::uint8_t result = table.ReadWordFileBytes({data, size}, 3, 30);
    if (result != CWordTable::kLoaded && result != CWordTable::kLoadFailed) __builtin_trap();
    std::size_t total = 0;
    for (int n = -1; n <= table.Count(); ++n) {
        total += std::strlen(table.GetWord(n));
        total += table.GetWordString(n).size();
    }
    return total == SIZE_MAX ? 1 : 0;
}
