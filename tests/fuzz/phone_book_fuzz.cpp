// "cvphoneb.ook": the two records of the phone book joined row by row, texts cut at their fields.
#include <cstdint>

#include "fuzz/support/sandbox.h"
#include "suite/phone_book.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vt_fuzz::Sandbox sandbox("phone_book_fuzz");
    sandbox.Write(CPhoneBook::kFileName, data, size);
    CPhoneBook book(sandbox.Folder().c_str());
    for (int n = 0; n < CPhoneBook::kEntryCount; ++n)
        vt_fuzz::Check(book.Name(n).size() <= 28 && book.Text(n).size() <= 60 &&
                       book.SecondText(n).size() <= 60);
    return 0;
}
