// The file systems the shared-file tests run their writer processes on, as a suite folder lives on
// them: the local disk of the temporary folder, a tmpfs, a FUSE file system that makes no unnamed
// files and has no hard links (tests/sharedfiles/nolink_fs, a loopback over a folder, as a file
// server's share or a removable disk behaves), and the local disk again with the writers making
// their copies with their names (in a mount namespace of their own without /proc), as on every
// file system without unnamed files.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sharedfiles/writer_process.h"

extern char** environ;

namespace shared_files {

enum class PlaceKind { kLocal, kTmpfs, kFuse, kNamedCopies };

inline const char* PlaceName(PlaceKind kind) {
    switch (kind) {
        case PlaceKind::kLocal: return "Local";
        case PlaceKind::kTmpfs: return "Tmpfs";
        case PlaceKind::kFuse: return "FuseWithoutLinks";
        case PlaceKind::kNamedCopies: return "NamedCopiesForced";
    }
    return "";
}

inline std::string NolinkFsExecutable() {
#ifdef VT_NOLINK_FS
    return VT_NOLINK_FS;
#else
    return {};
#endif
}

// The loopback file system mounted over a folder of the test's own while it lives.
class FuseMount {
public:
    static constexpr long kFuseMagic = 0x65735546;

    FuseMount(const std::filesystem::path& backing, const std::filesystem::path& mountPoint)
        : mountPoint_(mountPoint) {
        std::filesystem::create_directories(backing);
        std::filesystem::create_directories(mountPoint);
        const std::string program = NolinkFsExecutable();
        if (program.empty()) {
            why_ = "the FUSE loopback was not built (no libfuse3)";
            return;
        }
        std::vector<std::string> all = {program, backing.string(), mountPoint.string()};
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
            why_ = "the FUSE loopback did not start";
            return;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!Mounted()) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                why_ = "the FUSE loopback ended without mounting (exit " +
                       std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
                return;
            }
            if (std::chrono::steady_clock::now() > until) {
                why_ = "the FUSE loopback did not mount in 10 s";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~FuseMount() {
        if (pid_ <= 0) return;
        // SIGTERM makes the loopback unmount and end; a forced lazy unmount if it does not.
        ::kill(pid_, SIGTERM);
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (::waitpid(pid_, &status, WNOHANG) != pid_) {
            if (std::chrono::steady_clock::now() > until) {
                ::umount2(mountPoint_.c_str(), MNT_DETACH);
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    bool Mounted() const {
        struct statfs st {};
        return ::statfs(mountPoint_.c_str(), &st) == 0 && st.f_type == kFuseMagic;
    }
    // Why it is not mounted; empty when it is.
    const std::string& Why() const { return why_; }

private:
    std::filesystem::path mountPoint_;
    pid_t pid_ = -1;
    std::string why_;
};

// A place to run writers in: a folder on one of the file systems and the arguments that every
// writer started there takes. `skip` says why the place cannot be had on this machine.
class Place {
public:
    Place(PlaceKind kind, const std::filesystem::path& scratch) : kind_(kind) {
        namespace fs = std::filesystem;
        const char* where = std::getenv("VT_SHARED_FILES_DIR");
        switch (kind) {
            case PlaceKind::kLocal:
                root_ = where && *where ? fs::path(where) / scratch.filename() : scratch / "files";
                removeRoot_ = where && *where;
                break;
            case PlaceKind::kTmpfs: {
                struct statfs st {};
                if (::statfs("/dev/shm", &st) != 0 || st.f_type != 0x01021994) {
                    skip_ = "/dev/shm is no tmpfs here";
                    return;
                }
                root_ = fs::path("/dev/shm") / scratch.filename();
                removeRoot_ = true;
                break;
            }
            case PlaceKind::kFuse:
                if (::access("/dev/fuse", R_OK | W_OK) != 0) {
                    skip_ = "no FUSE here: /dev/fuse is missing or not usable";
                    return;
                }
                mount_ = std::make_unique<FuseMount>(scratch / "backing", scratch / "mounted");
                fuseWhy_ = mount_->Why();
                root_ = scratch / "mounted" / "files";
                break;
            case PlaceKind::kNamedCopies: {
                root_ = scratch / "files";
                writerArgs_ = {"--named-copies", "1"};
                WriterProcess probe({"probe", (scratch / "probe").string(), "--named-copies", "1"});
                probe.Finish();
                for (const std::string& line : probe.Lines())
                    if (line.starts_with("no namespace")) skip_ = "no private /proc: " + line;
                break;
            }
        }
        if (skip_.empty() && fuseWhy_.empty()) fs::create_directories(root_);
    }
    ~Place() {
        std::error_code ec;
        if (removeRoot_)
            std::filesystem::remove_all(root_, ec);
        else if (mount_ && mount_->Mounted())
            std::filesystem::remove_all(root_, ec);
    }
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;

    PlaceKind Kind() const { return kind_; }
    const std::filesystem::path& Root() const { return root_; }
    // Why the place cannot be had on this machine (the test is skipped).
    const std::string& Skip() const { return skip_; }
    // Why the FUSE file system did not mount where it should have (the test fails).
    const std::string& Failed() const { return fuseWhy_; }
    // The writer's arguments with the place's own added.
    std::vector<std::string> Args(std::vector<std::string> args) const {
        args.insert(args.end(), writerArgs_.begin(), writerArgs_.end());
        return args;
    }

private:
    PlaceKind kind_;
    std::filesystem::path root_;
    bool removeRoot_ = false;
    std::string skip_;
    std::string fuseWhy_;
    std::vector<std::string> writerArgs_;
    std::unique_ptr<FuseMount> mount_;
};

inline const PlaceKind kAllPlaces[] = {PlaceKind::kLocal, PlaceKind::kTmpfs, PlaceKind::kFuse,
                                       PlaceKind::kNamedCopies};

}  // namespace shared_files
