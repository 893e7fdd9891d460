// The help text reader and a search over what it read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/help_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The last few bytes are the search text.
    const std::size_t split = size > 4 ? size - 4 : size;
    CHelpDocument doc;
    if (!doc.Parse(bytes.substr(0, split))) return 0;
    if (auto rows = doc.Search(bytes.substr(split))) {
        const int first = CHelpDocument::FirstMatchRow(*rows);
        if (first >= 0) {
            HelpRange r = CHelpDocument::RangeOfResult((*rows)[first], size - split);
            (void)doc.LineOf(r.start);
        }
        for (const auto& row : *rows)
            (void)doc.FindHeadingBefore(row.data < 0 ? ~row.data : row.data, nullptr);
    }
    return 0;
}
