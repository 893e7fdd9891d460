// "corvane.pwd": the header and the user and group records, old layouts converted on reading.
#include <cstdint>
#include <cstring>

#include "fuzz/support/sandbox.h"
#include "platform/le_bytes.h"
#include "suite/user_session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& folder = vt_fuzz::WriteInput("corvane.pwd", data, size);
    CUserSession session;
    password_file::Record user{};
    password_file::Record group{};
    for (const char* name : {"alice", "", "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"}) {
        const int code = session.FindUser(folder.c_str(), name, user, group);
        if (code != 0 && code != 251 && code != 252 && code != 253 && code != 254 && code != 255)
            __builtin_trap();
        // A found record reads as terminated texts within the record.
        if (code == 0 &&
            (std::strlen(reinterpret_cast<const char*>(user.data()) + password_file::kText1) > 50 ||
             std::strlen(reinterpret_cast<const char*>(user.data()) + password_file::kPassword) > 50)) {
            __builtin_trap();
        }
    }
    return 0;
}
