// Dialog 249: the sample rate that remote programming encodes alarm levels with. It proposes
// the rate recorded in the site's newest logged data (or 15 minutes) and lets the user confirm
// it or pick another from a fixed list. The rate it answers is always the one its list shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "suite/dialog_logic.h"

// The rate recorded in the newest logged-data file set of the site under `dataFolder`: the
// first existing part (in ascending order) holding the rate record gives it. None when no
// part holds one; a record of all zeros is no rate.
std::optional<int> ReadRecordedSampleRate(const std::string& dataFolder, std::string zoneId,
                                          std::string locationId);

class CSmsSampleRateDlg final : public vt::CDialogLogic {
public:
    enum : int {
        kRateCombo = 1164,
        kFirstLabel = 1165,  // to 1169
        kIcon = 1170,
    };
    static constexpr int kDefaultRate = 900;
    static constexpr int kRateCount = 23;
    static constexpr std::size_t kIdChars = 7;
    // Unit words of the list.
    static constexpr int kWordSeconds = 193;
    static constexpr int kWordMinutes = 194;
    static constexpr int kWordHours = 665;

    // The ids are copied, at most 7 characters each. `parent` is not used.
    CSmsSampleRateDlg(std::string_view zoneId, std::string_view locationId, void* parent = nullptr);

    const char* TemplateName() const override { return "dialog249"; }
    std::span<const vt::ControlWord> ControlWords() const override;

    // Where the site folders are; the configuration's data folder unless set.
    void SetDataFolder(std::string folder) { dataFolder_ = std::move(folder); }

    bool OnInitDialog(vt::IDialogView& view) override;
    void OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) override;

    int GetSampleRate() const { return rate_; }
    // The rate the dialog proposes for a site: the one its newest logged data recorded when the
    // list offers it, else 15 minutes. `dataFolder` empty: the configuration's.
    static int ProposedRate(const std::string& dataFolder, std::string_view zoneId,
                            std::string_view locationId);

    // Entry `index` of the list: its seconds and its unit word. False outside 0 to 22.
    static bool RateAt(int index, int* seconds, int* unitWord);
    // "<number> <unit word>" as the list shows the entry (number: seconds divided by 60 as
    // long as they are 60 or more).
    static std::string RateText(int index);
    // The same for a rate in seconds; "<seconds> <word for seconds>" for one the list does not
    // offer.
    static std::string RateTextOf(int seconds);

private:
    void ReadCurrentRate();
    void FillRates(vt::IDialogView& view);
    void OnRateChanged(vt::IDialogView& view);

    std::string zoneId_;
    std::string locationId_;
    std::string dataFolder_;
    int rate_ = kDefaultRate;
};
