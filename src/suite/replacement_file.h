// Files that the program rewrites are written whole under a temporary name beside the old file
// and renamed over it only once every write succeeded, so a failed write never leaves a
// half-written file behind.
#pragma once

#include <cstdio>
#include <string>

class CReplacementFile {
public:
    // Creates an empty temporary file in the folder of `target` (never following a link).
    // With keepMode the new file takes the permission bits of the existing target.
    CReplacementFile(const std::string& target, bool keepMode);
    // Removes the temporary file unless it was committed.
    ~CReplacementFile();
    CReplacementFile(const CReplacementFile&) = delete;
    CReplacementFile& operator=(const CReplacementFile&) = delete;

    bool IsCreated() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }
    // Renames the temporary file over the target; false (and the temporary file removed) when
    // that fails.
    bool Commit();

private:
    std::string target_;
    std::string path_;
    bool committed_ = false;
};

// The existing file at `name`, found without regard to the case of its components when the
// exact name is missing; `name` itself when there is none.
std::string ResolveExistingName(const std::string& name);
// Flushes a stream to the disk. False when that failed or any earlier write on it failed.
bool SyncStream(std::FILE* stream);
