// The ASCII profile import: the reader's rows and field split as tables, then the wizard
// against a fake view built from its template, from a file written by the test to the
// profiles of the model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/ascii_profile_reader.h"
#include "editor/ascii_profile_wizard.h"
#include "logger/alarm_config.h"
#include "logger/alarm_profiles.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"
#include "support/fake_dialog_view.h"
#include "support/scratch_folder.h"

namespace {

using vt_test::FakeDialogView;
using Lines = std::vector<std::string>;

// Each case passes a whole file text to SplitPreviewLines. Only LF ends a line. A CR before it and
// trailing blanks and tabs are dropped, and inner tabs turn into blanks. A line over 254
// characters is cut into 254-character rows, with the rest going on in the next row.
TEST(AsciiPreviewLines, LinesBecomeTrimmedRowsOfAtMost254Characters) {
    // 300 characters split as 254 + 46, so the expected rows are 254 x's, then 46 x's, then "z".
    const std::string long300(300, 'x');
    // At exactly the limit no empty continuation row may follow, whether the line ends in LF or in
    // CR LF.
    const std::string exactly254(254, 'y');
    const struct {
        const char* legend;
        std::string text;
        Lines rows;
    } cases[] = {
        {"empty file", "", {}},
        {"last line without a line end", "1 2\n3 4", {"1 2", "3 4"}},
        {"final line end starts no row", "1 2\n", {"1 2"}},
        {"CR LF and trailing blanks and tabs go", "5 \t \r\n6\t\r\n", {"5", "6"}},
        {"empty lines stay rows", "\n\n7\n", {"", "", "7"}},
        {"inner tabs become blanks", "\t8\t9", {" 8 9"}},
        {"leading blanks stay", "   10", {"   10"}},
        {"a longer line goes on in the next row",
         long300 + "\nz",
         {std::string(254, 'x'), std::string(46, 'x'), "z"}},
        {"a line of exactly 254 is one row", exactly254 + "\nz", {exactly254, "z"}},
        {"so is one of 254 ended by CR LF", exactly254 + "\r\nz\r\n", {exactly254, "z"}},
        {"a CR alone is no line end", "1\r2", {"1\r2"}},
    };
    // Streaming the legend makes a failing case name itself in the output.
    for (const auto& c : cases) EXPECT_EQ(ascii_import::SplitPreviewLines(c.text), c.rows) << c.legend;
}

// CollapseSeparators turns each run of the separator into one and drops the leading ones.
// CountColumns counts the fields of the raw line, and GetField reads one field from the collapsed
// line.
TEST(AsciiFieldSplit, SeparatorRunsCollapseAndFieldsAreCounted) {
    const struct {
        const char* legend;
        const char* line;
        char separator;
        const char* collapsed;
        // Expected from the raw line: a trailing separator still adds an empty column, so "1;2;"
        // counts 3.
        int columns;
        Lines fields;  // fields 0 .. columns (one past the last reads empty)
    } cases[] = {
        {"two numbers three blanks apart", "12   34", ' ', "12 34", 2, {"12", "34", ""}},
        {"leading blanks make no empty first column", "   12 34", ' ', "12 34", 2, {"12", "34", ""}},
        {"semicolon at the end leaves an empty last column", "1;2;", ';', "1;2;", 3, {"1", "2", "", ""}},
        {"two semicolons in a row count as one", "1;;2", ';', "1;2", 2, {"1", "2", ""}},
        {"one leading separator of a run is removed", ";;;1;2", ';', "1;2", 2, {"1", "2", ""}},
        {"blanks are data when the separator is a comma", " 1 , 2", ',', " 1 , 2", 2, {" 1 ", " 2", ""}},
        {"an empty line is one empty column", "", ' ', "", 1, {"", ""}},
        {"a line of separators only", ";;;", ';', "", 1, {"", ""}},
    };
    for (const auto& c : cases) {
        // GetField is given the collapsed text, so "1;;2" is read as "1;2" and field 1 is "2", not
        // empty.
        const std::string collapsed = ascii_import::CollapseSeparators(c.line, c.separator);
        EXPECT_EQ(collapsed, c.collapsed) << c.legend;
        // CountColumns gets the raw line and must agree with the collapsed one: ";;;1;2" counts 2,
        // and ";;;" counts 1 like an empty line.
        EXPECT_EQ(ascii_import::CountColumns(c.line, c.separator), c.columns) << c.legend;
        // The last index asked is one past the final field, and it must come back empty.
        for (std::size_t i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(ascii_import::GetField(collapsed, static_cast<int>(i), c.separator), c.fields[i])
                << c.legend << " field " << i;
    }
}

// FormatRows starts at a row index and gives each row exactly the column count. Surplus fields are
// cut and missing ones are filled with empty strings.
TEST(AsciiFieldSplit, RowsFromTheStartRowTakeExactlyTheColumnCount) {
    // Row 0 stands for a title that start row 1 leaves out.
    const Lines lines = {"title line", "1 2", "3 4 5", "6"};
    const auto rows = ascii_import::FormatRows(lines, 1, 2, ' ');
    // "3 4 5" loses its third field, and "6" gains an empty second one.
    const std::vector<Lines> expected = {{"1", "2"}, {"3", "4"}, {"6", ""}};
    EXPECT_EQ(rows, expected);
    // A start row equal to the line count leaves no rows.
    EXPECT_TRUE(ascii_import::FormatRows(lines, 4, 2, ' ').empty());
}

// The fixture installs a word table holding the texts the wizard reads, as the global g_wordTable.
// It also provides a scratch folder for the profile file.
class AsciiWizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Sized to 1000 so that word numbers up to 859 can be set.
        vt_test::SizeEmptyTable(words_, 1000);
        const std::pair<int, const char*> words[] = {
            {308, "Monday"},   {309, "Tuesday"},   {310, "Wednesday"},
            {311, "Thursday"}, {312, "Friday"},    {313, "Saturday"},
            {314, "Sunday"},   {636, "Next >>"},   {637, "<< Back"},
            {638, "Finish"},   {794, "Upper"},     {795, "Lower"},
            {854, "%d days"},  {855, "Row %d"},    {856, "Row"},
            {857, "Text"},     {858, "Column %d"}, {859, "ASCII Import - Step %d of 2"}};
        // SetWord takes the text, its length and the word number.
        for (auto [n, text] : words) words_.SetWord(text, static_cast<int>(std::string(text).size()), n);
        // The wizard and InitialiseDialog read the table through this global. TearDown clears it
        // before words_ is destroyed, so nothing keeps pointing at it.
        g_wordTable = &words_;
    }
    void TearDown() override { g_wordTable = nullptr; }

