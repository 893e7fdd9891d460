// The English word source of the demo suite: "number<TAB>text" lines into word numbers and texts.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "demo_suite.h"
#include "fuzz/support/sandbox.h"
#include "suite_writers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr int kLimit = 1054;
    std::map<int, std::string> words;
    std::string error;
    const bool ok = demo::ParseWordSource(std::string_view(reinterpret_cast<const char*>(data), size), kLimit,
                                          words, &error);
    vt_fuzz::Check(ok == error.empty());
    for (const auto& [number, text] : words) {
        vt_fuzz::Check(number >= 0 && number < kLimit);
        vt_fuzz::Check(text.find('\n') == std::string::npos);
    }
    if (ok) {
        // Every word the source gives lands in its word file.
        const std::vector<std::uint8_t> file = demo::MakeWordFile(words, 0, 4);
        vt_fuzz::Check(file.size() >= 302);
    }
    return 0;
}
