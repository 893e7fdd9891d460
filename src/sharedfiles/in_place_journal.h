// The rollback journal of a write in place. Before a write in place changes any byte that the
// file held, it puts behind the file's new end the old bytes of every run it will change, closed by
// a trailer that names the file's old and new lengths and holds a hash of the whole journal, and
// syncs them. Once every run is written the file is cut to its new end, which takes the journal
// away. A write that dies in between leaves the journal at the end of the file: a reader then
// takes the file as it was before the write (the old bytes put back, cut to the old length), and
// the next writer puts those bytes back on the disk. A journal cut short by the death of its writer
// has no whole trailer and is no journal; nothing in front of it was changed yet.
//
// Layout, all integers little-endian: for each run, uint32 offset, uint32 length and the run's old
// bytes; then the trailer: uint32 old length, uint32 new length, uint32 run count, uint32 length of
// the runs' part, uint64 FNV-1a hash of the runs' part and the four numbers, and eight marker
// bytes that end the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// A run of bytes that a write in place changes: its offset and length.
struct ByteRun {
    std::size_t at;
    std::size_t size;
};

constexpr std::size_t kJournalTrailerSize = 32;

// The journal of a write that turns `before` into a file of `newLength` bytes by changing `runs`
// (each within `before`), to be written at offset `newLength`.
std::vector<std::uint8_t> BuildJournal(std::span<const std::uint8_t> before, std::size_t newLength,
                                       std::span<const ByteRun> runs);

// A whole journal that ends `image`: the runs with their old bytes and the old length.
struct Journal {
    std::size_t oldLength = 0;
    std::vector<std::pair<std::size_t, std::span<const std::uint8_t>>> runs;  // offset, old bytes
};
std::optional<Journal> FindJournal(std::span<const std::uint8_t> image);

// The file as it was before the write whose journal ends `image`; none when it ends in none.
std::optional<std::vector<std::uint8_t>> RolledBack(std::span<const std::uint8_t> image);
