// Capture files as the link leaves them after a request, written here for the model's readers:
// decoded Intel HEX records (42 bytes each), binary block records (264 bytes each, the stream
// ending with a kind-1 record) and memory replies (one a part of the read). Also a bare link on a
// fake port whose readers take these files by name.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "link/link_harness.h"

namespace infotest {

using Bytes = std::vector<std::uint8_t>;

inline void WriteFile(const std::string& name, const Bytes& bytes) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr) << name;
    if (!bytes.empty()) {
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    std::fclose(f);
}

// Decoded Intel HEX records of `data`, 32 bytes a record, then the end record when asked.
inline Bytes HexCapture(const Bytes& data, bool endRecord = true) {
    Bytes out;
    for (std::size_t pos = 0; pos < data.size(); pos += 32) {
        const std::size_t n = std::min<std::size_t>(32, data.size() - pos);
        Bytes rec(42, 0);
        rec[0] = static_cast<std::uint8_t>(n);
        rec[2] = static_cast<std::uint8_t>(pos);
        rec[3] = static_cast<std::uint8_t>(pos >> 8);
        std::copy_n(data.begin() + static_cast<long>(pos), n, rec.begin() + 6);
        out.insert(out.end(), rec.begin(), rec.end());
    }
    if (endRecord) {
        Bytes end(42, 0);
        end[4] = 1;
        out.insert(out.end(), end.begin(), end.end());
    }
    return out;
}

// Binary block records of `data`, 255 bytes a record, then the kind-1 end record.
inline Bytes BlockCapture(const Bytes& data) {
    Bytes out;
    std::uint32_t address = 0;
    for (std::size_t pos = 0; pos < data.size(); pos += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - pos);
        Bytes rec(264, 0);
        for (int i = 0; i < 4; ++i) {
            rec[1 + i] = static_cast<std::uint8_t>(address >> (8 * i));
            rec[5 + i] = static_cast<std::uint8_t>(n >> (8 * i));
        }
        std::copy_n(data.begin() + static_cast<long>(pos), n, rec.begin() + 9);
        out.insert(out.end(), rec.begin(), rec.end());
        address += static_cast<std::uint32_t>(n);
    }
    Bytes end(264, 0);
    end[0] = 1;
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

// Memory replies of `data` in the parts a read asks for (500, 499, 498, ... bytes, the last
// what remains): a status byte, the part's data and a 4-byte address.
inline Bytes MemoryCapture(const Bytes& data) {
    Bytes out;
    std::size_t most = 500;
    for (std::size_t pos = 0; pos < data.size(); pos += most, --most) {
        const std::size_t n = std::min<std::size_t>(most, data.size() - pos);
        out.push_back(0);
        out.insert(out.end(), data.begin() + static_cast<long>(pos),
                   data.begin() + static_cast<long>(pos + n));
        out.insert(out.end(), 4, 0);
    }
    return out;
}

// A bare link on a fake port in a scratch working folder; the files go there.
struct CaptureRig {
    vt_test::ScratchFolder folder{vt_test::ScratchFolder::kEnter};
    vt::FakeClock clock;
    vt::FakeSleeper sleeper{&clock};
    linktest::BareLink link{1, std::make_unique<vt::FakeSerialPort>(clock), &clock, &sleeper};

    // Writes the capture and answers its name.
    std::string Capture(const Bytes& contents, const std::string& name = "capture.dec") {
        const std::string path = folder / name;
        WriteFile(path, contents);
        return path;
    }
};

}  // namespace infotest
