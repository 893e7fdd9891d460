// Files that the program rewrites are written whole into a new copy beside the old file and put in
// its place by a rename only once every write succeeded, so a failed write never leaves a
// half-written file behind. The copy has no name while it is written (an unnamed file of the
// folder where the file system makes one), and is locked from its start, so that a writer killed
// while writing it leaves nothing, and one killed in the instant between naming it and the rename
// leaves a copy that the next write in the folder removes: a copy that no living writer holds
// locked. The suite's other programs must go on seeing the same file: a file reached through a
// symbolic link is replaced where the link points (the link stays a link), and the new file takes
// the old one's owner, group and mode where the process may. Where a file cannot be replaced (its
// folder takes no new names, it has more names than one, another program holds it open to read its
// records), it is written in place (in_place_write.h).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

#include "sharedfiles/in_place_write.h"

// The file-system calls through which a replacement is made, each answering as the system
// call does (-1 with errno set on failure). Tests put failures in them that a process running
// as root would never meet.
class IReplacementCalls {
public:
    virtual ~IReplacementCalls() = default;
    // Creates a new file for a copy to be named `path`, never through a symbolic link: an unnamed
    // file in the folder of `path` where the file system makes one, else `path` itself, made
    // exclusively. The descriptor (open for reading and writing) or -1.
    virtual int Create(const char* path, mode_t mode);
    virtual int ChangeOwner(int fd, uid_t owner, gid_t group);
    virtual int ChangeMode(int fd, mode_t mode);
    // Gives the open file `fd` the name `to` (`from`, its name, when it has one), never replacing
    // a file that has that name (EEXIST).
    virtual int Link(int fd, const char* from, const char* to);
    virtual int Rename(const char* from, const char* to);
    // Removes the name `path`.
    virtual int Remove(const char* path);
    // The calls of a write in place, and of the writes of a new copy.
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

class CReplacementFile {
public:
    // Creates an empty copy for `target`, in its folder (never following a link), and locks it.
    // With keepAttributes the new file takes the owner, group and permission bits of the
    // existing target, as far as the process may change them.
    CReplacementFile(const std::string& target, bool keepAttributes,
                     IReplacementCalls& calls = RealReplacementCalls());
    // Removes the copy unless it was committed.
    ~CReplacementFile();
    CReplacementFile(const CReplacementFile&) = delete;
    CReplacementFile& operator=(const CReplacementFile&) = delete;

    bool IsCreated() const { return fd_ >= 0; }
    // Writes the whole contents of the copy and syncs them. False when a call failed.
    bool WriteAll(std::span<const std::uint8_t> bytes);
    // Puts the copy in the place of the target by a rename (naming it first when it has no name);
    // false (and the copy removed) when that fails.
    bool Commit();
    // Gives the copy the target's name, which no file may have yet: false with EEXIST as the
    // error when another file took the name meanwhile (and the copy removed). On a file system
    // without hard links the copy is renamed to the name while the other writers of a new file of
    // that name wait their turn (their copies stay whole and theirs meanwhile).
    bool CommitNew();
    // True when the last failure (to create the copy, or to rename it) came from the folder
    // refusing this user new or replaced entries: a target that the user may write is then to be
    // written in place instead.
    bool FolderRefused() const;
    // The errno of the last failure, 0 when none.
    int Error() const { return error_; }

private:
    // A name beside the target that no file has: "<target>.tmp<process>_<n>".
    std::string NextName();
    void Discard();
    // CommitNew by a rename, for a copy with a name where the file system makes no hard links.
    bool RenameToNewName();

    IReplacementCalls& calls_;
    std::string target_;
    std::string path_;  // the copy's name, empty while it has none
    int fd_ = -1;
    bool committed_ = false;
    int error_ = 0;
};

// Removes from `folder` the copies ("<name>.tmp<number>_<number>") that no living writer holds
// locked: those of writers that died between naming a copy and putting it in place, or that
// programs without these locks left behind. A writer that made its copy with its name locks it
// and then checks that the name still names it, so a copy this removes in the instant between its
// creation and its lock is never used: its writer makes another.
void RemoveDeadCopies(const std::string& folder);
// The existing file at `name`, found without regard to the case of its components when the
// exact name is missing; `name` itself when there is none.
std::string ResolveExistingName(const std::string& name);
// The file that a rewrite of `name` replaces: the existing file found as ResolveExistingName
// does, and, when that is a symbolic link, the file the link (or chain of links) names, whether
// or not that file exists yet. Empty when the links go round in a loop.
std::string ResolveReplacementTarget(const std::string& name);
// The number of names (hard links) of the open file; 0 when it cannot be told.
unsigned NameCount(int fd);
