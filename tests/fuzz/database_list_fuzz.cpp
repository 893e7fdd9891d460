// The suite's database list "corvane.dbs": its record read into the session's buffer.
#include <cstdint>

#include "fuzz/support/record_file_input.h"
#include "fuzz/support/sandbox.h"
#include "suite/user_session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> file = vt_fuzz::RecordFileInput(data, size);
    const std::string& folder = vt_fuzz::WriteInput("corvane.dbs", file.data(), file.size());
    CUserSession session;
    const int result = session.LoadDatabaseList(folder.c_str());
    if (result != 0 && result != -1) __builtin_trap();
    return 0;
}
