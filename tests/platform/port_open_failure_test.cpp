// The cause of a refused open of a serial device as the system tells it: the holder of the
// device's lock in /proc/locks, else a process with the device open among /proc/<pid>/fd, and
// the device's group against the user's for a refused permission. A fake /proc tree stands for
// the system's where a real holder cannot be made.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/serial_port_posix_failure.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// The expected holder is nonzero only for a line that names the asked device and inode, whose pid
// is a well-formed number and is not the asking process's own (1234 here); waiter lines marked
// "->" and the -1 pid of an open-file-description lock give 0.
TEST(PortOpenFailure, TheLockTableNamesTheHolderOfThatFileOnly) {
    struct Case {
        const char* legend;
        const char* locks;
        int holder;
    };
    const Case cases[] = {
        {"a flock of the file", "1: FLOCK  ADVISORY  WRITE 4321 00:1a:5 0 EOF\n", 4321},
        {"among other files' locks",
         "1: POSIX  ADVISORY  WRITE 99 08:02:1311 0 EOF\n2: FLOCK  ADVISORY  WRITE 4321 00:1a:5 0 EOF\n",
         4321},
        {"another inode", "1: FLOCK  ADVISORY  WRITE 4321 00:1a:55 0 EOF\n", 0},
        {"another device", "1: FLOCK  ADVISORY  WRITE 4321 00:1b:5 0 EOF\n", 0},
        {"a waiter holds nothing", "1: -> FLOCK  ADVISORY  WRITE 777 00:1a:5 0 EOF\n", 0},
        {"this process's own lock", "1: FLOCK  ADVISORY  WRITE 1234 00:1a:5 0 EOF\n", 0},
        {"an open file description's lock has no process", "1: OFDLCK ADVISORY  READ  -1 00:1a:5 0 EOF\n", 0},
        {"hexadecimal device numbers", "1: FLOCK  ADVISORY  WRITE 42 0a:1f:5 0 EOF\n", 0},
        {"a line cut short", "1: FLOCK  ADVISORY  WRITE 4321", 0},
        {"a pid with letters", "1: FLOCK  ADVISORY  WRITE 43x1 00:1a:5 0 EOF\n", 0},
        {"nothing", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vt::LockHolderFromLocks(c.locks, 0x00, 0x1a, 5, 1234), c.holder) << c.legend;
    // The device numbers of a lock line are read as hexadecimal: "0a:1f" fails to match 00:1a
    // above but matches 0x0a:0x1f here.
    EXPECT_EQ(vt::LockHolderFromLocks("1: FLOCK  ADVISORY  WRITE 42 0a:1f:5 0 EOF\n", 0x0a, 0x1f, 5, 1), 42);
}

// A real pseudo-terminal gives a device node with real device and inode numbers, while proc_ is a
// scratch folder that is passed in where the system's /proc would be read.
class PtyDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // O_NOCTTY keeps the new terminal from becoming the test process's controlling terminal.
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        // The slave side has to be granted and unlocked before its name is used as the device.
        ASSERT_EQ(::grantpt(master_), 0);
        ASSERT_EQ(::unlockpt(master_), 0);
        device_ = ::ptsname(master_);
        // The slave's st_dev and st_ino are what a matching lock line has to carry.
        ASSERT_EQ(::stat(device_.c_str(), &st_), 0);
        proc_ = scratch_.Sub("proc");
    }
    void TearDown() override { ::close(master_); }
    void ProcFile(const std::string& name, const std::string& text) {
        fs::create_directories((proc_ / name).parent_path());
        std::ofstream(proc_ / name) << text;
    }

    vt_test::ScratchFolder scratch_;
    fs::path proc_;
    std::string device_;
    struct stat st_ {};
    int master_ = -1;
};

