// For fuzz targets whose reader opens a file by name: writes each input to one file in a
// folder of this process's own under /tmp, removed again when the process ends.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vt_fuzz {

// The folder, made on first use; `fileName` is the name every input is written under.
inline const std::string& InputFolder(const char* fileName) {
    // Never destroyed, so that the exit handler can still use it.
    static const std::string& folder = *[] {
        auto* f = new std::string("/tmp/vt_fuzz_input_" + std::to_string(::getpid()));
        ::mkdir(f->c_str(), 0700);
        return f;
    }();
    static const std::string& file = *[&] {
        auto* f = new std::string(folder + "/" + fileName);
        std::atexit([] {
            std::remove(file.c_str());
            ::rmdir(folder.c_str());
        });
        return f;
    }();
    return folder;
}

// Writes the input as `fileName` in the folder and answers the folder.
inline const std::string& WriteInput(const char* fileName, const std::uint8_t* data, std::size_t size) {
    const std::string& folder = InputFolder(fileName);
    if (std::FILE* f = std::fopen((folder + "/" + fileName).c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return folder;
}

}  // namespace vt_fuzz
