// A fresh folder under the temporary folder for one test, optionally made the working folder;
// the former working folder is restored and the folder removed at the end.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vt_test {

// Owns one folder per instance and cannot be copied, so only one destructor ever restores the
// working folder and removes the folder.
class ScratchFolder {
public:
    // The name joins the process id and a counter shared by every instance in the process: the
    // second folder made by process 4121 is "vt_scratch_4121_1". remove_all clears anything left
    // there by an earlier process that had the same id.
    explicit ScratchFolder(bool enter = false) {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("vt_scratch_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        if (enter) Enter();
    }
    ~ScratchFolder() {
        // The former working folder comes back before the removal, and only when Enter ran.
        if (!saved_.empty()) std::filesystem::current_path(saved_);
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    void Enter() {
        // Only the first call saves, so calling Enter twice still restores the folder from before
        // the first call.
        if (saved_.empty()) saved_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    std::string Path() const { return path_.string(); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    std::filesystem::path Sub(const std::string& name) const {
        // create_directories does nothing when the folder exists, so Sub can be called again for
        // the same name.
        std::filesystem::create_directories(path_ / name);
        return path_ / name;
    }

private:
    std::filesystem::path path_;
    std::filesystem::path saved_;
};

inline void WriteFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    // trunc drops any earlier contents; binary keeps each byte as given.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace vt_test
