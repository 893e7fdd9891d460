// Shared by the fuzz targets that work with files: a private folder under /tmp, made the working
// folder, for the files a target writes its input into (removed at exit), and quiet services so
// that a failed open neither waits nor logs anywhere else.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "platform/services.h"
#include "platform/sleeper.h"
#include "support/scratch_folder.h"

namespace vt_fuzz {

class Sandbox {
public:
    explicit Sandbox(const char* target)
        : folder_(vt_test::ScratchFolder::kEnter, std::string("vt_") + target),
          folderText_(folder_.Path().string()) {}
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    std::string Path(const std::string& name) const { return folder_.File(name); }
    const std::string& Folder() const { return folderText_; }

    void Write(const std::string& name, const std::uint8_t* data, std::size_t size) const {
        std::FILE* f = std::fopen(Path(name).c_str(), "wb");
        if (!f) __builtin_trap();
        if (size && std::fwrite(data, 1, size, f) != size) __builtin_trap();
        std::fclose(f);
    }

private:
    // Open failures are retried through the sleeper and logged in the working folder.
    vt_test::ScratchFolder folder_;
    std::string folderText_;
    vt::FakeClock clock_;
    vt::FakeSleeper sleeper_{&clock_};
    vt::ScopedServices services_{&clock_, &sleeper_, nullptr};
};

// Fails the run loudly when an invariant of the reader does not hold.
inline void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// For fuzz targets whose reader opens a file by name: writes each input under that name into the
// target's private folder and answers the folder.
inline const std::string& WriteInput(const char* fileName, const std::uint8_t* data, std::size_t size) {
    static Sandbox sandbox(fileName);
    sandbox.Write(fileName, data, size);
    return sandbox.Folder();
}

}  // namespace vt_fuzz
