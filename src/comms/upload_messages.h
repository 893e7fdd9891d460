// Texts shared by the two upload sessions.
#pragma once

#include <string>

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

// The message of a failed range check, with the value and the channel's limits in display units.
std::string UploadRangeMessage(CAlarmConfig& config, const UploadRangeError& error);
