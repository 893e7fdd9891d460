// The logger's memory image as the program keeps it: the type row of the logger, the valid
// flag, and the 7928-byte block laid out as the logger itself lays out its memory. Header-only
// and free of wx, so that the link's encoders can read the block without the model library.
//
// "Image offsets" that count the type row and the valid flag in front of the block (4 + 4
// bytes) are block offsets + 8; ImageToBlockOffset converts them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "suite/logger_type_table.h"

struct LoggerInfoImage {
    static constexpr std::size_t kBlockSize = 7928;
    // Type row and valid flag as the logger's memory format counts them in front of the block.
    static constexpr std::size_t kHeaderSize = 8;
    static constexpr std::size_t kImageSize = kHeaderSize + kBlockSize;

    // The setup block: the logger's set-up record.
    static constexpr std::size_t kSetupBlock = 0;
    static constexpr std::size_t kSetupBlockSize = 426;
    static constexpr std::size_t kLayoutMarker = 1;  // 21: the channel-pair layout
    static constexpr std::size_t kSetupFlags = 55;
    static constexpr std::uint8_t kSetupFlagHourlyProfiles = 0x01;
    static constexpr std::uint8_t kSetupFlagChannelPairs = 0x08;
    static constexpr std::uint8_t kSetupFlagAlarmType10 = 0x40;
    // The setup extension of the binary-protocol loggers: byte 0 bit 0 marks it valid, then
    // four 19-byte channel records.
    static constexpr std::size_t kSetupExtension = 426;
    static constexpr std::size_t kSetupExtensionSize = 110;
    static constexpr std::size_t kExtensionRecords = kSetupExtension + 1;
    static constexpr std::size_t kExtensionRecordSize = 19;
    static constexpr std::size_t kExtensionRecordCount = 4;
    // Types 14 and 15: the memory areas read whole.
    static constexpr std::size_t kFirmwareId = 536;
    static constexpr std::size_t kFirmwareIdSize = 6;
    static constexpr std::size_t kStatusArea = 542;
    static constexpr std::size_t kStatusAreaSize = 1662;
    static constexpr std::uint32_t kStatusAreaAddress = 0x43F000;
    static constexpr std::size_t kSetupArea = 2204;
    static constexpr std::size_t kSetupAreaSize = 2048;
    static constexpr std::uint32_t kSetupAreaAddress = 0x43F800;
    static constexpr std::size_t kSetupAreaAlarmRecords = kSetupArea + 768;
    static constexpr std::size_t kAlarmRecordSize = 32;
    static constexpr std::size_t kRunState = 4252;
    static constexpr std::size_t kRunStateSize = 234;
    static constexpr std::uint32_t kRunStateAddress = 0x60000000;
    static constexpr std::size_t kAlarmArea = 4566;
    static constexpr std::size_t kAlarmAreaSize = 3360;
    static constexpr std::size_t kProfileAlarmBlockSize = 560;
    static constexpr std::size_t kProfileAlarmBlockCount = 6;
    // Types 75 and 77 keep their information block further in.
    static constexpr std::size_t kWideInfoBlock = 512;

    static_assert(kSetupExtension == kSetupBlock + kSetupBlockSize);
    static_assert(kExtensionRecords + kExtensionRecordCount * kExtensionRecordSize <=
                  kSetupExtension + kSetupExtensionSize);
    static_assert(kFirmwareId == kSetupExtension + kSetupExtensionSize);
    static_assert(kStatusArea == kFirmwareId + kFirmwareIdSize);
    static_assert(kSetupArea == kStatusArea + kStatusAreaSize);
    static_assert(kRunState == kSetupArea + kSetupAreaSize);
    static_assert(kAlarmArea >= kRunState + kRunStateSize && kAlarmArea + kAlarmAreaSize <= kBlockSize);
    static_assert(kAlarmAreaSize == kProfileAlarmBlockCount * kProfileAlarmBlockSize);
    static_assert(kSetupAreaAlarmRecords == 2972);

