// The help text model: tags and styles, the index, the search rows and their highlights, the
// language fall-back, and the pane's width.
#include "shell/help_document.h"

#include <gtest/gtest.h>

#include "suite/word_table.h"
#include "support/scratch_folder.h"

namespace {

// After parsing, the marker line is not kept as a text line and each CR LF ends up as a single LF,
// so these eight lines give seven text lines, numbered from the intro line as 0.
const char kHelp[] =
    "<TOLVEX HELP FILE>\r\n"
    "Intro line about alarms.\r\n"
    "<T>Alarms   \r\n"
    "An alarm is raised when the level is high. Another alarm follows.\r\n"
    "<BI>Both styles\r\n"
    "<T>Levels\r\n"
    "<B>Bold <I>text\r\n"
    "<I>Italic line with an alarm\r\n";

TEST(HelpDocument, TagsAreRemovedAndGiveTheLineStyle) {
    CHelpDocument doc;
    ASSERT_TRUE(doc.Parse(kHelp));
    const struct {
        int line;
        HelpStyle style;
        const char* text;
    } cases[] = {
        {0, HelpStyle::Plain, "Intro line about alarms.\n"},
        {1, HelpStyle::Title, "Alarms   \n"},
        {3, HelpStyle::BoldItalic, "Both styles\n"},
        {5, HelpStyle::Bold, "Bold text\n"},  // bold wins over italic
        {6, HelpStyle::Italic, "Italic line with an alarm\n"},
    };
    // Seven lines: the marker is not counted, and the tag-only prefixes leave each line in place
    // rather than splitting it.
    ASSERT_EQ(doc.Lines().size(), 7u);
    for (const auto& c : cases) {
        const HelpLine& l = doc.Lines()[c.line];
        EXPECT_EQ(l.style, c.style) << c.line;
        EXPECT_EQ(doc.Text().substr(l.position, l.length), c.text) << c.line;
    }
    // Only the two <T> lines enter the index, and each entry's position is where its title line
    // starts in the text.
    ASSERT_EQ(doc.Index().size(), 2u);
    EXPECT_EQ(doc.Index()[0].title, "Alarms") << "trailing blanks removed";
    EXPECT_EQ(doc.Index()[0].position, doc.Lines()[1].position);
    EXPECT_EQ(doc.Index()[1].title, "Levels");
}

TEST(HelpDocument, AFileWithoutTheMarkerIsRefusedAndLongLinesContinue) {
    CHelpDocument doc;
    // Text before a missing marker is refused and leaves no text behind, while an empty input is
    // accepted.
    EXPECT_FALSE(doc.Parse("Some text\n<T>Title\n"));
    EXPECT_TRUE(doc.Text().empty());
    EXPECT_TRUE(doc.Parse(""));
    // The line is exactly kMaxLineChars long before "<T>b", so the reader breaks it there and
    // reads the tag at the start of the continuation as a fresh line's tag.
    std::string longLine = std::string(CHelpDocument::kMaxLineChars, 'a') + "<T>b";
    ASSERT_TRUE(doc.Parse("<TOLVEX HELP FILE>\n" + longLine + "\n"));
    ASSERT_EQ(doc.Lines().size(), 2u);
    EXPECT_EQ(doc.Lines()[1].style, HelpStyle::Title)
        << "the rest of a long line is read as a line of its own";
}

TEST(HelpDocument, SearchListsEachTitleOnceBeforeItsMatches) {
    CHelpDocument doc;
    ASSERT_TRUE(doc.Parse(kHelp));
    // The search ignores case: "ALARM" finds "alarms", "alarm" and "Alarms".
    auto rows = doc.Search("ALARM");
    ASSERT_TRUE(rows.has_value());
    // One match before the first title (no heading row), three under "Alarms" (the title
    // itself included), one under "Levels".
    std::vector<std::string> texts;
    for (const auto& r : *rows) texts.push_back(r.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "      ...Intro line about alarms.",      // no break before: "..."
                         "Alarms",                                 // the heading row
                         "      Alarms   ",                        // the title itself matches
                         "      An alarm is raised when the ...",  // cut after 20 characters
                         "      Another alarm follows.",           // from the last full stop
                         "Levels",
                         "      ...Italic line with an alarm",
                     }));
    // A heading row's data is the bitwise complement of its title's position in the text, while a
    // match row's data is the match's own position, as row 3 shows.
    EXPECT_EQ((*rows)[1].data, ~doc.Index()[0].position);
    EXPECT_TRUE((*rows)[1].IsHeading());
    EXPECT_EQ(doc.Text().substr((*rows)[3].data, 5), "alarm");
    // Row 0 is a match that comes before any title, so the first match row is 0 and not the first
    // row after a heading.
    EXPECT_EQ(CHelpDocument::FirstMatchRow(*rows), 0);

    const HelpRange heading = CHelpDocument::RangeOfResult((*rows)[5], 5);
    EXPECT_EQ(doc.Text().substr(heading.start, heading.length), "Levels");
    const HelpRange match = CHelpDocument::RangeOfResult((*rows)[6], 5);
    EXPECT_EQ(doc.Text().substr(match.start, match.length), "alarm");
    EXPECT_EQ(doc.LineOf(match.start), 6);
}

