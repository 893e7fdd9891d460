// The translated messages of port-open answers, link results and out-of-range uploads, and the
// interface-device rule that recognises the suite's own device by its port label.
#include "comms/comms_errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "logger/session_records.h"
#include "platform/services.h"
#include "suite/fake_sysfs.h"
#include "suite/suite_config.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/scratch_folder.h"

namespace {

// Each test gets an empty word table installed as the global one, plus fake clock, sleeper and UI
// services, so message boxes are recorded in ui and never shown.
class CommsErrorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The table reaches to the end of the program's own word list, and every entry starts
        // empty, so each test sets only the words its cases read.
        vt_test::SizeEmptyTable(words, kOwnWordList.first + kOwnWordList.count);
        g_wordTable = &words;
    }
    // Clearing the global after each test keeps later code from reading a table that no longer
    // exists.
    void TearDown() override { g_wordTable = nullptr; }

    void Word(int number, const std::string& text) {
        words.SetWord(text.c_str(), static_cast<int>(text.size()), number);
    }
    // The texts of the boxes shown so far, each an error box with an OK button.
    std::vector<std::string> Shown() const {
        // Each box is checked for an error icon and a lone OK button; a mismatch fails the test
        // but the text is still collected.
        std::vector<std::string> texts;
        for (const auto& b : ui.Boxes()) {
            EXPECT_EQ(b.icon, vt::BoxIcon::Error);
            EXPECT_EQ(b.buttons, vt::BoxButtons::Ok);
            texts.push_back(b.text);
        }
        return texts;
    }

    CWordTable words;
    vt::FakeClock clock{1710498030LL * 1000};
    vt::FakeSleeper sleeper{&clock};
    vt::FakeUiServices ui;
    // Members are built in declaration order, so the clock, sleeper and UI exist before services
    // installs them and are destroyed after it.
    vt::ScopedServices services{&clock, &sleeper, &ui};
};

TEST_F(CommsErrorsTest, PortOpenAnswersShowTheirWordWithThePortName) {
    // Each word names its own number and takes the port name, so a shown text tells both which
    // word was picked and which port went in.
    for (int w = 552; w <= 563; ++w) Word(w, "W" + std::to_string(w) + " on %s");
    struct Case {
        int code, portIndex;
        const char* expected;
    };
    // The port index is zero-based (0 gives COM1, 255 gives COM256). Codes with no word of their
    // own (-1, -13, 0, 5) fall to word 563. Index 99999 gives COM100000, cut to its first 7
    // characters: COM1000.
    const Case cases[] = {
        {-1, 0, "W563 on COM1"},        {-2, 1, "W560 on COM2"},  {-3, 0, "W561 on COM1"},
        {-4, 0, "W562 on COM1"},        {-5, 3, "W552 on COM4"},  {-6, 0, "W553 on COM1"},
        {-7, 0, "W554 on COM1"},        {-8, 0, "W555 on COM1"},  {-9, 8, "W556 on COM9"},
        {-10, 0, "W557 on COM1"},       {-11, 0, "W558 on COM1"}, {-12, 0, "W559 on COM1"},
        {-13, 0, "W563 on COM1"},       {0, 0, "W563 on COM1"},   {5, 255, "W563 on COM256"},
        {-5, 99999, "W552 on COM1000"},  // the name is cut to 7 characters
    };
    for (const Case& c : cases) {
        // Cleared for each case, so Shown holds only the box this call made.
        ui.Clear();
        ShowPortOpenError(nullptr, c.code, c.portIndex);
        EXPECT_EQ(Shown(), std::vector<std::string>{c.expected}) << c.code;
    }
}

