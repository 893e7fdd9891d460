// The polling program's request file read by the writer of a new SMS request: every stored
// record is compared with the new one. The first byte gives the digits compared; the rest is
// the file.
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/support/keyed_heads.h"
#include "fuzz/support/sandbox.h"
#include "platform/le_bytes.h"
#include "remote/pollex_request.h"
#include "remote/pollex_request_file.h"
#include "suite/com_port_list.h"
#include "suite/suite_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vt_fuzz::Sandbox box("pollex_request_fuzz");
    static const bool made = ::mkdir(box.Path("allusers").c_str(), 0700) == 0;
    static CSuiteConfig config(ComPortSources{box.Folder(), "/nonexistent"});
    vt_fuzz::Check(made);
    if (size < 1) return 0;
    config.GetRecord().SetU8(SuiteConfigRecord::numberDigitsCompared,
                             static_cast<std::uint8_t>(data[0] % 40));
    box.Write("allusers/remoterequest.001", data + 1, size - 1);

    static const std::uint8_t payload[] = {0x02, 0x41, 0x42, 0x03};
    PollexRequestFields f;
    f.text = "Command SMS";
    f.telephone = "+447700900123";
    f.payload = payload;
    f.count = 1;
    CPollexRequestFile file(box.Folder(), 0, 0, &config);
    vt_fuzz::Check(file.AddRequest(f, false) == 1);

    // The request is written over a record of its own size or appended behind the whole
    // records (a record cut short by the end of the file is cut off first): the heads walk to
    // the end of the file, which grew by at most one record.
    vt_fuzz::Check(vt_fuzz::WrittenWhole(data + 1, size - 1, box.Path("allusers/remoterequest.001"),
                                         PollexRequest::kSize));
    return 0;
}
