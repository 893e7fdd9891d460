// A small program that writes the suite's shared files through the program's own file layer, so
// that tests can run several of it at once on one file, or kill it at any instant. It reports on
// its standard output, one line at a time and unbuffered, each write that the file layer
// confirmed; a line that never came out stands for a write that was never confirmed.
//
//   shared_file_writer <scenario> <file> [--first K] [--count N] [--start V] [--wait-ms W]
//                      [--pause-us P] [--cwd FOLDER] [--peer P] [--named-copies 1]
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
//   reader   reads the tagged record file again and again through the program's reader, the
//            records of the keys 0 .. N-1, until killed: "refused" when the reader refused a file
//            that exists and is not whole, "held" when it gave up on a whole file that the writers
//            held longer than it waited, "shrank K" when the records found were K fewer than the
//            read before
//   newfiles writes the record of key K into the new tagged record files <file>.<V>, <file>.<V+1>,
//            ... (five digits each), N files ("ok I" for file I); with --peer P it waits after each
//            file until the record of key P is in it too, so that two such writers with each
//            other's keys make every file at the same instant ("stuck I" when the peer never came)
//
// A write answered with failure is reported ("failed K cause:C", C the write's cause) and made
// again, so that every key is confirmed once in the end (20 tries, then "gave up K"). --named-copies 1 makes
// the writer's copies with their names, as on a file system without unnamed files: it runs in a mount
// namespace of its own where /proc is an empty folder, through which unnamed files are named
// ("no namespace: why" and the end when that cannot be had). --wait-ms sets the wait between two tries of a
// file that another program holds (the program's own wait unless given); --pause-us a pause after each write;
// --cwd the working folder, which takes the log of failed opens and writes.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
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
#include "sharedfiles/record_file.h"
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
    std::int64_t peer = -1;
    bool namedCopies = false;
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

// A write's answer: 0 when written, else the cause of its failure (never 0 then).
int WriteRequest(const std::string& path, std::uint32_t key) {
    KeyedRequests file(path.c_str(), nullptr, nullptr);
    sf::Bytes request = sf::Request(key);
    if (file.WriteRecord(request.data(), static_cast<std::int32_t>(request.size()), 0) == 1) return 0;
    return file.LastCause() != 0 ? file.LastCause() : -1;
}

int WriteTagged(const std::string& path, std::vector<vt_test::TaggedRecord> records) {
    std::vector<RecordRequest> nodes(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        nodes[i] = {records[i].type,
                    records[i].tag,
                    records[i].data.data(),
                    1,
                    static_cast<std::int32_t>(records[i].data.size()),
                    0,
                    nullptr};
        if (i > 0) nodes[i - 1].next = &nodes[i];
    }
    CRecordFile file;
    if (file.WriteRecordList(path.c_str(), nodes.data(), 1) == 1) return 0;
    return file.LastCause() != 0 ? file.LastCause() : -1;
}

// Writes until the write is confirmed; the line says what was written.
// A write that keeps failing is given up after this many tries ("gave up K").
constexpr int kTriesOfAWrite = 20;

template <typename Write>
void WriteUntilConfirmed(const Options& o, const std::string& what, Write write) {
    int tries = 0;
    for (int cause; (cause = write()) != 0;) {
        Say("failed " + what + " cause:" + std::to_string(cause));
        if (++tries == kTriesOfAWrite) {
            Say("gave up " + what);
            return;
        }
    }
    Say("ok " + what);
    if (o.pauseUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(o.pauseUs));
}

// Whether the tagged record file at `path` is whole and sealed, read without a lock.
bool Whole(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    sf::Bytes image;
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        image.resize(static_cast<std::size_t>(st.st_size));
        if (::pread(fd, image.data(), image.size(), 0) != static_cast<ssize_t>(image.size())) image.clear();
    }
    ::close(fd);
    return !image.empty() && CRecordFile::VerifyImage(image) == CRecordFile::kValid;
}

