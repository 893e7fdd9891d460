/*
 * Turns an alarm configuration model into logger command bytes for two delivery roads: a list of
 * SMS messages and a single internet command buffer. Both draw on the same settings builders,
 * wrapped as optional Pieces, and any build that fails because a value does not fit makes the
 * whole composition return none. PartsLeftOut and FindRemoteRangeFailure examine the same model
 * and options. One reports the settings a road cannot carry, the other the first value outside its
 * encoded range. CommandBuffer wraps the begin, append and finish helpers and tracks the write
 * position and the running total.
 */
#include "remote/remote_program_compose.h"

#include <algorithm>
#include <string_view>

#include "comms/alarm_settings_blocks.h"
#include "comms/upload_steps.h"
#include "link/command_block.h"
#include "logger/alarm_config.h"
#include "logger/telephone_slot_sent.h"

namespace {

// Types 14 and 15 hold the eight-point areas of their first six entries.
constexpr int kEightPointEntries = 6;
constexpr int kMemoryTypeA = 14;
constexpr int kMemoryTypeB = 15;

// Types 14 and 15 are the memory loggers, whose command buffer holds memory write records instead
// of settings blocks.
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
    // Profiles that are off, or a family other than hourly, give an empty list; only a failed
    // collection gives none.
    if (!options.profiles || !RemoteRoadsCarryProfiles(model)) return packets;
    const std::vector<int> channels = ProfileChannels(options.profileChoice, ChannelCount(model));
    if (CollectProfilePackets(model, channels, packets) < 0) return std::nullopt;
    return packets;
}

// A block built by one of the settings builders; none when a value does not fit it.
using Piece = std::optional<CommandBytes>;
template <typename Build>
Piece Built(Build build) {
    SettingsBytes bytes;
    // A negative result from the builder discards whatever it wrote.
    if (build(bytes) < 0) return std::nullopt;
    return bytes;
}

// Appends a piece that was built; false when it was not or does not fit.
bool Put(CommandBuffer& buffer, const Piece& piece) {
    // A piece that was not built is never appended, and the false result lets callers chain
    // appends with &&.
    return piece && buffer.Append(*piece);
}

// The entries the remote entry block holds, from entry 1.
constexpr int kRemoteEntryCount = 7;
// The alarm types that watch two channels.
constexpr int kTwoChannelAlarms[] = {8, 9};

bool IsTwoChannelAlarm(int type) {
    return std::find(std::begin(kTwoChannelAlarms), std::end(kTwoChannelAlarms), type) !=
           std::end(kTwoChannelAlarms);
}

// An eight-point value no record has set counts as empty, as one of 0 does.
bool HoldsValue(float v) {
    // A value of 0, or one below kUnsetProfileLimit, counts as empty.
    return v != 0.0f && !(v < kUnsetProfileLimit);
}

// Whether the channel's curves of the family hold anything.
bool HoldsCurves(CAlarmConfig& model, int family, int channel) {
    // Quarter-hour curves also count as held when either exceedance is non-zero; an unknown family
    // holds nothing.
    const auto any = [](const auto& values) { return std::any_of(values.begin(), values.end(), HoldsValue); };
    switch (family) {
        case kProfileQuarterHour: {
            const QuarterHourProfiles& q = *model.GetQuarterHourProfilesRaw(channel);
            return any(q.values) || q.lowerExceedance != 0 || q.upperExceedance != 0;
        }
        case kProfileHourly: return any(model.GetHourlyProfilesRaw(channel)->values);
        case kProfileEightPoint: return any(model.GetEightPointProfilesRaw(channel)->values);
        default: return false;
    }
}

// A slot's number as the telephone page shows it holds something to dial.
bool HoldsNumber(std::string_view number) {
    // An empty number, or one of only spaces, holds nothing.
    return number.find_first_not_of(' ') != std::string_view::npos;
}

// The slots each telephone block holds, from slot 1.
constexpr int kShortBlockSlots = 3;
constexpr int kWideBlockSlots = 8;

// A telephone block of the short or wide layout (each slot behind its number and followed by a
// zero) whose empty numbers go as slots not in use, however the model holds them.
Piece Telephones(const CAlarmConfig& model, TelephoneLayout layout) {
    Piece block = Built([&](SettingsBytes& out) { return BuildTelephoneBlock(model, layout, 0, out); });
    constexpr std::size_t kEntry = TelephoneSlot::kSize + 2;
    // Entries start at offset 1 and are kSize + 2 bytes apart, and each slot's bytes begin one
    // byte into its entry. Every slot is rewritten through TelephoneSlotToSend, and a trailing
    // part shorter than a whole entry is left as built.
    for (std::size_t at = 1; block && at + kEntry <= block->size(); at += kEntry) {
        TelephoneSlot slot;
        std::copy_n(block->begin() + static_cast<long>(at + 1), TelephoneSlot::kSize, slot.bytes.begin());
        const TelephoneSlot sent = TelephoneSlotToSend(slot);
        std::copy(sent.bytes.begin(), sent.bytes.end(), block->begin() + static_cast<long>(at + 1));
    }
    return block;
}
Piece TelephonesShort(const CAlarmConfig& model) {
    return Telephones(model, TelephoneLayout::Short);
}
Piece TelephonesWide(const CAlarmConfig& model) {
    return Telephones(model, TelephoneLayout::Wide);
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
    // Each profile packet and each differential block goes as a finished message of its own.
    CommandBuffer buffer(kSmsBufferSize);
    buffer.Append(bytes);
    return buffer.Finish();
}

}  // namespace

