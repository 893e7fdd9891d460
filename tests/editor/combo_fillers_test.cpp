// The combo fillers against a fake view: which items each lists for a logger type, in which
// order, with which texts, pictures and item data, which item ends selected and what the
// filler answers; channel names from a word used as a format.
#include "editor/combo_fillers.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "suite/logger_type_table.h"
#include "suite/suite_config.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/fake_dialog_view.h"
#include "support/scratch_folder.h"

namespace {

using editor::ConnectionMethodsListed;
using vt_test::FakeDialogView;

// The id under which the fixture adds its only combo to the fake view; every filler call names it.
constexpr int kCombo = 1000;

// Every word is "w<number>", so a text shows which word it came from.
class ComboTest : public ::testing::Test {
protected:
    // Each word n reads "w<n>", so an expected text such as "w45" names word 45.
    void SetUp() override {
        vt_test::SizeEmptyTable(words_, 1000);
        for (int n = 0; n < 1000; ++n) SetWord(n, "w" + std::to_string(n));
        g_wordTable = &words_;
        // Added as a bitmap combo, so the items carry the images the tests check.
        view_.Add(kCombo, "wxBitmapComboBox");
    }
    void TearDown() override { g_wordTable = nullptr; }
    // Overrides one word where a test needs real format text.
    void SetWord(int n, const std::string& text) {
        words_.SetWord(text.c_str(), static_cast<int>(text.size()), n);
    }

    // Collects the item data in list order; the fillers store each item's type, code or position
    // there.
    std::vector<std::intptr_t> Data() const {
        std::vector<std::intptr_t> out;
        for (const auto& item : view_.At(kCombo).items) out.push_back(item.data);
        return out;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& item : view_.At(kCombo).items) out.push_back(item.text);
        return out;
    }
    // In the assertions below, -1 stands for no selection.
    int Selection() const { return view_.At(kCombo).selection; }

    CWordTable words_;
    FakeDialogView view_;
};

// The logger-type filler reads the list positions from the program's configuration.
class LoggerTypeComboTest : public ComboTest {
protected:
    // The base SetUp runs first, so the word table is in place. TearDown works in reverse order,
    // clearing g_suiteConfig before the base clears the words.
    void SetUp() override {
        ComboTest::SetUp();
        g_suiteConfig = &config_;
    }
    void TearDown() override {
        g_suiteConfig = nullptr;
        ComboTest::TearDown();
    }
    // One byte per list position; the cases show that only the value 1 lists a type.
    std::array<std::uint8_t, editor::kLoggerTypeListSize> list_{};
    vt_test::ScratchFolder folder_;
    // Declared after folder_, so the folder exists before the configuration is built from its
    // path.
    CSuiteConfig config_{ComPortSources{folder_.Path().string(), "/nonexistent"}};
};

// With every byte set to 1, the types follow the order of the table rows, not their values. The
// selection is the item whose data is the current type.
TEST_F(LoggerTypeComboTest, ListsTheChoosableRowsThatTheListMarks) {
    list_.fill(1);
    // Rows 1 to 37 and 39 to 45 in table order; type 59 has no list position.
    const std::vector<std::intptr_t> choosable = {49, 53, 66, 11, 73, 8,  7,  9,  4,  5,  6,  1,  2,  48, 57,
                                                  51, 52, 56, 60, 63, 65, 12, 15, 67, 68, 13, 14, 72, 69, 61,
                                                  62, 3,  50, 10, 71, 70, 77, 75, 79, 83, 81, 82, 84};
    // false leaves the extra rows out.
    editor::FillLoggerTypeCombo(view_, kCombo, 56, list_, false);
    EXPECT_EQ(Data(), choosable);
    EXPECT_EQ(view_.GetItemData(kCombo, Selection()), 56);

    // Rows 48 to 51 only when asked for; row 38, 46, 47 and 52 on never.
    std::vector<std::intptr_t> withExtra = choosable;
    // The extra rows come after all the others.
    withExtra.insert(withExtra.end(), {146, 144, 145, 147});
    editor::FillLoggerTypeCombo(view_, kCombo, 56, list_, true);
    EXPECT_EQ(Data(), withExtra) << "the combo is emptied before it is filled";
}