    // ApplyLoggerType sets the profile family the wizard depends on; the tests assert that family
    // for types 12, 1 and 8.
    std::unique_ptr<CAlarmConfig> Model(int type) {
        auto m = std::make_unique<CAlarmConfig>();
        m->ApplyLoggerType(type, 0);
        return m;
    }
    // Writes the text as raw bytes to profile.txt in the scratch folder and returns its path. Each
    // call uses the same name.
    std::string WriteText(const std::string& text) {
        const std::string path = dir_.File("profile.txt");
        vt_test::WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
        return path;
    }
    // Builds the view from the dialog template, then lets InitialiseDialog read the file and fill
    // step 1. The view is returned by value, and the test drives it from then on.
    static FakeDialogView Open(CAsciiImportWizardDlg& dlg) {
        FakeDialogView view = FakeDialogView::FromTemplate("ascii_profile_dlg.xrc");
        vt::InitialiseDialog(dlg, view, g_wordTable);
        return view;
    }
    // Sends the Clicked event the dialog would get from the control.
    static void Click(CAsciiImportWizardDlg& dlg, FakeDialogView& view, int control) {
        dlg.OnCommand(view, control, vt::ControlEvent::Clicked);
    }
    // The user picks one of the two format radios: the other one goes off.
    static void PickFormat(CAsciiImportWizardDlg& dlg, FakeDialogView& view, int radio) {
        // Both checks are set before the click, so the view already holds the new choice when the
        // dialog handles the command.
        view.SetCheck(CAsciiImportFormatPage::kFixedWidthRadio,
                      radio == CAsciiImportFormatPage::kFixedWidthRadio);
        view.SetCheck(CAsciiImportFormatPage::kDelimitedRadio,
                      radio == CAsciiImportFormatPage::kDelimitedRadio);
        Click(dlg, view, radio);
    }
    // Sets the selection and sends SelectionChanged, for controls whose change the dialog handles
    // at once. The column-page selections below are set without an event and still take effect
    // when Finish is clicked.
    static void Select(CAsciiImportWizardDlg& dlg, FakeDialogView& view, int control, int index) {
        view.SetSelection(control, index);
        dlg.OnCommand(view, control, vt::ControlEvent::SelectionChanged);
    }
    // Reads every cell of the formatted list: one row per item, with as many cells as there are
    // header columns.
    static std::vector<Lines> FormattedList(const FakeDialogView& view) {
        std::vector<Lines> out;
        const auto& c = view.At(CAsciiImportColumnPage::kFormattedList);
        for (int r = 0; r < static_cast<int>(c.items.size()); ++r) {
            Lines row;
            for (int col = 0; col < static_cast<int>(c.columns.size()); ++col)
                row.push_back(view.GetItemColumnText(CAsciiImportColumnPage::kFormattedList, r, col));
            out.push_back(row);
        }
        return out;
    }

