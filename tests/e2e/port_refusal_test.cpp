// A port that cannot be opened, met as a user meets it: the download's exchange dialog starts
// on COM1 in a process of its own, as an ordinary user without the device's group or as the
// superuser, while another program holds the device or the cable is unplugged; the box it shows
// names the cause, and the port keeps its result for the rest of the program.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "comms/comms_errors.h"
#include "comms/download_dialog.h"
#include "comms/exchange_link.h"
#include "e2e/link_host.h"
#include "link/link_host.h"
#include "link/logger_connection.h"
#include "logger/alarm_config.h"
#include "platform/clock.h"
#include "platform/serial_port_posix.h"
#include "platform/services.h"
#include "platform/sleeper.h"
#include "suite/suite_config.h"
#include "suite/word_table.h"
#include "support/english_words.h"
#include "support/fake_dialog_view.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// An account with no groups of its own, as an ordinary user outside the serial group.
constexpr uid_t kUser = 65534;
constexpr gid_t kUserGroup = 65534;

// The connection of the exchange dialog over the real port; nothing ticks, the test only opens.
class OpenOnlyHost final : public CBasicLinkHost, public CLoggerConnection {
public:
    OpenOnlyHost()
        : CLoggerConnection(0, static_cast<ILinkHost&>(*this), std::make_unique<vt::PosixSerialPort>(),
                            &g_realClock, &g_realSleeper) {}
};

// What a user met: the port's own result and the box the exchange dialog showed.
struct Met {
    int code = 0;
    std::string box;
};

