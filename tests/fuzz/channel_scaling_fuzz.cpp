// Channel records and setup blocks as a logger or the logger database gives them: the channel
// table built from a setup block of any size, and every scaling, decoding and encoding over
// channel records of any bytes. Input: byte 0 the logger type, byte 1 the units setting and the
// flag, then a channel record (90 bytes) and the rest as the setup block.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>

#include "fuzz/support/sandbox.h"
#include "logger/alarm_config.h"
#include "logger/channel_table.h"
#include "logger/channel_units.h"
#include "platform/le_bytes.h"

namespace {

void Exercise(ChannelRecord* record, UnitsSetting units, float extra) {
    for (const std::int16_t raw : {std::int16_t{-32768}, std::int16_t{-1}, std::int16_t{0}, std::int16_t{1},
                                   std::int16_t{400}, std::int16_t{32767}}) {
        const float value = RawToValue(record, raw, true, units);
        std::int16_t out = 0;
        const int fits = EncodeValue(record, value, true, units, &out);
        vt_fuzz::Check(fits == kValueFits || fits == kValueDoesNotFit);
        EncodeValueScaled(record, value, 10, units, &out);
    }
    std::int16_t out = 0;
    if (EncodeValue(record, extra, true, units, &out) == kValueFits && record == nullptr)
        vt_fuzz::Check(std::fabs(extra - out) < 1.0f);
    EncodeValueScaled(record, extra, -3, units, &out);
    (void)ScaleFromDisplay(extra, extra, extra);
}

// The values a download keeps and the values the logger holds of what is typed, over a
// channel of any record: a kept value is the scaled one unless that does not encode back to its
// raw value and the kept one does.
void ExerciseHeld(const ChannelRecord& record, int type, float extra) {
    static CAlarmConfig config;
    config.ApplyLoggerType(type, 0);
    config.Image().valid = 1;
    ChannelRecord* r = config.Channels().Record(0);
    if (r == nullptr) return;
    *r = record;
    for (const std::int16_t raw :
         {std::int16_t{-32768}, std::int16_t{-7}, std::int16_t{0}, std::int16_t{77}, std::int16_t{32767}}) {
        const float scaled = config.RawToValue(0, raw);
        const float kept = config.ValueOfRaw(0, raw);
        std::int16_t out = 0;
        const bool keptEncodesBack = config.EncodeValue(0, kept, &out) == 1 && out == raw;
        vt_fuzz::Check(std::bit_cast<std::uint32_t>(kept) == std::bit_cast<std::uint32_t>(scaled) ||
                       keptEncodesBack);
    }
    for (const UploadRoad road : {UploadRoad::Serial, UploadRoad::Sms, UploadRoad::CommandFile})
        for (const HeldValueKind kind : {HeldValueKind::Level, HeldValueKind::RateOfChange,
                                         HeldValueKind::Differential, HeldValueKind::Profile})
            (void)config.HeldDisplayValue(0, kind, extra, UploadEncoding{road, 900});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 + ChannelRecord::kSize) return 0;
    const int type = data[0];
    const auto units = static_cast<UnitsSetting>(data[1] % 3);
    const int flag = (data[1] >> 2) & 1;
    ChannelRecord record;
    std::memcpy(record.bytes.data(), data + 2, ChannelRecord::kSize);
    const float extra = vt::le::F32(record.bytes, ChannelRecord::scale);
    Exercise(&record, units, extra);
    Exercise(nullptr, units, extra);
    for (const int held : {3, 14, 56}) ExerciseHeld(record, held, extra);

    const std::span<const std::uint8_t> block(data + 2 + ChannelRecord::kSize,
                                              size - 2 - ChannelRecord::kSize);
    CChannelTable table;
    table.BuildFromInfoBlock(type, data[1] >> 3, block, flag, nullptr);
    for (int i = 0; i < CChannelTable::kChannels; ++i) {
        vt_fuzz::Check(table.Name(i) != nullptr && table.Block(i) != nullptr);
        if (ChannelRecord* r = table.Record(i)) Exercise(r, units, extra);
    }
    CChannelTable copy;
    copy.CopyFrom(table);
    for (int i = 0; i < CChannelTable::kChannels; ++i)
        vt_fuzz::Check((copy.Record(i) == nullptr) == (table.Record(i) == nullptr));
    return 0;
}
