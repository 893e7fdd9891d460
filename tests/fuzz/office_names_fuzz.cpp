// "officena.mes": the tagged record file read into the office table, texts cut at their fields.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "suite/office_names.h"

namespace {

const std::string& Folder() {
    // Never destroyed, so that the exit handler can still use it.
    static const std::string& folder = *[] {
        std::string f = "/tmp/vt_office_names_fuzz_" + std::to_string(::getpid());
        ::mkdir(f.c_str(), 0700);
        std::atexit([] {
            std::remove((Folder() + "/" + COfficeNames::kFileName).c_str());
            ::rmdir(Folder().c_str());
        });
        return new std::string(f);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string path = Folder() + "/" + COfficeNames::kFileName;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    COfficeNames names(Folder().c_str());
    for (int n = 0; n < COfficeNames::kEntryCount; ++n)
        if (names.FirstText(n).size() > 10 || names.SecondText(n).size() > 50) __builtin_trap();
    return 0;
}
