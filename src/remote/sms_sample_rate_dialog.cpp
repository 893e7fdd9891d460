/*
 * Reads the sample rate that a site's newest logged data recorded, and backs the rate dialog's
 * list with a fixed table of 23 rates. ProposedRate turns a recorded rate into one that the list
 * offers, else 15 minutes. OnInitDialog stores that proposal in rate_, and FillRates selects the
 * matching item. Each later selection change copies that item's data, its seconds, back into
 * rate_, so GetSampleRate answers the seconds of a listed entry. RateText and RateTextOf give the
 * list's wording for an index or for a number of seconds.
 */
#include "remote/sms_sample_rate_dialog.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "platform/path.h"
#include "sharedfiles/record_file.h"
#include "suite/site_folders.h"
#include "suite/suite_config.h"
#include "suite/word_table.h"

namespace {

// One list entry: its rate in seconds and the word that the list shows after its number.
struct RateEntry {
    int seconds;
    int unitWord;
};

// Ascending; entries under 60 seconds take the seconds word, those under 3600 the minutes word,
// the rest the hours word, so RateText's repeated division by 60 leaves the number that fits the
// word.
constexpr std::array<RateEntry, CSmsSampleRateDlg::kRateCount> kRates = {{
    {1, CSmsSampleRateDlg::kWordSeconds},    {2, CSmsSampleRateDlg::kWordSeconds},
    {3, CSmsSampleRateDlg::kWordSeconds},    {4, CSmsSampleRateDlg::kWordSeconds},
    {5, CSmsSampleRateDlg::kWordSeconds},    {10, CSmsSampleRateDlg::kWordSeconds},
    {15, CSmsSampleRateDlg::kWordSeconds},   {30, CSmsSampleRateDlg::kWordSeconds},
    {60, CSmsSampleRateDlg::kWordMinutes},   {120, CSmsSampleRateDlg::kWordMinutes},
    {180, CSmsSampleRateDlg::kWordMinutes},  {240, CSmsSampleRateDlg::kWordMinutes},
    {300, CSmsSampleRateDlg::kWordMinutes},  {600, CSmsSampleRateDlg::kWordMinutes},
    {900, CSmsSampleRateDlg::kWordMinutes},  {1200, CSmsSampleRateDlg::kWordMinutes},
    {1800, CSmsSampleRateDlg::kWordMinutes}, {3600, CSmsSampleRateDlg::kWordHours},
    {7200, CSmsSampleRateDlg::kWordHours},   {10800, CSmsSampleRateDlg::kWordHours},
    {21600, CSmsSampleRateDlg::kWordHours},  {43200, CSmsSampleRateDlg::kWordHours},
    {86400, CSmsSampleRateDlg::kWordHours},
}};

// The caption, the five labels kFirstLabel to kFirstLabel + 4, then OK and Cancel.
constexpr vt::ControlWord kWords[] = {
    {vt::kDialogCaption, 972},
    {CSmsSampleRateDlg::kFirstLabel, 973},
    {CSmsSampleRateDlg::kFirstLabel + 1, 974},
    {CSmsSampleRateDlg::kFirstLabel + 2, 975},
    {CSmsSampleRateDlg::kFirstLabel + 3, 976},
    {CSmsSampleRateDlg::kFirstLabel + 4, 977},
    {vt::kIdOk, 0},
    {vt::kIdCancel, 1},
};

// Logged data: the file set letter, its parts and the rate record (seconds, minutes, hours).
constexpr char kDataLetter = 'A';
// Sizes the parts array that FindNewestDataFileSet fills; a nonzero entry marks a part that
// exists.
constexpr int kDataParts = 64;
constexpr std::uint8_t kRateType = 'A';
constexpr std::uint8_t kRateTag = 31;
constexpr std::int32_t kRateSize = 3;

// Keeps at most `max` characters; a shorter text is kept whole.
std::string Cut(std::string_view text, std::size_t max) {
    return std::string(text.substr(0, max));
}

}  // namespace

std::optional<int> ReadRecordedSampleRate(const std::string& dataFolder, std::string zoneId,
                                          std::string locationId) {
    std::string folder;
    BuildSiteFolderPathIn(dataFolder, &zoneId, locationId, std::string(), folder);
    int fileNumber = 0;
    std::array<std::uint8_t, kDataParts> parts{};
    FindNewestDataFileSet(kDataLetter, folder, fileNumber, parts);
    // When no file set is found, fileNumber is left at zero or below: there is no rate.
    if (fileNumber <= 0) return std::nullopt;
    for (int p = 1; p <= kDataParts; ++p) {
        if (parts[static_cast<std::size_t>(p - 1)] == 0) continue;
        char name[32];
        // For example, file number 12 and part 3 give "A0012001.03H".
        std::snprintf(name, sizeof name, "%c%04d001.%02dH", kDataLetter, fileNumber, p);
        const std::string path = vt::path::Join(folder, name);
        std::array<std::uint8_t, kRateSize> rate{};
        RecordRequest request{kRateType, kRateTag, rate.data(), 1, kRateSize, 0, nullptr};
        CRecordFile file;
        // A part that cannot be read, or whose rate record is not exactly three bytes, is skipped
        // and the next part is tried.
        if (file.ReadRecords(path.c_str(), &request) != 0 || request.bytesRead != kRateSize) continue;
        // For example, bytes {0, 15, 0} give 0 + 15 * 60 + 0 = 900 seconds.
        const int seconds = rate[0] + rate[1] * 60 + rate[2] * 3600;
        // A rate of zero would leave the levels without a time base.
        if (seconds == 0) return std::nullopt;
        // The first readable part decides; later parts are not consulted.
        return seconds;
    }
    return std::nullopt;
}

