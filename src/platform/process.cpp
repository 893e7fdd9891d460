#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>

extern char** environ;

namespace vt {

namespace {

class PosixProcessStarter final : public IProcessStarter {
public:
    bool Start(const std::vector<std::string>& arguments, const std::string& workingFolder) override {
        ReapEnded();
        if (arguments.empty()) return false;
        std::vector<char*> argv;
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        if (posix_spawn_file_actions_init(&actions) != 0) return false;
        pid_t pid = -1;
        int rc =
            workingFolder.empty() ? 0 : posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
        if (rc == 0) rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return false;
        children_.push_back(pid);
        return true;
    }

private:
    // The started programs run on their own; those that have ended are collected here so that
    // none is left a zombie for long.
    void ReapEnded() {
        children_.erase(std::remove_if(children_.begin(), children_.end(),
                                       [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; }),
                        children_.end());
    }
    std::vector<pid_t> children_;
};

}  // namespace

IProcessStarter& RealProcessStarter() {
    static PosixProcessStarter starter;
    return starter;
}

}  // namespace vt
