/*
 * Drives the General and Advanced settings pages from two tables of SettingRow. Each row ties a
 * control to a field of the configuration record and says how it is shown and read: check, text,
 * ranged number, fixed choice or COM port. OnInitDialog fills the controls from the current
 * record. OnOK gathers only the differences into a CConfigRewrite and writes them once every row
 * has passed, so one bad row writes nothing. The serial-devices button runs CSerialDevicesDlg;
 * when links change it sets linksChanged_ and relabels the port lists while keeping the choices
 * made so far.
 */
#include "suitelibs/suite_settings_dialog.h"

#include <charconv>

#include "platform/services.h"
#include "sharedfiles/retry_file.h"
#include "suite/checked_format.h"
#include "suite/com_port_list.h"
#include "suite/held_file_words.h"
#include "suite/word_table.h"
#include "suitelibs/config_rewrite.h"
#include "suitelibs/serial_devices_dialog.h"

namespace {

using R = SuiteConfigRecord;
using K = SettingKind;

// The units field stores the index into this list, so the order is the stored value: 0 is Metric.
constexpr const char* kUnitNames[] = {"Metric", "US gallons", "Imperial gallons"};
// These are the bounds ReadNumber enforces. A number is checked against them only when its text
// was changed.
constexpr std::int32_t kMaxWaitSeconds = 3600;
constexpr std::int32_t kMaxClockOffset = 86400;

constexpr SettingRow kGeneralRows[] = {
    {CSuiteSettingsDlg::kUnits, K::Choice, R::units, 0, 2, kUnitNames},
    {CSuiteSettingsDlg::kTimeZone, K::Text, R::timeZone},
    {CSuiteSettingsDlg::kFarsiDates, K::Check, R::farsiDates},
    {CSuiteSettingsDlg::kShortSplash, K::Check, R::shortSplash},
    {CSuiteSettingsDlg::kHelpPane, K::Check, R::helpPaneShown},
    {CSuiteSettingsDlg::kLocationsOnly, K::Check, R::locationsOnly},
};

constexpr SettingRow kAdvancedRows[] = {
    {CSuiteSettingsDlg::kDialingPrefix, K::Text, R::dialingPrefix},
    {CSuiteSettingsDlg::kCarrierWait, K::Number, R::carrierWaitSeconds, 1, kMaxWaitSeconds},
    {CSuiteSettingsDlg::kPadCallWait, K::Number, R::padCallSeconds, 1, kMaxWaitSeconds},
    {CSuiteSettingsDlg::kWaitStep, K::Number, R::waitStepSeconds, 1, kMaxWaitSeconds},
    {CSuiteSettingsDlg::kClockOffset, K::Number, R::fixedClockOffset, -kMaxClockOffset, kMaxClockOffset},
    {CSuiteSettingsDlg::kNewLoggerText, K::Text, R::newLoggerText},
    {CSuiteSettingsDlg::kClockIsLocal, K::Check, R::loggerClockIsLocal},
    {CSuiteSettingsDlg::kDstRules, K::Check, R::dstRulesOn},
    {CSuiteSettingsDlg::kPortCable, K::Port, R::portChoiceA},
    {CSuiteSettingsDlg::kPortTelephone, K::Port, R::portChoiceB},
    {CSuiteSettingsDlg::kPortLeasedLine, K::Port, R::portChoiceC},
    {CSuiteSettingsDlg::kPortRadio, K::Port, R::portChoiceG},
    {CSuiteSettingsDlg::kPortGsm, K::Port, R::portChoiceI},
};
// Each port list offers this many entries, and the entry's index is stored as a byte in its field.
constexpr int kPortCount = 32;

constexpr const char* kCaption = "Settings";

}  // namespace

void ShowSettingsError(vt::IDialogView& view, const std::string& text) {
    vt::Ui().MessageBox(view.Owner(), text, kCaption, vt::BoxIcon::Error, vt::BoxButtons::Ok);
}

// A disk-full cause gets its own worded message when a word table is loaded. Every other cause
// gets the generic text with the cause and path.
void ShowRewriteError(vt::IDialogView& view, const CConfigRewrite& rewrite, const std::string& text) {
    if (rewrite.LastCause() != kCauseDiskFull || g_wordTable == nullptr)
        return ShowSettingsError(view, WriteFailedText(text, rewrite.LastCause(), rewrite.Path()));
    ShowSettingsError(view,
                      vt::CheckedFormat(g_wordTable->GetWordString(kSettingsDiskFullWord), {rewrite.Path()}));
}

// The current record is copied, so comparisons in OnOK are against the values shown when the
// dialog was built.
CSuiteSettingsDlg::CSuiteSettingsDlg(Page page, const SuiteConfigRecord& current, std::string configPath,
                                     SerialDeviceSources ports)
    : page_(page), current_(current), configPath_(std::move(configPath)), ports_(std::move(ports)) {}

const char* CSuiteSettingsDlg::TemplateName() const {
    return page_ == Page::General ? "suitelib_general" : "suitelib_advanced";
}

std::span<const SettingRow> CSuiteSettingsDlg::Rows() const {
    if (page_ == Page::General) return kGeneralRows;
    return kAdvancedRows;
}