// The current type is listed even when its list byte is not 1, placed in table order among the
// marked ones. An unidentified type 255 comes first. A type that no row has is not listed, and
// nothing is selected.
TEST_F(LoggerTypeComboTest, CurrentTypeIsListedWhateverTheList) {
    struct Case {
        const char* legend;
        int currentType;
        std::vector<std::pair<int, std::uint8_t>> listBytes;  // list position, byte
        std::vector<std::intptr_t> types;
        int selected;
    };
    // Type 56 stands at list position 25.
    const Case cases[] = {
        {"row 38 as the current type", 58, {}, {58}, 0},
        {"row 52 as the current type, after a marked type", 96, {{25, 1}}, {56, 96}, 1},
        {"unidentified logger", 255, {{25, 1}}, {255, 56}, 0},
        {"a list byte other than 1 does not list", 255, {{25, 2}}, {255}, 0},
        {"a current type that no row has selects nothing", 200, {{25, 1}}, {56}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // The cases share one list, so it is cleared before each case's bytes are set.
        list_.fill(0);
        for (auto [position, byte] : c.listBytes) list_[position] = byte;
        editor::FillLoggerTypeCombo(view_, kCombo, c.currentType, list_, true);
        EXPECT_EQ(Data(), c.types);
        EXPECT_EQ(Selection(), c.selected);
    }
}

// The item's text is word 45, and its picture comes from the first image set of
// GetLoggerTypeImage.
TEST_F(LoggerTypeComboTest, ItemShowsTheTypesNameAndPicture) {
    list_.fill(0);
    editor::FillLoggerTypeCombo(view_, kCombo, 58, list_, false);
    ASSERT_EQ(view_.At(kCombo).items.size(), 1u);
    const auto& item = view_.At(kCombo).items[0];
    EXPECT_EQ(item.text, "w45");
    EXPECT_EQ(item.image, GetLoggerTypeImage(58, true));
    // The two sets differ here, so this check proves which one was taken.
    EXPECT_NE(item.image, GetLoggerTypeImage(58, false)) << "the first image set";
}

// Without a configuration, neither the list bytes nor the extra flag add types.
TEST_F(LoggerTypeComboTest, WithoutConfigurationOnlyTheCurrentTypeIsListed) {
    g_suiteConfig = nullptr;
    list_.fill(1);
    editor::FillLoggerTypeCombo(view_, kCombo, 56, list_, true);
    EXPECT_EQ(Data(), (std::vector<std::intptr_t>{56}));
}

// FillBaudRateCombo lists the codes the type allows for the connection and dial mode, and returns
// the code it selected. A code that is not allowed, negative or 255 falls back to the kind's
// default, which is 4 in the first four cases. On the direct cable, where only 0, 2 and 4 exist,
// code 7 gives 0.
TEST_F(ComboTest, BaudRatesOfTheConnectionKind) {
    struct Case {
        const char* legend;
        int baudCode;
        std::uint8_t type, connection, dialMode;
        std::vector<std::intptr_t> codes;
        int answer;
    };
    const Case cases[] = {
        {"type 1 dialled: code 9 is not allowed, the kind's default is taken",
         9,
         1,
         0,
         1,
         {0, 1, 2, 3, 4, 5},
         4},
        {"an allowed code is kept", 2, 1, 0, 1, {0, 1, 2, 3, 4, 5}, 2},
        {"a negative code asks for the default", -1, 1, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 4},
        {"255 from a record is no code either", 255, 1, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 4},
        {"direct cable of type 1", 7, 1, 0, 0, {0, 2, 4}, 0},
        {"a kind the type cannot use: nothing listed or selected", -1, 73, 1, 0, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        EXPECT_EQ(editor::FillBaudRateCombo(view_, kCombo, c.baudCode, c.type, c.connection, c.dialMode),
                  c.answer);
        EXPECT_EQ(Data(), c.codes);
        // A negative answer means no code was selectable, and then nothing is selected.
        if (c.answer >= 0)
            EXPECT_EQ(view_.GetItemData(kCombo, Selection()), c.answer);
        else
            EXPECT_EQ(Selection(), -1);
    }
}

// Each item's text is the rate of its code: code 0 is 300, code 4 is 9600 and code 9 is 230400.
TEST_F(ComboTest, BaudItemsShowTheRate) {
    editor::FillBaudRateCombo(view_, kCombo, 9, 1, 1, 0);
    ASSERT_EQ(view_.At(kCombo).items.size(), 10u);
    EXPECT_EQ(view_.At(kCombo).items[0].text, "300");
    EXPECT_EQ(view_.At(kCombo).items[4].text, "9600");
    EXPECT_EQ(view_.At(kCombo).items[9].text, "230400");
    EXPECT_EQ(view_.At(kCombo).items[9].image, editor::kBaudImage);
}

// With pairs, the four channels of type 56 are followed by four pair positions suffixed P01 to
// P04. The item data is the zero-based position, and the channel asked for, 6, is both returned
// and selected.
TEST_F(ComboTest, ChannelsAndPairPositions) {
    SetWord(126, "Channel %d");
    // Type 56 has four channels.
    EXPECT_EQ(editor::FillChannelCombo(view_, kCombo, 6, 56, true), 6);
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"Channel 1", "Channel 2", "Channel 3", "Channel 4", "Channel 5 (P01)",
                                        "Channel 6 (P02)", "Channel 7 (P03)", "Channel 8 (P04)"}));
    EXPECT_EQ(Data(), (std::vector<std::intptr_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Selection(), 6);
    EXPECT_EQ(view_.At(kCombo).items[7].image, editor::kChannelImage);

    // Without pairs the pair position is not listed: the first channel is taken.
    EXPECT_EQ(editor::FillChannelCombo(view_, kCombo, 6, 56, false), 0);
    EXPECT_EQ(Data(), (std::vector<std::intptr_t>{0, 1, 2, 3}));
    EXPECT_EQ(Selection(), 0);
}

