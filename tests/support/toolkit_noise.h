// The toolkit's complaints that a user who starts the program from a terminal would read: GLib,
// GDK and GTK criticals and warnings, and pixman's BUG lines. Each comes from a control given a
// zero or negative size, or a drawing outside any sane rectangle, so a test counts every one of
// them as a fault. StderrCapture collects what this process writes to its standard error while
// it lives (and passes it on afterwards, so the test's log still shows it).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace vt_test {

// The lines of `text` that the toolkit writes when something was given a size it cannot draw.
inline std::vector<std::string> ToolkitNoise(const std::string& text) {
    std::vector<std::string> noise;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // GLib's log lines read "(program:pid): Domain-LEVEL **: time: message".
        const bool logged = line.find("-CRITICAL **") != std::string::npos ||
                            line.find("-WARNING **") != std::string::npos ||
                            line.find("-ERROR **") != std::string::npos;
        if (logged) noise.push_back(line);
        // pixman's BUG lines name the function and the fault on the line after.
        if (line.find("*** BUG ***") != std::string::npos) {
            std::string what;
            std::getline(lines, what);
            noise.push_back(line + " " + what);
        }
    }
    return noise;
}

// While alive, this process's standard error goes to a file of its own; Text() reads what came.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = ::dup(STDERR_FILENO);
        if (file_ != nullptr && saved_ >= 0) ::dup2(::fileno(file_), STDERR_FILENO);
    }
    ~StderrCapture() {
        Stop();
        if (!captured_.empty()) std::fputs(captured_.c_str(), stderr);
        if (file_ != nullptr) std::fclose(file_);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Puts the standard error back and answers everything written meanwhile.
    std::string Stop() {
        if (saved_ < 0) return captured_;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
        std::string text;
        if (file_ == nullptr) return text;
        std::rewind(file_);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) text.append(buffer, n);
        captured_ = text;
        return text;
    }
    const std::string& Captured() const { return captured_; }

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
    std::string captured_;
};

}  // namespace vt_test
