#include "sharedfiles/retry_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/path.h"
#include "platform/services.h"
#include "sharedfiles/file_lock.h"

// Which errno gives which cause, and whether the open is tried again:
//
//   errno                                  cause                 retried
//   0 (no errno)                           0 none                up to 6 tries
//   ENOENT, folder on the way missing      3 bad path            up to 6 tries
//   ENOTDIR, ENAMETOOLONG, EINVAL          3 bad path            up to 6 tries
//   ENOENT in an existing folder           2 file not found      no, and not logged
//   EMFILE, ENFILE                         4 too many open files up to 60 tries
//   EACCES, EPERM, EROFS                   5 access denied       no
//   EISDIR, ELOOP, ENXIO, ENODEV,          6 invalid file        no
//   EFBIG, EOVERFLOW
//   EIO                                    10 hard I/O           up to 60 tries
//   EBUSY, ETXTBSY                         11 sharing violation  up to 60 tries
//   EAGAIN, EWOULDBLOCK                    12 lock violation     up to 60 tries
//   ENOSPC, EDQUOT                         13 disk full          no
//   any other errno (EINTR, ENOMEM, ...)   1 generic             up to 60 tries
//
// Only what another program may release is waited for: a file it holds or locks, the open
// files it uses up, a hard error of a network drive. No permission, a read-only file system or
// a full disk do not pass by waiting, and neither does a folder or a refused symbolic link
// (O_NOFOLLOW answers ELOOP), so they end at once and are logged as any final failure is.

namespace {

constexpr int kTriesForHeldFile = 60;
// How often one try opens a file again that was replaced or removed while its lock was taken.
constexpr int kRelockRounds = 20;
constexpr int kTriesForBadPath = 5;  // further tries after the first bad-path answer
constexpr int kRetryWaitMillis = 500;

struct ErrnoCause {
    int err;
    int cause;
};

constexpr ErrnoCause kErrnoCauses[] = {
    {ENOTDIR, kCauseBadPath},           {ENAMETOOLONG, kCauseBadPath},     {EINVAL, kCauseBadPath},
    {EMFILE, kCauseTooManyOpenFiles},   {ENFILE, kCauseTooManyOpenFiles},  {EACCES, kCauseAccessDenied},
    {EPERM, kCauseAccessDenied},        {EROFS, kCauseAccessDenied},       {EISDIR, kCauseInvalidFile},
    {ELOOP, kCauseInvalidFile},         {ENXIO, kCauseInvalidFile},        {ENODEV, kCauseInvalidFile},
    {EFBIG, kCauseInvalidFile},         {EOVERFLOW, kCauseInvalidFile},    {EIO, kCauseHardIO},
    {EBUSY, kCauseSharingViolation},    {ETXTBSY, kCauseSharingViolation}, {EAGAIN, kCauseLockViolation},
    {EWOULDBLOCK, kCauseLockViolation}, {ENOSPC, kCauseDiskFull},          {EDQUOT, kCauseDiskFull},
};

// The name to open: the exact name when it exists, else an existing file whose name differs
// only in case, else (for a new file) the name in its folder found case-insensitively.
std::string ResolveName(const std::string& name) {
    std::string p = vt::path::Normalise(name);
    if (vt::path::Exists(p)) return p;
    std::string found = vt::path::FindCaseInsensitive(p);
    if (!found.empty()) return found;
    std::string folder = vt::path::Folder(p);
    if (folder.empty() || folder == "/") return p;
    std::string realFolder = vt::path::FindCaseInsensitive(folder);
    if (realFolder.empty()) return p;
    return vt::path::Join(realFolder, vt::path::FileName(p));
}

bool FolderOfExists(const std::string& p) {
    std::string folder = vt::path::Folder(p);
    return folder.empty() || vt::path::IsDirectory(folder);
}

class PosixFileOpener final : public IFileOpener {
private:
    // Opens the file and, when asked, locks it; -1 with the cause when that failed.
    static int OpenLocked(const std::string& path, int oflags, mode_t perms, unsigned flags, int* cause) {
        const bool lock = (flags & (CRetryFile::lockShared | CRetryFile::lockExclusive)) != 0;
        const LockKind kind = (flags & CRetryFile::lockExclusive) ? LockKind::kExclusive : LockKind::kShared;
        for (int round = 0; round < kRelockRounds; ++round) {
            const int fd = ::open(path.c_str(), oflags, perms);
            if (fd < 0) {
                const int err = errno;
                *cause = FileCauseFromErrno(err, err == ENOENT ? FolderOfExists(path) : true);
                return -1;
            }
            if (!lock) return fd;
            switch (TryLockWholeFile(fd, kind)) {
                case LockAnswer::kLocked:
                    // Replaced by a new copy or removed while the lock was taken: the name is
                    // opened again, never the file that no longer has it.
                    if (NamesOpenFile(path, fd)) return fd;
                    break;
                case LockAnswer::kUnsupported: return fd;
                case LockAnswer::kHeld:
                    ::close(fd);
                    *cause = kCauseLockViolation;
                    return -1;
                case LockAnswer::kFailed: {
                    const int err = errno;
                    ::close(fd);
                    *cause = FileCauseFromErrno(err, true);
                    return -1;
                }
            }
            ::close(fd);
        }
        // Replaced again and again: another program is busy with it.
        *cause = kCauseSharingViolation;
        return -1;
    }

public:
    std::FILE* OpenStream(const char* name, unsigned flags, int* cause) override {
        *cause = kCauseNone;
        if (!name || !*name) {
            *cause = kCauseBadPath;
            return nullptr;
        }
        std::string path = ResolveName(name);
        int oflags = O_CLOEXEC;
        const char* mode = "rb";
        if (flags & CRetryFile::modeReadWrite) {
            oflags |= O_RDWR;
            mode = "r+b";
        } else if (flags & CRetryFile::modeWrite) {
            oflags |= O_WRONLY;
            mode = "wb";  // fdopen does not truncate; O_TRUNC below decides
        }
        mode_t perms = 0666;
        if (flags & CRetryFile::modeCreate) {
            oflags |= O_CREAT;
            if (!(flags & CRetryFile::modeNoTruncate)) oflags |= O_TRUNC;
            if (flags & CRetryFile::modePrivate) {
                oflags |= O_NOFOLLOW | O_EXCL;
                oflags &= ~O_TRUNC;
                perms = 0600;
                if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
                    *cause = FileCauseFromErrno(errno, true);
                    return nullptr;
                }
            }
        }
        const int fd = OpenLocked(path, oflags, perms, flags, cause);
        if (fd < 0) return nullptr;
        std::FILE* f = ::fdopen(fd, mode);
        if (!f) {
            *cause = FileCauseFromErrno(errno, true);
            ::close(fd);
        }
        return f;
    }
};