// A zero byte in the map leaves a position out. If the position to select is off, the first listed
// one is taken; with none listed, the answer is kNoChannel and nothing is selected.
TEST_F(ComboTest, EnableMapSwitchesPositionsOff) {
    struct Case {
        const char* legend;
        std::vector<std::uint8_t> map;
        int channel;
        std::vector<std::intptr_t> positions;
        int answer;
        int selected;
    };
    const Case cases[] = {
        {"the channel to select is off: the first listed is taken", {0, 1, 0, 1}, 0, {1, 3}, 1, 0},
        {"the channel is listed", {0, 1, 0, 1}, 3, {1, 3}, 3, 1},
        {"every position off", {0, 0, 0, 0}, 0, {}, editor::kNoChannel, -1},
        {"positions past a short map stay listed", {0, 0}, 2, {2, 3}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // The map follows the pairs flag as the last argument.
        EXPECT_EQ(editor::FillChannelCombo(view_, kCombo, c.channel, 56, false, c.map), c.answer);
        EXPECT_EQ(Data(), c.positions);
        EXPECT_EQ(Selection(), c.selected);
    }
}

// Word 126 is the channel format. Only a matching %d gets the number. A wrong conversion keeps the
// word as text and adds the number after a blank, and a word with no conversion shows no number.
TEST_F(ComboTest, ChannelWordIsACheckedFormat) {
    const std::pair<const char*, const char*> cases[] = {
        {"Kanal %d", "Kanal 2"},
        {"%s channel", "%s channel 2"},  // the conversion does not fit: text, then the value
        {"Ch %n%d", "Ch %n%d 2"},        // %n is never honoured
        {"Channel", "Channel"},          // a word without a conversion leaves the number out
    };
    for (auto [word, shown] : cases) {
        SCOPED_TRACE(word);
        SetWord(126, word);
        editor::FillChannelCombo(view_, kCombo, 1, 56, false);
        ASSERT_EQ(view_.At(kCombo).items.size(), 4u);
        // Item 1 is channel 2, since channels are numbered from 1.
        EXPECT_EQ(view_.At(kCombo).items[1].text, shown);
    }
}

// FillConnectionTypeCombo lists the methods the type offers and selects the one matching the
// connection and dial mode. When that pair is not offered, it rewrites both to match the item
// taken. It also reports which method groups were listed.
TEST_F(ComboTest, ConnectionMethodsOfTheLoggerType) {
    struct Case {
        const char* legend;
        std::uint8_t type;
        std::uint8_t connection, dialMode;
        std::vector<std::intptr_t> codes;
        int selected;
        std::uint8_t connectionAfter, dialModeAfter;
        bool sms, modem, internet, extra;
    };
    const Case cases[] = {
        {"modem dial offered", 56, 0, 1, {6, 1, 2, 3, 4, 0}, 3, 0, 1, false, true, false, false},
        {"cable is offered last", 56, 1, 0, {6, 1, 2, 3, 4, 0}, 5, 1, 0, false, true, false, false},
        {"SMS not offered: the first method is taken",
         56,
         3,
         0,
         {6, 1, 2, 3, 4, 0},
         0,
         4,
         0,
         false,
         true,
         false,
         false},
        {"SMS and internet", 12, 6, 0, {6, 1, 5, 8, 0}, 3, 6, 0, true, false, true, false},
        {"a pager on a type without dialling becomes type 4",
         12,
         0,
         2,
         {6, 1, 5, 8, 0},
         0,
         4,
         0,
         true,
         false,
         true,
         false},
        {"only connection type 7", 73, 1, 0, {9}, 0, 7, 0, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // These are copies because the filler writes back through these references.
        std::uint8_t connection = c.connection;
        std::uint8_t dialMode = c.dialMode;
        const ConnectionMethodsListed listed =
            editor::FillConnectionTypeCombo(view_, kCombo, c.type, connection, dialMode);
        EXPECT_EQ(Data(), c.codes);
        EXPECT_EQ(Selection(), c.selected);
        // For example, connection 3 with dial mode 0 is not offered on type 56, so the first item
        // is taken and the pair becomes 4 and 0.
        EXPECT_EQ(connection, c.connectionAfter);
        EXPECT_EQ(dialMode, c.dialModeAfter);
        EXPECT_EQ(listed.sms, c.sms);
        EXPECT_EQ(listed.modem, c.modem);
        EXPECT_EQ(listed.internet, c.internet);
        EXPECT_EQ(listed.extra, c.extra);
    }
}

// Method names come from words and have no picture; type 64 adds word 652 in parentheses to each
// one.
TEST_F(ComboTest, ConnectionMethodTexts) {
    // The second call gets whatever the first one left in these variables.
    std::uint8_t connection = 1, dialMode = 0;
    editor::FillConnectionTypeCombo(view_, kCombo, 12, connection, dialMode);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"w668", "w393", "w595", "w763", "w392"}));
    for (const auto& item : view_.At(kCombo).items) EXPECT_EQ(item.image, -1);

    // Type 64 names its methods with a qualifier.
    editor::FillConnectionTypeCombo(view_, kCombo, 64, connection, dialMode);
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"w668 (w652)", "w393 (w652)", "w394 (w652)", "w392 (w652)"}));
}