    vt_test::ScratchFolder dir_;
    CWordTable words_;
};

TEST_F(AsciiWizardTest, StepOnePreviewsTheFileInFixedWidthMode) {
    auto model = Model(12);
    // The last constructor argument is the profile index the import writes to; it is the second
    // argument of the model's profile getters in later tests.
    CAsciiImportWizardDlg dlg(*model, nullptr, WriteText("time\tflow\n00:00\t1.5\n"), 0);
    FakeDialogView view = Open(dlg);
    EXPECT_EQ(dlg.CurrentStep(), CAsciiImportWizardDlg::Step::Format);
    EXPECT_EQ(view.caption, "ASCII Import - Step 1 of 2");
    EXPECT_TRUE(view.IsShown(CAsciiImportFormatPage::kPanel));
    EXPECT_FALSE(view.IsShown(CAsciiImportColumnPage::kPanel));
    EXPECT_FALSE(view.IsEnabled(CAsciiImportWizardDlg::kBackButton));
    EXPECT_TRUE(view.IsEnabled(CAsciiImportWizardDlg::kNextButton));
    EXPECT_EQ(view.GetText(CAsciiImportWizardDlg::kNextButton), "Next >>");

    // The preview: number and line, tabs shown as blanks.
    const auto& preview = view.At(CAsciiImportFormatPage::kPreviewList);
    // There are two items because the final line end starts no row.
    ASSERT_EQ(preview.items.size(), 2u);
    EXPECT_EQ(preview.items[0].text, "1");
    EXPECT_EQ(view.GetItemColumnText(CAsciiImportFormatPage::kPreviewList, 1, 1), "00:00 1.5");
    ASSERT_EQ(preview.columns.size(), 2u);
    // w is one twelfth of the list width. The row column takes 1.5 w cut to an integer and the
    // text column 10 w, so width 600 gives w 50 and columns of 75 and 500.
    const int w = view.GetControlRect(CAsciiImportFormatPage::kPreviewList).width / 12;
    EXPECT_EQ(preview.columns[0].header, "Row");
    EXPECT_EQ(preview.columns[0].width, static_cast<int>(w * 1.5));
    EXPECT_EQ(preview.columns[1].width, w * 10);
    // One start-row item per row, the first selected.
    const auto& starts = view.At(CAsciiImportFormatPage::kStartRowList);
    ASSERT_EQ(starts.items.size(), 2u);
    EXPECT_EQ(starts.items[1].text, "Row 2");
    EXPECT_EQ(starts.items[1].image, 65);
    // Selection 0 makes the first line the default start row.
    EXPECT_EQ(starts.selection, 0);
    // Fixed width: the delimiter edit is off and takes one character.
    EXPECT_TRUE(view.GetCheck(CAsciiImportFormatPage::kFixedWidthRadio));
    EXPECT_FALSE(view.IsEnabled(CAsciiImportFormatPage::kDelimiterEdit));
    // Limit 1 keeps the delimiter to a single character.
    EXPECT_EQ(view.At(CAsciiImportFormatPage::kDelimiterEdit).limit, 1);
    // Without bands? An hourly logger has two.
    EXPECT_TRUE(view.IsShown(CAsciiImportColumnPage::kBandList));
}

