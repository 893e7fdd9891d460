#include "remote/remote_program_compose.h"

#include <algorithm>
#include <string_view>

#include "comms/alarm_settings_blocks.h"
#include "comms/upload_steps.h"
#include "link/command_block.h"
#include "logger/alarm_config.h"

namespace {

// Types 14 and 15 hold the eight-point areas of their first six entries.
constexpr int kEightPointEntries = 6;
constexpr int kMemoryTypeA = 14;
constexpr int kMemoryTypeB = 15;

bool IsMemoryLogger(const CAlarmConfig& model) {
    const int type = model.GetLoggerType();
    return type == kMemoryTypeA || type == kMemoryTypeB;
}

int ChannelCount(const CAlarmConfig& model) {
    return model.Image().ChannelCount();
}

bool NarrowChannels(const CAlarmConfig& model) {
    return UsesNarrowChannelField(model.GetLoggerType(), &model.Image()) != 0;
}

// Every profile packet of the profile choice, in channel and group order; none when a value
// does not fit.
std::optional<std::vector<ProfilePacket>> ProfilePackets(CAlarmConfig& model, const UploadOptions& options) {
    std::vector<ProfilePacket> packets;
    if (!options.profiles) return packets;
    const std::vector<int> channels = ProfileChannels(options.profileChoice, ChannelCount(model));
    if (CollectProfilePackets(model, channels, packets) < 0) return std::nullopt;
    return packets;
}

// A block built by one of the settings builders; none when a value does not fit it.
using Piece = std::optional<CommandBytes>;
template <typename Build>
Piece Built(Build build) {
    SettingsBytes bytes;
    if (build(bytes) < 0) return std::nullopt;
    return bytes;
}

// Appends a piece that was built; false when it was not or does not fit.
bool Put(CommandBuffer& buffer, const Piece& piece) {
    return piece && buffer.Append(*piece);
}

// A slot's number as the telephone page shows it holds something to dial.
bool HoldsNumber(std::string_view number) {
    return number.find_first_not_of(' ') != std::string_view::npos;
}

// The slots each telephone block holds, from slot 1.
constexpr int kShortBlockSlots = 3;
constexpr int kWideBlockSlots = 8;

Piece TelephonesShort(const CAlarmConfig& model) {
    return Built(
        [&](SettingsBytes& out) { return BuildTelephoneBlock(model, TelephoneLayout::Short, 0, out); });
}
Piece TelephonesWide(const CAlarmConfig& model) {
    return Built(
        [&](SettingsBytes& out) { return BuildTelephoneBlock(model, TelephoneLayout::Wide, 0, out); });
}
Piece Levels(CAlarmConfig& model, int sampleRate) {
    return Built([&](SettingsBytes& out) {
        return BuildRemoteLevelBlock(model, ChannelCount(model), sampleRate, out);
    });
}
Piece Entries(CAlarmConfig& model) {
    return Built(
        [&](SettingsBytes& out) { return BuildAlarmEntryBlock(model, BlockTarget::Remote, false, out); });
}
Piece Comment(const CAlarmConfig& model) {
    return Built([&](SettingsBytes& out) { return BuildShortCommentBlock(model, BlockTarget::Remote, out); });
}
Piece Differentials(CAlarmConfig& model) {
    return Built([&](SettingsBytes& out) { return ::AppendDifferentialRecords(model, out); });
}

CommandBytes OneMessage(std::span<const std::uint8_t> bytes) {
    CommandBuffer buffer(kSmsBufferSize);
    buffer.Append(bytes);
    return buffer.Finish();
}

}  // namespace

CommandBuffer::CommandBuffer(std::int32_t size) {
    pos_ = BeginCommandBuffer(bytes_, size);
}

bool CommandBuffer::Append(std::span<const std::uint8_t> bytes) {
    return AppendCommandBytes(bytes_, &pos_, bytes, &total_);
}

CommandBytes CommandBuffer::Finish() {
    const std::int32_t length = FinishCommandBuffer(bytes_, pos_);
    CommandBytes out(bytes_.begin(), bytes_.begin() + (length > 0 ? length : 0));
    return out;
}

std::vector<int> ProfileChannels(int profileChoice, int channelCount) {
    std::vector<int> channels;
    if (profileChoice < 2) {
        for (int c = 0; c < channelCount && c < CAlarmConfig::kChannels; ++c) channels.push_back(c);
    } else if (profileChoice - 2 < channelCount && profileChoice - 2 < CAlarmConfig::kChannels) {
        channels.push_back(profileChoice - 2);
    }
    return channels;
}

