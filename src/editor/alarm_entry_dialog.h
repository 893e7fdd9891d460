// Dialog 300: one alarm entry of the editor's configuration (enabled, type, channel, for the
// two-channel types 8 and 9 the second channel and the differential level, telephone slot,
// persistence, out-of count and, for loggers whose entries carry it, the channel option).
// Every change goes at once into a copy of the editor's model that the dialog owns (the
// differential level when its edit loses the focus, or on OK); OK checks the entry and copies
// the whole copy back, Cancel drops it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "editor/shown_values.h"
#include "suite/dialog_logic.h"

class CAlarmConfig;

class CAlarmEntryDlg final : public vt::CDialogLogic {
public:
    enum : int {
        kGroup = 1137,
        kEnabledCheck = 1009,
        kTypeCombo = 1010,
        kChannelCombo = 1019,
        kSecondChannelCombo = 1020,
        kOptionCombo = 1021,
        kDifferentialLabel = 1206,
        kDifferentialEdit = 1207,
        kUnitLabel = 1208,
        kTelephoneLabel = 1141,
        kTelephoneCombo = 1011,
        kPersistenceCombo = 1012,
        kOutOfCombo = 1013,
    };
    static constexpr int kTitleWord = 933;
    static constexpr int kGroupWord = 934;
    static constexpr int kUnitsDifferWord = 1025;
    static constexpr int kSameChannelWord = 1027;
    static constexpr int kHelpContext = 3;

    // `images` (the main frame's pictures, not owned) give the combo boxes their pictures;
    // `onAccepted` is the editor's list refresh, called with the entry after OK copied it back;
    // `shown` shows the differential level as the logger will hold it.
    CAlarmEntryDlg(int entry, CAlarmConfig& editorModel, const CTypeImageList* images = nullptr,
                   std::function<void(int)> onAccepted = {}, editor::CShownValues shown = {});
    ~CAlarmEntryDlg() override;

    const char* TemplateName() const override { return "dialog300"; }
    std::span<const vt::ControlWord> ControlWords() const override;
    // Every combo box of the dialog shows pictures of the image list.
    const CTypeImageList* ItemImages(int control) const override;

    // Runs the dialog modally over `owner`; IDOK (1) when the entry was copied back.
    int DoModal(void* owner);

    bool OnInitDialog(vt::IDialogView& view) override;
    void OnOK(vt::IDialogView& view) override;
    void OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) override;

    // The dialog's own copy (what the controls have edited so far).
    const CAlarmConfig& OwnModel() const { return *own_; }
    // Texts of the unit label and the differential edit as last put into the controls.
    const std::string& UnitText() const { return unitText_; }
    const std::string& DifferentialText() const { return differentialText_; }

private:
    bool Narrow() const;
    bool CarriesOption() const;
    bool IsPairType() const;
    // The unit texts of the entry's two channels differ (compared as copies: the model answers
    // both labels in one buffer).
    bool UnitsDiffer() const;
    void FillTypes(vt::IDialogView& view);
    void FillChannels(vt::IDialogView& view, int combo, int channel);
    void UpdateChannelControls(vt::IDialogView& view);
    void UpdateDifferential(vt::IDialogView& view);
    // The level typed into the differential edit, when the text changed since it was shown or
    // last taken: stored below 999999 as the logger will hold it (and shown so when that
    // differs from the number typed), else (or when it is no number) nothing is stored.
    void TakeDifferential(vt::IDialogView& view);
    int SelectedData(const vt::IDialogView& view, int combo) const;

    int entry_;
    CAlarmConfig& editorModel_;
    const CTypeImageList* images_;
    std::unique_ptr<CAlarmConfig> own_;
    std::function<void(int)> onAccepted_;
    editor::CShownValues shown_;
    std::string unitText_;
    std::string differentialText_;
    // The differential edit's text when it was last shown or taken.
    std::string takenText_;
};
