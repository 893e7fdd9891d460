// The main window's notice of a wait for a file that another program holds, driven by real opens
// of the retrying file (the other program answered by a scripted opener) on a fake display: the
// status line names the file while the open waits, the cursor is busy, the window is repainted at
// every try, and everything is given back when the open ends, opened or given up.
#include "shell/held_file_notice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/services.h"
#include "platform/sleeper.h"
#include "suite/held_file_words.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"

namespace {

class FakeDisplay final : public IHeldFileDisplay {
public:
    std::string StatusText() const override { return status; }
    void SetStatusText(const std::string& text) override { status = text; }
    void SetBusy(bool on) override {
        busy = on;
        seen.push_back(on ? "busy" : "not busy");
    }
    void Repaint() override { seen.push_back("repaint: " + status + (busy ? " (busy)" : "")); }

    std::string status = "Ready";
    bool busy = false;
    std::vector<std::string> seen;
};

// The first `held` tries find the file held (-1: every try), the next one opens it.
class HeldOpener final : public IFileOpener {
public:
    explicit HeldOpener(int held) : held_(held) {}
    std::FILE* OpenStream(const char*, unsigned, int* cause) override {
        if (held_ < 0 || tries_++ < held_) {
            *cause = kCauseLockViolation;
            return nullptr;
        }
        *cause = kCauseNone;
        return std::tmpfile();
    }

private:
    int held_;
    int tries_ = 0;
};

class HeldFileNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        vt_test::SizeEmptyTable(words_, kOwnWordList.first + kOwnWordList.count);
        words_.SetWord("waiting for %s", 14, kHeldFileWaitWord);
        g_wordTable = &words_;
        previous_ = SetHeldFileObserver(&notice_);
    }
    void TearDown() override {
        SetHeldFileObserver(previous_);
        g_wordTable = nullptr;
    }
    // Repaints seen, by what they showed.
    std::vector<std::string> Repaints(const std::string& shown) const {
        std::vector<std::string> out;
        for (const std::string& s : display_.seen)
            if (s == "repaint: " + shown) out.push_back(s);
        return out;
    }

    CWordTable words_;
    FakeDisplay display_;
    CHeldFileNotice notice_{display_};
    IHeldFileObserver* previous_ = nullptr;
    vt::FakeClock clock_;
    vt::FakeSleeper sleeper_{&clock_};
    vt::ScopedServices services_{&clock_, &sleeper_, nullptr};
};

TEST_F(HeldFileNoticeTest, TheStatusLineNamesTheHeldFileWhileTheOpenWaitsAndIsGivenBackAfter) {
    struct Case {
        const char* legend;
        int held;
        bool opened;
        std::size_t repaintsWhileWaiting;  // the first try's and one before each wait
    };
    const Case cases[] = {
        {"free at once: nothing shown", 0, true, 0},
        {"held for two tries", 2, true, 3},
        {"held to the last try", -1, false, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        display_.seen.clear();
        HeldOpener opener(c.held);
        CRetryFile file(opener);
        EXPECT_EQ(file.OpenWithRetry("/suite/data/AB12/007/ALRM0003.dat", CRetryFile::modeRead) != 0,
                  c.opened);
        EXPECT_EQ(Repaints("waiting for 007/ALRM0003.dat (busy)").size(), c.repaintsWhileWaiting);
        EXPECT_EQ(display_.status, "Ready") << "the status line has its own text again";
        EXPECT_FALSE(display_.busy);
        EXPECT_FALSE(notice_.Waiting());
        if (c.repaintsWhileWaiting == 0) {
            EXPECT_TRUE(display_.seen.empty());
        } else {
            ASSERT_GE(display_.seen.size(), 2u);
            EXPECT_EQ(display_.seen.front(), "busy") << "the cursor is busy before the first repaint";
            EXPECT_EQ(display_.seen[display_.seen.size() - 2], "not busy");
            EXPECT_EQ(display_.seen.back(), "repaint: Ready") << "the window is drawn again after the wait";
        }
    }
}

TEST_F(HeldFileNoticeTest, AnOpenDuringAnotherOpensWaitLeavesTheOuterWaitShown) {
    // An open made while the window repaints (a timer's work) waits for a file of its own.
    display_.seen.clear();
    notice_.OnHeldStart("outer.dat");
    notice_.OnHeldStart("inner.dat");
    EXPECT_EQ(display_.status, "waiting for inner.dat");
    notice_.OnHeldEnd("inner.dat", true);
    EXPECT_TRUE(display_.busy) << "the outer open still waits";
    notice_.OnHeldWait("outer.dat", 2);
    EXPECT_EQ(display_.status, "waiting for outer.dat");
    notice_.OnHeldEnd("outer.dat", false);
    EXPECT_EQ(display_.status, "Ready");
    EXPECT_FALSE(display_.busy);
    EXPECT_EQ(std::count(display_.seen.begin(), display_.seen.end(), "busy"), 1);
}

}  // namespace
