// The two settings dialogs of the configuration library (the general and the advanced
// settings): one logic over a table of {control, kind, configuration field}. The dialog shows
// the program's current values; on OK every number is checked, and only the fields the user
// changed are written into "corvane.cfg", in one replacement of the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "suite/dialog_logic.h"
#include "suite/serial_device_list.h"
#include "suite/suite_config_record.h"

class CConfigRewrite;

enum class SettingKind { Check, Text, Number, Choice, Port };

// One setting: the control that shows it, how it is shown and the field that holds it. A
// number is an int32 field from min to max; a choice a uint8 field whose items are the texts
// of `choices` (value = item index); a port the port index byte of a port choice, its items
// the serial ports' labels; a check a uint8 flag (1 or 0); a text a NUL-terminated field.
struct SettingRow {
    int control;
    SettingKind kind;
    ConfigField field;
    std::int32_t min = 0;
    std::int32_t max = 0;
    std::span<const char* const> choices = {};
};

class CSuiteSettingsDlg final : public vt::CDialogLogic {
public:
    enum : int {
        // General settings.
        kUnits = 2201,
        kTimeZone = 2202,
        kFarsiDates = 2203,
        kShortSplash = 2204,
        kHelpPane = 2205,
        kLocationsOnly = 2206,
        // Advanced settings.
        kDialingPrefix = 2301,
        kCarrierWait = 2302,
        kPadCallWait = 2303,
        kWaitStep = 2304,
        kClockOffset = 2305,
        kNewLoggerText = 2306,
        kClockIsLocal = 2307,
        kDstRules = 2308,
        // Serial ports of the advanced settings: one per kind of connection, and the button that
        // gives a device a COM number.
        kPortCable = 2321,
        kPortTelephone = 2322,
        kPortLeasedLine = 2323,
        kPortRadio = 2324,
        kPortGsm = 2325,
        kSerialDevices = 2326,
    };
    enum class Page { General, Advanced };

    // `current` is the program's record; `configPath` the file the changes go to; `ports` where
    // the serial ports and devices are looked up.
    CSuiteSettingsDlg(Page page, const SuiteConfigRecord& current, std::string configPath,
                      SerialDeviceSources ports = {});

    const char* TemplateName() const override;
    std::span<const SettingRow> Rows() const;

    bool OnInitDialog(vt::IDialogView& view) override;
    void OnOK(vt::IDialogView& view) override;
    void OnCancel(vt::IDialogView& view) override;
    void OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) override;

    // Whether a port's link was changed from the dialog (the port labels then change, whatever
    // the dialog's answer).
    bool LinksChanged() const { return linksChanged_; }

private:
    // Fills the port lists with the ports' labels as they are now, selecting `selected` of each
    // row in the order of Rows() (the configuration's value when empty).
    void FillPorts(vt::IDialogView& view, const std::vector<int>& selected);
    // The number a row's edit holds, when it is a whole number within the row's range.
    static bool ReadNumber(const vt::IDialogView& view, const SettingRow& row, std::int32_t* value);

    Page page_;
    const SuiteConfigRecord& current_;
    std::string configPath_;
    SerialDeviceSources ports_;
    bool linksChanged_ = false;
};

// Shows a box owned by the dialog with the library's caption.
void ShowSettingsError(vt::IDialogView& view, const std::string& text);
// Shows why a rewrite of the configuration file failed: that the disk is full (word
// kSettingsDiskFullWord of the program's own list, with the file's path), or else `text`, with a
// line naming the file when another program held it.
inline constexpr int kSettingsDiskFullWord = 2121;
void ShowRewriteError(vt::IDialogView& view, const CConfigRewrite& rewrite, const std::string& text);