    // Block offset of an offset counted from the start of the whole image.
    static constexpr std::size_t ImageToBlockOffset(std::size_t imageOffset) {
        return imageOffset - kHeaderSize;
    }

    const LoggerTypeRow* typeRow = nullptr;  // a row of the logger type table, never into the block
    std::uint32_t valid = 0;                 // nonzero: the block holds data read from a logger
    std::array<std::uint8_t, kBlockSize> block{};

    std::uint8_t TypeCode() const { return typeRow ? typeRow->typeCode : kUnidentifiedLoggerType; }
    int ChannelCount() const { return typeRow ? typeRow->channels : 0; }
    bool IsValid() const { return valid != 0; }

    std::span<std::uint8_t> Block() { return block; }
    std::span<const std::uint8_t> Block() const { return block; }
    std::span<std::uint8_t> Area(std::size_t offset, std::size_t size) {
        return Block().subspan(offset, size);
    }
    std::span<const std::uint8_t> Area(std::size_t offset, std::size_t size) const {
        return Block().subspan(offset, size);
    }

    std::span<std::uint8_t> SetupBlock() { return Area(kSetupBlock, kSetupBlockSize); }
    std::span<const std::uint8_t> SetupBlock() const { return Area(kSetupBlock, kSetupBlockSize); }
    std::span<std::uint8_t> SetupExtension() { return Area(kSetupExtension, kSetupExtensionSize); }
    std::span<const std::uint8_t> SetupExtension() const {
        return Area(kSetupExtension, kSetupExtensionSize);
    }
    // Extension channel record 0..3.
    std::span<std::uint8_t> ExtensionRecord(std::size_t i) {
        return Area(kExtensionRecords + i * kExtensionRecordSize, kExtensionRecordSize);
    }
    std::span<const std::uint8_t> ExtensionRecord(std::size_t i) const {
        return Area(kExtensionRecords + i * kExtensionRecordSize, kExtensionRecordSize);
    }
    std::span<std::uint8_t> FirmwareId() { return Area(kFirmwareId, kFirmwareIdSize); }
    std::span<const std::uint8_t> FirmwareId() const { return Area(kFirmwareId, kFirmwareIdSize); }
    std::span<std::uint8_t> StatusArea() { return Area(kStatusArea, kStatusAreaSize); }
    std::span<const std::uint8_t> StatusArea() const { return Area(kStatusArea, kStatusAreaSize); }
    std::span<std::uint8_t> SetupArea() { return Area(kSetupArea, kSetupAreaSize); }
    std::span<const std::uint8_t> SetupArea() const { return Area(kSetupArea, kSetupAreaSize); }
    std::span<std::uint8_t> RunState() { return Area(kRunState, kRunStateSize); }
    std::span<const std::uint8_t> RunState() const { return Area(kRunState, kRunStateSize); }
    std::span<std::uint8_t> AlarmArea() { return Area(kAlarmArea, kAlarmAreaSize); }
    std::span<const std::uint8_t> AlarmArea() const { return Area(kAlarmArea, kAlarmAreaSize); }
    // Profile-alarm block 0..5 of the alarm area.
    std::span<std::uint8_t> ProfileAlarmBlock(std::size_t e) {
        return Area(kAlarmArea + e * kProfileAlarmBlockSize, kProfileAlarmBlockSize);
    }
    std::span<const std::uint8_t> ProfileAlarmBlock(std::size_t e) const {
        return Area(kAlarmArea + e * kProfileAlarmBlockSize, kProfileAlarmBlockSize);
    }
    // Alarm record i (32 bytes) of the setup area.
    std::span<std::uint8_t> SetupAreaAlarmRecord(std::size_t i) {
        return Area(kSetupAreaAlarmRecords + i * kAlarmRecordSize, kAlarmRecordSize);
    }
    std::span<const std::uint8_t> SetupAreaAlarmRecord(std::size_t i) const {
        return Area(kSetupAreaAlarmRecords + i * kAlarmRecordSize, kAlarmRecordSize);
    }
};
