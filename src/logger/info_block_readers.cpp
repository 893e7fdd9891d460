#include "logger/info_block_readers.h"

#include <algorithm>
#include <array>

#include "link/logger_link.h"
#include "link/logger_protocol.h"
#include "logger/logger_info.h"

namespace {

constexpr std::array<int, 5> kFourLevelTypes = {13, 67, 68, 69, 72};

InfoBlock Finish(std::vector<std::uint8_t>&& buffer, int result) {
    if (result != 0) return std::nullopt;
    return std::move(buffer);
}

InfoBlock ReadRecordsBlock(CLoggerLink& link, std::int32_t n, const char* fileName) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(n), 0);
    return Finish(std::move(buffer), link.ReadCaptureRecords(buffer.data(), n, true, fileName));
}

InfoBlock ReadExactRange(CLoggerLink& link, std::int32_t n, const char* fileName) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(n), 0);
    const int result =
        link.ReadCaptureAddressRange(buffer.data(), n, true, fileName, false, nullptr, 0, nullptr);
    return Finish(std::move(buffer), result);
}

InfoBlock ReadBinaryOrRecords(CLoggerLink& link, int typeCode, std::span<const std::uint8_t> setupBlock,
                              std::int32_t n, const char* fileName) {
    return LoggerUsesBinaryProtocol(typeCode, setupBlock) ? ReadExactRange(link, n, fileName)
                                                          : ReadRecordsBlock(link, n, fileName);
}

}  // namespace

InfoBlock ReadTelephoneBlock(CLoggerLink& link, int typeCode, std::span<const std::uint8_t> setupBlock,
                             const char* fileName) {
    return ReadBinaryOrRecords(link, typeCode, setupBlock, kTelephoneBlockSize, fileName);
}

std::int32_t LevelBlockSize(int typeCode, int channelCount) {
    if (std::find(kFourLevelTypes.begin(), kFourLevelTypes.end(), typeCode) != kFourLevelTypes.end())
        channelCount = 4;
    if (channelCount < 0 || channelCount > kMaxBlockChannels) return -1;
    return kLevelBlockSizePerChannel * channelCount;
}

InfoBlock ReadLevelBlock(CLoggerLink& link, int typeCode, int channelCount,
                         std::span<const std::uint8_t> setupBlock, const char* fileName) {
    const std::int32_t size = LevelBlockSize(typeCode, channelCount);
    if (size < 0) return std::nullopt;
    return ReadBinaryOrRecords(link, typeCode, setupBlock, size, fileName);
}

InfoBlock ReadCommentBlock(CLoggerLink& link, int typeCode, std::span<const std::uint8_t> setupBlock,
                           const char* fileName) {
    if (LoggerUsesBinaryProtocol(typeCode, setupBlock))
        return ReadExactRange(link, kCommentBlockSize, fileName);
    std::vector<std::uint8_t> buffer(kCommentBlockSize, 0);
    if (link.ReadCaptureRecords(buffer.data(), kCommentBlockSize, true, fileName) == 0) return buffer;
    // A logger without the long comment answers the short one only; what the longer read
    // left behind is cleared so the long comment stays empty.
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
    return Finish(std::move(buffer),
                  link.ReadCaptureRecords(buffer.data(), kShortCommentSize, true, fileName));
}

InfoBlock ReadAlarmTableBlock(CLoggerLink& link, int typeCode, std::span<const std::uint8_t> setupBlock,
                              const char* fileName) {
    return ReadBinaryOrRecords(link, typeCode, setupBlock, kAlarmTableBlockSize, fileName);
}

InfoBlock ReadDifferentialBlock(CLoggerLink& link, const char* fileName) {
    return ReadExactRange(link, kDifferentialBlockSize, fileName);
}

InfoBlock ReadExceedanceBlock(CLoggerLink& link, int typeCode, std::span<const std::uint8_t> setupBlock,
                              const char* fileName) {
    return ReadBinaryOrRecords(link, typeCode, setupBlock, kExceedanceBlockSize, fileName);
}

InfoBlock ReadMinMaxBlock(CLoggerLink& link, int typeCode, std::span<const std::uint8_t> setupBlock,
                          const char* fileName) {
    return ReadBinaryOrRecords(link, typeCode, setupBlock, kMinMaxBlockSize, fileName);
}

InfoBlock ReadOccurrenceBlock(CLoggerLink& link, int typeCode, std::span<const std::uint8_t> setupBlock,
                              const char* fileName) {
    return ReadBinaryOrRecords(link, typeCode, setupBlock, kOccurrenceBlockSize, fileName);
}

std::optional<std::vector<std::uint8_t>> CLoggerInfo::ReadQuarterHourBlock(CLoggerLink& link,
                                                                           const char* fileName) {
    return ReadRecordsBlock(link, kQuarterHourBlockSize, fileName);
}

std::optional<std::vector<std::uint8_t>> CLoggerInfo::ReadHourlyProfileBlock(CLoggerLink& link,
                                                                             int channelCount,
                                                                             const char* fileName) {
    if (channelCount < 0 || channelCount > kMaxBlockChannels) return std::nullopt;
    return ReadExactRange(link, kHourlyProfileSizePerChannel * channelCount, fileName);
}
