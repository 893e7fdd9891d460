// Reads arbitrary bytes as the suite configuration file. The first byte chooses the form: when
// odd, the remaining bytes are wrapped as the records of a well-formed file (identity record,
// length and checksum set), so that the fuzzer reaches the group reader behind the file's
// check; when even, the remaining bytes are the file as they stand.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "suite/config_file.h"
#include "suite/record_file.h"

namespace {

std::vector<std::uint8_t> Wrap(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> file(CRecordFile::kNewFileSize, 0);
    file[4] = CRecordFile::kIdentityType;
    file[6] = static_cast<std::uint8_t>(8 + CRecordFile::kIdentityText.size());
    std::copy(CRecordFile::kIdentityText.begin(), CRecordFile::kIdentityText.end(),
              file.begin() + CRecordFile::kIdentityOffset);
    file.insert(file.end(), data, data + size);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(CRecordFile::kStoredLengthOffset, static_cast<std::uint32_t>(file.size()));
    std::uint32_t sum = 0;
    for (std::size_t i = 4; i < file.size(); ++i) sum += file[i];
    put32(0, sum);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> file;
    if (size == 0) return 0;
    if (data[0] & 1)
        file = Wrap(data + 1, size - 1);
    else
        file.assign(data + 1, data + size);

    char name[] = "/tmp/config_file_fuzz_XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) return 0;
    bool written = file.empty() || ::write(fd, file.data(), file.size()) == static_cast<ssize_t>(file.size());
    ::close(fd);
    if (written) {
        static auto record = std::make_unique<SuiteConfigRecord>();
        SetConfigDefaults(*record, {"/suite", 3, 0});
        ReadSuiteConfigFile(*record, name, 3);
        // Every text the program reads stays inside its field.
        volatile std::size_t n = record->Text(SuiteConfigRecord::dataFolder).size() +
                                 record->Text(SuiteConfigRecord::logonPath).size() +
                                 record->Text(SuiteConfigRecord::mapsFolder).size();
        if (n > SuiteConfigRecord::dataFolder.size + SuiteConfigRecord::logonPath.size +
                    SuiteConfigRecord::mapsFolder.size)
            std::abort();
    }
    ::unlink(name);
    return 0;
}
