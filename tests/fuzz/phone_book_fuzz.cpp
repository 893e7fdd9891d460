// "cvphoneb.ook": the two records of the phone book joined row by row, texts cut at their fields.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "suite/phone_book.h"

namespace {

const std::string& Folder() {
    // Never destroyed, so that the exit handler can still use it.
    static const std::string& folder = *[] {
        std::string f = "/tmp/vt_phone_book_fuzz_" + std::to_string(::getpid());
        ::mkdir(f.c_str(), 0700);
        std::atexit([] {
            std::remove((Folder() + "/" + CPhoneBook::kFileName).c_str());
            ::rmdir(Folder().c_str());
        });
        return new std::string(f);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string path = Folder() + "/" + CPhoneBook::kFileName;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    CPhoneBook book(Folder().c_str());
    for (int n = 0; n < CPhoneBook::kEntryCount; ++n)
        if (book.Name(n).size() > 28 || book.Text(n).size() > 60 || book.SecondText(n).size() > 60)
            __builtin_trap();
    return 0;
}
