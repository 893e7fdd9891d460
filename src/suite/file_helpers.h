// Small file and folder helpers of the suite's data files. Names of existing files are found
// without regard to case (suite files are often copied from Windows); a path is absolute or
// relative to the working folder.
#pragma once

#include <string>

// True when a file or folder of that name exists.
bool FileExists(const char* name);

// 1 when the file is gone afterwards, 0 when its removal failed. With `check` a name that a
// search does not find counts as gone without an attempt; without it a missing file is a
// failed removal (0).
int DeleteFileIfPresent(const char* name, bool check);

// Makes a read-only file writable again (its owner may write it); its times stay untouched.
void ClearReadOnly(const char* name);

// Copies `source` over `target` and makes the copy writable: 0 on success, 255 when the copy
// failed (the old target, if any, is then left as it was).
int CopyFileClearReadOnly(const char* source, const char* target);

// Results of CreateDirectoryPath.
enum : int {
    kDirectoryMade = 0,
    kDirectoryCannotMake = 253,
    kDirectoryPathNotUsable = 255,
};

// Makes the folder `path` and every missing folder above it. 0 when it exists or was made: a
// made folder's full (absolute) path is then written back into `path`; an existing one leaves
// `path` unchanged. 253 when a folder cannot be made, 255 when the path is empty or its last
// part has an extension (it names a file). The working folder is never changed.
int CreateDirectoryPath(std::string& path);

// Removes the (empty) folder; failures are not reported.
void RemoveDirectoryPath(const char* path);
