// "default.lan": the language choice record and its sum.
#include <cstdint>
#include <cstring>
#include <span>

#include "suite/word_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    char name[CWordTable::kLanguageNameSize];
    char ext[CWordTable::kLanguageExtSize];
    std::memset(name, 'x', sizeof name);
    std::memset(ext, 'x', sizeof ext);
    if (!CWordTable::ParseLanguageChoice({data, size}, name, ext)) return 0;
    // Both texts end inside their buffers, and the extension can name no other folder.
    if (!std::memchr(name, 0, sizeof name) || !std::memchr(ext, 0, sizeof ext)) __builtin_trap();
    for (const char* p = ext; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == '.') __builtin_trap();
    return 0;
}
