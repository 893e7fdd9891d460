// startup_probe: starts a program, waits until its first top-level window whose title begins with
// a given text is shown on the X display, notes the time from the start and the program's
// resident memory at that moment, lets whatever it shows over the window finish, then closes
// the window as a user would and reports:
//   window_ms=<ms from start to the window shown> rss_kib=<VmRSS then> exit=<exit status>
// Run under Xvfb; compare the program with bench's bare_frame started the same way.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "support/x_window.h"

int main(int argc, char** argv) {
    if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
        std::fprintf(stderr, "usage: startup_probe TITLE_PREFIX -- PROGRAM [ARGUMENT ...]\n");
        return 2;
    }
    vt_x::XConnection x;
    if (!x) {
        std::fprintf(stderr, "startup_probe: no X display\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        execv(argv[3], argv + 3);
        std::perror("startup_probe: exec");
        _exit(127);
    }
    const auto window = vt_x::WaitForShownWindow(x.Get(), child, argv[1], std::chrono::seconds(60),
                                                 std::chrono::milliseconds(1));
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const long rss = vt_x::ResidentKib(child);
    if (window) {
        // Whatever the program shows over its window first (a logon) is let finish: the window
        // is closed once it has stood alone for half a second.
        const auto settleEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        auto alone = std::chrono::steady_clock::time_point::max();
        while (std::chrono::steady_clock::now() < settleEnd) {
            const auto shown = vt_x::ShownWindows(x.Get(), child);
            const auto now = std::chrono::steady_clock::now();
            if (shown.size() != 1 || shown[0] != *window) {
                alone = std::chrono::steady_clock::time_point::max();
            } else if (alone == std::chrono::steady_clock::time_point::max()) {
                alone = now;
            } else if (now - alone >= std::chrono::milliseconds(500)) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A close asked for while the start-up still runs a dialog is dropped: it is asked again.
        if (!vt_x::CloseWindow(x.Get(), child, *window, std::chrono::seconds(60))) kill(child, SIGKILL);
    } else {
        kill(child, SIGTERM);
    }
    // The program must end soon after its window closed; one that does not is killed.
    int status = 0;
    const auto exitEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= exitEnd) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("window_ms=%.1f rss_kib=%ld exit=%d%s\n", ms, rss, code, window ? "" : " (no window)");
    return window && code == 0 ? 0 : 1;
}