std::string ProgramPath() {
    char buf[PATH_MAX + 1];
    ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

void AppendToLog(const std::string& line) {
    std::FILE* log = std::fopen("FileErrors.txt", "a");
    if (!log) return;
    std::fputs(line.c_str(), log);
    std::fclose(log);
}

void LogFailedOpen(const std::string& name, int tries, int cause) {
    AppendToLog(FileErrorLine(vt::Clock().LocalNow(), ProgramPath(), name, tries, cause));
}

// A line of the log: the date and time of `when` (zeros and -1 when it is not known, as a time
// with day 0 says), the program, the file and what is said of it.
std::string LogLine(const std::tm& when, const std::string& program, const std::string& name,
                    const std::string& what) {
    static constexpr char kFormat[] = "%02d/%02d/%04d %02d:%02d:%02d %s: %s (%s)\n";
    // A broken-down time never has day 0 unless it was not filled in.
    const bool known = when.tm_mday != 0;
    const int day = known ? when.tm_mday : 0;
    const int month = known ? when.tm_mon + 1 : 0;
    const int year = known ? when.tm_year + 1900 : 0;
    const int hour = known ? when.tm_hour : -1;
    const int minute = known ? when.tm_min : -1;
    const int second = known ? when.tm_sec : -1;
    auto print = [&](char* out, std::size_t size) {
        return std::snprintf(out, size, kFormat, day, month, year, hour, minute, second, program.c_str(),
                             name.c_str(), what.c_str());
    };
    int n = print(nullptr, 0);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    print(out.data(), out.size() + 1);
    return out;
}

}  // namespace

int FileCauseFromErrno(int err, bool folderExists) {
    if (err == 0) return kCauseNone;
    if (err == ENOENT) return folderExists ? kCauseFileNotFound : kCauseBadPath;
    for (const ErrnoCause& e : kErrnoCauses)
        if (e.err == err) return e.cause;
    return kCauseGeneric;
}

std::string FileErrorLine(const std::tm& when, const std::string& program, const std::string& name, int tries,
                          int cause) {
    return LogLine(when, program, name, "tries:" + std::to_string(tries) + " cause:" + std::to_string(cause));
}

std::string NotUndoneLine(const std::tm& when, const std::string& program, const std::string& name, int err) {
    return LogLine(when, program, name,
                   "write failed and not undone, cause:" + std::to_string(FileCauseFromErrno(err, true)));
}

void LogWriteNotUndone(const std::string& name, int err) {
    AppendToLog(NotUndoneLine(vt::Clock().LocalNow(), ProgramPath(), name, err));
}

