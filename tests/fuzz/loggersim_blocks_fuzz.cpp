// The simulated logger's side of an upload: whatever bytes a write carries, the logger takes
// its settings blocks or refuses the first malformed one, the reads a download makes keep
// their sizes, and taking the same write twice leaves what taking it once left.
#include <cstdint>
#include <iterator>

#include "fuzz/support/sandbox.h"
#include "loggersim/logger_image.h"

namespace {

// An ASCII logger with narrow telephone entries, a twenty-set one with its comment in its
// information block, a binary one with channel pairs, a binary-block one without them.
constexpr int kTypes[] = {52, 3, 56, 60};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    sim::LoggerImage img = sim::LoggerImage::Defaults(kTypes[data[0] % std::size(kTypes)]);
    const sim::LoggerImage fresh = img;
    const std::span<const std::uint8_t> write(data + 1, size - 1);
    const int taken = img.ApplyBlocks(write);
    vt_fuzz::Check(taken >= -1);
    if (taken == 0) vt_fuzz::Check(img == fresh);
    for (const char letter : {'T', 'R', 'C', 'O', 'A', 'd'})
        vt_fuzz::Check(img.AsciiRead(letter, 0).size() == fresh.AsciiRead(letter, 0).size());
    for (int channel = 1; channel <= 16; ++channel)
        vt_fuzz::Check(img.AsciiRead('p', channel).size() == fresh.AsciiRead('p', channel).size());
    vt_fuzz::Check(img.BinaryRead('P', {}).size() == fresh.BinaryRead('P', {}).size());
    vt_fuzz::Check(img.InfoPart().size() == fresh.InfoPart().size());

    sim::LoggerImage again = img;
    vt_fuzz::Check(again.ApplyBlocks(write) == taken);
    vt_fuzz::Check(again == img);
    return 0;
}
