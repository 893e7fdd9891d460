// What the user reads of a file that another program of the suite holds: the status line while
// the program waits for it, and the line that a failed write's message gains when it gave up on
// such a file.
#pragma once

#include <string>

// "Another program is using %s: waiting for it."
inline constexpr int kHeldFileWaitWord = 2520;
// "%s was held by another program the whole time the program waited for it. ..."
inline constexpr int kHeldFileGaveUpWord = 2521;

// The status line while the program waits for `path`.
std::string HeldFileWaitText(const std::string& path);
// The message of a write of `path` that failed with `cause`: `failed`, followed on a line of its
// own by the words naming the file and the other program that held it when the cause is one of a
// held file; `failed` alone for any other cause.
std::string WriteFailedText(const std::string& failed, int cause, const std::string& path);
