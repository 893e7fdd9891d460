// mkdemosuite: writes a demo suite folder in which the program can be run.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "demo_suite.h"

namespace {

constexpr const char* kUsage =
    R"(usage: mkdemosuite --res FOLDER [--port N=DEVICE]... [--receivers H,F] SUITE_FOLDER
       mkdemosuite --ftp-sites-only --receivers H,F SUITE_FOLDER

Writes a demo suite into SUITE_FOLDER (made when missing): word files, the language choice, the
configuration, the password and rights files, a logger database with site folders and logged
data, office names, a phone book, an FTP site list, pictures, the support and help texts, a
stand-in for the polling program and the "ports" folder.

Options:
  --res FOLDER       the program's resource folder (words/english.txt, demo/users.txt,
                     demo/help.txt, demo/techsprt.txt)
  --port N=DEVICE    make ports/comN a symbolic link to DEVICE (e.g. a simulated logger's
                     terminal); repeat for several ports
  --receivers H,F    the ports on 127.0.0.1 of the web receiver (H) and the FTP server (F) of
                     internet uploads that the FTP site list names (default 8080,2121)
  --ftp-sites-only   write only the FTP site list of an existing suite
  --help             this text
)";

// Prints the error (when given) to stderr and the usage text after it, on stderr for an error and
// on stdout for --help; returns 2 for an error and 0 for help, so main can return its result
// directly.
int Usage(const char* error) {
    if (error) std::fprintf(stderr, "mkdemosuite: %s\n", error);
    std::fputs(kUsage, error ? stderr : stdout);
    return error ? 2 : 0;
}

// Now on the logger clock: local time counted as seconds since 1970.
std::int64_t LoggerNow() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return static_cast<std::int64_t>(t) + local.tm_gmtoff;
}

}  // namespace

int main(int argc, char** argv) {
    demo::DemoSuiteOptions options;
    std::vector<std::pair<int, std::string>> ports;
    bool ftpSitesOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // --help wins at once, even when arguments before it were already read.
        if (a == "--help") return Usage(nullptr);
        // Each option that takes a value needs a following argument; given last, the option falls
        // through to the final else and is reported as unknown.
        if (a == "--res" && i + 1 < argc) {
            options.resource = argv[++i];
        } else if (a == "--ftp-sites-only") {
            ftpSitesOnly = true;
        } else if (a == "--receivers" && i + 1 < argc) {
            int http = 0, ftp = 0;
            char end = 0;
            // The trailing %c makes sscanf return 2 only when nothing follows the second number:
            // "8080,2121" gives 2, "8080,2121x" gives 3 and "8080" gives 1, and both are rejected.
            if (std::sscanf(argv[++i], "%d,%d%c", &http, &ftp, &end) != 2 || http < 1 || http > 65535 ||
                ftp < 1 || ftp > 65535)
                return Usage("--receivers wants two ports H,F from 1 to 65535");
            options.receivers = {http, ftp};
        } else if (a == "--port" && i + 1 < argc) {
            const std::string spec = argv[++i];
            // N is the text before the first '='; DEVICE is everything after it and may itself
            // contain '='.
            const std::size_t eq = spec.find('=');
            int n = 0;
            if (eq == std::string::npos || std::sscanf(spec.substr(0, eq).c_str(), "%d", &n) != 1 || n < 1 ||
                n > 32)
                return Usage("--port wants N=DEVICE with N from 1 to 32");
            ports.emplace_back(n, spec.substr(eq + 1));
        } else if (!a.empty() && a[0] != '-' && options.folder.empty()) {
            options.folder = std::filesystem::absolute(a).lexically_normal().string();
        } else {
            return Usage(("unknown argument: " + a).c_str());
        }
    }
    // lexically_normal keeps a trailing slash ("suite/" stays ".../suite/"); dropping it keeps
    // joined paths and the printed folder free of "//".
    if (!options.folder.empty() && options.folder.back() == '/') options.folder.pop_back();
    std::string error;
    // This mode needs no --res and touches only the FTP site list of an existing suite.
    if (ftpSitesOnly) {
        if (options.folder.empty()) return Usage("a suite folder is needed");
        if (!demo::WriteDemoFtpSites(options.folder, options.receivers, &error)) {
            std::fprintf(stderr, "mkdemosuite: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (options.folder.empty() || options.resource.empty())
        return Usage("a suite folder and --res are needed");
    // Read once, so every logged-data set of the suite ends at the same day.
    options.now = LoggerNow();

    if (!demo::WriteDemoSuite(options, &error)) {
        std::fprintf(stderr, "mkdemosuite: %s\n", error.c_str());
        return 1;
    }
    // Links are made only after the suite, and with it the "ports" folder, is written; the first
    // failure stops and leaves the links already made.
    for (const auto& [n, device] : ports) {
        if (!demo::LinkPort(options.folder, n, device, &error)) {
            std::fprintf(stderr, "mkdemosuite: %s\n", error.c_str());
            return 1;
        }
    }
    // On success the resolved folder is the only line written to stdout.
    std::printf("%s\n", options.folder.c_str());
    return 0;
}