// The program's reader, again and again, over the records of the keys 0 .. count-1.
[[noreturn]] void Read(const std::string& path, std::uint32_t count) {
    std::vector<sf::Bytes> buffers(count, sf::Bytes(sf::kValueSize));
    std::vector<RecordRequest> nodes(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        nodes[k] = {sf::TypeOf(k), sf::TagOf(k), buffers[k].data(), 1, sf::kValueSize, 0, nullptr};
        if (k > 0) nodes[k - 1].next = &nodes[k];
    }
    std::int32_t before = 0;
    for (;;) {
        CRecordFile file;
        struct stat st {};
        const bool exists = ::stat(path.c_str(), &st) == 0;
        if (count > 0 && file.ReadRecords(path.c_str(), nodes.data()) == 0) {
            std::int32_t found = 0;
            for (const RecordRequest& n : nodes) found += n.bytesRead == sf::kValueSize ? 1 : 0;
            if (found < before) Say("shrank " + std::to_string(before - found));
            before = found;
        } else if (exists) {
            // A file that the writers held longer than the reader waited is whole all the same
            // (each write replaces it whole): "held"; one that is not whole is "refused".
            Say(Whole(path) ? "held" : "refused");
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

std::string NewFileName(const std::string& prefix, std::uint32_t index) {
    char digits[16];
    std::snprintf(digits, sizeof digits, ".%05u", index);
    return prefix + digits;
}

// The new files, each made by this writer or by its peer at the same instant.
int MakeNewFiles(const Options& o) {
    for (std::uint32_t index = o.start; index < o.start + o.count; ++index) {
        const std::string path = NewFileName(o.file, index);
        std::vector<vt_test::TaggedRecord> records = {
            {sf::TypeOf(o.first), sf::TagOf(o.first), sf::ValueRecord(o.first, 1)}};
        WriteUntilConfirmed(o, std::to_string(index), [&] { return WriteTagged(path, records); });
        if (o.peer < 0) continue;
        const auto peer = static_cast<std::uint32_t>(o.peer);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        sf::Bytes data(sf::kValueSize);
        CRecordFile file;
        while (file.ReadRecord(path.c_str(), sf::TypeOf(peer), sf::TagOf(peer), data.data(), 1,
                               sf::kValueSize, 1) != sf::kValueSize) {
            if (std::chrono::steady_clock::now() > until) {
                Say("stuck " + std::to_string(index));
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    return 0;
}

// A mount namespace of this process's own, where /proc is an empty folder: the file layer then
// cannot name unnamed files and makes its copies with their names. An empty text, or why not.
std::string HideProc() {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("unshare: ") + std::strerror(errno);
        auto put = [](const char* file, const std::string& text) {
            const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
            const bool ok =
                fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            if (fd >= 0) ::close(fd);
            return ok;
        };
        if (!put("/proc/self/setgroups", "deny") ||
            !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return std::string("identity maps: ") + std::strerror(errno);
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return std::string("unshare: ") + std::strerror(errno);
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("private mounts: ") + std::strerror(errno);
    if (::mount("vt_no_proc", "/proc", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=16k,mode=0555") != 0)
        return std::string("a folder over /proc: ") + std::strerror(errno);
    if (::access("/proc/self/fd", F_OK) == 0) return "/proc is still there";
    return {};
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
        else if (name == "--peer")
            o.peer = std::strtol(value, nullptr, 10);
        else if (name == "--named-copies")
            o.namedCopies = std::atoi(value) != 0;
        else
            return false;
    }
    return true;
}

int Run(const Options& o) {
    if (!o.cwd.empty() && ::chdir(o.cwd.c_str()) != 0) return 2;
    FixedSleeper sleeper(o.waitMs);
    vt::ScopedServices services(nullptr, o.waitMs >= 0 ? &sleeper : nullptr, nullptr);
    Say("ready");

    if (o.scenario == "probe") return 0;
    if (o.scenario == "poller") Poll(o.file);
    if (o.scenario == "reader") Read(o.file, o.count);
    if (o.scenario == "newfiles") return MakeNewFiles(o);
    if (o.scenario == "keyed") {
        for (std::uint32_t key = o.first; key < o.first + o.count; ++key)
            WriteUntilConfirmed(o, std::to_string(key), [&] { return WriteRequest(o.file, key); });
        return 0;
    }
    if (o.scenario == "tagged") {
        for (std::uint32_t key = o.first; key < o.first + o.count && key < sf::kTaggedKeys; ++key) {
            std::vector<vt_test::TaggedRecord> records = {
                {sf::TypeOf(key), sf::TagOf(key), sf::ValueRecord(key, 1)}};
            WriteUntilConfirmed(o, std::to_string(key) + " 1", [&] { return WriteTagged(o.file, records); });
        }
        return 0;
    }
    if (o.scenario == "values") {
        for (std::uint32_t value = o.start;; ++value) {
            for (std::uint32_t key = o.first; key < o.first + o.count; ++key) {
                std::vector<vt_test::TaggedRecord> records = {
                    {sf::TypeOf(key), sf::TagOf(key), sf::ValueRecord(key, value)}};
                WriteUntilConfirmed(o, std::to_string(key) + " " + std::to_string(value),
                                    [&] { return WriteTagged(o.file, records); });
            }
        }
    }
    if (o.scenario == "list") {
        for (std::uint32_t value = o.start;; ++value) {
            std::vector<vt_test::TaggedRecord> records;
            for (std::uint8_t tag = 1; tag <= 3; ++tag)
                records.push_back({sf::kListType, tag, sf::ListRecord(tag, value)});
            WriteUntilConfirmed(o, "0 " + std::to_string(value),
                                [&] { return WriteTagged(o.file, records); });
        }
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: %s keyed|tagged|values|list|poller|reader|newfiles <file> [options]\n",
                     argv[0]);
        return 2;
    }
    if (!o.namedCopies) return Run(o);
    if (const std::string why = HideProc(); !why.empty()) {
        Say("no namespace: " + why);
        return 77;
    }
    // Without /proc no exit handler that reads it (a leak checker's) may run.
    std::_Exit(Run(o));
}