// A refused open whose cause the port told is shown in the program's own words with the device,
// the cause and what to do; without a cause (or without what the words need) the table's word
// stands, so that the result code alone still says something.
TEST_F(CommsErrorsTest, ARefusedOpenNamesItsCauseInOwnWords) {
    // Fields are split by '|' so the expected text shows the order the arguments go in; word 2604
    // takes the holder's process number through %d.
    Word(2601, "N2601 %s|%s|%s|%s|%s");
    Word(2602, "N2602 %s|%s|%s|%s");
    Word(2603, "N2603 %s|%s|%s|%s|%s");
    Word(2604, "N2604 %s|%s|%d|%s");
    for (int w = 2605; w <= 2607; ++w) Word(w, "N" + std::to_string(w) + " %s|%s");
    // These are the table's words for -9 and -5, the fallback when the cause cannot be put into
    // words.
    Word(556, "W556 on %s");
    Word(552, "W552 on %s");
    using C = vt::PortOpenCause;
    // Every text field is filled, so each case changes only what its cause needs.
    const auto failure = [](C cause) {
        vt::PortOpenFailure f;
        f.cause = cause;
        f.device = "/dev/ttyUSB0";
        f.user = "ann";
        f.owner = "root";
        f.group = "dialout";
        return f;
    };
    struct Case {
        const char* legend;
        int code;
        vt::PortOpenFailure failure;
        const char* expected;
    };
    vt::PortOpenFailure joinGroup = failure(C::NoPermission);
    joinGroup.groupMayUse = true;
    vt::PortOpenFailure pending = joinGroup;
    pending.groupPendingLogon = true;
    // With no group, the words for a refused permission cannot be filled, so the case expects the
    // table's word 556.
    vt::PortOpenFailure noStat = failure(C::NoPermission);
    noStat.group.clear();
    vt::PortOpenFailure named = failure(C::InUse);
    named.holder = "minicom";
    named.holderPid = 4321;
    vt::PortOpenFailure linkedGone = failure(C::NotThere);
    linkedGone.linked = true;
    const Case cases[] = {
        {"the group may use it", -9, joinGroup, "N2601 COM2|/dev/ttyUSB0|dialout|ann|dialout"},
        {"added but not logged on again", -9, pending, "N2602 COM2|ann|dialout|/dev/ttyUSB0"},
        {"only its owner", -9, failure(C::NoPermission), "N2603 COM2|/dev/ttyUSB0|root|dialout|ann"},
        {"device not read", -9, noStat, "W556 on COM2"},
        {"in use by a named program", -9, named, "N2604 COM2|minicom|4321|/dev/ttyUSB0"},
        {"in use by another", -9, failure(C::InUse), "N2605 COM2|/dev/ttyUSB0"},
        {"a link to an unplugged adapter", -5, linkedGone, "N2606 COM2|/dev/ttyUSB0"},
        {"a fixed device missing", -5, failure(C::NotThere), "N2607 COM2|/dev/ttyUSB0"},
        {"no cause told", -9, {}, "W556 on COM2"},
        {"no cause told, not found", -5, {}, "W552 on COM2"},
    };
    for (const Case& c : cases) {
        ui.Clear();
        // Index 1 gives COM2 in every expected text, and the failure record is passed as a fourth
        // argument.
        ShowPortOpenError(nullptr, c.code, 1, c.failure);
        EXPECT_EQ(Shown(), std::vector<std::string>{c.expected}) << c.legend;
    }
}

TEST_F(CommsErrorsTest, AWordThatDoesNotFitThePortNameIsShownAsText) {
    struct Case {
        const char* word;
        const char* expected;
    };
    // Word 560 stands for -2 and index 2 gives COM3. A word whose conversions are not exactly one
    // %s is shown as text with the name after a space; a word with no conversion is shown alone; a
    // %% escape still formats, giving "100% of COM3".
    const Case cases[] = {
        {"Port %d is busy", "Port %d is busy COM3"},
        {"%s%n", "%s%n COM3"},
        {"%s and %s", "%s and %s COM3"},
        {"No port name", "No port name"},
        {"100%% of %s", "100% of COM3"},
    };
    for (const Case& c : cases) {
        Word(560, c.word);
        ui.Clear();
        ShowPortOpenError(nullptr, -2, 2);
        EXPECT_EQ(Shown(), std::vector<std::string>{c.expected}) << c.word;
    }
}

