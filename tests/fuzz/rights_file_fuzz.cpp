// A module rights file ("vantrix.prf"): the rights record of a user read into the table. The
// first byte's upper seven bits are the user number.
#include <cstdint>
#include <cstring>

#include "fuzz/support/record_file_input.h"
#include "fuzz/support/sandbox.h"
#include "suite/user_session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int userNumber = data[0] >> 1;  // bit 0 chooses the file's form
    const std::vector<std::uint8_t> file = vt_fuzz::RecordFileInput(data, size);
    const std::string& folder = vt_fuzz::WriteInput("vantrix.prf", file.data(), file.size());
    CUserSession session;
    session.LoadRights(folder.c_str(), userNumber);
    // Only the four flags of this program's module can be granted; the others stay refused.
    for (int position = 4; position < 1000; ++position) {
        if (session.HasRight(8, position) != 0) __builtin_trap();
    }
    if (session.GetModuleText() != nullptr && std::strlen(session.GetModuleText()) > 200) __builtin_trap();
    return 0;
}