CSmsSampleRateDlg::CSmsSampleRateDlg(std::string_view zoneId, std::string_view locationId, void*)
    : zoneId_(Cut(zoneId, kIdChars)), locationId_(Cut(locationId, kIdChars)) {}

std::span<const vt::ControlWord> CSmsSampleRateDlg::ControlWords() const {
    return kWords;
}

// Either output pointer may be null, and then only the other value is given.
bool CSmsSampleRateDlg::RateAt(int index, int* seconds, int* unitWord) {
    if (index < 0 || index >= kRateCount) return false;
    const RateEntry& e = kRates[static_cast<std::size_t>(index)];
    if (seconds) *seconds = e.seconds;
    if (unitWord) *unitWord = e.unitWord;
    return true;
}

std::string CSmsSampleRateDlg::RateText(int index) {
    int seconds = 0, unit = 0;
    if (!RateAt(index, &seconds, &unit)) return {};
    int shown = seconds;
    while (shown >= 60) shown /= 60;
    const std::string word = g_wordTable ? g_wordTable->GetWordString(unit) : std::string();
    return std::to_string(shown) + " " + word;
}

std::string CSmsSampleRateDlg::RateTextOf(int seconds) {
    for (int i = 0; i < kRateCount; ++i)
        if (kRates[static_cast<std::size_t>(i)].seconds == seconds) return RateText(i);
    // A rate outside the list, such as 450, is shown as "450" and the seconds word.
    const std::string word = g_wordTable ? g_wordTable->GetWordString(kWordSeconds) : std::string();
    return std::to_string(seconds) + " " + word;
}

bool CSmsSampleRateDlg::OnInitDialog(vt::IDialogView& view) {
    // The rate must be known before FillRates, which selects the item that matches it.
    rate_ = kDefaultRate;
    ReadCurrentRate();
    FillRates(view);
    return true;
}

int CSmsSampleRateDlg::ProposedRate(const std::string& dataFolder, std::string_view zoneId,
                                    std::string_view locationId) {
    // An empty dataFolder falls back to the configuration's; without a configuration the root
    // stays empty.
    const std::string root =
        !dataFolder.empty() ? dataFolder
                            : (g_suiteConfig ? std::string(g_suiteConfig->GetDataFolder()) : std::string());
    const std::optional<int> recorded =
        ReadRecordedSampleRate(root, Cut(zoneId, kIdChars), Cut(locationId, kIdChars));
    // A recorded rate that the list does not offer is not what the user sees.
    for (int i = 0; recorded && i < kRateCount; ++i)
        if (kRates[static_cast<std::size_t>(i)].seconds == *recorded) return *recorded;
    // For example, a recorded 450, or no recorded rate at all, gives 900.
    return kDefaultRate;
}

void CSmsSampleRateDlg::ReadCurrentRate() {
    rate_ = ProposedRate(dataFolder_, zoneId_, locationId_);
}

void CSmsSampleRateDlg::FillRates(vt::IDialogView& view) {
    view.ClearItems(kRateCombo);
    int selected = -1;
    for (int i = 0; i < kRateCount; ++i) {
        int seconds = 0;
        RateAt(i, &seconds, nullptr);
        const int item = view.AddItem(kRateCombo, RateText(i), -1, seconds);
        // An item matching rate_ wins, and the default item is taken only when no earlier item
        // matched; rate_ 60 selects the 60 item, and the later 900 item does not replace it.
        if (seconds == rate_ || (seconds == kDefaultRate && selected < 0)) selected = item;
    }
    view.SetSelection(kRateCombo, selected);
    // A recorded rate that the list does not offer is not what the user sees: the rate is
    // the selected item's.
    OnRateChanged(view);
}

void CSmsSampleRateDlg::OnRateChanged(vt::IDialogView& view) {
    const int selected = view.GetSelection(kRateCombo);
    // With no selection (-1), rate_ keeps its value.
    if (selected >= 0) rate_ = static_cast<int>(view.GetItemData(kRateCombo, selected));
}

void CSmsSampleRateDlg::OnCommand(vt::IDialogView& view, int control, vt::ControlEvent event) {
    // Only selection changes of the rate list update the rate.
    if (control == kRateCombo && event == vt::ControlEvent::SelectionChanged) OnRateChanged(view);
}