TEST_F(CommsErrorsTest, LinkResultsShowTheirWordAndAnswerMinusOne) {
    for (int w : {564, 565, 566, 567, 568, 569, 570, 571, 572, 573, 574, 575, 576, 577, 760, 761, 767, 768})
        Word(w, "L" + std::to_string(w));
    struct Case {
        int result;
        const char* expected;
    };
    // Results 1 to 8 take words 564 to 571, 9 takes 761, 10 to 13 take 572 to 575, 14 takes 577,
    // 15 takes 576, and 16 to 18 take 760, 767 and 768. Every other value, negatives included,
    // falls to 577.
    const Case cases[] = {
        {1, "L564"},  {2, "L565"},    {3, "L566"},  {4, "L567"},  {5, "L568"},  {6, "L569"},
        {7, "L570"},  {8, "L571"},    {9, "L761"},  {10, "L572"}, {11, "L573"}, {12, "L574"},
        {13, "L575"}, {14, "L577"},   {15, "L576"}, {16, "L760"}, {17, "L767"}, {18, "L768"},
        {19, "L577"}, {1005, "L577"}, {-1, "L577"}, {-3, "L577"},
    };
    for (const Case& c : cases) {
        ui.Clear();
        EXPECT_EQ(ShowLinkResultError(nullptr, c.result), -1) << c.result;
        EXPECT_EQ(Shown(), std::vector<std::string>{c.expected}) << c.result;
    }
    ui.Clear();
    // Success answers 0 rather than -1.
    EXPECT_EQ(ShowLinkResultError(nullptr, 0), 0);
    EXPECT_TRUE(ui.Boxes().empty()) << "success shows nothing";

    // A link word has no arguments: a conversion in it is shown as it stands.
    Word(566, "Timed out after %d s%n");
    ui.Clear();
    ShowLinkResultError(nullptr, 3);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Timed out after %d s%n"});
}

TEST_F(CommsErrorsTest, RangeMessageFormatsEachStepsWordThroughTheCheckedFormatter) {
    Word(1035, "Out of range");
    // Word 1035 heads the message, word 1033 names a level and word 1036 gives the allowed range.
    // The second field shows one higher (2 becomes channel 3, 15 becomes 16).
    Word(1033, "Level of channel %d: %.1f");
    Word(1036, "Allowed %.1f to %.1f");
    struct Case {
        const char* legend;
        const char* word1032;
        RangeFailure failure;
        const char* expected;
    };
    // Word 1032 is formatted with (channel, value) for a profile frame and with (channel, day
    // type, value) for a quarter-hour block: whichever list a word does not fit shows it as text.
    const Case cases[] = {
        {"levels",
         "unused",
         {39, 2, 0, 12.5, -3.2, 3.2},
         "Out of range\n\nLevel of channel 3: 12.5\n\nAllowed -3.2 to 3.2"},
        {"profile frame, word for two values",
         "Profile %d: %.1f",
         {160, 0, 0, 7.25, 0, 1},
         "Out of range\n\nProfile 1: 7.2\n\nAllowed 0.0 to 1.0"},
        {"quarter hour, word for two values",
         "Profile %d: %.1f",
         {45, 0, 3, 7.25, 0, 1},
         "Out of range\n\nProfile %d: %.1f 1 3 7.25\n\nAllowed 0.0 to 1.0"},
        {"quarter hour, word for three values",
         "Channel %d day %d: %.2f",
         {114, 15, 7, -9.5, 0, 1},
         "Out of range\n\nChannel 16 day 7: -9.50\n\nAllowed 0.0 to 1.0"},
        {"profile frame, word for three values",
         "Channel %d day %d: %.2f",
         {190, 1, 0, 8.0, 0, 1},
         "Out of range\n\nChannel %d day %d: %.2f 2 8\n\nAllowed 0.0 to 1.0"},
        {"another step names no value",
         "unused",
         {40, 1, 0, 8.0, 0, 1},
         "Out of range\n\n\n\nAllowed 0.0 to 1.0"},
    };
    for (const Case& c : cases) {
        // Word 1032 is set again for each case, because it alone differs between cases.
        Word(1032, c.word1032);
        EXPECT_EQ(FormatRangeErrorMessage(c.failure), c.expected) << c.legend;
    }
}