// Fixed width splits on blanks, and the reader has already turned the tabs into blanks, so each
// "hour<TAB>value" line gives two columns.
TEST_F(AsciiWizardTest, TabSeparatedFileImportsInFixedWidthModeIntoTheChosenBandAndDays) {
    // A title line, then 48 rows "hour<TAB>value": the second column fills two days.
    std::string text = "hour\tvalue\n";
    // Row i holds i and 100 + i followed by .25, so rows 0, 23 and 24 carry 100.25, 123.25 and
    // 124.25.
    for (int i = 0; i < 48; ++i) text += std::to_string(i) + "\t" + std::to_string(100 + i) + ".25\n";
    auto model = Model(12);
    ASSERT_EQ(model->GetProfileFamily(), kProfileHourly);
    // Profile index 3: every check below reads the profiles at that index.
    CAsciiImportWizardDlg dlg(*model, nullptr, WriteText(text), 3);
    FakeDialogView view = Open(dlg);
    // Start row index 1 skips the title line.
    Select(dlg, view, CAsciiImportFormatPage::kStartRowList, 1);
    Click(dlg, view, CAsciiImportWizardDlg::kNextButton);

    EXPECT_EQ(dlg.CurrentStep(), CAsciiImportWizardDlg::Step::Columns);
    EXPECT_EQ(view.caption, "ASCII Import - Step 2 of 2");
    EXPECT_FALSE(view.IsShown(CAsciiImportFormatPage::kPanel));
    EXPECT_TRUE(view.IsShown(CAsciiImportColumnPage::kPanel));
    EXPECT_TRUE(view.IsEnabled(CAsciiImportWizardDlg::kBackButton));
    EXPECT_EQ(view.GetText(CAsciiImportWizardDlg::kNextButton), "Finish");
    // The title line is left out of the list and of the column count.
    const auto rows = FormattedList(view);
    ASSERT_EQ(rows.size(), 48u);
    EXPECT_EQ(rows[0], (Lines{"0", "100.25"}));
    const auto& columnItems = view.At(CAsciiImportColumnPage::kColumnList).items;
    ASSERT_EQ(columnItems.size(), 2u);
    EXPECT_EQ(columnItems[1].text, "Column 2");
    // The item data is the zero-based column index, while the text counts from 1.
    EXPECT_EQ(columnItems[1].data, 1);
    const auto& headers = view.At(CAsciiImportColumnPage::kFormattedList).columns;
    const int v = view.GetControlRect(CAsciiImportColumnPage::kFormattedList).width;
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[0].header, "Column 1");
    // One twelfth of the width is kept back and the rest is split evenly, so width 600 gives (600
    // - 50) / 2 = 275 per column.
    EXPECT_EQ(headers[1].width, (v - v / 12) / 2);

    // Column 2, two days from Saturday, the upper band.
    view.SetSelection(CAsciiImportColumnPage::kColumnList, 1);
    view.SetSelection(CAsciiImportColumnPage::kLengthList, 1);
    view.SetSelection(CAsciiImportColumnPage::kFirstDayList, 5);
    view.SetSelection(CAsciiImportColumnPage::kBandList, 1);
    Click(dlg, view, CAsciiImportWizardDlg::kNextButton);
    EXPECT_EQ(view.Ended(), vt::kIdOk);
    // The first 24 values fill day 5 at slots 0 to 23, and the next 24 go on into day 6, so row 24
    // lands in slot 0 of day 6. The lower band and day 0 stay zero.
    EXPECT_FLOAT_EQ(model->GetUpperProfile(5, 3)[0], 100.25f);
    EXPECT_FLOAT_EQ(model->GetUpperProfile(5, 3)[23], 123.25f);
    EXPECT_FLOAT_EQ(model->GetUpperProfile(6, 3)[0], 124.25f);
    EXPECT_FLOAT_EQ(model->GetLowerProfile(5, 3)[0], 0.0f);
    EXPECT_FLOAT_EQ(model->GetUpperProfile(0, 3)[0], 0.0f);
}

