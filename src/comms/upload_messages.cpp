/*
 * Builds the texts and message boxes that the upload sessions show: the status line of each
 * read-back check, the name of a part the logger does not hold, the warning about parts sent
 * unchecked, and the message of a failed range check. Each text is a numbered word from the
 * program's word table, passed through vt::CheckedFormat when it takes a channel or entry number.
 * The Show functions hand the finished text to a box owned by `owner`. No function keeps state
 * between calls.
 */
#include "comms/upload_messages.h"

#include "comms/comms_dialog.h"
#include "comms/comms_errors.h"
#include "comms/upload_steps.h"
#include "logger/alarm_config.h"
#include "logger/session_records.h"
#include "platform/services.h"
#include "suite/checked_format.h"
#include "suite/shared_helpers.h"
#include "suite/word_table.h"

namespace {

// Status lines of the checks.
constexpr int kWordCheckTelephones = 2210;
constexpr int kWordCheckLevels = 2211;
constexpr int kWordCheckComments = 2212;
constexpr int kWordCheckEntries = 2213;
constexpr int kWordCheckDifferentials = 2214;
constexpr int kWordCheckProfiles = 2215;  // with the channel number
constexpr int kWordCheckRecords = 2216;
constexpr int kWordCheckAreas = 2217;
constexpr int kWordCheckFlag = 2218;
// The parts a check finds the logger does not hold.
constexpr int kWordPartTelephones = 2220;
constexpr int kWordPartLevels = 2221;
constexpr int kWordPartComments = 2222;
constexpr int kWordPartEntries = 2223;
constexpr int kWordPartDifferentials = 2224;
constexpr int kWordPartProfiles = 2225;      // with the channel number
constexpr int kWordPartProfileRange = 2231;  // with the first and the last channel number
constexpr int kWordPartRecords = 2226;
constexpr int kWordPartArea = 2227;  // with the alarm entry's number
constexpr int kWordPartFlag = 2228;
constexpr int kWordPartExceedances = 2229;

}  // namespace

// Every word in this file comes through here, so without a word table each status line and message
// part comes out empty.
std::string UploadWord(int number) {
    return g_wordTable ? g_wordTable->GetWordString(number) : std::string();
}

CommsSetup UploadSetupOf(const SessionRecord* session) {
    return session ? CommsSetupFromSession(*session) : CommsSetup{};
}

void ShowNothingWrittenMessage(void* owner) {
    ShowErrorBox(owner, "%s", kNothingWrittenText);
}

void ShowPartlyWrittenMessage(void* owner, int linkResult) {
    ShowPartlyWrittenWord(owner, LinkResultWord(linkResult));
}

// The link's or the given word's message comes first, then a blank line, then the note that the
// logger may hold part of the new configuration.
void ShowPartlyWrittenWord(void* owner, int word) {
    const std::string text =
        vt::CheckedFormat(UploadWord(word), {}) + "\n\n" + UploadWord(kWordPartlyWritten);
    ShowErrorBox(owner, "%s", text.c_str());
}

void ShowCheckCutMessage(void* owner, int linkResult) {
    const std::string text =
        vt::CheckedFormat(UploadWord(LinkResultWord(linkResult)), {}) + "\n\n" + UploadWord(kWordCheckCut);
    ShowErrorBox(owner, "%s", text.c_str());
}

std::string CheckStatusText(std::int32_t check) {
    // The profile checks take a range of step codes, one per channel, so they are tested before
    // the switch, which can only match single codes. The channel is shown counting from 1.
    if (check >= STEP_CHECK_PROFILES && check <= STEP_CHECK_PROFILES_LAST)
        return vt::CheckedFormat(UploadWord(kWordCheckProfiles), {ProfileCheckChannel(check) + 1});
    switch (check) {
        case STEP_CHECK_TELEPHONES: return UploadWord(kWordCheckTelephones);
        case STEP_CHECK_LEVELS: return UploadWord(kWordCheckLevels);
        case STEP_CHECK_COMMENTS: return UploadWord(kWordCheckComments);
        case STEP_CHECK_ENTRIES: return UploadWord(kWordCheckEntries);
        case STEP_CHECK_DIFFERENTIALS: return UploadWord(kWordCheckDifferentials);
        case STEP_MEMORY_CHECK_RECORDS: return UploadWord(kWordCheckRecords);
        case STEP_MEMORY_CHECK_AREAS: return UploadWord(kWordCheckAreas);
        case STEP_MEMORY_CHECK_FLAG: return UploadWord(kWordCheckFlag);
        // A code outside these has no status line: the caller gets an empty string.
        default: return {};
    }
}

