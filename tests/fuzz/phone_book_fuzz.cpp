// "cvphoneb.ook": the two records of the phone book joined row by row, texts cut at their fields.
#include <cstdint>

#include "fuzz/record_fuzz_support.h"
#include "suite/phone_book.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static recfuzz::Sandbox sandbox("phone_book_fuzz");
    sandbox.Write(CPhoneBook::kFileName, data, size);
    CPhoneBook book(sandbox.Folder().c_str());
    for (int n = 0; n < CPhoneBook::kEntryCount; ++n)
        recfuzz::Check(book.Name(n).size() <= 28 && book.Text(n).size() <= 60 &&
                       book.SecondText(n).size() <= 60);
    return 0;
}
