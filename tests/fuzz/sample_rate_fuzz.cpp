// The sample rate read from a site's newest logged data: the input is the first part of the
// file set, in the form that vt_fuzz::RecordFileInput gives. A rate found is the sum of its
// three bytes as seconds, minutes and hours, and never 0.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/support/record_file_input.h"
#include "fuzz/support/sandbox.h"
#include "remote/sms_sample_rate_dialog.h"
#include "suite/site_folders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vt_fuzz::Sandbox sandbox("sample_rate_fuzz");
    static const std::string file = [] {
        std::string zone = "Z1", location = "L7", folder;
        BuildSiteFolderPathIn(sandbox.Folder(), &zone, location, std::string(), folder);
        std::filesystem::create_directories(folder);
        return (std::filesystem::path(folder) / "A0001001.01H").string();
    }();
    const std::vector<std::uint8_t> image = vt_fuzz::RecordFileInput(data, size);
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) __builtin_trap();
    if (!image.empty() && std::fwrite(image.data(), 1, image.size(), f) != image.size()) __builtin_trap();
    std::fclose(f);

    const std::optional<int> rate = ReadRecordedSampleRate(sandbox.Folder(), "Z1", "L7");
    vt_fuzz::Check(!rate || (*rate > 0 && *rate <= 255 + 255 * 60 + 255 * 3600));
    return 0;
}
