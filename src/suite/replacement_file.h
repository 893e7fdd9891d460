// Files that the program rewrites are written whole under a temporary name beside the old file
// and renamed over it only once every write succeeded, so a failed write never leaves a
// half-written file behind. The suite's other programs must go on seeing the same file: a
// file reached through a symbolic link is replaced where the link points (the link stays a
// link), and the new file takes the old one's owner, group and mode where the process may.
#pragma once

#include <sys/types.h>

#include <cstdio>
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
// Flushes a stream to the disk. False when that failed or any earlier write on it failed.
bool SyncStream(std::FILE* stream);
