// Writes the demo suite into a folder with tools/mkdemosuite, run as a child process, for the
// GUI tests that start from it.
//
// The GUI tests ask the leak checker for its slow unwinder, which sees through GTK's frames; in
// the writer it would make each of the allocations of its password hashing walk the whole stack
// (a minute instead of seconds). The writer shows no window, so it runs with the default one.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#if defined(VT_MKDEMOSUITE) && defined(VT_SOURCE_DIR)

namespace vt_test {

// True when the writer ended with status 0.
inline bool WriteDemoSuite(const std::string& folder) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        if (entry.rfind("LSAN_OPTIONS=", 0) == 0) {
            for (std::size_t at; (at = entry.find("fast_unwind_on_malloc=0")) != std::string::npos;)
                entry.erase(at, sizeof "fast_unwind_on_malloc=0" - 1);
        }
        environment.push_back(std::move(entry));
    }
    std::vector<std::string> arguments = {VT_MKDEMOSUITE, "--res", std::string(VT_SOURCE_DIR) + "/res",
                                          folder};
    const auto pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> p;
        for (std::string& t : texts) p.push_back(t.data());
        p.push_back(nullptr);
        return p;
    };
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vt_test

#endif
