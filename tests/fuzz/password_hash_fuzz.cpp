// The stored password field of a user record: a text taken apart as a hash of either form has
// its count within the bounds and is the only text of its parts (made again from them, it is
// the same text), so no two stored texts mean the same hash.
#include <array>
#include <cstdint>
#include <string_view>

#include "suite/password_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace password_file;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto hash = ParsePasswordHash(text);
    if (!hash) return 0;
    if (hash->rounds < kMinRounds || hash->rounds > kMaxRounds || text.size() > kMaxHashTextLength)
        __builtin_trap();
    std::array<char, kPasswordSize> again{};
    if (!FormatPasswordHash(*hash, again) || std::string_view(again.data()) != text) __builtin_trap();
    return 0;
}
