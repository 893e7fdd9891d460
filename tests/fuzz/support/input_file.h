// For fuzz targets whose reader opens a file by name: writes each input under that name into the
// target's private folder (see recfuzz::Sandbox) and answers the folder.
#pragma once

#include <cstdint>
#include <string>

#include "fuzz/record_fuzz_support.h"

namespace vt_fuzz {

inline const std::string& WriteInput(const char* fileName, const std::uint8_t* data, std::size_t size) {
    static recfuzz::Sandbox sandbox(fileName);
    sandbox.Write(fileName, data, size);
    return sandbox.Folder();
}

}  // namespace vt_fuzz
