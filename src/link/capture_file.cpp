/*
 * Wraps one capture file in a stdio stream opened from a descriptor. Create must succeed before
 * Write, WriteText or ReadAll do anything; until then, and after Close, they report failure or
 * give an empty result.
 */
#include "link/capture_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vt {

bool CaptureFile::Create(const std::string& name, bool binary) {
    // Closing first means a second Create on the same object never leaks the previous stream.
    Close();
    // Remove the old file first, then create exclusively: a symbolic link planted under the
    // name is removed, never followed.
    if (::unlink(name.c_str()) != 0 && errno != ENOENT) return false;
    const int access = binary ? O_RDWR : O_WRONLY;
    // O_EXCL makes the open fail if something appears under the name after the unlink. The fdopen
    // mode below must match this access: "w+b" for read and write, "w" for write only.
    int fd = ::open(name.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    stream_ = ::fdopen(fd, binary ? "w+b" : "w");
    if (!stream_) {
        ::close(fd);
        return false;
    }
    return true;
}

void CaptureFile::Close() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
}

bool CaptureFile::Write(const void* data, std::size_t count) {
    if (!stream_) return false;
    if (count == 0) return true;
    return std::fwrite(data, 1, count, stream_) == count;
}

bool CaptureFile::WriteText(const char* text) { return Write(text, std::strlen(text)); }

std::vector<std::uint8_t> CaptureFile::ReadAll() {
    std::vector<std::uint8_t> all;
    if (!stream_) return all;
    // Buffered writes reach the file before it is read back. A text file, opened write only, reads
    // nothing and gives an empty result.
    std::fflush(stream_);
    if (std::fseek(stream_, 0, SEEK_SET) != 0) return all;
    std::uint8_t buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, stream_)) > 0) all.insert(all.end(), buf, buf + n);
    std::fseek(stream_, 0, SEEK_END);
    return all;
}

std::FILE* OpenCaptureForReading(const std::string& name) {
    int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

}  // namespace vt
