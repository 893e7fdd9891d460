#include "sharedfiles/in_place_write.h"

#include <algorithm>
#include <cerrno>

#include "sharedfiles/in_place_journal.h"
#include "sharedfiles/replacement_file.h"
#include "sharedfiles/retry_file.h"

namespace {

// True when the bytes at `first` and at `second` (not before `first`) lie in one piece: no piece begins
// after the first and at or before the second. Without pieces no two bytes apart share one.
bool SamePiece(std::span<const std::size_t> pieces, std::size_t first, std::size_t second) {
    if (pieces.empty()) return false;
    const auto next = std::upper_bound(pieces.begin(), pieces.end(), first);
    return next == pieces.end() || *next > second;
}

// The runs of bytes where `after` differs from `before` (of the same length), and the bytes of
// `always`, first to last; the changed bytes of one piece make one run, the unchanged bytes between
// them included.
std::vector<ByteRun> ChangedRuns(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                                 std::span<const std::size_t> pieces, ByteRun always) {
    auto changed = [&](std::size_t i) {
        return before[i] != after[i] || (i >= always.at && i - always.at < always.size);
    };
    std::vector<ByteRun> runs;
    std::size_t i = 0;
    while (i < before.size()) {
        if (!changed(i)) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < before.size() && changed(i)) ++i;
        if (!runs.empty() && SamePiece(pieces, runs.back().at, start))
            runs.back().size = i - runs.back().at;
        else
            runs.push_back({start, i - start});
    }
    return runs;
}

// The errno of the first call that failed.
class FirstError {
public:
    // Notes errno when `ok` is false; answers `ok`.
    bool Check(bool ok) {
        if (!ok && error_ == 0) error_ = errno != 0 ? errno : EIO;
        return ok;
    }
    void Give(int* out) const {
        if (out) *out = error_;
    }

private:
    int error_ = 0;
};

bool WriteAllAt(IReplacementCalls& calls, int fd, std::span<const std::uint8_t> bytes, std::size_t at) {
    return WriteWholeAt(calls, fd, bytes, at);
}

}  // namespace

