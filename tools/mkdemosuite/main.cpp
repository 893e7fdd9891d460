// mkdemosuite: writes a demo suite folder in which the program can be run.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "demo_suite.h"

namespace {

constexpr const char* kUsage = R"(usage: mkdemosuite --res FOLDER [--port N=DEVICE]... SUITE_FOLDER

Writes a demo suite into SUITE_FOLDER (made when missing): word files, the language choice, the
configuration, the password and rights files, a logger database with site folders and logged
data, office names, a phone book, pictures, the support and help texts, a stand-in for the
polling program and the "ports" folder.

Options:
  --res FOLDER       the program's resource folder (words/english.txt, demo/users.txt,
                     demo/help.txt, demo/techsprt.txt)
  --port N=DEVICE    make ports/comN a symbolic link to DEVICE (e.g. a simulated logger's
                     terminal); repeat for several ports
  --help             this text
)";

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
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help") return Usage(nullptr);
        if (a == "--res" && i + 1 < argc) {
            options.resource = argv[++i];
        } else if (a == "--port" && i + 1 < argc) {
            const std::string spec = argv[++i];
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
    if (options.folder.empty() || options.resource.empty())
        return Usage("a suite folder and --res are needed");
    if (!options.folder.empty() && options.folder.back() == '/') options.folder.pop_back();
    options.now = LoggerNow();

    std::string error;
    if (!demo::WriteDemoSuite(options, &error)) {
        std::fprintf(stderr, "mkdemosuite: %s\n", error.c_str());
        return 1;
    }
    for (const auto& [n, device] : ports) {
        if (!demo::LinkPort(options.folder, n, device, &error)) {
            std::fprintf(stderr, "mkdemosuite: %s\n", error.c_str());
            return 1;
        }
    }
    std::printf("%s\n", options.folder.c_str());
    return 0;
}