// Delimited mode fixes the column count from the start row. "1;;2;" collapses to "1;2;", which
// gives three columns, and later rows are cut or padded to three. The five-field title row is not
// counted.
TEST_F(AsciiWizardTest, DelimitedModeCountsColumnsFromTheStartRowOnly) {
    // Row 2 (the start) has three fields, the last empty; later rows have more or fewer.
    auto model = Model(14);
    CAsciiImportWizardDlg dlg(*model, nullptr, WriteText("a;b;c;d;e\n1;;2;\n3;4;5;6\n7\n"), 0);
    FakeDialogView view = Open(dlg);
    PickFormat(dlg, view, CAsciiImportFormatPage::kDelimitedRadio);
    EXPECT_TRUE(view.IsEnabled(CAsciiImportFormatPage::kDelimiterEdit));
    // No event follows the typing, yet ";" is in effect by the time Next is clicked.
    view.Type(CAsciiImportFormatPage::kDelimiterEdit, ";");
    Select(dlg, view, CAsciiImportFormatPage::kStartRowList, 1);
    Click(dlg, view, CAsciiImportWizardDlg::kNextButton);
    EXPECT_EQ(dlg.ColumnPage().ColumnCount(), 3);
    EXPECT_EQ(FormattedList(view), (std::vector<Lines>{{"1", "2", ""}, {"3", "4", "5"}, {"7", "", ""}}));

    // Back to step 1 and fixed width again: the same lines are one column.
    Click(dlg, view, CAsciiImportWizardDlg::kBackButton);
    EXPECT_EQ(dlg.CurrentStep(), CAsciiImportWizardDlg::Step::Format);
    EXPECT_FALSE(view.IsEnabled(CAsciiImportWizardDlg::kBackButton));
    EXPECT_EQ(view.GetText(CAsciiImportWizardDlg::kNextButton), "Next >>");
    // Fixed width splits on blanks and these lines have none, so each whole line is one column.
    PickFormat(dlg, view, CAsciiImportFormatPage::kFixedWidthRadio);
    EXPECT_FALSE(view.IsEnabled(CAsciiImportFormatPage::kDelimiterEdit));
    Click(dlg, view, CAsciiImportWizardDlg::kNextButton);
    EXPECT_EQ(dlg.ColumnPage().ColumnCount(), 1);
    EXPECT_EQ(FormattedList(view).front(), Lines{"1;;2;"});
}

// Clearing the edit and then losing focus sets the delimiter to a blank, so "1 2 3" splits into
// three columns.
TEST_F(AsciiWizardTest, EmptyDelimiterReadsAsABlank) {
    auto model = Model(14);
    CAsciiImportWizardDlg dlg(*model, nullptr, WriteText("1 2 3\n"), 0);
    FakeDialogView view = Open(dlg);
    PickFormat(dlg, view, CAsciiImportFormatPage::kDelimitedRadio);
    view.Type(CAsciiImportFormatPage::kDelimiterEdit, "");
    dlg.OnCommand(view, CAsciiImportFormatPage::kDelimiterEdit, vt::ControlEvent::FocusLost);
    EXPECT_EQ(dlg.FormatPage().Delimiter(), ' ');
    Click(dlg, view, CAsciiImportWizardDlg::kNextButton);
    EXPECT_EQ(dlg.ColumnPage().ColumnCount(), 3);
}