bool WriteWholeAt(IReplacementCalls& calls, int fd, std::span<const std::uint8_t> bytes, std::size_t at) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            calls.WriteAt(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;  // a write that takes nothing: no room
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

InPlaceResult WriteInPlace(int fd, const std::string& name, std::span<const std::uint8_t> before,
                           std::span<const std::uint8_t> after, std::span<const std::size_t> pieces,
                           IReplacementCalls& calls, bool journal, int* error, std::size_t always,
                           std::size_t alwaysSize) {
    FirstError failed;
    if (fd < 0 || after.size() < before.size()) {
        errno = EINVAL;
        failed.Check(false);
        failed.Give(error);
        return InPlaceResult::kFailed;
    }
    // The file ends where it ends now, not where it ended when it was read: bytes another
    // program appended meanwhile are never written over.
    const off_t size = calls.Size(fd);
    if (!failed.Check(size >= 0)) {
        failed.Give(error);
        return InPlaceResult::kFailed;
    }
    if (static_cast<std::size_t>(size) != before.size()) return InPlaceResult::kMoved;
    const std::size_t oldEnd = before.size();
    const std::vector<ByteRun> runs = ChangedRuns(before, after.first(oldEnd), pieces, {always, alwaysSize});
    // The bytes past the old end: the new ones, and the journal of the old bytes that change.
    std::vector<std::uint8_t> end(after.begin() + static_cast<std::ptrdiff_t>(oldEnd), after.end());
    const bool journaled = journal && !runs.empty();
    const std::vector<std::uint8_t> journalBytes =
        journaled ? BuildJournal(before, after.size(), runs) : std::vector<std::uint8_t>{};
    end.insert(end.end(), journalBytes.begin(), journalBytes.end());

    // The bytes past the old end first, in room reserved for them, so that nothing the file held is
    // changed before they are known to be on the disk. A file system that cannot reserve room is
    // written all the same: the undo below still holds.
    bool ok = true;
    if (!end.empty()) {
        if (calls.Reserve(fd, static_cast<off_t>(oldEnd), static_cast<off_t>(end.size())) != 0)
            ok = failed.Check(errno == EOPNOTSUPP || errno == ENOSYS);
        ok = ok && failed.Check(WriteAllAt(calls, fd, end, oldEnd)) &&
             (runs.empty() || failed.Check(calls.Sync(fd) == 0));
    }
    // Then the bytes of the old length, from the last run to the first.
    std::size_t touched = 0;  // runs written or begun, counted from the last
    for (auto run = runs.rbegin(); ok && run != runs.rend(); ++run) {
        ++touched;
        ok = failed.Check(WriteAllAt(calls, fd, after.subspan(run->at, run->size), run->at));
    }
    ok = ok && failed.Check(calls.Sync(fd) == 0);
    // Every run is in: the journal goes.
    bool journalGone = false;
    if (journaled && ok) {
        journalGone = calls.Truncate(fd, static_cast<off_t>(after.size())) == 0;
        ok = failed.Check(journalGone) && failed.Check(calls.Sync(fd) == 0);
    }
    if (ok) return InPlaceResult::kWritten;
    failed.Give(error);

    // Undo: the old bytes back where they were changed, the file cut to its old length. A
    // put-back that fails ends the undo: putting back the runs in front of it (the header)
    // would seal old values over bytes that are not all old, and cutting the new bytes past
    // the old end would take away records that changed bytes in front may already stand for
    // (and, with a journal, the journal that tells readers the old bytes). A journal that the
    // last cut took away comes back first, so that a death in the middle of the undo leaves a
    // file that readers take as it was; when it cannot, the file keeps its whole new contents.
    bool putBack = true;
    if (journalGone && touched > 0)
        putBack = WriteAllAt(calls, fd, journalBytes, after.size()) && calls.Sync(fd) == 0;
    for (auto run = runs.rbegin(); putBack && touched > 0; ++run, --touched)
        putBack = WriteAllAt(calls, fd, before.subspan(run->at, run->size), run->at);
    putBack = putBack && calls.Truncate(fd, static_cast<off_t>(oldEnd)) == 0 && calls.Sync(fd) == 0;
    if (!putBack) LogWriteNotUndone(name, errno);
    return InPlaceResult::kFailed;
}

InPlaceResult CutInPlace(int fd, std::span<const std::uint8_t> before, std::size_t length,
                         IReplacementCalls& calls, int* error) {
    FirstError failed;
    InPlaceResult result = InPlaceResult::kFailed;
    const off_t size = fd < 0 || length > before.size() ? -1 : calls.Size(fd);
    if (!failed.Check(size >= 0))
        result = InPlaceResult::kFailed;
    else if (static_cast<std::size_t>(size) != before.size())
        result = InPlaceResult::kMoved;
    else if (length == before.size())
        result = InPlaceResult::kWritten;
    else if (failed.Check(calls.Truncate(fd, static_cast<off_t>(length)) == 0) &&
             failed.Check(calls.Sync(fd) == 0))
        result = InPlaceResult::kWritten;
    if (result == InPlaceResult::kFailed) failed.Give(error);
    return result;
}

InPlaceResult RollBackInPlace(int fd, std::span<const std::uint8_t> image, std::vector<std::uint8_t>* old,
                              IReplacementCalls& calls, int* error) {
    FirstError failed;
    const std::optional<Journal> journal = FindJournal(image);
    if (!journal) errno = EINVAL;
    const off_t size = journal ? calls.Size(fd) : -1;
    if (!failed.Check(size >= 0)) {
        failed.Give(error);
        return InPlaceResult::kFailed;
    }
    if (static_cast<std::size_t>(size) != image.size()) return InPlaceResult::kMoved;
    bool ok = true;
    for (auto run = journal->runs.begin(); ok && run != journal->runs.end(); ++run)
        ok = failed.Check(WriteAllAt(calls, fd, run->second, run->first));
    ok = ok && failed.Check(calls.Sync(fd) == 0) &&
         failed.Check(calls.Truncate(fd, static_cast<off_t>(journal->oldLength)) == 0) &&
         failed.Check(calls.Sync(fd) == 0);
    if (!ok) {
        failed.Give(error);
        return InPlaceResult::kFailed;
    }
    if (old) *old = *RolledBack(image);
    return InPlaceResult::kWritten;
}
