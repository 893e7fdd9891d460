// Writes in place: a file that cannot be replaced by a new copy (its folder takes no new names, it
// has more names than one, or the suite's other programs hold it, as the polling program holds its
// request file) is changed where it stands, in an order that can be undone.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class IReplacementCalls;
IReplacementCalls& RealReplacementCalls();

// Writes all of `bytes` at offset `at` of the open file `fd`, through short writes; false with errno set
// when a call failed (ENOSPC for one that took nothing).
bool WriteWholeAt(IReplacementCalls& calls, int fd, std::span<const std::uint8_t> bytes, std::size_t at);

// How a write in place ended.
enum class InPlaceResult {
    kWritten,
    kFailed,  // nothing, or what could be undone, changed; see WriteInPlace
    kMoved,   // the file no longer had the length it was read with: nothing was written
};

// Puts `after` in the place of `before` in the open file `fd`, which holds `before`: first the room for the
// bytes past the old end is reserved and those bytes written and synced, then the bytes of the old length
// that differ are written from the last to the first (a file's header, at its front, comes last) and synced.
// `pieces` are the offsets at which the file's pieces (a record's head, its data) begin, in order: the
// changed bytes of one piece are written by one call, so that a process that dies between two calls never
// leaves a piece half old and half new. Without pieces every run of changed bytes is written by a call of its
// own.
//
// With `journal`, the old bytes of every run are written with the bytes past the old end, as a rollback
// journal behind the new end (in_place_journal.h), and synced before any of them changes; once every run is
// written and synced, the file is cut to its new end and synced again. A process that dies at any instant
// then leaves a file that readers take whole as it was before, or whole as it is after. Only a file whose
// readers know the journal may have one.
//
// Another program may have written the file since it was read: when its length at write time is not that of
// `before`, nothing is written and the answer is kMoved, so that the caller reads it again.
//
// On any failure the bytes already changed get their old values back, the file is cut to its old length and
// the answer is kFailed, so that the file holds `before` again; `error` receives the errno of the call that
// failed. When a call of that put-back fails too (a copy-on-write file system on a full disk can refuse it),
// the put-back stops where it is: the bytes in front of it, the file's header among them, are not sealed
// again over bytes that are not the old ones, and the new bytes past the old end stay (with a journal, which
// readers then use); a line in "FileErrors.txt" names the file `name`. An `after` shorter than `before` is
// refused without a write.
//
// The bytes from `always` (an offset) on for `alwaysSize` bytes are written even where `after` holds what
// `before` held there: bytes that another program may have changed since the read (the polling program frees
// a request by its head) still get the values of `after`.
InPlaceResult WriteInPlace(int fd, const std::string& name, std::span<const std::uint8_t> before,
                           std::span<const std::uint8_t> after, std::span<const std::size_t> pieces,
                           IReplacementCalls& calls = RealReplacementCalls(), bool journal = false,
                           int* error = nullptr, std::size_t always = 0, std::size_t alwaysSize = 0);
// Cuts the open file `fd`, which holds `before`, to its first `length` bytes and syncs it: the bytes behind
// what the file vouches for, left by a write that a crash cut short, go before anything is written. kMoved
// when the file no longer has the length of `before`.
InPlaceResult CutInPlace(int fd, std::span<const std::uint8_t> before, std::size_t length,
                         IReplacementCalls& calls = RealReplacementCalls(), int* error = nullptr);
// Undoes on the disk the write whose journal ends `image`, which the open file `fd` holds: the old bytes go
// back, synced, and the file is cut to its old length, synced. `old` receives the file as it was. kMoved when
// the file no longer has the length of `image`; kFailed when `image` ends in no journal or a call failed (the
// journal then stays for the next try).
InPlaceResult RollBackInPlace(int fd, std::span<const std::uint8_t> image, std::vector<std::uint8_t>* old,
                              IReplacementCalls& calls = RealReplacementCalls(), int* error = nullptr);