TEST_F(PtyDevice, AHeldDeviceIsInUseByTheProgramTheSystemNames) {
    // The lock table first.
    char line[128];
    // The device numbers are written as two hexadecimal digits each, in the format of /proc/locks,
    // so the line names exactly this device.
    std::snprintf(line, sizeof line, "1: FLOCK  ADVISORY  WRITE 4321 %02x:%02x:%lu 0 EOF\n",
                  ::major(st_.st_dev), ::minor(st_.st_dev), static_cast<unsigned long>(st_.st_ino));
    ProcFile("locks", line);
    ProcFile("4321/comm", "minicom\n");
    vt::PortOpenFailure f = vt::ExplainOpenFailure(device_, EWOULDBLOCK, true, proc_.string());
    EXPECT_EQ(f.cause, vt::PortOpenCause::InUse);
    EXPECT_EQ(f.holder, "minicom");
    EXPECT_EQ(f.holderPid, 4321);
    EXPECT_EQ(f.device, device_);
    EXPECT_FALSE(f.linked);

    // Without a lock, a process that has the device open.
    ProcFile("locks", "");
    fs::create_directories(proc_ / "777/fd");
    fs::create_symlink("/dev/null", proc_ / "777/fd/0");
    fs::create_symlink(device_, proc_ / "777/fd/3");
    ProcFile("777/comm", "screen\n");
    f = vt::ExplainOpenFailure(device_, EBUSY, false, proc_.string());
    EXPECT_EQ(f.cause, vt::PortOpenCause::InUse);
    EXPECT_EQ(f.holder, "screen");
    EXPECT_EQ(f.holderPid, 777);

    // Nobody the system shows: in use, unnamed.
    fs::remove_all(proc_ / "777");
    // With no process left that shows the device, the cause stays InUse and only the holder's name
    // is empty.
    f = vt::ExplainOpenFailure(device_, EBUSY, false, proc_.string());
    EXPECT_EQ(f.cause, vt::PortOpenCause::InUse);
    EXPECT_EQ(f.holder, "");
}

// The case needs a dialout group on the machine, and the device's owner and group are changed for
// each case.
TEST_F(PtyDevice, ARefusedPermissionNamesTheDevicesGroupAndWhetherItHelps) {
    const group* dialout = ::getgrnam("dialout");
    ASSERT_NE(dialout, nullptr);
    // The port's link leads to a stable name, which leads to the device.
    fs::create_directories(scratch_.Path() / "ports");
    fs::create_directories(scratch_.Path() / "by-id");
    const fs::path stable = scratch_.Path() / "by-id/usb-Adapter-if00-port0";
    fs::create_symlink(device_, stable);
    const fs::path link = scratch_.Path() / "ports/com1";
    fs::create_symlink(stable, link);
    struct Case {
        gid_t group;
        mode_t mode;
        bool groupMayUse;
    };
    // Group use needs both the dialout group and group read/write bits: 0600 leaves the group out,
    // and group 0 is not dialout.
    for (const Case& c :
         {Case{dialout->gr_gid, 0660, true}, Case{dialout->gr_gid, 0600, false}, Case{0, 0660, false}}) {
        ASSERT_EQ(::chown(device_.c_str(), 0, c.group), 0);
        ASSERT_EQ(::chmod(device_.c_str(), c.mode), 0);
        const vt::PortOpenFailure f = vt::ExplainOpenFailure(link.string(), EACCES, false, proc_.string());
        EXPECT_EQ(f.cause, vt::PortOpenCause::NoPermission);
        // The reported device is the node reached by following both links, not the link's own
        // path.
        EXPECT_EQ(f.device, device_) << "the node, whose owner and group a listing shows";
        EXPECT_TRUE(f.linked);
        EXPECT_EQ(f.group, c.group == 0 ? "root" : "dialout");
        EXPECT_EQ(f.owner, "root");
        EXPECT_EQ(f.groupMayUse, c.groupMayUse) << std::oct << c.mode;
        EXPECT_FALSE(f.groupPendingLogon);
    }
}

// For a link whose target does not exist, the device is the path the link holds; a plain path is
// reported as given, with linked false.
TEST_F(PtyDevice, AMissingDeviceIsNotThereAndNamesWhereTheLinkLeads) {
    fs::create_directories(scratch_.Path() / "ports");
    const fs::path link = scratch_.Path() / "ports/com2";
    fs::create_symlink("/dev/serial/by-id/usb-Gone-if00-port0", link);
    vt::PortOpenFailure f = vt::ExplainOpenFailure(link.string(), ENOENT, false, proc_.string());
    EXPECT_EQ(f.cause, vt::PortOpenCause::NotThere);
    EXPECT_EQ(f.device, "/dev/serial/by-id/usb-Gone-if00-port0");
    EXPECT_TRUE(f.linked);
    f = vt::ExplainOpenFailure("/dev/ttyS31", ENOENT, false, proc_.string());
    EXPECT_EQ(f.cause, vt::PortOpenCause::NotThere);
    EXPECT_EQ(f.device, "/dev/ttyS31");
    EXPECT_FALSE(f.linked);
    // An errno that fits no known cause gives Unknown.
    EXPECT_EQ(vt::ExplainOpenFailure(device_, EIO, false, proc_.string()).cause, vt::PortOpenCause::Unknown);
}

}  // namespace
