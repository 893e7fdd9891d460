// A small program that writes the suite's shared files through the program's own file layer, so
// that tests can run several of it at once on one file, or kill it at any instant. It reports on
// its standard output, one line at a time and unbuffered, each write that the file layer
// confirmed; a line that never came out stands for a write that was never confirmed.
//
//   shared_file_writer <scenario> <file> [--first K] [--count N] [--start V] [--wait-ms W]
//                      [--pause-us P] [--cwd FOLDER]
//
// Scenarios:
//   keyed    requests with the keys K .. K+N-1, each once, into a keyed record file; a free
//            request of the same length is reused, else the request goes at the end
//   tagged   records with the keys K .. K+N-1, each once, into a tagged record file
//   values   the keys K .. K+N-1 of a tagged record file, again and again with the values V,
//            V+1, ... (one record a write), until killed
//   list     the three list records of a tagged record file, all with the value V, then V+1, ...
//            (one list a write), until killed
//   poller   stands for the polling program, which takes no lock: it reads the keyed file again
//            and again, reports a request in use ("took K") and then frees it in place, until
//            killed
//
// A write answered with failure is reported ("failed K") and made again, so that every key is
// confirmed once in the end. --wait-ms sets the wait between two tries of a file that another
// program holds (the program's own wait unless given); --pause-us a pause after each write;
// --cwd the working folder, which takes the log of failed opens and writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/le_bytes.h"
#include "platform/services.h"
#include "platform/sleeper.h"
#include "sharedfiles/keyed_record_file.h"
#include "sharedfiles/shared_records.h"
#include "support/record_lists.h"

namespace sf = shared_files;

namespace {

struct Options {
    std::string scenario;
    std::string file;
    std::uint32_t first = 0;
    std::uint32_t count = 1;
    std::uint32_t start = 1;
    int waitMs = -1;
    int pauseUs = 0;
    std::string cwd;
};

// Waits the given time for every wait the file layer asks for.
class FixedSleeper final : public vt::ISleeper {
public:
    explicit FixedSleeper(int ms) : ms_(ms) {}
    void SleepMillis(std::int64_t) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms_)); }

private:
    int ms_;
};

void Say(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n <= 0) std::_Exit(3);  // nobody listens any more
        done += static_cast<std::size_t>(n);
    }
}

// Requests are the same request when their keys are.
class KeyedRequests final : public CKeyedRecordFile {
public:
    using CKeyedRecordFile::CKeyedRecordFile;
    int IsSameRecord(std::uint8_t* newRecord, const std::uint8_t* stored, std::int32_t length) override {
        return length >= 4 && IsSameBytes(newRecord, stored, 4) ? 1 : 0;
    }
};

bool WriteRequest(const std::string& path, std::uint32_t key) {
    KeyedRequests file(path.c_str(), nullptr, nullptr);
    sf::Bytes request = sf::Request(key);
    return file.WriteRecord(request.data(), static_cast<std::int32_t>(request.size()), 0) == 1;
}

// Writes until the write is confirmed; the line says what was written.
template <typename Write>
void WriteUntilConfirmed(const Options& o, const std::string& what, Write write) {
    while (!write()) Say("failed " + what);
    Say("ok " + what);
    if (o.pauseUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(o.pauseUs));
}

// The polling program's part: takes requests in use and frees them, without a lock.
[[noreturn]] void Poll(const std::string& path) {
    std::mt19937 random(static_cast<unsigned>(::getpid()));
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st {};
            sf::Bytes image;
            if (::fstat(fd, &st) == 0) {
                image.resize(static_cast<std::size_t>(st.st_size));
                if (::pread(fd, image.data(), image.size(), 0) != static_cast<ssize_t>(image.size()))
                    image.clear();
            }
            sf::WalkRequests(image, [&](std::size_t at, bool inUse, std::optional<std::uint32_t> key) {
                if (!inUse || !key || random() % 2 != 0) return;
                Say("took " + std::to_string(*key));
                const std::uint8_t free[2] = {CKeyedRecordFile::kKindFree, 0};
                static_cast<void>(::pwrite(fd, free, sizeof free, static_cast<off_t>(at)));
            });
            ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

bool Parse(int argc, char** argv, Options& o) {
    if (argc < 3) return false;
    o.scenario = argv[1];
    o.file = argv[2];
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--first")
            o.first = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
        else if (name == "--count")
            o.count = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
        else if (name == "--start")
            o.start = static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
        else if (name == "--wait-ms")
            o.waitMs = std::atoi(value);
        else if (name == "--pause-us")
            o.pauseUs = std::atoi(value);
        else if (name == "--cwd")
            o.cwd = value;
        else
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: %s keyed|tagged|values|list|poller <file> [options]\n", argv[0]);
        return 2;
    }
    if (!o.cwd.empty() && ::chdir(o.cwd.c_str()) != 0) return 2;
    FixedSleeper sleeper(o.waitMs);
    vt::ScopedServices services(nullptr, o.waitMs >= 0 ? &sleeper : nullptr, nullptr);
    Say("ready");

    if (o.scenario == "poller") Poll(o.file);
    if (o.scenario == "keyed") {
        for (std::uint32_t key = o.first; key < o.first + o.count; ++key)
            WriteUntilConfirmed(o, std::to_string(key), [&] { return WriteRequest(o.file, key); });
        return 0;
    }
    if (o.scenario == "tagged") {
        for (std::uint32_t key = o.first; key < o.first + o.count && key < sf::kTaggedKeys; ++key) {
            std::vector<vt_test::TaggedRecord> records = {
                {sf::TypeOf(key), sf::TagOf(key), sf::ValueRecord(key, 1)}};
            WriteUntilConfirmed(o, std::to_string(key) + " 1",
                                [&] { return vt_test::WriteTaggedRecords(o.file, records); });
        }
        return 0;
    }
    if (o.scenario == "values") {
        for (std::uint32_t value = o.start;; ++value) {
            for (std::uint32_t key = o.first; key < o.first + o.count; ++key) {
                std::vector<vt_test::TaggedRecord> records = {
                    {sf::TypeOf(key), sf::TagOf(key), sf::ValueRecord(key, value)}};
                WriteUntilConfirmed(o, std::to_string(key) + " " + std::to_string(value),
                                    [&] { return vt_test::WriteTaggedRecords(o.file, records); });
            }
        }
    }
    if (o.scenario == "list") {
        for (std::uint32_t value = o.start;; ++value) {
            std::vector<vt_test::TaggedRecord> records;
            for (std::uint8_t tag = 1; tag <= 3; ++tag)
                records.push_back({sf::kListType, tag, sf::ListRecord(tag, value)});
            WriteUntilConfirmed(o, "0 " + std::to_string(value),
                                [&] { return vt_test::WriteTaggedRecords(o.file, records); });
        }
    }
    return 2;
}
