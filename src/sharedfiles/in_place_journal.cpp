/*
 * Builds, finds and applies the rollback journal. BuildJournal writes each changed run's offset,
 * length and old bytes, followed by a 32-byte trailer. FindJournal checks an image's tail against
 * that layout and hash, and hands back the runs as views into the image. RolledBack rebuilds the
 * old file from the image's first oldLength bytes with the old runs copied over them. The hash
 * covers the runs' part and then the trailer's four numbers, so a journal cut short or written
 * only in part is refused.
 */
#include "sharedfiles/in_place_journal.h"

#include <algorithm>
#include <array>

#include "platform/le_bytes.h"

namespace {

// An image whose last 32 bytes lack these eight bytes at kMarkerAt ends in no journal.
constexpr std::array<std::uint8_t, 8> kMarker = {0x7F, 'J', 'R', 'N', 'L', 0x00, 0x01, 0xFE};
constexpr std::size_t kRunHead = 8;  // uint32 offset, uint32 length

// Where the trailer's fields lie, from its start.
constexpr std::size_t kOldLength = 0;
constexpr std::size_t kNewLength = 4;
constexpr std::size_t kRunCount = 8;
constexpr std::size_t kRunsLength = 12;
constexpr std::size_t kHash = 16;
// The marker fills trailer bytes 24 to 31, ending exactly at kJournalTrailerSize.
constexpr std::size_t kMarkerAt = 24;

// Passing an earlier result as `hash` continues it, so Fnv1a(b, Fnv1a(a)) hashes a followed by b
// as one sequence.
std::uint64_t Fnv1a(std::span<const std::uint8_t> bytes, std::uint64_t hash = 0xcbf29ce484222325ull) {
    for (std::uint8_t b : bytes) {
        hash ^= b;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

}  // namespace

std::vector<std::uint8_t> BuildJournal(std::span<const std::uint8_t> before, std::size_t newLength,
                                       std::span<const ByteRun> runs) {
    std::vector<std::uint8_t> journal;
    for (const ByteRun& run : runs) {
        std::array<std::uint8_t, kRunHead> head{};
        vt::le::PutU32(head, 0, static_cast<std::uint32_t>(run.at));
        vt::le::PutU32(head, 4, static_cast<std::uint32_t>(run.size));
        journal.insert(journal.end(), head.begin(), head.end());
        // Each run must lie within `before`; its old bytes follow its eight-byte head.
        const auto old = before.subspan(run.at, run.size);
        journal.insert(journal.end(), old.begin(), old.end());
    }
    std::array<std::uint8_t, kJournalTrailerSize> trailer{};
    vt::le::PutU32(trailer, kOldLength, static_cast<std::uint32_t>(before.size()));
    vt::le::PutU32(trailer, kNewLength, static_cast<std::uint32_t>(newLength));
    vt::le::PutU32(trailer, kRunCount, static_cast<std::uint32_t>(runs.size()));
    // The length of the runs' part before the trailer; one run of 4 bytes gives 8 + 4 = 12, and
    // the whole journal is then 44 bytes.
    vt::le::PutU32(trailer, kRunsLength, static_cast<std::uint32_t>(journal.size()));
    const std::uint64_t hash = Fnv1a(std::span(trailer).first(kHash), Fnv1a(journal));
    vt::le::Put<std::uint64_t>(trailer, kHash, hash);
    std::copy(kMarker.begin(), kMarker.end(), trailer.begin() + kMarkerAt);
    journal.insert(journal.end(), trailer.begin(), trailer.end());
    return journal;
}

std::optional<Journal> FindJournal(std::span<const std::uint8_t> image) {
    if (image.size() < kJournalTrailerSize) return std::nullopt;
    const auto trailer = image.last(kJournalTrailerSize);
    if (!std::equal(kMarker.begin(), kMarker.end(), trailer.begin() + kMarkerAt)) return std::nullopt;
    const std::uint64_t oldLength = vt::le::U32(trailer, kOldLength);
    const std::uint64_t newLength = vt::le::U32(trailer, kNewLength);
    const std::uint64_t count = vt::le::U32(trailer, kRunCount);
    const std::uint64_t runsLength = vt::le::U32(trailer, kRunsLength);
    // The lengths are held in 64 bits so the sum cannot wrap; with newLength 100 and runsLength
    // 12, the image must be exactly 144 bytes.
    if (oldLength > newLength || newLength + runsLength + kJournalTrailerSize != image.size())
        return std::nullopt;
    const auto runs =
        image.subspan(static_cast<std::size_t>(newLength), static_cast<std::size_t>(runsLength));
    if (Fnv1a(trailer.first(kHash), Fnv1a(runs)) != vt::le::Get<std::uint64_t>(trailer, kHash))
        return std::nullopt;
    Journal j;
    j.oldLength = static_cast<std::size_t>(oldLength);
    std::size_t pos = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (runs.size() - pos < kRunHead) return std::nullopt;
        const std::uint64_t at = vt::le::U32(runs, pos);
        const std::uint64_t size = vt::le::U32(runs, pos + 4);
        pos += kRunHead;
        // Each run's bytes must fit in what remains of the runs' part and lie within the old
        // length, so RolledBack can copy them back without bounds checks.
        if (size > runs.size() - pos || at + size > oldLength) return std::nullopt;
        // The runs view the image's bytes, so a Journal is valid only while `image` is.
        j.runs.push_back({static_cast<std::size_t>(at), runs.subspan(pos, static_cast<std::size_t>(size))});
        pos += static_cast<std::size_t>(size);
    }
    // Bytes left over after the counted runs mean the part does not match its count.
    if (pos != runs.size()) return std::nullopt;
    return j;
}

std::optional<std::vector<std::uint8_t>> RolledBack(std::span<const std::uint8_t> image) {
    const std::optional<Journal> j = FindJournal(image);
    if (!j) return std::nullopt;
    // Since oldLength is not above newLength, these bytes exist; they hold the new contents until
    // the old runs are copied over them.
    std::vector<std::uint8_t> old(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(j->oldLength));
    for (const auto& [at, bytes] : j->runs)
        std::copy(bytes.begin(), bytes.end(), old.begin() + static_cast<std::ptrdiff_t>(at));
    return old;
}