bool QueueSettingsMessages(std::vector<CommandBytes>& messages, CAlarmConfig& model,
                           const UploadOptions& options, int sampleRate) {
    CommandBuffer buffer(kSmsBufferSize);
    bool ok = true;
    const auto queue = [&] {
        if (!buffer.Empty()) messages.push_back(buffer.Finish());
        buffer = CommandBuffer(kSmsBufferSize);
    };
    // A block that would take the message past what a request holds starts the next message.
    const auto add = [&](const Piece& block) {
        if (!block) {
            ok = false;
            return;
        }
        if (static_cast<std::size_t>(buffer.Total()) + block->size() + kCommandBlockOverhead > kSmsPayloadMax)
            queue();
        buffer.Append(*block);
    };
    if (options.telephones) add(TelephonesShort(model));
    if (options.levels) {
        add(Levels(model, sampleRate));
        if (ChannelCount(model) >= kSplitChannelCount) queue();
    }
    if (options.alarmEntries) add(Entries(model));
    if (options.comments) add(Comment(model));
    queue();
    return ok;
}

bool QueueProfileMessages(std::vector<CommandBytes>& messages, CAlarmConfig& model,
                          const UploadOptions& options) {
    const auto packets = ProfilePackets(model, options);
    if (!packets) return false;
    for (const ProfilePacket& packet : *packets) messages.push_back(OneMessage(packet));
    return true;
}

bool QueueDifferentialMessage(std::vector<CommandBytes>& messages, CAlarmConfig& model,
                              const UploadOptions& options) {
    if (!options.levels || !NarrowChannels(model)) return true;
    const Piece records = Differentials(model);
    if (!records) return false;
    messages.push_back(OneMessage(*records));
    return true;
}

std::optional<std::vector<CommandBytes>> ComposeSmsMessages(CAlarmConfig& model, const UploadOptions& options,
                                                            int sampleRate) {
    std::vector<CommandBytes> messages;
    if (!QueueSettingsMessages(messages, model, options, sampleRate) ||
        !QueueProfileMessages(messages, model, options) ||
        !QueueDifferentialMessage(messages, model, options))
        return std::nullopt;
    return messages;
}

int TelephoneSlotsSent(const CAlarmConfig& model, bool commandFile) {
    if (!commandFile) return kShortBlockSlots;
    return IsMemoryLogger(model) ? 0 : kWideBlockSlots;
}

std::vector<int> UnsentTelephoneSlots(CAlarmConfig& model, const UploadOptions& options, bool commandFile) {
    std::vector<int> unsent;
    if (!options.telephones) return unsent;
    for (int slot = TelephoneSlotsSent(model, commandFile); slot < CAlarmConfig::kSlots; ++slot)
        if (HoldsNumber(model.GetTelephoneNumber(slot))) unsent.push_back(slot);
    return unsent;
}

bool AppendSettingsBlocks(CommandBuffer& buffer, CAlarmConfig& model, const UploadOptions& options,
                          int sampleRate) {
    bool ok = true;
    const auto add = [&](const Piece& block) { ok = ok && Put(buffer, block); };
    if (options.telephones) add(TelephonesWide(model));
    if (options.levels) add(Levels(model, sampleRate));
    if (options.alarmEntries) add(Entries(model));
    if (options.comments) add(Comment(model));
    return ok;
}

bool AppendProfilePackets(CommandBuffer& buffer, CAlarmConfig& model, const UploadOptions& options) {
    const auto packets = ProfilePackets(model, options);
    if (!packets) return false;
    for (const ProfilePacket& packet : *packets)
        if (!buffer.Append(packet)) return false;
    return true;
}

bool AppendDifferentialRecords(CommandBuffer& buffer, CAlarmConfig& model, const UploadOptions& options) {
    if (!options.levels || !NarrowChannels(model)) return true;
    return Put(buffer, Differentials(model));
}

bool AppendRateRecords(CommandBuffer& buffer, CAlarmConfig& model, const UploadOptions& options) {
    if (!options.levels || !SupportsAlarmType10(model.GetLoggerType(), &model.Image())) return true;
    return Put(buffer, Built([&](SettingsBytes& out) {
                   return AppendRateOfChangeRecords(model, ChannelCount(model), out);
               }));
}

bool AppendAlarmRecords(CommandBuffer& buffer, CAlarmConfig& model, int* appended) {
    *appended = 0;
    SettingsBytes records;
    BuildMemoryAlarmRecords(model, records);
    for (std::size_t at = 0; at + kMemoryAlarmRecordLength <= records.size();
         at += kMemoryAlarmRecordLength) {
        const std::span<const std::uint8_t> record(records.data() + at, kMemoryAlarmRecordLength);
        const auto address = static_cast<std::uint32_t>(LOGGER_ALARM_RECORDS_ADDR + at);
        if (!Put(buffer,
                 Built([&](SettingsBytes& out) { return AppendMemoryWriteRecord(address, record, out); })))
            return false;
        ++*appended;
    }
    return true;
}

