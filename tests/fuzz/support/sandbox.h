// Shared by the fuzz targets that work with files: a private folder under /tmp, made the working
// folder, for the files a target writes its input into (removed at exit), and quiet services so
// that a failed open neither waits nor logs anywhere else.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/clock.h"
#include "platform/services.h"
#include "platform/sleeper.h"

namespace vt_fuzz {

class Sandbox {
public:
    explicit Sandbox(const char* target) {
        std::string tmpl = std::string("/tmp/vt_") + target + "_" + std::to_string(::getpid()) + "_XXXXXX";
        if (::mkdtemp(tmpl.data())) folder_ = tmpl;
        // Open failures are retried through the sleeper and logged in the working folder.
        std::filesystem::current_path(folder_);
    }
    ~Sandbox() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    const std::string& Folder() const { return folder_; }

    void Write(const std::string& name, const std::uint8_t* data, std::size_t size) const {
        std::FILE* f = std::fopen(Path(name).c_str(), "wb");
        if (!f) __builtin_trap();
        if (size && std::fwrite(data, 1, size, f) != size) __builtin_trap();
        std::fclose(f);
    }

private:
    std::string folder_;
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
