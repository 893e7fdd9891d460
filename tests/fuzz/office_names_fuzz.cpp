// "officena.mes": the tagged record file read into the office table, texts cut at their fields.
#include <cstdint>

#include "fuzz/support/sandbox.h"
#include "suite/office_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vt_fuzz::Sandbox sandbox("office_names_fuzz");
    sandbox.Write(COfficeNames::kFileName, data, size);
    COfficeNames names(sandbox.Folder().c_str());
    for (int n = 0; n < COfficeNames::kEntryCount; ++n)
        vt_fuzz::Check(names.FirstText(n).size() <= 10 && names.SecondText(n).size() <= 50);
    return 0;
}
