// Dialog 217: the two-step wizard that imports a text file of numbers into a channel's
// profiles. Step 1 previews the file line by line and asks how fields are separated and at
// which line the data begins; step 2 shows the lines split into numbered columns and asks for
// the column, the number of days, the first day type and (for loggers with two bands) the band.
// Both steps are panels of the wizard's own template (214 and 216), shown one at a time, so the
// wizard's one view reaches every control.
#pragma once

#include <string>
#include <vector>

#include "suite/dialog_logic.h"

class CAlarmConfig;

// Step 1: the file's preview, the separator and the first data line.
class CAsciiImportFormatPage {
public:
    enum : int {
        kPanel = 214,
        kDelimiterEdit = 1090,
        kFileLabel = 1086,
        kStartRowList = 1089,
        kPreviewList = 1082,
        kFixedWidthRadio = 1080,
        kDelimitedRadio = 1079,
    };
    static constexpr int kRowHeaderWord = 856;
    static constexpr int kTextHeaderWord = 857;
    static constexpr int kRowItemWord = 855;

    explicit CAsciiImportFormatPage(std::string path);

    void OnInitDialog(vt::IDialogView& view);
    void OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event);
    // Takes the controls' data (the delimiter as typed, the start row as selected).
    void UpdateData(vt::IDialogView& view);

    void SetupPreview(vt::IDialogView& view);
    // Fills the preview from the file; answers the number of rows.
    int LoadPreview(vt::IDialogView& view);

    bool FixedWidth() const { return fixedWidth_; }
    char Delimiter() const { return delimiter_; }
    int StartRow() const { return startRow_; }
    // The separator the fields are split by: a blank in fixed-width mode.
    char Separator() const { return fixedWidth_ ? ' ' : delimiter_; }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    void TakeDelimiter(vt::IDialogView& view);

    std::string path_;
    bool fixedWidth_ = true;
    char delimiter_ = ' ';
    int startRow_ = 0;
    std::vector<std::string> lines_;
};

// Step 2: the split lines and the choices of the import.
class CAsciiImportColumnPage {
public:
    enum : int {
        kPanel = 216,
        kBandList = 1160,
        kBandLabel = 1161,
        kLengthList = 1091,
        kFirstDayList = 1092,
        kFileLabel = 1094,
        kColumnList = 1088,
        kFormattedList = 1087,
    };
    static constexpr int kLengthWord = 854;
    static constexpr int kColumnWord = 858;
    static constexpr int kLowerBandWord = 795;
    static constexpr int kUpperBandWord = 794;
    static constexpr int kMaxDays = 7;
    static constexpr int kColumnImage = 65;

    CAsciiImportColumnPage(std::string path, bool withBands);

    void OnInitDialog(vt::IDialogView& view);
    // Splits the step-1 lines by its separator from its start row on and shows them.
    void Prepare(vt::IDialogView& view, CAsciiImportFormatPage& format);
    // Hands the chosen column to the model; answers the model's answer (non-zero: imported).
    int Import(vt::IDialogView& view, CAlarmConfig& model, int channel);

    int ColumnCount() const { return columnCount_; }
    const std::vector<std::vector<std::string>>& Rows() const { return rows_; }

private:
    void SetupColumns(vt::IDialogView& view, int count);
    void FillFormattedList(vt::IDialogView& view, const CAsciiImportFormatPage& format);

    std::string path_;
    bool withBands_;
    char separator_ = ' ';
    int columnCount_ = 1;
    std::vector<std::vector<std::string>> rows_;
};

class CAsciiImportWizardDlg final : public vt::CDialogLogic {
public:
    enum : int {
        kBackButton = 1015,
        kNextButton = 1095,
    };
    static constexpr int kCaptionWord = 859;
    static constexpr int kNextWord = 636;
    static constexpr int kFinishWord = 638;
    static constexpr int kWeekdayImage = 65;

    enum class Step : int { None = -1, Format = 0, Columns = 1 };

    CAsciiImportWizardDlg(CAlarmConfig& model, const CTypeImageList* images, std::string path, int channel);

    const char* TemplateName() const override { return "dialog217"; }
    std::span<const vt::ControlWord> ControlWords() const override;
    const CTypeImageList* ItemImages(int control) const override;

    // Runs the wizard modally over `owner`; IDOK (1) when the model changed.
    int DoModal(void* owner);

    bool OnInitDialog(vt::IDialogView& view) override;
    void OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) override;

    void ShowStep(vt::IDialogView& view, Step step);
    Step CurrentStep() const { return step_; }
    const CAsciiImportFormatPage& FormatPage() const { return format_; }
    const CAsciiImportColumnPage& ColumnPage() const { return columns_; }

private:
    CAlarmConfig& model_;
    const CTypeImageList* images_;
    int channel_;
    Step step_ = Step::None;
    CAsciiImportFormatPage format_;
    CAsciiImportColumnPage columns_;
};
