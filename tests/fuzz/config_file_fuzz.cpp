// Reads arbitrary bytes as the suite configuration file. The first byte chooses the form: when
// odd, the remaining bytes are wrapped as the records of a well-formed file (identity record,
// length and checksum set), so that the fuzzer reaches the group reader behind the file's
// check; when even, the remaining bytes are the file as they stand.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/support/record_file_input.h"
#include "fuzz/support/sandbox.h"
#include "suite/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::vector<std::uint8_t> file = vt_fuzz::RecordFileInput(data, size);
    const std::string name = vt_fuzz::WriteInput("corvane.cfg", file.data(), file.size()) + "/corvane.cfg";
    {
        static const auto defaults = [] {
            auto r = std::make_unique<SuiteConfigRecord>();
            SetConfigDefaults(*r, {"/suite", 3, 0});
            return r;
        }();
        static auto record = std::make_unique<SuiteConfigRecord>();
        *record = *defaults;
        const int loaded = ReadSuiteConfigFile(*record, name.c_str(), 3);
        // A file that is refused leaves every byte at its default.
        if (loaded == 0 && record->bytes != defaults->bytes) std::abort();
        // No record reaches the spare bytes between the groups.
        for (const ConfigGroup& g : kConfigGroups)
            if (g.spareBehind && record->bytes[g.offset + g.capacity] != 0) std::abort();
    }
    return 0;
}
