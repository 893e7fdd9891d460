#include "suite/file_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/path.h"
#include "suite/file_search.h"

namespace {

// The existing entry for `name`, found case-insensitively; else `name` itself.
std::string Existing(const char* name) {
    std::string found = vt::path::FindCaseInsensitive(name);
    return found.empty() ? vt::path::Normalise(name) : found;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies the bytes of `in` into a new temporary file beside `target` and renames it over the
// target, so that a failed copy never leaves a half-written target.
bool CopyInto(int in, mode_t mode, const std::string& target) {
    std::string folder = vt::path::Folder(target);
    std::string tmpl = vt::path::Join(folder.empty() ? "." : folder, ".copyXXXXXX");
    std::vector<char> tmpName(tmpl.begin(), tmpl.end());
    tmpName.push_back('\0');
    int out = ::mkstemp(tmpName.data());
    if (out < 0) return false;
    bool ok = true;
    std::vector<char> buf(65536);
    for (;;) {
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        if (!WriteAll(out, buf.data(), static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
    }
    // The copy keeps the source's permissions, made writable for its owner.
    ok = ok && ::fchmod(out, (mode & 07777) | S_IWUSR) == 0;
    ok = (::close(out) == 0) && ok;
    ok = ok && ::rename(tmpName.data(), target.c_str()) == 0;
    if (!ok) ::unlink(tmpName.data());
    return ok;
}

// Whether the last part of a path has an extension (a dot and what follows it), as a file
// name would.
bool HasExtension(const std::string& path) {
    return vt::path::FileName(path).find('.') != std::string::npos;
}

}  // namespace

bool FileExists(const char* name) {
    return name && *name && !vt::path::FindCaseInsensitive(name).empty();
}

int DeleteFileIfPresent(const char* name, bool check) {
    if (!name || !*name) return check ? 1 : 0;
    if (check) {
        CFileSearch search;
        if (!search.FindFile(name)) return 1;
    }
    return ::unlink(Existing(name).c_str()) == 0 ? 1 : 0;
}

void ClearReadOnly(const char* name) {
    if (!name || !*name) return;
    std::string p = Existing(name);
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || (st.st_mode & S_IWUSR)) return;
    ::chmod(p.c_str(), (st.st_mode & 07777) | S_IWUSR);
}

int CopyFileClearReadOnly(const char* source, const char* target) {
    if (!source || !*source || !target || !*target) return 255;
    int in = ::open(Existing(source).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return 255;
    struct stat st {};
    bool ok = ::fstat(in, &st) == 0 && S_ISREG(st.st_mode) && CopyInto(in, st.st_mode, Existing(target));
    ::close(in);
    return ok ? 0 : 255;
}

int CreateDirectoryPath(std::string& path) {
    std::string p = vt::path::Normalise(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p.empty()) return kDirectoryPathNotUsable;
    if (vt::path::IsDirectory(Existing(p.c_str()))) return kDirectoryMade;
    if (HasExtension(p)) return kDirectoryPathNotUsable;
    // Each folder from the top down: one that exists (in any case of its name) is entered,
    // a missing one is made. A make that fails because the folder is there after all, or that
    // the user may not make although it exists, is passed over; any other failure stops.
    std::string made = (p.front() == '/') ? "/" : "";
    std::size_t pos = made.size();
    while (pos <= p.size()) {
        std::size_t slash = p.find('/', pos);
        if (slash == std::string::npos) slash = p.size();
        std::string part = p.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty()) continue;
        std::string next = made.empty() ? part : vt::path::Join(made, part);
        std::string found = vt::path::FindCaseInsensitive(next);
        if (!found.empty()) {
            made = found;
            continue;
        }
        if (::mkdir(next.c_str(), 0777) != 0 && errno != EEXIST && errno != EACCES)
            return kDirectoryCannotMake;
        made = next;
    }
    if (!vt::path::IsDirectory(made)) return kDirectoryCannotMake;
    char full[PATH_MAX];
    if (::realpath(made.c_str(), full)) path = full;
    return kDirectoryMade;
}

void RemoveDirectoryPath(const char* path) {
    if (path && *path) ::rmdir(Existing(path).c_str());
}
