// The polling program and the suite's other programs write the same files as this program, with
// no lock. What another program writes between this program's read of a file and its write in
// place must stay: the write goes where the file ends at write time, or fails, never over it.
// The other program's write comes through the file calls, just before the first call of a write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "sharedfiles/keyed_record_file.h"
#include "sharedfiles/record_file.h"
#include "sharedfiles/replacement_file.h"
#include "suite/record_fixtures.h"

using rectest::B;
using rectest::Bytes;
using rectest::KeyedImage;
using rectest::TaggedImage;

namespace {

namespace fs = std::filesystem;

constexpr std::uint16_t kUsed = 0;
constexpr std::uint16_t kFree = 1;

// The real calls; before the first `times` calls another program writes the file.
class OtherProgramCalls : public IReplacementCalls {
public:
    std::function<void()> otherProgram;
    int times = 1;

    int Reserve(int fd, off_t offset, off_t length) override {
        Arrive();
        return IReplacementCalls::Reserve(fd, offset, length);
    }
    ssize_t WriteAt(int fd, const void* data, std::size_t count, off_t offset) override {
        Arrive();
        return IReplacementCalls::WriteAt(fd, data, count, offset);
    }
    int Truncate(int fd, off_t length) override {
        Arrive();
        return IReplacementCalls::Truncate(fd, length);
    }
    int Sync(int fd) override {
        Arrive();
        return IReplacementCalls::Sync(fd);
    }
    off_t Size(int fd) override {
        Arrive();
        return IReplacementCalls::Size(fd);
    }

private:
    void Arrive() {
        if (times <= 0) return;
        --times;
        otherProgram();
    }
};

// Another program's write of the whole file, in place, through a descriptor of its own.
void WriteOver(const std::string& path, const Bytes& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// Records are the same request when their first byte (the logger) is.
class FirstByteKeyFile : public CKeyedRecordFile {
public:
    using CKeyedRecordFile::CKeyedRecordFile;
    int IsSameRecord(std::uint8_t* newRecord, const std::uint8_t* stored, std::int32_t length) override {
        return length > 0 && IsSameBytes(newRecord, stored, 1) ? 1 : 0;
    }
};

int WriteKeyed(const std::string& path, Bytes record, IReplacementCalls& calls) {
    FirstByteKeyFile file(path.c_str(), nullptr, nullptr);
    file.SetFileSystem(&calls);
    return file.WriteRecord(record.data(), static_cast<std::int32_t>(record.size()), 0);
}

// Writes (6, 2, "mine") into a record file with a second name, which is written in place.
int WriteTagged(const std::string& path, IReplacementCalls& calls) {
    Bytes data = B("mine");
    RecordRequest node;
    node.type = 6;
    node.tag = 2;
    node.data = data.data();
    node.elementSize = 1;
    node.elementCount = static_cast<std::int32_t>(data.size());
    CRecordFile file;
    file.SetFileSystem(nullptr, &calls);
    return file.WriteRecordList(path.c_str(), &node, 1);
}

class ConcurrentWriteTest : public rectest::FolderTest {
protected:
    const std::string keyed_ = dir_ / "remoterequest.001";
    const std::string tagged_ = dir_ / "ALRM0001.dat";
};

TEST_F(ConcurrentWriteTest, WhatAnotherProgramWritesBetweenTheReadAndTheWriteStays) {
    const Bytes one = B("\x01request one");
    const Bytes theirs = B("\x05their request");
    const Bytes queued = B("\x09queued before");
    const Bytes mine = B("\x09mine, updated");
    struct Case {
        const char* legend;
        std::string path;
        Bytes before;  // the file as this program reads it
        Bytes other;   // the file as the other program leaves it
        std::function<int(const std::string&, IReplacementCalls&)> write;
        Bytes after;
    };
    const Case cases[] = {
        {"the polling program appends a request: mine goes behind it", keyed_,
         KeyedImage().Record(kUsed, one).Bytes_(),
         KeyedImage().Record(kUsed, one).Record(kUsed, theirs).Bytes_(),
         [&](const std::string& path, IReplacementCalls& calls) { return WriteKeyed(path, mine, calls); },
         KeyedImage().Record(kUsed, one).Record(kUsed, theirs).Record(kUsed, mine).Bytes_()},
        // Looked at again where the file ends now, the appended request is the same logger's
        // request and is rewritten, as one found at the read would be.
        {"it appends the same logger's request: mine takes its place", keyed_,
         KeyedImage().Record(kUsed, one).Bytes_(),
         KeyedImage().Record(kUsed, one).Record(kUsed, queued).Bytes_(),
         [&](const std::string& path, IReplacementCalls& calls) { return WriteKeyed(path, mine, calls); },
         KeyedImage().Record(kUsed, one).Record(kUsed, mine).Bytes_()},
        // The polling program sends the queued request and frees it: the rewrite of the same
        // logger's request queues it again, head and data, whether its data changed or not.
        {"the polling program frees the request that is rewritten: it is queued again", keyed_,
         KeyedImage().Record(kUsed, one).Record(kUsed, queued).Bytes_(),
         KeyedImage().Record(kUsed, one).Record(kFree, queued).Bytes_(),
         [&](const std::string& path, IReplacementCalls& calls) { return WriteKeyed(path, mine, calls); },
         KeyedImage().Record(kUsed, one).Record(kUsed, mine).Bytes_()},
        {"it frees a request that is rewritten with the same data: it is queued again", keyed_,
         KeyedImage().Record(kUsed, queued).Record(kUsed, one).Bytes_(),
         KeyedImage().Record(kFree, queued).Record(kUsed, one).Bytes_(),
         [&](const std::string& path, IReplacementCalls& calls) { return WriteKeyed(path, queued, calls); },
         KeyedImage().Record(kUsed, queued).Record(kUsed, one).Bytes_()},
        {"another program adds a record to a record file written in place", tagged_,
         TaggedImage().Record(5, 1, B("keep")).Finish(),
         TaggedImage().Record(5, 1, B("keep")).Record(7, 7, B("theirs")).Finish(),
         [](const std::string& path, IReplacementCalls& calls) { return WriteTagged(path, calls); },
         TaggedImage().Record(5, 1, B("keep")).Record(7, 7, B("theirs")).Record(6, 2, B("mine")).Finish()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        fs::remove(c.path);
        fs::remove(dir_ / "second name");
        vt_test::WriteFile(c.path, c.before);
        fs::create_hard_link(c.path, dir_ / "second name");
        OtherProgramCalls calls;
        calls.otherProgram = [&] { WriteOver(c.path, c.other); };

        EXPECT_EQ(c.write(c.path, calls), 1);
        EXPECT_EQ(vt_test::ReadBytes(c.path), c.after);
    }
}

TEST_F(ConcurrentWriteTest, AFileThatKeepsChangingUnderTheWriteIsNotWritten) {
    // Another program appends a request before every call: the write gives up and answers
    // failure, and every request the other program appended is there, whole.
    const Bytes one = B("\x01request one");
    const Bytes theirs = B("\x05their request");
    vt_test::WriteFile(keyed_, KeyedImage().Record(kUsed, one).Bytes_());
    Bytes onDisk = KeyedImage().Record(kUsed, one).Bytes_();
    OtherProgramCalls calls;
    calls.times = 1000;
    int appended = 0;
    calls.otherProgram = [&] {
        onDisk = KeyedImage().Raw(onDisk).Record(kUsed, theirs).Bytes_();
        WriteOver(keyed_, onDisk);
        ++appended;
    };

    EXPECT_EQ(WriteKeyed(keyed_, B("\x09mine"), calls), 0);
    EXPECT_GT(appended, 1);
    EXPECT_EQ(vt_test::ReadBytes(keyed_), onDisk);
}

}  // namespace