CommandBuffer::CommandBuffer(std::int32_t size) {
    // The start position comes from BeginCommandBuffer, which prepares bytes_ for the given size.
    pos_ = BeginCommandBuffer(bytes_, size);
}

bool CommandBuffer::Append(std::span<const std::uint8_t> bytes) {
    // AppendCommandBytes advances both pos_ and total_, and its false result means the bytes were
    // not added.
    return AppendCommandBytes(bytes_, &pos_, bytes, &total_);
}

CommandBytes CommandBuffer::Finish() {
    const std::int32_t length = FinishCommandBuffer(bytes_, pos_);
    // A non-positive finished length gives empty bytes.
    CommandBytes out(bytes_.begin(), bytes_.begin() + (length > 0 ? length : 0));
    return out;
}

std::vector<int> ProfileChannels(int profileChoice, int channelCount) {
    std::vector<int> channels;
    // A choice below 2 selects every channel up to both the count and kChannels. A choice n of 2
    // or more selects channel n - 2 only when it exists; for example, choice 4 with three channels
    // gives {2}, while choice 5 gives none.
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
    // An empty buffer never becomes a message, and a fresh buffer always follows.
    const auto queue = [&] {
        if (!buffer.Empty()) messages.push_back(buffer.Finish());
        buffer = CommandBuffer(kSmsBufferSize);
    };
    // A block that would take the message past what a request holds starts the next message.
    const auto add = [&](const Piece& block) {
        // A failed block marks the result as failed, but later blocks are still added.
        if (!block) {
            ok = false;
            return;
        }
        // The check counts the block plus its overhead against the payload limit, so a block that
        // would overflow the current message starts a new one.
        if (static_cast<std::size_t>(buffer.Total()) + block->size() + kCommandBlockOverhead > kSmsPayloadMax)
            queue();
        buffer.Append(*block);
    };
    if (options.telephones) add(TelephonesShort(model));
    if (options.levels) {
        add(Levels(model, sampleRate));
        // On loggers with at least kSplitChannelCount channels the levels end their message, so
        // the entries start a new one.
        if (ChannelCount(model) >= kSplitChannelCount) queue();
    }
    if (options.alarmEntries) add(Entries(model));
    if (options.comments) add(Comment(model));
    // This final queue sends whatever remains.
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
    // With no levels, or a logger without the narrow channel field, there is nothing to add, and
    // that counts as success.
    if (!options.levels || !NarrowChannels(model)) return true;
    const Piece records = Differentials(model);
    if (!records) return false;
    messages.push_back(OneMessage(*records));
    return true;
}

std::optional<std::vector<CommandBytes>> ComposeSmsMessages(CAlarmConfig& model, const UploadOptions& options,
                                                            int sampleRate) {
    std::vector<CommandBytes> messages;
    // The order is settings messages, profile messages, then the differential message; any failure
    // discards every message already queued.
    if (!QueueSettingsMessages(messages, model, options, sampleRate) ||
        !QueueProfileMessages(messages, model, options) ||
        !QueueDifferentialMessage(messages, model, options))
        return std::nullopt;
    return messages;
}

bool RemoteRoadsCarryProfiles(const CAlarmConfig& model) {
    return model.GetProfileFamily() == kProfileHourly;
}

int TelephoneSlotsSent(const CAlarmConfig& model, bool commandFile) {
    // An SMS carries three slots. The command file carries eight, or none for memory loggers,
    // whose command buffer holds no telephone block.
    if (!commandFile) return kShortBlockSlots;
    return IsMemoryLogger(model) ? 0 : kWideBlockSlots;
}

std::vector<int> UnsentTelephoneSlots(CAlarmConfig& model, const UploadOptions& options, bool commandFile) {
    std::vector<int> unsent;
    if (!options.telephones) return unsent;
    // For example, over SMS slots 0 to 2 are sent, so slot 5 holding "0123" is reported.
    for (int slot = TelephoneSlotsSent(model, commandFile); slot < CAlarmConfig::kSlots; ++slot)
        if (HoldsNumber(model.GetTelephoneNumber(slot))) unsent.push_back(slot);
    return unsent;
}

