// One capture file of the link: created afresh for a request (the old file removed first, then
// created exclusively without following a symbolic link, mode 0600), appended to while the
// request runs, and left on disk for the readers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vt {

class CaptureFile {
public:
    CaptureFile() = default;
    ~CaptureFile() { Close(); }
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    // Removes any old file of the name and creates it: read and write for binary files,
    // write only for text. False when it cannot be created.
    bool Create(const std::string& name, bool binary);
    void Close();
    bool IsOpen() const { return stream_ != nullptr; }
    // False unless every byte was written.
    bool Write(const void* data, std::size_t count);
    bool WriteText(const char* text);
    // The whole file from its start (the write position stays at the end).
    std::vector<std::uint8_t> ReadAll();

private:
    std::FILE* stream_ = nullptr;
};

// Opens an existing capture file for reading without following a symbolic link; null when it
// does not open.
std::FILE* OpenCaptureForReading(const std::string& name);

}  // namespace vt