bool CSuiteSettingsDlg::OnInitDialog(vt::IDialogView& view) {
    for (const SettingRow& row : Rows()) {
        switch (row.kind) {
            case K::Check: view.SetCheck(row.control, current_.U8(row.field) != 0); break;
            case K::Text:
                // The limit is one less than the field size, matching the maximum that OnOK's
                // error message states.
                view.SetTextLimit(row.control, static_cast<int>(row.field.size) - 1);
                view.SetText(row.control, current_.Text(row.field));
                break;
            case K::Number: view.SetText(row.control, std::to_string(current_.I32(row.field))); break;
            case K::Choice:
                view.ClearItems(row.control);
                for (std::size_t i = 0; i < row.choices.size(); ++i)
                    view.AddItem(row.control, row.choices[i], -1, static_cast<std::intptr_t>(i));
                // A value the list does not offer shows no choice and stays unless one is made.
                view.SetSelection(row.control, current_.U8(row.field));
                break;
            case K::Port: break;  // below, all at once
        }
    }
    // An empty selection list makes every port row show its value from the record.
    FillPorts(view, {});
    return true;
}

void CSuiteSettingsDlg::FillPorts(vt::IDialogView& view, const std::vector<int>& selected) {
    const CComPortList ports(kPortCount, ComPortSources{ports_.workingFolder, ports_.sysfsRoot});
    // n counts port rows in table order, the same order OnCommand collects their selections in, so
    // selected[n] belongs to this row.
    std::size_t n = 0;
    for (const SettingRow& row : Rows()) {
        if (row.kind != K::Port) continue;
        view.ClearItems(row.control);
        for (int index = 0; index < kPortCount; ++index)
            view.AddItem(row.control, ports.ListLabel(index), -1, index);
        // A port index the list does not offer (one that ends an upload, say) shows no choice.
        view.SetSelection(row.control, n < selected.size() ? selected[n] : current_.U8(row.field));
        ++n;
    }
}

void CSuiteSettingsDlg::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    // Only a click on the serial-devices button does anything; every other command is ignored.
    if (control != kSerialDevices || event != vt::ControlEvent::Clicked) return;
    CSerialDevicesDlg devices(ports_);
    vt::Ui().RunDialog(view.Owner(), devices);
    if (!devices.LinksChanged()) return;
    linksChanged_ = true;
    // The labels tell the new links; the choices made so far stay.
    std::vector<int> selected;
    for (const SettingRow& row : Rows())
        if (row.kind == K::Port) selected.push_back(view.GetSelection(row.control));
    FillPorts(view, selected);
}

bool CSuiteSettingsDlg::ReadNumber(const vt::IDialogView& view, const SettingRow& row, std::int32_t* value) {
    const std::string text = view.GetText(row.control);
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && *begin == ' ') ++begin;
    while (end > begin && end[-1] == ' ') --end;
    std::int32_t v = 0;
    const auto [stop, error] = std::from_chars(begin, end, v);
    // Only spaces are trimmed, and from_chars takes a leading '-' but not '+'. For example " 42 "
    // reads 42; "42s" fails because stop is not at end; "" fails; a value beyond int32 fails with
    // an error; "0" fails for a wait, whose minimum is 1.
    if (begin == end || error != std::errc() || stop != end || v < row.min || v > row.max) return false;
    *value = v;
    return true;
}

// The first row that fails shows a message, focuses its control and returns. The dialog stays open
// and nothing is written, because Write is never reached.
void CSuiteSettingsDlg::OnOK(vt::IDialogView& view) {
    CConfigRewrite rewrite(current_, configPath_);
    for (const SettingRow& row : Rows()) {
        switch (row.kind) {
            case K::Check: {
                const bool checked = view.GetCheck(row.control);
                if (checked != (current_.U8(row.field) != 0)) rewrite.SetU8(row.field, checked ? 1 : 0);
                break;
            }
            case K::Text: {
                const std::string text = view.GetText(row.control);
                if (text == current_.Text(row.field)) break;
                if (!rewrite.SetText(row.field, text)) {
                    ShowSettingsError(view, "The text is too long: at most " +
                                                std::to_string(row.field.size - 1) + " characters.");
                    view.SetFocus(row.control);
                    return;
                }
                break;
            }
            case K::Number: {
                // A value left as shown stays, even one outside the range the dialog offers.
                if (view.GetText(row.control) == std::to_string(current_.I32(row.field))) break;
                std::int32_t value = 0;
                if (!ReadNumber(view, row, &value)) {
                    ShowSettingsError(view, "Enter a whole number from " + std::to_string(row.min) + " to " +
                                                std::to_string(row.max) + ".");
                    view.SetFocus(row.control);
                    return;
                }
                if (value != current_.I32(row.field)) rewrite.SetI32(row.field, value);
                break;
            }
            case K::Choice:
            case K::Port: {
                const int chosen = view.GetSelection(row.control);
                // A selection of -1 means nothing is chosen, so a stored value the list does not
                // offer is kept.
                if (chosen >= 0 && chosen != current_.U8(row.field))
                    rewrite.SetU8(row.field, static_cast<std::uint8_t>(chosen));
                break;
            }
        }
    }
    // Ending with Cancel here still lets RunSettings report a change when a port link was made.
    if (!rewrite.HasChanges()) return view.EndDialog(vt::kIdCancel);
    if (!rewrite.Write()) {
        ShowRewriteError(view, rewrite, "The settings could not be written to " + configPath_ + ".");
        // A failed write also ends with Cancel, so the caller does not reload a configuration that
        // was not written.
        return view.EndDialog(vt::kIdCancel);
    }
    view.EndDialog(vt::kIdOk);
}

void CSuiteSettingsDlg::OnCancel(vt::IDialogView& view) {
    // Cancel writes nothing; any link already made is reported through LinksChanged.
    view.EndDialog(vt::kIdCancel);
}