// FillWeekdayCombo lists words 308 to 314, plus word 317 when its flag is true. It returns the
// index asked for even when that index selects nothing.
TEST_F(ComboTest, WeekdaysAndPercentages) {
    EXPECT_EQ(editor::FillWeekdayCombo(view_, kCombo, 2, false), 2);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"w308", "w309", "w310", "w311", "w312", "w313", "w314"}));
    EXPECT_EQ(Selection(), 2);
    EXPECT_EQ(view_.At(kCombo).items[0].image, editor::kWeekdayImage);

    EXPECT_EQ(editor::FillWeekdayCombo(view_, kCombo, 7, true), 7);
    ASSERT_EQ(view_.At(kCombo).items.size(), 8u);
    EXPECT_EQ(view_.At(kCombo).items[7].text, "w317");
    EXPECT_EQ(Selection(), 7);
    EXPECT_EQ(editor::FillWeekdayCombo(view_, kCombo, 7, false), 7);
    EXPECT_EQ(Selection(), -1) << "an index past the items selects nothing";

    // Percentages run in steps of one from 50 to 100, making 51 items, so 75 sits at index 75 - 50
    // = 25. The value is returned unchanged, even when it is below the range.
    EXPECT_EQ(editor::FillPercentCombo(view_, kCombo, 75, 50, 100), 75);
    ASSERT_EQ(view_.At(kCombo).items.size(), 51u);
    EXPECT_EQ(view_.At(kCombo).items[0].text, "50%");
    EXPECT_EQ(view_.At(kCombo).items[50].text, "100%");
    EXPECT_EQ(Selection(), 25);
    EXPECT_EQ(view_.GetItemText(kCombo, Selection()), "75%");
    EXPECT_EQ(editor::FillPercentCombo(view_, kCombo, 40, 50, 100), 40);
    EXPECT_EQ(Selection(), -1) << "a value below the first selects nothing";
}

}  // namespace
