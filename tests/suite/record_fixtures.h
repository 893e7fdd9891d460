// Small writers for the record-file fixtures of the suite tests: each fixture is built byte by
// byte here, so a test shows exactly which bytes it feeds the reader.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/services.h"
#include "platform/sleeper.h"
#include "support/scratch_folder.h"

namespace rectest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes B(std::string_view s) {
    return Bytes(s.begin(), s.end());
}
// A literal's bytes, embedded NULs included (its final NUL not).
template <std::size_t N>
Bytes B(const char (&s)[N]) {
    return Bytes(s, s + N - 1);
}

inline void Put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A tagged record file: checksum, identity record, then the records added. Finish() sets the
// stored length and the checksum; Raw() leaves them as they are for damaged fixtures.
class TaggedImage {
public:
    TaggedImage() {
        Put32(bytes_, 0);
        bytes_.push_back(0x81);
        bytes_.push_back(0);
        Put16(bytes_, 8 + 24);
        Put32(bytes_, 0);
        const Bytes id = B("WENDRIX FOR WINDOWS V1.0");
        bytes_.insert(bytes_.end(), id.begin(), id.end());
    }
    TaggedImage& Record(std::uint8_t type, std::uint8_t tag, const Bytes& data) {
        return Head(type, tag, static_cast<std::uint16_t>(data.size() + 4)).Data(data);
    }
    TaggedImage& Head(std::uint8_t type, std::uint8_t tag, std::uint16_t length) {
        bytes_.push_back(type);
        bytes_.push_back(tag);
        Put16(bytes_, length);
        return *this;
    }
    TaggedImage& Data(const Bytes& data) {
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }
    // A fill run of `count` elements for `series`.
    TaggedImage& FillRun(std::uint8_t series, std::uint32_t count) {
        Bytes d{series, 0};
        Put32(d, count);
        return Record(34, 255, d);
    }
    Bytes Finish() const {
        Bytes b = bytes_;
        Set32(b, 8, static_cast<std::uint32_t>(b.size()));
        std::uint32_t sum = 0;
        for (std::size_t i = 4; i < b.size(); ++i) sum += b[i];
        Set32(b, 0, sum);
        return b;
    }
    const Bytes& Raw() const { return bytes_; }

private:
    Bytes bytes_;
};

// A keyed record file built record by record: kind, length and data.
class KeyedImage {
public:
    KeyedImage& Record(std::uint16_t kind, const Bytes& data) {
        Put16(bytes_, kind);
        Put32(bytes_, static_cast<std::uint32_t>(data.size()));
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }
    KeyedImage& Raw(const Bytes& data) {
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }
    const Bytes& Bytes_() const { return bytes_; }

private:
    Bytes bytes_;
};

// Limits the size of files this process may write, so that a write past `bytes` fails as on
// a full disk (the signal that would end the process is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    sighandler_t oldHandler_;
};

// A test that runs in a fresh working folder of its own, on a fake clock and sleeper, so that
// failed opens neither wait nor log anywhere else.
class FolderTest : public ::testing::Test {
protected:
    vt::FakeClock clock_;
    vt::FakeSleeper sleeper_{&clock_};
    vt::ScopedServices services_{&clock_, &sleeper_, nullptr};
    vt_test::ScratchFolder dir_{vt_test::ScratchFolder::kEnter};
};

}  // namespace rectest
