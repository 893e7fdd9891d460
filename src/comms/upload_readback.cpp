#include "comms/upload_readback.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "comms/alarm_settings_blocks.h"
#include "comms/upload_messages.h"
#include "comms/upload_steps.h"
#include "logger/alarm_config.h"

namespace {

constexpr std::size_t kLevelRecord = CAlarmConfig::kLevelRecordSize;
constexpr std::size_t kChannelEntry = 7;  // level and exceedance blocks: the channel, six bytes
constexpr std::size_t kBehindLevels = 6;  // in a level record, what follows the three levels
constexpr std::size_t kSlotBytes = TelephoneSlot::kSize;
constexpr std::size_t kSlotsPerBlock = 8;
constexpr std::size_t kRecordBytes = kBinaryRecordLength;
constexpr std::size_t kQuarterHourHead = 9;
constexpr std::size_t kQuarterHourDay = QuarterHourProfiles::kPoints * sizeof(std::int16_t);
constexpr std::size_t kPacketHead = 3;
constexpr std::size_t kHourlyDay = HourlyProfiles::kPerDayType * sizeof(std::int16_t);

std::vector<std::uint8_t> Slice(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t count) {
    if (from >= bytes.size()) return {};
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(from);
    return {first, first + static_cast<std::ptrdiff_t>(std::min(count, bytes.size() - from))};
}

// The channel entries of a level or exceedance block, up to its end byte: each channel's
// six bytes at `offset` in its level record.
std::vector<HeldBytes> ChannelEntriesHeld(std::span<const std::uint8_t> block, std::size_t offset) {
    std::vector<HeldBytes> held;
    for (std::size_t at = 1; at + kChannelEntry <= block.size() && block[at] != kBlockEndByte;
         at += kChannelEntry) {
        const std::size_t channel = block[at] - 1u;
        held.push_back({channel * kLevelRecord + offset, Slice(block, at + 1, kChannelEntry - 1)});
    }
    return held;
}

// Whether `read` (whose first byte stands for `base`) holds the bytes of the expectation.
bool Holds(const Expectation& e, std::span<const std::uint8_t> read, std::size_t base,
           const CAlarmConfig& model) {
    for (const HeldBytes& p : e.pieces) {
        if (p.at < base || p.at - base + p.bytes.size() > read.size()) return false;
        if (!std::equal(p.bytes.begin(), p.bytes.end(),
                        read.begin() + static_cast<std::ptrdiff_t>(p.at - base)))
            return false;
    }
    if (e.entryBlock.empty()) return true;
    // The table read back, put in the place of the entries of a copy of the configuration,
    // makes the block again as the upload made it.
    if (read.size() < CAlarmConfig::kAlarmTableSize) return false;
    auto scratch = std::make_unique<CAlarmConfig>();
    scratch->CopyFrom(model);
    for (int i = 0; i < CAlarmConfig::kEntries; ++i) {
        auto& bytes = scratch->GetAlarmEntry(i)->bytes;
        std::copy_n(read.begin() + static_cast<std::ptrdiff_t>(i * AlarmEntry::kSize), AlarmEntry::kSize,
                    bytes.begin());
    }
    SettingsBytes rebuilt;
    BuildAlarmEntryBlock(*scratch, BlockTarget::Serial, false, rebuilt);
    return rebuilt == e.entryBlock;
}

}  // namespace

void CUploadReadBack::Sent(SentWrite write) {
    const auto same = std::find_if(writes_.begin(), writes_.end(),
                                   [&](const SentWrite& w) { return w.step == write.step; });
    if (same != writes_.end())
        *same = std::move(write);
    else
        writes_.push_back(std::move(write));
}

bool CUploadReadBack::Checks(std::int32_t check) const {
    return std::any_of(writes_.begin(), writes_.end(), [check](const SentWrite& w) {
        return std::any_of(w.expected.begin(), w.expected.end(),
                           [check](const Expectation& e) { return e.check == check; });
    });
}

std::pair<std::uint32_t, std::uint32_t> CUploadReadBack::WrittenRange(std::int32_t check) const {
    std::uint32_t first = std::numeric_limits<std::uint32_t>::max(), end = 0;
    for (const SentWrite& w : writes_)
        for (const Expectation& e : w.expected) {
            if (e.check != check) continue;
            first = std::min(first, w.address);
            end = std::max(end, w.address + static_cast<std::uint32_t>(w.bytes.size()));
        }
    if (first >= end) return {0, 0};
    return {first, end};
}

const SentWrite* CUploadReadBack::PendingRewrite() const {
    return rewrites_.empty() ? nullptr : &writes_[rewrites_.front()];
}

void CUploadReadBack::RewriteSent() {
    if (!rewrites_.empty()) rewrites_.erase(rewrites_.begin());
}

CUploadReadBack::Verdict CUploadReadBack::Compare(std::int32_t check,
                                                  std::optional<std::span<const std::uint8_t>> read,
                                                  std::size_t base, const CAlarmConfig& model) {
    std::vector<std::size_t> differing;
    for (std::size_t i = 0; i < writes_.size(); ++i) {
        for (const Expectation& e : writes_[i].expected) {
            if (e.check != check || (read && Holds(e, *read, base, model))) continue;
            differing.push_back(i);
            break;
        }
    }
    if (differing.empty()) {
        repeats_.erase(check);
        return Verdict::kHeld;
    }
    int& repeats = repeats_[check];
    if (repeats >= kUploadRepeatLimit) {
        notHeldStep_ = writes_[differing.front()].step;
        return Verdict::kNotHeld;
    }
    ++repeats;
    rewrites_ = std::move(differing);
    return Verdict::kWriteAgain;
}

