// Word texts used as formats, typed numbers and name patterns are outside input: none of them
// may crash the formatter, the number parser or the wildcard match, and the formatter's plain
// fallback always starts with the word itself.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "suite/checked_format.h"
#include "suite/file_search.h"
#include "suite/numeric_edit.h"
#include "suite/shared_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);

    auto check = [&](std::initializer_list<vt::FormatArg> args) {
        std::string out = vt::CheckedFormat(input, args);
        if (!vt::FormatFits(input, args) && out.compare(0, input.size(), input) != 0) std::abort();
    };
    check({"text", -1e8, 1e8});
    check({1, 2u, 'c', 3.5f});
    check({});

    std::string number = input.substr(0, 39);
    number.resize(std::min(number.size(), number.find('\0')));
    int error = 0;
    double v = ParseLocaleNumber(number.data(), 5.0, &error);
    if (error == 0 && !std::isfinite(v)) std::abort();
    float value = 1.0f;
    CheckNumericText(input, 1e8f, -1e8f, true, true, &value, input.c_str(), "prefix %s");

    std::size_t cut = input.find('|');
    if (cut != std::string::npos) WildcardMatch(input.substr(0, cut), input.substr(cut + 1));
    return 0;
}