int AlarmEntriesSent(const CAlarmConfig& model, bool commandFile) {
    // A memory logger's command file carries every entry as alarm records; every other road
    // carries at most seven.
    if (commandFile && IsMemoryLogger(model)) return model.GetAlarmCount();
    return std::min(kRemoteEntryCount, model.GetAlarmCount());
}

std::vector<LeftOutPart> PartsLeftOut(CAlarmConfig& model, const UploadOptions& options, bool commandFile) {
    std::vector<LeftOutPart> parts;
    const auto add = [&](LeftOutKind kind, std::vector<int> items) {
        // Kinds with nothing left out add no part.
        if (!items.empty()) parts.push_back({kind, std::move(items)});
    };
    const bool memory = IsMemoryLogger(model);
    // A memory logger's command file holds its settings as memory records, and only when the
    // levels or the entries go.
    const bool memoryRecords = commandFile && memory;
    const bool recordsGo = options.levels || options.alarmEntries;
    add(LeftOutKind::TelephoneSlots, UnsentTelephoneSlots(model, options, commandFile));

    // The channels the levels page lists.
    std::vector<int> shownChannels;
    for (int c = 0; c < std::min(ChannelCount(model), static_cast<int>(CAlarmConfig::kChannels)); ++c)
        if (model.CanChannelAlarm(c)) shownChannels.push_back(c);
    // Rates of change go only in the command file, and only for memory loggers or loggers that
    // support alarm type 10.
    const bool ratesGo =
        commandFile && (memory || SupportsAlarmType10(model.GetLoggerType(), &model.Image()) != 0);
    if (options.levels && !ratesGo) {
        std::vector<int> channels;
        // Only listed channels with a non-zero rate are reported.
        for (const int c : shownChannels)
            if (*model.GetRateOfChange(c) != 0.0f) channels.push_back(c);
        add(LeftOutKind::RatesOfChange, std::move(channels));
    }

    const int family = model.GetProfileFamily();
    // Curves go when the family is hourly, or when it is eight-point in a memory logger's command
    // file that also sends alarm records; that matches the areas being written only after those
    // records.
    const bool curvesGo =
        RemoteRoadsCarryProfiles(model) || (family == kProfileEightPoint && memoryRecords && recordsGo);
    // Memory loggers are checked even with profiles off, and over the listed channels rather than
    // the profile choice.
    if ((options.profiles || memory) && family != kProfileNone && !curvesGo) {
        std::vector<int> channels;
        const std::vector<int> chosen =
            memory ? shownChannels : ProfileChannels(options.profileChoice, ChannelCount(model));
        for (const int c : chosen)
            if (HoldsCurves(model, family, c)) channels.push_back(c);
        add(LeftOutKind::Profiles, std::move(channels));
    }

    if (options.alarmEntries) {
        const int sent = AlarmEntriesSent(model, commandFile);
        std::vector<int> past, pairs, optionsOff;
        for (int i = 0; i < model.GetAlarmCount(); ++i) {
            // Disabled entries are never reported. Entries beyond the sent count are left out
            // whole, and only the entries that are sent get the per-channel checks.
            if (!model.IsAlarmEnabled(i)) continue;
            if (i >= sent) {
                past.push_back(i);
                continue;
            }
            // The remote entry block holds one channel and no channel option.
            if (memoryRecords) continue;
            // Types 8 and 9 watch two channels, so on narrow-channel loggers their second channel
            // is reported; any channel option other than 1 is reported too.
            if (NarrowChannels(model) && IsTwoChannelAlarm(model.GetAlarmType(i))) pairs.push_back(i);
            if (UsesChannelOption(model.GetLoggerType(), &model.Image()) != 0 &&
                model.GetChannelOption(i) != 1)
                optionsOff.push_back(i);
        }
        add(LeftOutKind::AlarmEntries, std::move(past));
        add(LeftOutKind::SecondChannels, std::move(pairs));
        add(LeftOutKind::ChannelOptions, std::move(optionsOff));
    }

    const char* comment = model.GetShortComment();
    // Only a memory logger's command file loses a non-empty short comment, which is reported
    // without items.
    if (options.comments && memoryRecords && comment != nullptr && comment[0] != '\0')
        parts.push_back({LeftOutKind::ShortComment, {}});
    return parts;
}

bool AppendSettingsBlocks(CommandBuffer& buffer, CAlarmConfig& model, const UploadOptions& options,
                          int sampleRate) {
    bool ok = true;
    // Once one block fails, later blocks are still built but no longer appended.
    const auto add = [&](const Piece& block) { ok = ok && Put(buffer, block); };
    // The command buffer uses the wide telephone layout, while SMS messages use the short one.
    if (options.telephones) add(TelephonesWide(model));
    if (options.levels) add(Levels(model, sampleRate));
    if (options.alarmEntries) add(Entries(model));
    if (options.comments) add(Comment(model));
    return ok;
}