bool AppendEightPointAreas(CommandBuffer& buffer, CAlarmConfig& model) {
    for (int entry = 0; entry < kEightPointEntries; ++entry) {
        const std::span<const std::uint8_t> area = PrepareEightPointArea(model, entry);
        for (std::size_t day = 0; day * kEightPointDayLength < area.size(); ++day) {
            const auto address = static_cast<std::uint32_t>(
                LOGGER_PROFILE_AREAS_ADDR + entry * kEightPointAreaLength + day * kEightPointDayLength);
            const std::span<const std::uint8_t> piece =
                area.subspan(day * kEightPointDayLength, kEightPointDayLength);
            if (!Put(buffer,
                     Built([&](SettingsBytes& out) { return AppendMemoryWriteRecord(address, piece, out); })))
                return false;
        }
    }
    return true;
}

bool AppendSetupFlag(CommandBuffer& buffer) {
    return Put(buffer, Built([](SettingsBytes& out) {
                   return AppendMemoryWriteRecord(LOGGER_SETUP_FLAG_ADDR, kSetupFlagBytes, out);
               }));
}

std::optional<RangeFailure> FindRemoteRangeFailure(CAlarmConfig& model, const UploadOptions& options,
                                                   int sampleRate, bool commandFile) {
    const int channels = std::min(ChannelCount(model), static_cast<int>(CAlarmConfig::kChannels));
    // A value in display units, with the limits of the raw range in the encoding used.
    const auto failure = [&](std::int32_t step, int channel, float value, bool scaled) {
        const auto limit = [&](std::int16_t raw) {
            return model.ToDisplayUnits(channel, scaled ? model.RawToValueScaled(channel, raw, sampleRate)
                                                        : model.RawToValue(channel, raw));
        };
        RangeFailure f;
        f.step = step;
        f.channel = channel;
        f.value = model.ToDisplayUnits(channel, value);
        f.lowest = limit(-32768);
        f.highest = limit(32767);
        return f;
    };
    // The model's range record after an encoding that failed.
    const auto recorded = [&](std::int32_t step) {
        return failure(step, model.RangeFailedChannel(), model.RangeFailedValue(), false);
    };
    // A memory logger's command file holds its settings as memory records without encoded
    // values; its SMS messages hold the same blocks as every other logger's.
    if (commandFile && IsMemoryLogger(model)) return std::nullopt;
    if (options.levels) {
        // In the order EncodeAlarmLevelsFor encodes them: lower, upper, minimum night.
        for (int c = 0; c < channels; ++c) {
            const AlarmLevels& l = *model.GetAlarmLevels(c);
            for (const float value : {l.lower, l.upper, l.minimumNight}) {
                std::int16_t raw = 0;
                if (!model.EncodeValueScaled(c, value, sampleRate, &raw))
                    return failure(STEP_UPLOAD_LEVELS, c, value, true);
            }
        }
    }
    SettingsBytes scratch;
    if (options.profiles) {
        std::vector<ProfilePacket> packets;
        if (CollectProfilePackets(model, ProfileChannels(options.profileChoice, ChannelCount(model)),
                                  packets) < 0)
            return recorded(STEP_UPLOAD_BINARY_PROFILES);
    }
    if (options.levels && NarrowChannels(model)) {
        model.ResetRangeCheck();
        if (::AppendDifferentialRecords(model, scratch) < 0) return recorded(STEP_UPLOAD_LEVELS);
    }
    if (commandFile && options.levels && SupportsAlarmType10(model.GetLoggerType(), &model.Image())) {
        model.ResetRangeCheck();
        if (AppendRateOfChangeRecords(model, ChannelCount(model), scratch) < 0)
            return recorded(STEP_UPLOAD_LEVELS);
    }
    return std::nullopt;
}

std::optional<CommandBytes> ComposeCommandBuffer(CAlarmConfig& model, const UploadOptions& options,
                                                 int sampleRate) {
    CommandBuffer buffer(kInternetBufferSize);
    bool ok = true;
    if (!IsMemoryLogger(model)) {
        ok = AppendSettingsBlocks(buffer, model, options, sampleRate) &&
             AppendProfilePackets(buffer, model, options) &&
             AppendDifferentialRecords(buffer, model, options) && AppendRateRecords(buffer, model, options);
    } else if (options.levels || options.alarmEntries) {
        int appended = 0;
        ok = AppendAlarmRecords(buffer, model, &appended);
        if (ok && appended > 0) ok = AppendEightPointAreas(buffer, model) && AppendSetupFlag(buffer);
    }
    if (!ok) return std::nullopt;
    return buffer.Finish();
}