// Type 1 is a quarter-hour logger. The band list and its label are hidden from the start, and 96
// values fill one day of band 0.
TEST_F(AsciiWizardTest, QuarterHourLoggerHidesTheBandListAndFillsItsSingleProfile) {
    std::string text;
    for (int i = 0; i < 96; ++i) text += std::to_string(i) + ".5\n";
    auto model = Model(1);
    ASSERT_EQ(model->GetProfileFamily(), kProfileQuarterHour);
    CAsciiImportWizardDlg dlg(*model, nullptr, WriteText(text), 2);
    FakeDialogView view = Open(dlg);
    EXPECT_FALSE(view.IsShown(CAsciiImportColumnPage::kBandList));
    EXPECT_FALSE(view.IsShown(CAsciiImportColumnPage::kBandLabel));
    // The start row stays 0, since the file has no title line.
    Click(dlg, view, CAsciiImportWizardDlg::kNextButton);
    view.SetSelection(CAsciiImportColumnPage::kFirstDayList, 4);
    Click(dlg, view, CAsciiImportWizardDlg::kNextButton);
    EXPECT_EQ(view.Ended(), vt::kIdOk);
    // The third argument picks the band; profile index 2 comes from the constructor.
    EXPECT_FLOAT_EQ(model->GetProfileBand(4, 2, 0)[0], 0.5f);
    EXPECT_FLOAT_EQ(model->GetProfileBand(4, 2, 0)[95], 95.5f);
}

// A missing file leaves both step-1 lists empty, and the profile values set beforehand must
// survive a refused Finish.
TEST_F(AsciiWizardTest, FileThatCannotBeOpenedGivesNothingToImportAndTheWizardStaysOpen) {
    auto model = Model(12);
    model->GetUpperProfile(0, 0)[0] = 42.0f;
    model->GetLowerProfile(0, 0)[0] = 41.0f;
    CAsciiImportWizardDlg dlg(*model, nullptr, dir_.File("missing.txt"), 0);
    FakeDialogView view = Open(dlg);
    EXPECT_TRUE(view.At(CAsciiImportFormatPage::kPreviewList).items.empty());
    EXPECT_TRUE(view.At(CAsciiImportFormatPage::kStartRowList).items.empty());
    Click(dlg, view, CAsciiImportWizardDlg::kNextButton);
    // With no rows the column count is 1, the same as for an empty line.
    EXPECT_EQ(dlg.ColumnPage().ColumnCount(), 1);
    EXPECT_TRUE(FormattedList(view).empty());
    // Finish with no rows would write zeros over the day: it is refused and nothing changes.
    Click(dlg, view, CAsciiImportWizardDlg::kNextButton);
    // Ended() holds no value while the dialog is still open.
    EXPECT_FALSE(view.Ended().has_value());
    EXPECT_EQ(model->GetLowerProfile(0, 0)[0], 41.0f);
    EXPECT_EQ(model->GetUpperProfile(0, 0)[0], 42.0f);
}

// Type 8 has no profiles: both steps can be passed, but Finish does not close the dialog.
TEST_F(AsciiWizardTest, LoggerWithoutProfilesRefusesTheImport) {
    auto model = Model(8);
    ASSERT_EQ(model->GetProfileFamily(), kProfileNone);
    CAsciiImportWizardDlg dlg(*model, nullptr, WriteText("1\n2\n"), 0);
    FakeDialogView view = Open(dlg);
    Click(dlg, view, CAsciiImportWizardDlg::kNextButton);
    Click(dlg, view, CAsciiImportWizardDlg::kNextButton);
    EXPECT_FALSE(view.Ended().has_value());
    EXPECT_EQ(dlg.CurrentStep(), CAsciiImportWizardDlg::Step::Columns);
}

}  // namespace
