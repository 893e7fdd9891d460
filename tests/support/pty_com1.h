// A pseudo-terminal pair whose other end is the suite's first serial port: while it lives, a
// scratch folder is the working folder and its ports/com1 links to the pair's terminal, so a
// port opened as COM1 talks to `master`.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "support/scratch_folder.h"

namespace vt_test {

struct PtyAsCom1 {
    PtyAsCom1() {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        EXPECT_GE(master, 0);
        EXPECT_EQ(grantpt(master), 0);
        EXPECT_EQ(unlockpt(master), 0);
        std::filesystem::create_directory("ports");
        std::filesystem::create_symlink(ptsname(master), "ports/com1");
    }
    ~PtyAsCom1() { close(master); }
    PtyAsCom1(const PtyAsCom1&) = delete;
    PtyAsCom1& operator=(const PtyAsCom1&) = delete;

    ScratchFolder folder{ScratchFolder::kEnter};
    int master = -1;
};

}  // namespace vt_test
