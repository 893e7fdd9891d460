// "officena.mes": the tagged record file read into the office table, texts cut at their fields.
#include <cstdint>

#include "fuzz/support/input_file.h"
#include "suite/office_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    COfficeNames names(vt_fuzz::WriteInput(COfficeNames::kFileName, data, size).c_str());
    for (int n = 0; n < COfficeNames::kEntryCount; ++n)
        if (names.FirstText(n).size() > 10 || names.SecondText(n).size() > 50) __builtin_trap();
    return 0;
}
