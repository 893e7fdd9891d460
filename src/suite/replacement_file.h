// Files that the program rewrites are written whole under a temporary name beside the old file
// and renamed over it only once every write succeeded, so a failed write never leaves a
// half-written file behind. The suite's other programs must go on seeing the same file: a
// file reached through a symbolic link is replaced where the link points (the link stays a
// link), and the new file takes the old one's owner, group and mode where the process may.
// Where a file cannot be replaced (its folder takes no new names, it has more names than one,
// another program holds it open to read its records), it is written in place by WriteInPlace,
// in an order that can be undone.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

// The file-system calls through which a replacement is made, each answering as the system
// call does (-1 with errno set on failure). Tests put failures in them that a process running
// as root would never meet.
class IReplacementCalls {
public:
    virtual ~IReplacementCalls() = default;
    // Creates a new file exclusively, never through a symbolic link; the descriptor or -1.
    virtual int Create(const char* path, mode_t mode);
    virtual int ChangeOwner(int fd, uid_t owner, gid_t group);
    virtual int ChangeMode(int fd, mode_t mode);
    virtual int Rename(const char* from, const char* to);
    // The calls of a write in place.
    // Gives the file room for `length` bytes from `offset` on without changing its length, so
    // that a process that dies before it writes them leaves no bytes behind the file's end.
    virtual int Reserve(int fd, off_t offset, off_t length);
    // Writes at an offset; the count written, which may be short.
    virtual ssize_t WriteAt(int fd, const void* data, std::size_t count, off_t offset);
    virtual int Truncate(int fd, off_t length);
    virtual int Sync(int fd);
    // The length of the file now; -1 when it cannot be told.
    virtual off_t Size(int fd);
};

IReplacementCalls& RealReplacementCalls();

class CReplacementFile {
public:
    // Creates an empty temporary file in the folder of `target` (never following a link).
    // With keepAttributes the new file takes the owner, group and permission bits of the
    // existing target, as far as the process may change them.
    CReplacementFile(const std::string& target, bool keepAttributes,
                     IReplacementCalls& calls = RealReplacementCalls());
    // Removes the temporary file unless it was committed.
    ~CReplacementFile();
    CReplacementFile(const CReplacementFile&) = delete;
    CReplacementFile& operator=(const CReplacementFile&) = delete;

    bool IsCreated() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }
    // Renames the temporary file over the target; false (and the temporary file removed) when
    // that fails.
    bool Commit();
    // True when the last failure (to create the temporary file, or to rename it) came from the
    // folder refusing this user new or replaced entries: a target that the user may write is
    // then to be written in place instead.
    bool FolderRefused() const;

private:
    IReplacementCalls& calls_;
    std::string target_;
    std::string path_;
    bool committed_ = false;
    int error_ = 0;
};

// The existing file at `name`, found without regard to the case of its components when the
// exact name is missing; `name` itself when there is none.
std::string ResolveExistingName(const std::string& name);
// The file that a rewrite of `name` replaces: the existing file found as ResolveExistingName
// does, and, when that is a symbolic link, the file the link (or chain of links) names, whether
// or not that file exists yet. Empty when the links go round in a loop.
std::string ResolveReplacementTarget(const std::string& name);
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
// Another program may have written the file since it was read: when its length at write time is not that of
// `before`, nothing is written and the answer is kMoved, so that the caller reads it again.
//
// On any failure the bytes already changed get their old values back, the file is cut to its old length and
// the answer is kFailed, so that the file holds `before` again. When a call of that put-back fails too (a
// copy-on-write file system on a full disk can refuse it), the put-back stops where it is: the bytes in front
// of it, the file's header among them, are not sealed again over bytes that are not the old ones, and the new
// bytes past the old end stay; a line in "FileErrors.txt" names the file `name`. An `after` shorter than
// `before` is refused without a write.
InPlaceResult WriteInPlace(int fd, const std::string& name, std::span<const std::uint8_t> before,
                           std::span<const std::uint8_t> after, std::span<const std::size_t> pieces,
                           IReplacementCalls& calls = RealReplacementCalls());
// Cuts the open file `fd`, which holds `before`, to its first `length` bytes and syncs it: the bytes behind
// what the file vouches for, left by a write that a crash cut short, go before anything is written. kMoved
// when the file no longer has the length of `before`.
InPlaceResult CutInPlace(int fd, std::span<const std::uint8_t> before, std::size_t length,
                         IReplacementCalls& calls = RealReplacementCalls());
// The number of names (hard links) of the open file; 0 when it cannot be told.
unsigned NameCount(int fd);
// Flushes a stream to the disk. False when that failed or any earlier write on it failed.
bool SyncStream(std::FILE* stream);
