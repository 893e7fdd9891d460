// The keyed record file's writer scanning an arbitrary file. The first byte gives the length of
// the record to write; the rest is the file.
#include <cstdint>
#include <vector>

#include "fuzz/support/keyed_heads.h"
#include "fuzz/support/sandbox.h"
#include "sharedfiles/keyed_record_file.h"

namespace {

// Records of the same first byte are the same record.
class FirstByteKeyFile : public CKeyedRecordFile {
public:
    using CKeyedRecordFile::CKeyedRecordFile;
    int IsSameRecord(std::uint8_t* newRecord, const std::uint8_t* stored, std::int32_t length) override {
        return length > 0 && IsSameBytes(newRecord, stored, 1) ? 1 : 0;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vt_fuzz::Sandbox box("keyed_record_file_fuzz");
    if (size < 1) return 0;
    const std::int32_t length = data[0] % 16;
    box.Write("remoterequest.001", data + 1, size - 1);
    const std::string path = box.Path("remoterequest.001");
    std::vector<std::uint8_t> record(static_cast<std::size_t>(length), 0x07);
    FirstByteKeyFile file(path.c_str(), nullptr, nullptr);
    vt_fuzz::Check(file.WriteRecord(record.data(), length, 0) == 1);
    // A record is written over one of its own length or appended behind the whole records (a
    // record cut short by the end of the file is cut off first): the heads walk to the end of
    // the file, which grew by at most one record.
    vt_fuzz::Check(vt_fuzz::WrittenWhole(data + 1, size - 1, path, static_cast<std::size_t>(length)));
    return 0;
}
