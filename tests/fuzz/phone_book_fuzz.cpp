// "cvphoneb.ook": the two records of the phone book joined row by row, texts cut at their fields.
#include <cstdint>

#include "fuzz/support/input_file.h"
#include "suite/phone_book.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CPhoneBook book(vt_fuzz::WriteInput(CPhoneBook::kFileName, data, size).c_str());
    for (int n = 0; n < CPhoneBook::kEntryCount; ++n)
        if (book.Name(n).size() > 28 || book.Text(n).size() > 60 || book.SecondText(n).size() > 60)
            __builtin_trap();
    return 0;
}