void CUploadCheckFlow::RequestEnded(bool wentOut) {
    std::optional<SentWrite> write = std::exchange(pending_, std::nullopt);
    if (wentOut && write) readBack_.Sent(std::move(*write));
}

int CUploadCheckFlow::Issue(std::int32_t check, const std::function<int(const SentWrite&)>& sendAgain,
                            const std::function<int()>& startRead) {
    rewriting_ = false;
    Forget();
    if (const SentWrite* write = readBack_.PendingRewrite()) {
        // The logger does not hold this write: it goes out again as it went before.
        rewriting_ = true;
        return sendAgain(*write);
    }
    if (!readBack_.Checks(check)) return -1;
    if (startRead() >= 0) return 0;
    // A part that the logger's type cannot be asked for is not read back; the user is told that
    // it was sent unchecked.
    notCheckable_.push_back(check);
    return -1;
}

CUploadCheckFlow::Next CUploadCheckFlow::OnReply(std::int32_t check,
                                                 const std::function<std::optional<CheckRead>()>& read,
                                                 const CAlarmConfig& model) {
    // A write sent again: the same check runs once more, to send the next or to read back.
    if (std::exchange(rewriting_, false)) {
        readBack_.RewriteSent();
        return Next::kRunAgain;
    }
    const std::optional<CheckRead> got = read();
    std::optional<std::span<const std::uint8_t>> bytes;
    if (got) bytes = std::span<const std::uint8_t>(got->bytes);
    switch (readBack_.Compare(check, bytes, got ? got->base : 0, model)) {
        case CUploadReadBack::Verdict::kHeld: return Next::kGoOn;
        case CUploadReadBack::Verdict::kWriteAgain: return Next::kRunAgain;
        case CUploadReadBack::Verdict::kNotHeld: break;
    }
    notHeldCheck_ = check;
    return Next::kNotHeld;
}

void CUploadCheckFlow::Failed(bool writesAhead) {
    // A write sent again that failed may have left part of it in the logger.
    cutAfterEveryWrite_ = !rewriting_ && !writesAhead;
}

bool CUploadCheckFlow::ReportError(void* owner, int result, bool writeStarted) const {
    if (result == kUploadErrorNotHeld) {
        ShowNotHeldMessage(owner, notHeldCheck_, readBack_.NotHeldStep());
        return true;
    }
    // A link error gets the link's message; after a write, with what is known of the logger.
    if (result == 0 || !writeStarted) return false;
    if (cutAfterEveryWrite_)
        ShowCheckCutMessage(owner, result);
    else
        ShowPartlyWrittenMessage(owner, result);
    return true;
}

std::vector<HeldBytes> TelephoneSlotsHeld(std::span<const std::uint8_t> block) {
    // Narrow entries: the slot number and the slot; wide ones end with a zero as well.
    std::vector<HeldBytes> held;
    if (block.size() < 2) return held;
    const std::size_t entry = (block.size() - 2) / kSlotsPerBlock;
    for (std::size_t at = 1; at + entry < block.size(); at += entry)
        held.push_back({(block[at] - 1u) * kSlotBytes, Slice(block, at + 1, kSlotBytes)});
    return held;
}

std::vector<HeldBytes> LevelsHeld(std::span<const std::uint8_t> block) {
    return ChannelEntriesHeld(block, 0);
}

std::vector<HeldBytes> ExceedancesHeld(std::span<const std::uint8_t> block) {
    return ChannelEntriesHeld(block, kBehindLevels);
}

std::vector<HeldBytes> RatesOfChangeHeld(std::span<const std::uint8_t> records) {
    std::vector<HeldBytes> held;
    for (std::size_t at = 0; at + kRecordBytes <= records.size(); at += kRecordBytes)
        held.push_back({records[at + 1] * kLevelRecord + kBehindLevels, Slice(records, at + 2, 2)});
    return held;
}

std::vector<HeldBytes> DifferentialsHeld(std::span<const std::uint8_t> records) {
    std::vector<HeldBytes> held;
    for (std::size_t at = 0; at + kRecordBytes <= records.size(); at += kRecordBytes)
        held.push_back({records[at + 1] * sizeof(std::int16_t), Slice(records, at + 2, 2)});
    return held;
}

std::vector<HeldBytes> CommentHeld(std::span<const std::uint8_t> block, std::size_t at) {
    return {{at, Slice(block, 1, block.size() - 1)}};
}

std::vector<HeldBytes> QuarterHourDayHeld(std::span<const std::uint8_t> block) {
    if (block.size() < kQuarterHourHead + kQuarterHourDay) return {};
    return {{(block[2] - 1u) * kQuarterHourDay, Slice(block, kQuarterHourHead, kQuarterHourDay)}};
}

std::vector<HeldBytes> ProfilePacketHeld(std::span<const std::uint8_t> packet) {
    std::vector<HeldBytes> held;
    if (packet.size() < kPacketHead + kHourlyDay) return held;
    for (std::size_t d = 0; d < static_cast<std::size_t>(kDayTypes); ++d)
        if (packet[2] & (1u << d)) held.push_back({d * kHourlyDay, Slice(packet, kPacketHead, kHourlyDay)});
    return held;
}
