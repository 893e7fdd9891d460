/*
 * Tests the command file senders against the fakes: how a base address becomes the receiver URL,
 * host, port and TLS flag, how the form body is built, which replies count as accepted, and when
 * FTP takes over. DeliveryTest writes a six-character command file into a scratch folder it
 * enters. It installs a fake clock, sleeper and UI services and the dialog words, then hands the
 * fake HTTP and FTP clients to one CCommandFileSender. Each test reads back what the fakes
 * recorded: posts, logins, stored files, dialog lines and message boxes. FtpSessionTest drives
 * CFtpSession directly over the in-memory FTP server.
 */
#include "remote/internet_delivery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/clock.h"
#include "platform/services.h"
#include "platform/sleeper.h"
#include "platform/ui_services.h"
#include "remote/fake_net.h"
#include "remote/ftp_session.h"
#include "support/scratch_folder.h"

namespace {

using remote_test::FakeFtp;
using remote_test::FakeHttp;

TEST(HttpTargetTest, UrlHostPortAndTls) {
    struct Case {
        const char* base;
        const char* url;
        const char* host;
        int port;
        bool tls;
    };
    const Case cases[] = {
        {"  HTTPS://Web.Example.COM/Suite/In/ ", "https://web.example.com/suite/in/httpmessagereceiver.ashx",
         "web.example.com", 443, true},
        {"http://host/a\\/", "http://host/a/httpmessagereceiver.ashx", "host", 80, false},
        {"Host.Example", "http://host.example/httpmessagereceiver.ashx", "host.example", 80, false},
        // The URL's own port is the one connected to.
        {"http://127.0.0.1:8081/x", "http://127.0.0.1:8081/x/httpmessagereceiver.ashx", "127.0.0.1", 8081,
         false},
        {"https://h:8443", "https://h:8443/httpmessagereceiver.ashx", "h", 8443, true},
    };
    for (const Case& c : cases) {
        const HttpTarget t = MessageReceiverTarget(c.base);
        EXPECT_EQ(t.url, c.url) << c.base;
        EXPECT_EQ(t.host, c.host) << c.base;
        EXPECT_EQ(t.port, c.port) << c.base;
        EXPECT_EQ(t.tls, c.tls) << c.base;
    }
}

// The leading "Upload" and an optional '+' are dropped, and so are the last four characters
// (".txt"). A rest of four characters or fewer is kept whole, so "Upload+abc" gives "abc". The
// body joins the name part and the content with a ',' that is itself escaped.
TEST(HttpFormTest, NamePartAndEscapedValue) {
    EXPECT_EQ(FormNamePart("Upload+447700900123_261204090507.txt"), "447700900123_261204090507");
    EXPECT_EQ(FormNamePart("Upload0123_261204090507.txt"), "0123_261204090507");
    EXPECT_EQ(FormNamePart("Upload+"), "");
    EXPECT_EQ(FormNamePart("Upload+abc"), "abc") << "four characters or fewer keep their end";
    // '+' and ',' would otherwise read as a blank and a separator at the receiver.
    EXPECT_EQ(CommandFormBody("+44 1", "0A&B=C"), "command=%2B44%201%2C0A%26B%3DC");
}

// Accepted only when the transfer succeeded, the status is in the 2xx range and the body starts
// with "ok" in any case. "o" is too short, and 302 and 500 fail on status alone.
TEST(HttpReplyTest, OnlyA2xxReplyStartingWithOkCounts) {
    struct Case {
        HttpReply reply;
        bool accepted;
    };
    const Case cases[] = {
        {{true, 200, "ok", ""}, true},
        {{true, 200, "OK, queued", ""}, true},
        {{true, 204, "Ok", ""}, true},
        {{true, 200, "not ok", ""}, false},
        {{true, 200, "received: ok", ""}, false},
        {{true, 200, "o", ""}, false},
        {{true, 500, "ok", ""}, false},
        {{true, 302, "ok", ""}, false},
        {{false, 0, "", "timed out"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplyAccepted(c.reply), c.accepted) << c.reply.status << " " << c.reply.body;
}

// The configured folder's own trailing slash is not doubled, and an empty folder gives the bare
// relative "upload".
TEST(FtpFolderTest, UploadFolderUnderTheConfiguredOne) {
    EXPECT_EQ(FtpUploadFolder(""), "upload");
    EXPECT_EQ(FtpUploadFolder("in"), "in/upload");
    EXPECT_EQ(FtpUploadFolder("/site/in/"), "/site/in/upload");
}

class DeliveryTest : public ::testing::Test {
protected:
    // The scratch folder is entered (kEnter), so the senders find kFile by its bare name in the
    // current folder.
    DeliveryTest() { vt_test::WriteFile(folder_ / kFile, std::string("0102AB")); }

    // Passive mode and port 2121 are passed so that the login test can see them come through
    // unchanged.
    bool Upload(bool deleteAfter = true) {
        return sender_.UploadCommandFile(&view_, kFile, "http://web/x", "ftp.example", "in", "bob", "s3cret",
                                         true, 2121, deleteAfter, false);
    }
    bool LocalFileKept() const { return std::filesystem::exists(folder_ / kFile); }

    static constexpr const char* kFile = "Upload+4477_261204090507.txt";
    vt_test::ScratchFolder folder_{vt_test::ScratchFolder::kEnter};
    vt::FakeClock clock_;
    vt::FakeSleeper sleeper_{&clock_};
    vt::FakeUiServices ui_;
    // Sends the senders' waits to the fake sleeper and their message boxes to ui_, where the
    // failure test counts them.
    vt::ScopedServices services_{&clock_, &sleeper_, &ui_};
    remote_test::ScopedWords words_{{kWordSendingCaption, "Sending"},
                                    {kWordSendingLine1, "Line one"},
                                    {kWordSendingLine2, "Line two"},
                                    {kWordUploadFailed, "Upload failed"}};
    FakeHttp http_;
    FakeFtp ftp_;
    // A manual proxy; the accepted-post test checks that its address reaches the HTTP request.
    ProxyChoice proxy_{ProxyChoice::Mode::Manual, "10.0.0.1", 3128, false, "", "", ""};
    // Declared after http_, ftp_ and proxy_, so those members are already built when the sender is
    // given them.
    CCommandFileSender sender_{http_, ftp_, proxy_};
    remote_test::RecordingView view_;
};

// Upload() deletes by default, so the file must be gone after an accepted post. The third line is
// cleared, and success neither closes the dialog nor shows a box.
TEST_F(DeliveryTest, AcceptedPostDeliversAndDeletesTheFile) {
    ASSERT_TRUE(Upload());
    ASSERT_EQ(http_.posts.size(), 1u);
    const HttpPost& post = http_.posts[0];
    EXPECT_EQ(post.url, "http://web/x/httpmessagereceiver.ashx");
    EXPECT_EQ(post.body, "command=4477_261204090507%2C0102AB");
    EXPECT_EQ(post.headers, (std::vector<std::string>{"User-Agent: HTTPTool/1.0",
                                                      "Content-Type: application/x-www-form-urlencoded"}));
    EXPECT_EQ(post.proxy.address, "10.0.0.1");
    EXPECT_TRUE(ftp_.logins.empty()) << "no FTP after an accepted POST";
    EXPECT_FALSE(LocalFileKept());
    EXPECT_EQ(view_.caption, "Sending");
    EXPECT_EQ(view_.lines[IDeliveryView::kLine1], "Line one");
    EXPECT_EQ(view_.lines[IDeliveryView::kLine2], "Line two");
    EXPECT_EQ(view_.lines[IDeliveryView::kLine3], "");
    EXPECT_EQ(view_.closes, 0);
    EXPECT_TRUE(ui_.Boxes().empty());
}

// A 200 reply whose body does not start with "ok" is refused, which makes the sender fall back to
// FTP. The fake stores the file under "in/upload/" because FtpUploadFolder("in") is the folder
// entered.
TEST_F(DeliveryTest, RefusedPostFallsBackToFtp) {
    http_.reply = {true, 200, "error: not ok", ""};
    ASSERT_TRUE(Upload(false));
    ASSERT_EQ(ftp_.logins.size(), 1u);
    const FtpLogin& login = ftp_.logins[0];
    EXPECT_EQ(login.host, "ftp.example");
    EXPECT_EQ(login.port, 2121);
    EXPECT_EQ(login.user, "bob");
    EXPECT_TRUE(login.passive);
    EXPECT_EQ(ftp_.files.at("in/upload/" + std::string(kFile)), "0102AB");
    EXPECT_TRUE(LocalFileKept()) << "kept when not asked to delete";
    EXPECT_GE(ftp_.disconnects, 1);
}

// A transport failure on the POST forces FTP in every case. Assigning a fresh FakeFtp and clearing
// the boxes and close count keeps each case's counts its own.
TEST_F(DeliveryTest, EveryFailureIsReportedAndKeepsTheFile) {
    struct Case {
        const char* legend;
        bool refuseLogin;
        bool refuseMakeFolder;
        int brokenPuts;
    };
    const Case cases[] = {
        {"login refused", true, false, 0},
        {"folder creation refused", false, true, 0},
        {"every try breaks off", false, false, 1000},
    };
    for (const Case& c : cases) {
        http_.reply = {false, 0, "", "connection refused"};
        ftp_ = FakeFtp();
        ftp_.refuseLogin = c.refuseLogin;
        ftp_.refuseMakeFolder = c.refuseMakeFolder;
        ftp_.brokenPuts = c.brokenPuts;
        ui_.Clear();
        view_.closes = 0;
        EXPECT_FALSE(Upload()) << c.legend;
        EXPECT_TRUE(LocalFileKept()) << c.legend;
        ASSERT_EQ(ui_.Boxes().size(), 1u) << c.legend;
        EXPECT_EQ(ui_.Boxes()[0].text, "Upload failed") << c.legend;
        // The box's owner is the view itself, since RecordingView::Owner returns this.
        EXPECT_EQ(ui_.Boxes()[0].owner, &view_) << c.legend;
        EXPECT_EQ(view_.closes, 1) << c.legend;
    }
    // After the loop ftp_ holds the last case, where every put breaks. The put count is therefore
    // the full number of tries the session makes before giving up.
    EXPECT_EQ(ftp_.puts, CFtpSession::kPasses * CFtpSession::kTriesPerFile);
}

// A missing file or the one-character address "h" fails before any POST or login is attempted.
TEST_F(DeliveryTest, MissingFileOrShortAddressesFailWithoutATransfer) {
    EXPECT_FALSE(sender_.PostCommandFile(&view_, "Upload9_missing.txt", "http://web", true));
    EXPECT_FALSE(sender_.PostCommandFile(&view_, kFile, "h", true));
    EXPECT_FALSE(sender_.SendCommandFileByFtp(&view_, kFile, "h", "", "u", "p", true, 21, true, false));
    EXPECT_FALSE(sender_.SendCommandFileByFtp(&view_, "Upload9_missing.txt", "host", "", "u", "p", true, 21,
                                              true, false));
    EXPECT_TRUE(http_.posts.empty());
    EXPECT_TRUE(ftp_.logins.empty());
}

class FtpSessionTest : public ::testing::Test {
protected:
    FtpSessionTest() { vt_test::WriteFile(folder_ / "Upload1_x.txt", std::string("ABCDEF")); }

    vt_test::ScratchFolder folder_{vt_test::ScratchFolder::kEnter};
    vt::FakeClock clock_;
    vt::FakeSleeper sleeper_{&clock_};
    vt::ScopedServices services_{&clock_, &sleeper_, nullptr};
    FakeFtp ftp_;
};

// Connect makes the missing "upload" folder. The fake keys files as "folder/name", so the file
// lands at "upload/Upload1_x.txt". An empty folder name is accepted because the fake's folder set
// holds "" from the start.
TEST_F(FtpSessionTest, EmptyFolderUploadsIntoUploadAndExistingFolderIsEntered) {
    CFtpSession session(ftp_, "h", "u", "p", FtpUploadFolder(""), false, {}, 21);
    ASSERT_TRUE(session.Connect());
    EXPECT_TRUE(ftp_.folders.count("upload")) << "made when missing";
    ASSERT_TRUE(session.PutMatchingFiles("", "Upload1_x.txt", false));
    EXPECT_EQ(ftp_.files.at("upload/Upload1_x.txt"), "ABCDEF");
    EXPECT_TRUE(session.ChangeOrCreateRemoteFolder(""));
}

// Folder "" makes the fake's keys start with "/". The fake can report only a size, so a stored
// copy of six bytes counts as already sent, and the three-byte leftover is replaced by one put.
TEST_F(FtpSessionTest, SameFileIsNotSentAgainButAPartialOneIsReplaced) {
    CFtpSession session(ftp_, "h", "u", "p", "", true, {}, 21);
    ASSERT_TRUE(session.Connect());
    ftp_.files["/Upload1_x.txt"] = "ABCDEF";
    ASSERT_TRUE(session.PutMatchingFiles("", "Upload1_x.txt", false));
    EXPECT_EQ(ftp_.puts, 0);

    ftp_.files["/Upload1_x.txt"] = "ABC";  // left by a try that broke off
    ASSERT_TRUE(session.PutMatchingFiles("", "Upload1_x.txt", false));
    EXPECT_EQ(ftp_.files.at("/Upload1_x.txt"), "ABCDEF");
    EXPECT_EQ(ftp_.puts, 1);
}

TEST_F(FtpSessionTest, BrokenTriesAreRepeatedAndNamesCanBeUpperCase) {
    ftp_.brokenPuts = 7;  // the first pass fails, the second succeeds on its third try
    CFtpSession session(ftp_, "h", "u", "p", "", true, {}, 21);
    ASSERT_TRUE(session.Connect());
    ASSERT_TRUE(session.PutMatchingFiles("", "Upload1_x.txt", true));
    EXPECT_EQ(ftp_.files.at("/UPLOAD1_X.TXT"), "ABCDEF");
    // Eight puts: the seven that break off plus the one that stores the whole file.
    EXPECT_EQ(ftp_.puts, 8);
    // Only the exact file with an extension is sent.
    EXPECT_FALSE(session.PutMatchingFiles("", "Upload*", false));
    EXPECT_FALSE(session.PutMatchingFiles("", "Upload?_x.txt", false));
}

// The error file lands in the entered scratch folder with mode 0600. It keeps host, port, user and
// the server's message but drops the password, even where the server's text repeats it.
TEST_F(FtpSessionTest, FailedLoginLeavesAnErrorFileWithoutThePassword) {
    ftp_.refuseLogin = true;
    ftp_.loginError = "530 Login incorrect for bob with s3cret";
    CFtpSession session(ftp_, "ftp.example", "bob", "s3cret", "in", true, {}, 2121);
    EXPECT_FALSE(session.Connect());
    const std::string text = vt_test::ReadText(folder_ / CFtpSession::kErrorFileName);
    EXPECT_NE(text.find("<Host>ftp.example</Host>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Port>2121</Port>"), std::string::npos) << text;
    EXPECT_NE(text.find("<User>bob</User>"), std::string::npos) << text;
    EXPECT_NE(text.find("530 Login incorrect"), std::string::npos) << text;
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    struct stat st {};
    ASSERT_EQ(::stat((folder_ / CFtpSession::kErrorFileName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