bool AppendProfilePackets(CommandBuffer& buffer, CAlarmConfig& model, const UploadOptions& options) {
    const auto packets = ProfilePackets(model, options);
    if (!packets) return false;
    // The first packet that does not fit stops the whole append.
    for (const ProfilePacket& packet : *packets)
        if (!buffer.Append(packet)) return false;
    return true;
}

bool AppendDifferentialRecords(CommandBuffer& buffer, CAlarmConfig& model, const UploadOptions& options) {
    if (!options.levels || !NarrowChannels(model)) return true;
    return Put(buffer, Differentials(model));
}

bool AppendRateRecords(CommandBuffer& buffer, CAlarmConfig& model, const UploadOptions& options) {
    // Loggers without alarm type 10 support, or levels that are off, add nothing and succeed.
    if (!options.levels || !SupportsAlarmType10(model.GetLoggerType(), &model.Image())) return true;
    return Put(buffer, Built([&](SettingsBytes& out) {
                   return AppendRateOfChangeRecords(model, ChannelCount(model), out);
               }));
}

bool AppendAlarmRecords(CommandBuffer& buffer, CAlarmConfig& model, int* appended) {
    *appended = 0;
    SettingsBytes records;
    BuildMemoryAlarmRecords(model, records);
    // The records are written in fixed-length pieces at consecutive offsets from
    // LOGGER_ALARM_RECORDS_ADDR. For example, 2.5 records' worth of bytes gives two writes, at the
    // base and at base + one length; the remainder is not sent.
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
            // For example, entry 1 day 2 goes to the base address plus one area length plus two
            // day lengths.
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
    // The caller appends the setup flag after the alarm records and the areas.
    return Put(buffer, Built([](SettingsBytes& out) {
                   return AppendMemoryWriteRecord(LOGGER_SETUP_FLAG_ADDR, kSetupFlagBytes, out);
               }));
}

std::optional<RangeFailure> FindRemoteRangeFailure(CAlarmConfig& model, const UploadOptions& options,
                                                   int sampleRate, bool commandFile) {
    const int channels = std::min(ChannelCount(model), static_cast<int>(CAlarmConfig::kChannels));
    // A value in display units, with the limits of the raw range in the encoding used.
    const auto failure = [&](std::int32_t step, int channel, float value, bool scaled) {
        // The limits are raw -32768 and 32767 converted to display units, scaled by the sample
        // rate when the failing encoding was scaled.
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
        // The channel and value come from the model's record of the encoding that failed.
        return failure(step, model.RangeFailedChannel(), model.RangeFailedValue(), false);
    };
    // A memory logger's command file holds its settings as memory records without encoded
    // values; its SMS messages hold the same blocks as every other logger's.
    if (commandFile && IsMemoryLogger(model)) return std::nullopt;
    // The first level that fails to encode ends the search, checking channel by channel.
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
    // The scratch bytes are discarded; each build runs only to see whether it fails.
    SettingsBytes scratch;
    if (options.profiles && RemoteRoadsCarryProfiles(model)) {
        std::vector<ProfilePacket> packets;
        if (CollectProfilePackets(model, ProfileChannels(options.profileChoice, ChannelCount(model)),
                                  packets) < 0)
            return recorded(STEP_UPLOAD_BINARY_PROFILES);
    }
    if (options.levels && NarrowChannels(model)) {
        // The range record is reset before each build, so a failure reports the value of that
        // build.
        model.ResetRangeCheck();
        if (::AppendDifferentialRecords(model, scratch) < 0) return recorded(STEP_UPLOAD_LEVELS);
    }
    // Rate records are checked only for the command file, because SMS messages do not carry them.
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
    // Other loggers get blocks, profile packets, differential records and rate records in that
    // order, stopping at the first failure.
    if (!IsMemoryLogger(model)) {
        ok = AppendSettingsBlocks(buffer, model, options, sampleRate) &&
             AppendProfilePackets(buffer, model, options) &&
             AppendDifferentialRecords(buffer, model, options) && AppendRateRecords(buffer, model, options);
    } else if (options.levels || options.alarmEntries) {
        int appended = 0;
        ok = AppendAlarmRecords(buffer, model, &appended);
        // The eight-point areas and the setup flag follow only when at least one alarm record was
        // appended.
        if (ok && appended > 0) ok = AppendEightPointAreas(buffer, model) && AppendSetupFlag(buffer);
    }
    // A failed composition returns none rather than a partial buffer.
    if (!ok) return std::nullopt;
    return buffer.Finish();
}
