#include "platform/path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/text_codec.h"

namespace vt::path {

std::string Normalise(std::string_view p) {
    std::string s(p);
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

std::string Join(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    if (b.front() == '/') return std::string(b);
    std::string s(a);
    if (s.back() != '/') s += '/';
    s.append(b);
    return s;
}

bool Exists(std::string_view p) {
    struct stat st {};
    return ::stat(std::string(p).c_str(), &st) == 0;
}

bool IsDirectory(std::string_view p) {
    struct stat st {};
    return ::stat(std::string(p).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// The name in `folder` equal to `name` ignoring case; empty when none.
std::string MatchInFolder(const std::string& folder, std::string_view name) {
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (EqualsNoCase(e->d_name, name)) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

}  // namespace

std::string FindCaseInsensitive(std::string_view input) {
    std::string p = Normalise(input);
    if (p.empty()) return {};
    if (Exists(p)) return p;
    std::string resolved;
    std::size_t pos = 0;
    if (p.front() == '/') {
        resolved = "/";
        pos = 1;
    }
    while (pos <= p.size()) {
        std::size_t next = p.find('/', pos);
        if (next == std::string::npos) next = p.size();
        std::string_view part(p.data() + pos, next - pos);
        pos = next + 1;
        if (part.empty()) continue;
        std::string candidate = resolved.empty() ? std::string(part) : Join(resolved, part);
        if (part == "." || part == ".." || Exists(candidate)) {
            resolved = candidate;
            continue;
        }
        std::string match = MatchInFolder(resolved, part);
        if (match.empty()) return {};
        resolved = resolved.empty() ? match : Join(resolved, match);
    }
    return Exists(resolved) ? resolved : std::string{};
}

std::string ProgramFolder() {
    std::vector<char> buf(4096);
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return CurrentFolder();
    std::string exe(buf.data(), static_cast<std::size_t>(n));
    return Folder(exe);
}

std::string CurrentFolder() {
    std::vector<char> buf(4096);
    if (!::getcwd(buf.data(), buf.size())) return ".";
    return buf.data();
}

std::string FileName(std::string_view p) {
    std::size_t slash = p.find_last_of('/');
    return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

std::string Folder(std::string_view p) {
    std::size_t slash = p.find_last_of('/');
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return "/";
    return std::string(p.substr(0, slash));
}

}  // namespace vt::path