TEST(HelpDocument, EmptyAndRepeatedSearchesEndAndSelectOnlyExistingRows) {
    CHelpDocument doc;
    ASSERT_TRUE(doc.Parse("<TOLVEX HELP FILE>\naaaa\n"));
    EXPECT_FALSE(doc.Search("").has_value()) << "an empty search text is refused";
    auto rows = doc.Search("aa");
    ASSERT_TRUE(rows.has_value());
    // In "aaaa", "aa" matches at 0 and then resumes at 2, so the result is two rows and not three
    // overlapping ones.
    EXPECT_EQ(rows->size(), 2u) << "every search continues after its match";
    EXPECT_EQ(CHelpDocument::FirstMatchRow(*rows), 0) << "one match and no title: row 0, not a missing row 1";
    rows = doc.Search("zz");
    EXPECT_TRUE(rows->empty());
    EXPECT_EQ(CHelpDocument::FirstMatchRow(*rows), -1);
    // With no title anywhere before the position, the heading found is an empty text.
    EXPECT_EQ(doc.FindHeadingBefore(2, nullptr), "");
}

TEST(HelpDocument, ALanguageFileWithoutTheMarkerFallsBackToEnglish) {
    vt_test::ScratchFolder folder(vt_test::ScratchFolder::kEnter);
    // The language record is all zeros except for its name, extension and a 16-bit sum, which is
    // stored low byte first at the sum offset.
    std::vector<std::uint8_t> lan(CWordTable::kLanguageRecordSize, 0);
    std::copy_n("Deutsch", 7, lan.begin() + CWordTable::kLanguageNameOffset);
    std::copy_n("deu", 3, lan.begin() + CWordTable::kLanguageExtOffset);
    const std::uint16_t sum = CWordTable::LanguageRecordSum(lan);
    lan[CWordTable::kLanguageSumOffset] = sum & 0xFF;
    lan[CWordTable::kLanguageSumOffset + 1] = sum >> 8;
    vt_test::WriteFile(folder / "default.lan", lan);
    CWordTable words;

    vt_test::WriteFile(folder / "Vantrel Help.deu", std::string("<TOLVEX HELP FILE>\n<T>Hilfe\n"));
    vt_test::WriteFile(folder / "vantrel help.ENG", std::string("<TOLVEX HELP FILE>\n<T>Help\n"));
    CHelpDocument doc;
    // The table's language extension "deu" picks the German file, which is tried first.
    ASSERT_TRUE(doc.Load("Vantrel Help", &words));
    EXPECT_EQ(doc.Index().at(0).title, "Hilfe");

    vt_test::WriteFile(folder / "Vantrel Help.deu", std::string("no marker\n<T>Hilfe\n"));
    // When the German file lacks the marker, Load falls back to the English file even though that
    // name differs in case.
    ASSERT_TRUE(doc.Load("Vantrel Help", &words));
    EXPECT_EQ(doc.Index().at(0).title, "Help") << "found case-insensitively";

    std::filesystem::remove(folder / "vantrel help.ENG");
    // With neither file usable, Load fails and leaves no text.
    EXPECT_FALSE(doc.Load("Vantrel Help", &words));
    EXPECT_TRUE(doc.Text().empty());
}

TEST(HelpPaneWidth, WidensToTheFrameAndDragsWithoutGoingNegative) {
    CHelpPaneWidth w;
    ASSERT_TRUE(w.BeginDrag(3, 50));
    // The extra width is the grip point minus the drag point: 3 - (-37) = 40.
    EXPECT_TRUE(w.DragTo(-37));
    EXPECT_EQ(w.ExtraWidth(), 40);
    // 3 - 200 would be negative, so the width is held at 0, and the next drag changes nothing and
    // returns false.
    EXPECT_TRUE(w.DragTo(200));
    EXPECT_EQ(w.ExtraWidth(), 0) << "dragging right never makes the extra width negative";
    EXPECT_FALSE(w.DragTo(300));
    w.EndDrag();
    EXPECT_FALSE(w.DragTo(-50));
    // A press at kGripPixels is already outside the grip, so only points left of it start a drag.
    EXPECT_FALSE(w.BeginDrag(CHelpPaneWidth::kGripPixels, 0)) << "only the left edge grips";

    ASSERT_TRUE(w.BeginDrag(0, 0));
    w.DragTo(-10);
    w.EndDrag();
    // Toggling adds the frame width to the dragged extra, 10 + 800 = 810, and returns true. The
    // second toggle restores 10 and returns false.
    EXPECT_TRUE(w.ToggleWidth(800));
    EXPECT_EQ(w.ExtraWidth(), 810);
    EXPECT_FALSE(w.ToggleWidth(800));
    EXPECT_EQ(w.ExtraWidth(), 10);
}

}  // namespace
