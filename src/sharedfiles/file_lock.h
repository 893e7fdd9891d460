// Locks that stand in for the sharing modes the suite's programs open their files with: a writer
// holds a file exclusively for its whole read, compare and write, a reader holds it shared. They
// are open file description locks: they keep apart every open of a file, by other processes, on
// other machines where the file server supports them, and two opens within one process too, and
// they end when the description is closed or its process dies. Nothing waits on a lock here: a
// lock another program holds is answered at once, and the caller tries again later.
#pragma once

#include <string>

enum class LockKind { kShared, kExclusive };

enum class LockAnswer {
    kLocked,       // the whole file is locked through this description
    kHeld,         // another description holds a lock that keeps this one out
    kUnsupported,  // the file system takes no such lock: the file is used without one
    kFailed,       // any other error, errno set
};

// Locks the whole open file `fd` (an exclusive lock needs a descriptor open for writing).
LockAnswer TryLockWholeFile(int fd, LockKind kind);

// True when `path` still names the open file `fd`: same device, same inode, and the file still
// has a name. A file replaced by rename or removed while its lock was awaited no longer does.
bool NamesOpenFile(const std::string& path, int fd);
