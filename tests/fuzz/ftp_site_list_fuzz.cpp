// The FTP site list "cvftplist.000": 20 rows, texts cut at their fields, port 0 read as 21.
#include <cstdint>
#include <cstring>

#include "fuzz/support/record_file_input.h"
#include "fuzz/support/sandbox.h"
#include "suite/ftp_site_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> file = vt_fuzz::RecordFileInput(data, size);
    // The input is wrapped as a record file and written as "cvftplist.000", and the list is built
    // from the folder path that WriteInput returns.
    const CFtpSiteList list(vt_fuzz::WriteInput("cvftplist.000", file.data(), file.size()));
    for (int i = 0; i < CFtpSiteList::kSiteCount; ++i) {
        const FtpSite& s = list[i];
        // Every site must keep its host and base URL within 200 characters and its folder, user
        // and password within 50, and it must never show port 0.
        if (std::strlen(s.host) > 200 || std::strlen(s.remoteFolder) > 50 || std::strlen(s.user) > 50 ||
            std::strlen(s.password) > 50 || std::strlen(s.baseUrl) > 200 || s.port == 0) {
            __builtin_trap();
        }
    }
    return 0;
}
