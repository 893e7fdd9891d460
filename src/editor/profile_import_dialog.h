// Dialog 213: builds a channel's day-type profiles from the suite's logged data of a site. The
// user names the data set (usually by selecting it in the suite's data viewer, which leaves its
// selection in "profile.exp" of the data folder), the first day and the number of days; OK has
// the model import them. For the loggers whose profiles have a lower and an upper band, the
// range of the imported values is then shown and the bands can be moved apart (dialog 259).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "editor/date_pickers.h"
#include "platform/process.h"
#include "suite/dialog_logic.h"

class CAlarmConfig;

// The data viewer's program and the argument that opens it for choosing profile data.
inline constexpr const char* kDataViewerProgram = "glimor.exe";
inline constexpr const char* kDataViewerProfileArgument = "11";

// The first second of the day that holds `seconds`, or of the next one when `seconds` is not
// itself a midnight.
std::int64_t NextMidnight(std::int64_t seconds);

// The range of a band's values over `days` day types from `first` on ((first + k) mod 7), each
// of `points` values; no value when there are none.
struct ValueRange {
    float minimum = 0.0f;
    float maximum = 0.0f;
};
std::optional<ValueRange> LowerBandRange(CAlarmConfig& model, int channel, int first, int days, int points);

class CDataProfileImportDlg final : public vt::CDialogLogic {
public:
    enum : int {
        kStartPicker = 1071,
        kLengthList = 1072,
        kFirstDayList = 1073,
        kIdentityEdit = 1075,
        kFileNameEdit = 1067,
        kViewerButton = 1015,
        kLoadButton = 1074,
    };
    static constexpr int kCaptionWord = 970;
    static constexpr int kLengthWord = 854;
    // Messages of the program's own word list.
    static constexpr int kNothingImportedWord = 2003;
    static constexpr int kUnreadableDataWord = 2000;
    static constexpr int kNoViewerWord = 2002;
    static constexpr int kMaxDays = 7;
    static constexpr std::size_t kIdentityChars = 18;
    static constexpr std::size_t kFileNameChars = 48;
    static constexpr std::size_t kSelectionIdentityChars = 7;
    static constexpr std::size_t kSelectionFileNameChars = 12;

    // Makes the picker of the start date for a view (the wx dialogs bind their picker control);
    // without one the dialog keeps the date in a picker of its own.
    using PickerFactory = std::function<std::unique_ptr<editor::IDateTimePicker>(vt::IDialogView&, int)>;

    CDataProfileImportDlg(CAlarmConfig& model, const CTypeImageList* images, int channel);

    const char* TemplateName() const override { return "dialog213"; }
    std::span<const vt::ControlWord> ControlWords() const override;
    const CTypeImageList* ItemImages(int control) const override;

    // The data folder of "profile.exp" and the site folders (null: the configuration's).
    void SetDataFolder(const char* dataFolder);
    // How the viewer is started and the folder it is found in (default: the real starter and
    // the configuration's working folder).
    void SetViewerStarter(vt::IProcessStarter& starter, std::string folder);
    void SetPickerFactory(PickerFactory factory) { pickerFactory_ = std::move(factory); }

    // Runs the dialog modally over `owner`; IDOK (1) when the model changed, else IDCANCEL (2).
    int DoModal(void* owner);

    bool OnInitDialog(vt::IDialogView& view) override;
    void OnOK(vt::IDialogView& view) override;
    void OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) override;

    // Starts the viewer, or says that the suite has none.
    void OnStartViewer(vt::IDialogView& view);
    // Takes the viewer's selection into the controls; false when there is none.
    bool LoadSelection(vt::IDialogView& view);

private:
    // Widens the bands of the imported day types when the user asks for it (dialog 259).
    void OfferOffsets(vt::IDialogView& view, int first, int days, int points);
    const char* DataFolder() const { return hasDataFolder_ ? dataFolder_.c_str() : nullptr; }
    std::string ViewerFolder() const;
    // The viewer program in its folder, or empty when the suite has none.
    std::string ViewerProgram() const;
    void TellNoViewer(vt::IDialogView& view);

    CAlarmConfig& model_;
    const CTypeImageList* images_;
    int channel_;
    std::string dataFolder_;
    bool hasDataFolder_ = false;
    vt::IProcessStarter* starter_ = nullptr;
    std::string viewerFolder_;
    bool hasViewerFolder_ = false;
    PickerFactory pickerFactory_;
    std::unique_ptr<editor::IDateTimePicker> picker_;
};