// Runs the start of a download on COM1 of `folder` in a child process (as `kUser` when
// `asUser`): the port's result, then the dialog's first box.
Met StartDownload(const std::string& folder, bool asUser) {
    int out[2];
    if (::pipe(out) != 0) return {1, "no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        if (asUser && (::setgroups(0, nullptr) != 0 || ::setresgid(kUserGroup, kUserGroup, kUserGroup) != 0 ||
                       ::setresuid(kUser, kUser, kUser) != 0))
            ::_exit(3);
        if (::chdir(folder.c_str()) != 0) ::_exit(4);
        CWordTable words;
        vt_test::LoadEnglishWords(words);
        g_wordTable = &words;
        vt::FakeUiServices ui;
        vt::ScopedServices services{nullptr, nullptr, &ui};
        CSuiteConfig config(ComPortSources{folder, "/nonexistent"});
        g_suiteConfig = &config;
        vt::PosixSerialPort bare;
        std::string report = std::to_string(bare.Open(0)) + "\n";
        SessionRecord record;
        record.connectionType = 1;
        record.loggerType = 56;
        record.baudRate = 9600;
        record.portIndex = 0;
        DownloadOptions options;
        CAlarmConfig model;
        model.ApplyLoggerType(record.loggerType, 0);
        auto view = vt_test::FakeDialogView::FromTemplate("comms_dlg.xrc");
        OpenOnlyHost host;
        CDownloadDlg dialog(&options, &record, &model);
        dialog.AttachLink(std::make_unique<CConnectionLink>(host), view);
        dialog.OnInitDialog(view);
        report += ui.Boxes().empty() ? std::string("(no box)") : ui.Boxes().front().text;
        const bool written =
            ::write(out[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        ::_exit(written ? 0 : 5);
    }
    ::close(out[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with " << status;
    const auto nl = text.find('\n');
    if (nl == std::string::npos) return {1, text};
    const Met met{std::atoi(text.substr(0, nl).c_str()), text.substr(nl + 1)};
    ::testing::Test::RecordProperty(asUser ? "user_sees" : "superuser_sees", met.box);
    return met;
}

// A pseudo-terminal as the device behind COM1 of a scratch folder that every user may enter.
class PortRig : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vt-refusal-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        folder_ = tmpl;
        fs::permissions(folder_, fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
        fs::create_directory(folder_ + "/ports");
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(::grantpt(master_), 0);
        ASSERT_EQ(::unlockpt(master_), 0);
        device_ = ::ptsname(master_);
    }
    void TearDown() override {
        if (holder_ > 0) {
            ::kill(holder_, SIGKILL);
            ::waitpid(holder_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
        fs::remove_all(folder_);
    }
    void LinkCom1(const std::string& target) { fs::create_symlink(target, folder_ + "/ports/com1"); }
    // Gives the device to `group` with the mode a serial device has (owner and group may use it).
    void Own(gid_t group, mode_t mode) {
        ASSERT_EQ(::chown(device_.c_str(), 0, group), 0);
        ASSERT_EQ(::chmod(device_.c_str(), mode), 0);
    }
    // Another program that holds the device as this program does (exclusive, locked): the port
    // is opened in a child that then becomes "sleep", keeping the open device.
    void HoldByAnotherProgram() {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        holder_ = ::fork();
        if (holder_ == 0) {
            ::close(ready[0]);
            vt::PosixSerialPort port;
            if (port.OpenPath(device_) != 0) ::_exit(2);
            ::fcntl(port.Fd(), F_SETFD, 0);  // kept through exec
            ::fcntl(ready[1], F_SETFD, FD_CLOEXEC);
            ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(3);
        }
        ::close(ready[1]);
        char c;
        ASSERT_EQ(::read(ready[0], &c, 1), 0) << "the holder did not start";  // closed at exec
        ::close(ready[0]);
        // The holder is "sleep" once its exec is through.
        for (int i = 0; i < 200; ++i) {
            std::ifstream comm("/proc/" + std::to_string(holder_) + "/comm");
            std::string name;
            if (std::getline(comm, name) && name == "sleep") break;
            ::usleep(5000);
        }
    }

    std::string folder_;
    std::string device_;
    int master_ = -1;
    pid_t holder_ = -1;
};

void ExpectHas(const std::string& box, const std::string& part) {
    EXPECT_NE(box.find(part), std::string::npos) << "the box lacks \"" << part << "\":\n" << box;
}

TEST_F(PortRig, AUserOutsideTheDevicesGroupIsToldWhichGroupToJoin) {
    const group* dialout = ::getgrnam("dialout");
    ASSERT_NE(dialout, nullptr) << "the system has no dialout group";
    Own(dialout->gr_gid, 0660);
    LinkCom1(device_);
    const Met met = StartDownload(folder_, true);
    EXPECT_EQ(met.code, vt::kPortAccessDenied);
    ExpectHas(met.box, "COM1");
    ExpectHas(met.box, device_);
    ExpectHas(met.box, "nobody");
    ExpectHas(met.box, "Add your user to the group dialout and log on again");
    EXPECT_EQ(met.box.find("in use"), std::string::npos) << met.box;
}

TEST_F(PortRig, APortHeldByAnotherProgramNamesTheProgram) {
    Own(0, 0666);
    LinkCom1(device_);
    HoldByAnotherProgram();
    // The superuser passes the exclusive flag and meets the lock; a user meets the flag.
    for (bool asUser : {false, true}) {
        SCOPED_TRACE(asUser ? "as a user" : "as the superuser");
        const Met met = StartDownload(folder_, asUser);
        EXPECT_EQ(met.code, vt::kPortAccessDenied);
        ExpectHas(met.box, "COM1");
        ExpectHas(met.box, "in use");
        ExpectHas(met.box, "sleep (process " + std::to_string(holder_) + ")");
        EXPECT_EQ(met.box.find("dialout"), std::string::npos) << met.box;
    }
}

TEST_F(PortRig, AnUnpluggedAdapterIsToldAsNotThere) {
    const std::string stable = "/dev/serial/by-id/usb-Vantrel_Test_Adapter_0001-if00-port0";
    LinkCom1(stable);
    const Met met = StartDownload(folder_, true);
    EXPECT_EQ(met.code, vt::kPortNotFound);
    ExpectHas(met.box, "COM1");
    ExpectHas(met.box, stable);
    ExpectHas(met.box, "not there");
}

}  // namespace
}  // namespace e2e
