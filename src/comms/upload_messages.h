// Texts shared by the two upload sessions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "comms/upload_range_check.h"

class CAlarmConfig;
struct CommsSetup;
struct SessionRecord;

// The caption word and the two icons of both upload sessions.
inline constexpr int kUploadCaptionWord = 843;
inline constexpr int kUploadLeftIcon = 221;
inline constexpr int kUploadRightIcon = 220;

// The connection fields of the record (the defaults without one).
CommsSetup UploadSetupOf(const SessionRecord* session);

// The word of the program's word table (empty without one).
std::string UploadWord(int number);

// What an upload that ended without a link error yet wrote nothing to the logger shows: the
// choice held nothing that this logger takes (only telephones or comments for a logger whose
// settings go into its memory, or only profiles of a kind the logger has not).
inline constexpr const char* kNothingWrittenText =
    "Nothing was written to the logger: the items chosen for the upload are not kept by this logger.";
void ShowNothingWrittenMessage(void* owner);

// What an upload that ended in a link error or was aborted after a write had gone out adds to
// the link's message: the logger may hold part of the new configuration (an own word).
inline constexpr int kWordPartlyWritten = 2200;
// Shows the link's message of `linkResult` followed by kWordPartlyWritten.
void ShowPartlyWrittenMessage(void* owner, int linkResult);
// Shows the text of `word` followed by kWordPartlyWritten.
void ShowPartlyWrittenWord(void* owner, int word);

// What an upload that ended in a link error or was aborted while a check read back, after every
// write had gone out, adds to the link's message: everything was sent, the check could not
// finish, so whether the logger holds the new configuration is not known (an own word).
inline constexpr int kWordCheckCut = 2233;
void ShowCheckCutMessage(void* owner, int linkResult);

// The status line of a check step while it reads back what was written (own words).
std::string CheckStatusText(std::int32_t check);

// What an upload shows when a check still finds, after the writes were sent again, that the
// logger does not hold what was written: the logger does not hold the whole new configuration,
// and the part that differs (an own word, formatted with the part's own word).
inline constexpr int kWordNotHeld = 2219;
// The part that `writeStep` wrote, as its check `check` names it.
std::string NotHeldPartText(std::int32_t check, std::int32_t writeStep);
void ShowNotHeldMessage(void* owner, std::int32_t check, std::int32_t writeStep);

// What an upload that ends OK shows when it wrote parts that the logger's type has no request to
// read back (the profiles of channels that the binary profile read cannot name, the differential
// levels of types without a differential read): they were sent, yet nothing says the logger holds
// them. An own word, formatted with the parts' names (those of the checks in `checks`).
inline constexpr int kWordNotCheckable = 2230;
// What it shows as well when the logger keeps only a short comment, so that the long comment the
// user typed is not in it (an own word).
inline constexpr int kWordLongCommentNotKept = 2232;
// The warning at the end of an upload that ended OK with parts the logger may not hold: those
// sent that no request reads back (`checks`), and the long comment of a logger that keeps only a
// short one. Nothing is shown when there are none.
void ShowUncheckedPartsMessage(void* owner, const std::vector<std::int32_t>& checks, bool longCommentNotKept);

// The message of a failed range check, with the value and the channel's limits in display units.
std::string UploadRangeMessage(CAlarmConfig& config, const UploadRangeError& error);