int LogFailedWrite(const std::string& name, int err) {
    const int cause = err == 0 ? kCauseGeneric : FileCauseFromErrno(err, true);
    LogFailedOpen(name, 1, cause);
    return cause;
}

namespace {

IHeldFileObserver* g_heldFileObserver = nullptr;

}  // namespace

IHeldFileObserver* SetHeldFileObserver(IHeldFileObserver* observer) {
    IHeldFileObserver* previous = g_heldFileObserver;
    g_heldFileObserver = observer;
    return previous;
}

IHeldFileObserver* HeldFileObserver() {
    return g_heldFileObserver;
}

IFileOpener& RealFileOpener() {
    static PosixFileOpener opener;
    return opener;
}

CRetryFile::CRetryFile() : opener_(&RealFileOpener()) {}

CRetryFile::CRetryFile(IFileOpener& opener) : opener_(&opener) {}

CRetryFile::~CRetryFile() {
    Close();
}

bool CRetryFile::Open(const char* name, unsigned flags) {
    return OpenWithRetry(name, flags) != 0;
}

int CRetryFile::OpenWithRetry(const char* name, unsigned flags) {
    Close();
    int triesLeft = kTriesForHeldFile;
    lastTries_ = 0;
    lastCause_ = kCauseNone;
    // From the first try that finds the file held by another program to the end of the open, the
    // observer is told of the wait, so that the window can say what it waits for.
    const std::string shown = name ? name : "";
    bool held = false;
    auto wait = [&] {
        if (held && g_heldFileObserver) g_heldFileObserver->OnHeldWait(shown, lastTries_);
        (sleeper_ ? *sleeper_ : vt::Sleeper()).SleepMillis(kRetryWaitMillis);
    };
    while (triesLeft > 0) {
        int cause = kCauseNone;
        std::FILE* f = opener_->OpenStream(name, flags, &cause);
        ++lastTries_;
        lastCause_ = cause;
        if (f) {
            stream_ = f;
            text_ = (flags & typeText) != 0;
            if (held && g_heldFileObserver) g_heldFileObserver->OnHeldEnd(shown, true);
            return 1;
        }
        if (!held && IsHeldCause(cause)) {
            held = true;
            if (g_heldFileObserver) g_heldFileObserver->OnHeldStart(shown);
        }
        switch (cause) {
            case kCauseNone:
            case kCauseBadPath:
                wait();
                triesLeft = triesLeft > 10 ? kTriesForBadPath : triesLeft - 1;
                break;
            case kCauseGeneric:
            case kCauseTooManyOpenFiles:
            case kCauseHardIO:
            case kCauseSharingViolation:
            case kCauseLockViolation:
                wait();
                --triesLeft;
                break;
            default:  // will not pass: missing file, no permission, invalid file, full disk, ...
                triesLeft = 0;
                break;
        }
    }
    if (held && g_heldFileObserver) g_heldFileObserver->OnHeldEnd(shown, false);
    if (lastCause_ != kCauseFileNotFound) LogFailedOpen(shown, lastTries_, lastCause_);
    return 0;
}

void CRetryFile::Close() {
    if (!stream_) return;
    std::fclose(stream_);
    stream_ = nullptr;
}

bool CRetryFile::WriteText(const char* text) {
    if (!stream_ || !text) return false;
    std::string s(text);
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0) s.erase(s.size() - 2, 1);
    if (text_) {
        std::string crlf;
        crlf.reserve(s.size() + 8);
        for (char c : s) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        s.swap(crlf);
    }
    return Write(s.data(), s.size());
}

std::size_t CRetryFile::Read(void* buffer, std::size_t count) {
    if (!stream_ || count == 0) return 0;
    return std::fread(buffer, 1, count, stream_);
}

bool CRetryFile::Write(const void* buffer, std::size_t count) {
    if (!stream_) return false;
    if (count == 0) return true;
    return std::fwrite(buffer, 1, count, stream_) == count;
}

bool CRetryFile::Seek(std::int64_t offset, int origin) {
    return stream_ && ::fseeko(stream_, static_cast<off_t>(offset), origin) == 0;
}

std::int64_t CRetryFile::GetPosition() const {
    return stream_ ? static_cast<std::int64_t>(::ftello(stream_)) : -1;
}

std::int64_t CRetryFile::GetLength() const {
    // Bytes still in the stream's buffer belong to the length; when they cannot be written the
    // length is not known.
    if (!stream_ || std::fflush(stream_) != 0) return -1;
    struct stat st {};
    if (::fstat(::fileno(stream_), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

bool CRetryFile::Flush() {
    return stream_ && std::fflush(stream_) == 0;
}

bool CRetryFile::ReadString(std::string& line) {
    line.clear();
    if (!stream_) return false;
    int c;
    bool any = false;
    while ((c = std::fgetc(stream_)) != EOF) {
        any = true;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}
