// "farsi.csv": lines, pieces of at most 254 characters and the split at the first comma.
#include <cstdint>
#include <string_view>
#include <vector>

#include "suite/farsi_dates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<FarsiDatePair> pairs;
    ParseFarsiDateText({reinterpret_cast<const char*>(data), size}, pairs);
    for (const FarsiDatePair& p : pairs) {
        // No pair keeps a space, CR or LF, nor a comma in its key, nor outgrows a piece.
        if (p.first.find_first_of(" \r\n,") != std::string::npos) __builtin_trap();
        if (p.second.find_first_of(" \r\n") != std::string::npos) __builtin_trap();
        if (p.first.size() + p.second.size() >= 254) __builtin_trap();
    }
    return 0;
}
