// A fresh folder under the system's temporary folder for one test, removed with its contents
// at the end. On request it becomes the working folder for its lifetime (the retrying file logs
// into the working folder); the former working folder is then restored before the removal.
// Also the small writers and readers of whole files the tests share.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vt_test {

class ScratchFolder {
public:
    static constexpr bool kEnter = true;

    // The folder's name is `prefix` and six random characters.
    explicit ScratchFolder(bool enter = false, std::string_view prefix = "vt_test") {
        std::string tmpl = (std::filesystem::temp_directory_path() / prefix).string() + "_XXXXXX";
        if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("cannot make a folder from " + tmpl);
        path_ = tmpl;
        if (enter) Enter();
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!saved_.empty()) std::filesystem::current_path(saved_, ec);
        // A test may leave the folder read-only; make it removable again.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Makes the folder the working folder (again) until the end of its life.
    void Enter() {
        if (saved_.empty()) saved_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    const std::filesystem::path& Path() const { return path_; }
    std::string File(std::string_view name) const { return (path_ / name).string(); }
    std::string operator/(std::string_view name) const { return File(name); }
    // A subfolder, made when missing.
    std::filesystem::path Sub(std::string_view name) const {
        std::filesystem::create_directories(path_ / name);
        return path_ / name;
    }

private:
    std::filesystem::path path_;
    std::filesystem::path saved_;
};

inline void WriteFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vt_test