// A session record with every field set, to show which ones the rule changes.
SessionRecord FilledSession(std::uint8_t portIndex) {
    // Non-zero values in most fields let the whole-record comparison catch a change to any field
    // other than the three the rule sets.
    SessionRecord s;
    s.connectionType = 0;
    s.baudCode = 4;
    s.loggerType = 56;
    s.channelCount = 4;
    SetRecordText(s.telephone, "0123");
    s.dialMode = kDialModem;
    s.portIndex = portIndex;
    s.baudRate = 9600;
    s.crMode = 1;
    SetRecordText(s.ftpHost, "host");
    return s;
}

TEST_F(CommsErrorsTest, InterfaceDevicePortTurnsTheSessionIntoTheDevicesLogger) {
    vt_test::ScratchFolder here(vt_test::ScratchFolder::kEnter);  // the configuration logs its misses here
    // Three USB serial devices, linked as COM3 to COM5: one with the interface word in capitals,
    // one with it inside a longer word, and a plain adapter. Port index 2 is the link numbered 3.
    porttest::FakeSystem sys;
    sys.UsbTty("ttyUSB0", "1-1", "USB KEVTAR Interface", "ff", "00", "00");
    sys.UsbTty("ttyUSB1", "1-2", "Kevtarish Bridge", "ff", "00", "00");
    sys.UsbTty("ttyUSB2", "1-3", "Plain serial adapter", "ff", "00", "00");
    sys.Link(3, "/dev/ttyUSB0");
    sys.Link(4, "/dev/ttyUSB1");
    sys.Link(5, "/dev/ttyUSB2");
    CSuiteConfig config(sys.Sources());
    config.Load();
    // The fixture is checked first, so a miss in the cases points at the rule, not at the fake
    // system.
    ASSERT_NE(config.GetPortLabel(2).find("KEVTAR"), std::string::npos) << "the fixture labels the port";

    struct Case {
        const char* legend;
        std::uint8_t portIndex;
        bool device;
    };
    const Case cases[] = {
        {"capital letters behind the port name", 2, true},
        {"the word inside another word", 3, true},
        {"a plain adapter", 4, false},
        {"a port without a device", 0, false},
    };
    for (const Case& c : cases) {
        SessionRecord s = FilledSession(c.portIndex);
        SessionRecord expected = s;
        // For a recognised device, only the logger type, the baud code and the rate change, to 14,
        // 8 and 115200.
        if (c.device) {
            expected.loggerType = 14;
            expected.baudCode = 8;
            expected.baudRate = 115200;
        }
        ApplyInterfaceDeviceRule(&s, &config);
        // A byte comparison of the whole record shows that no other field moved; the next two
        // checks name the field that differs when it fails.
        EXPECT_EQ(std::memcmp(&s, &expected, sizeof s), 0) << c.legend;
        EXPECT_EQ(s.loggerType, expected.loggerType) << c.legend;
        EXPECT_EQ(s.baudRate, expected.baudRate) << c.legend;
    }

    SessionRecord s = FilledSession(2);
    const SessionRecord before = s;
    // With a null configuration there are no port labels to look at, and the record must stay byte
    // for byte as it was.
    ApplyInterfaceDeviceRule(&s, nullptr);
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0) << "no configuration, no change";
}

}  // namespace