std::string NotHeldPartText(std::int32_t check, std::int32_t writeStep) {
    if (check >= STEP_CHECK_PROFILES && check <= STEP_CHECK_PROFILES_LAST)
        return vt::CheckedFormat(UploadWord(kWordPartProfiles), {ProfileCheckChannel(check) + 1});
    switch (check) {
        case STEP_CHECK_TELEPHONES: return UploadWord(kWordPartTelephones);
        case STEP_CHECK_LEVELS:
            // The level records hold the exceedance settings too.
            return UploadWord(writeStep == STEP_UPLOAD_EXCEEDANCES ? kWordPartExceedances : kWordPartLevels);
        case STEP_CHECK_COMMENTS: return UploadWord(kWordPartComments);
        case STEP_CHECK_ENTRIES: return UploadWord(kWordPartEntries);
        case STEP_CHECK_DIFFERENTIALS: return UploadWord(kWordPartDifferentials);
        case STEP_MEMORY_CHECK_RECORDS: return UploadWord(kWordPartRecords);
        case STEP_MEMORY_CHECK_AREAS:
            // Two write steps go to each alarm entry's area: offsets 0 and 1 from
            // STEP_MEMORY_AREA_FIRST give entry 1, offsets 2 and 3 give entry 2.
            return vt::CheckedFormat(UploadWord(kWordPartArea),
                                     {(writeStep - STEP_MEMORY_AREA_FIRST) / 2 + 1});
        case STEP_MEMORY_CHECK_FLAG: return UploadWord(kWordPartFlag);
        default: return {};
    }
}

void ShowNotHeldMessage(void* owner, std::int32_t check, std::int32_t writeStep) {
    const std::string text = vt::CheckedFormat(UploadWord(kWordNotHeld), {NotHeldPartText(check, writeStep)});
    ShowErrorBox(owner, "%s", text.c_str());
}

void ShowUncheckedPartsMessage(void* owner, const std::vector<std::int32_t>& checks,
                               bool longCommentNotKept) {
    const auto profile = [](std::int32_t check) {
        return check >= STEP_CHECK_PROFILES && check <= STEP_CHECK_PROFILES_LAST;
    };
    std::string parts;
    // `i` jumps to `end`, so each code is named once. Example: the codes P, P+1 and P+2 (P =
    // STEP_CHECK_PROFILES) followed by the telephone check give end = 3 on the first pass. That
    // run becomes one range part, and the telephone word follows on its own.
    for (std::size_t i = 0; i < checks.size();) {
        // A run of the profiles of channels one after another is named as one range.
        std::size_t end = i + 1;
        while (profile(checks[i]) && end < checks.size() && profile(checks[end]) &&
               checks[end] == checks[end - 1] + 1)
            ++end;
        const std::string part = end - i > 1 ? vt::CheckedFormat(UploadWord(kWordPartProfileRange),
                                                                 {ProfileCheckChannel(checks[i]) + 1,
                                                                  ProfileCheckChannel(checks[end - 1]) + 1})
                                             : NotHeldPartText(checks[i], 0);
        parts += (parts.empty() ? "" : ", ") + part;
        i = end;
    }
    // The separators are added only between texts that are already present. When there are no
    // unchecked parts and the long comment was kept, no box appears at all.
    std::string text =
        parts.empty() ? std::string() : vt::CheckedFormat(UploadWord(kWordNotCheckable), {parts});
    if (longCommentNotKept) text += (text.empty() ? "" : "\n\n") + UploadWord(kWordLongCommentNotKept);
    if (text.empty()) return;
    vt::Ui().MessageBox(owner, text, UploadWord(kUploadCaptionWord), vt::BoxIcon::Warning,
                        vt::BoxButtons::Ok);
}

std::string UploadRangeMessage(CAlarmConfig& config, const UploadRangeError& error) {
    RangeFailure f;
    // A level or differential level of the binary settings frame reads as a level.
    f.step = error.step == STEP_UPLOAD_BINARY_SETTINGS ? STEP_UPLOAD_LEVELS : error.step;
    f.channel = error.channel;
    f.dayType = error.dayType;
    // The failed value and the channel's limits all go through ToDisplayUnits, so the message
    // shows them in the units the user sees.
    f.value = config.ToDisplayUnits(error.channel, error.value);
    // -32768 and 32767 are the ends of the logger's signed 16-bit raw range. They are turned into
    // engineering values and then into display units to give the channel's lowest and highest
    // value.
    f.lowest = config.ToDisplayUnits(error.channel, config.RawToValue(error.channel, -32768));
    f.highest = config.ToDisplayUnits(error.channel, config.RawToValue(error.channel, 32767));
    return FormatRangeErrorMessage(f);
}
