// What remote programming sends, composed from the alarm configuration and the upload
// options: the SMS messages for the polling program, and the one command buffer of a command
// file. Each message and the buffer are whole command blocks (lead byte, command bytes,
// terminator, check byte) holding the alarm-settings blocks in their remote forms.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "comms/comms_errors.h"
#include "logger/session_records.h"

class CAlarmConfig;

inline constexpr std::int32_t kSmsBufferSize = 2500;
inline constexpr std::int32_t kInternetBufferSize = 5000;
// The payload the request file holds: a message must fit it whole, since a cut message loses
// its terminator and check byte.
inline constexpr std::size_t kSmsPayloadMax = 140;
// From this many channels the settings go as two messages, the levels closing the first.
inline constexpr int kSplitChannelCount = 4;

using CommandBytes = std::vector<std::uint8_t>;

// A command buffer being filled.
class CommandBuffer {
public:
    explicit CommandBuffer(std::int32_t size);
    // False, with nothing appended, when the bytes do not fit.
    bool Append(std::span<const std::uint8_t> bytes);
    bool Empty() const { return total_ == 0; }
    // Command bytes so far.
    std::int32_t Total() const { return total_; }
    // The finished block, cut to its length.
    CommandBytes Finish();

private:
    std::vector<std::uint8_t> bytes_;
    std::int32_t pos_ = 0;
    std::int32_t total_ = 0;
};

// The channels of the profile choice: 0 and 1 every channel of the logger, v from 2 the
// channel v - 2 alone (indexes from 0; none when outside the logger's channels).
std::vector<int> ProfileChannels(int profileChoice, int channelCount);

// SMS: the settings messages (telephones, levels, alarm entries, comment), one message per
// profile packet, and the message of the 16 differential levels, each appended to `messages`.
// False when a chosen block cannot be built (a value that does not fit its logger field).
bool QueueSettingsMessages(std::vector<CommandBytes>& messages, CAlarmConfig& model,
                           const UploadOptions& options, int sampleRate);
bool QueueProfileMessages(std::vector<CommandBytes>& messages, CAlarmConfig& model,
                          const UploadOptions& options);
bool QueueDifferentialMessage(std::vector<CommandBytes>& messages, CAlarmConfig& model,
                              const UploadOptions& options);
// Every SMS message in this order; none when a chosen block cannot be built, as a part of the
// settings must not go as if it were all of them.
std::optional<std::vector<CommandBytes>> ComposeSmsMessages(CAlarmConfig& model, const UploadOptions& options,
                                                            int sampleRate);

// The first chosen value that does not fit its field in the remote forms, in the order the
// messages or the command file are composed: the levels (encoded with the sample rate), the
// profile packets, the differential levels and, for a command file, the rates of change. The
// value and the channel's limits in that encoding are in display units. None when every value
// fits (a composition can then still fail, when the settings do not fit the buffer).
std::optional<RangeFailure> FindRemoteRangeFailure(CAlarmConfig& model, const UploadOptions& options,
                                                   int sampleRate, bool commandFile);

// The telephone slots a remote upload carries, counted from slot 1 (slots 1 to n): an SMS
// holds the short telephone block, a command file the wide block of the first eight slots, and
// a command file for types 14 and 15, made of their memory records, no telephone block at all.
int TelephoneSlotsSent(const CAlarmConfig& model, bool commandFile);
// The slots (from 0) that hold a number the upload leaves behind: those past the ones it
// carries. None when the options send no telephones.
std::vector<int> UnsentTelephoneSlots(CAlarmConfig& model, const UploadOptions& options, bool commandFile);

// Whether the roads carry the model's profile curves: only the hourly family has a remote form
// (the profile packets). The family is the one the editor's profile page shows for the logger,
// so no curve of another family that the model still holds goes out.
bool RemoteRoadsCarryProfiles(const CAlarmConfig& model);

// A part of what the editor shows for a logger that a remote road leaves out.
enum class LeftOutKind {
    TelephoneSlots,  // numbers in slots past those the road carries
    RatesOfChange,   // the channels' rates of change
    Profiles,        // the curves of the logger's profile family
    AlarmEntries,    // enabled entries past those the road carries
    SecondChannels,  // the second channel of enabled two-channel entries
    ChannelOptions,  // enabled entries whose channel option is off
    ShortComment,
};
struct LeftOutPart {
    LeftOutKind kind;
    std::vector<int> items;  // slots, channels or entries, counted from 0; none for the comment
    bool operator==(const LeftOutPart&) const = default;
};
// The entries a road carries, from entry 1: seven in the remote entry block, all of a memory
// logger's in its command file of memory records.
int AlarmEntriesSent(const CAlarmConfig& model, bool commandFile);
// Every part of the chosen settings that the road leaves out although the editor shows it for
// the model's logger, in the order of the upload options and the editor's pages; a part only
// when it holds something there (a number, a value other than 0, an enabled entry, a comment).
// A memory logger's profiles count as chosen: its upload options show them ticked.
std::vector<LeftOutPart> PartsLeftOut(CAlarmConfig& model, const UploadOptions& options, bool commandFile);

// Internet: the pieces of the command buffer. Each answers false when a chosen block cannot be
// built or does not fit the buffer.
bool AppendSettingsBlocks(CommandBuffer& buffer, CAlarmConfig& model, const UploadOptions& options,
                          int sampleRate);
bool AppendProfilePackets(CommandBuffer& buffer, CAlarmConfig& model, const UploadOptions& options);
bool AppendDifferentialRecords(CommandBuffer& buffer, CAlarmConfig& model, const UploadOptions& options);
bool AppendRateRecords(CommandBuffer& buffer, CAlarmConfig& model, const UploadOptions& options);
// Types 14 and 15: the alarm records (written into the model's image first); the count of
// records appended goes out.
bool AppendAlarmRecords(CommandBuffer& buffer, CAlarmConfig& model, int* appended);
bool AppendEightPointAreas(CommandBuffer& buffer, CAlarmConfig& model);
bool AppendSetupFlag(CommandBuffer& buffer);
// The whole command buffer; none when a chosen block cannot be built or the settings do not
// fit the buffer (nothing may go then, as it would program only part of what was chosen).
std::optional<CommandBytes> ComposeCommandBuffer(CAlarmConfig& model, const UploadOptions& options,
                                                 int sampleRate);
