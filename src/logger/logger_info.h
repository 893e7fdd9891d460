// What the program knows of one logger: its type, a copy of the part of its memory that
// describes its set-up (the information block, LoggerInfoImage) and its site as a zone id and
// a location id. The block and the other reply blocks are read back from the link's capture
// files after a request has ended.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "logger/logger_info_image.h"
#include "suite/site_id_codec.h"

class CLoggerLink;

// The firmware id of a type 14/15 logger, decoded.
struct LoggerFirmwareVersion {
    std::uint16_t product = 0;
    std::uint8_t variant = 0;
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
};

class CLoggerInfo {
public:
    static constexpr int kSlotCount = 8;
    // The firmware of the memory-protocol loggers that the program can program.
    static constexpr std::uint16_t kSupportedProduct = 138;
    static constexpr std::uint8_t kVariantType15 = 6;

    CLoggerInfo();
    virtual ~CLoggerInfo();
    CLoggerInfo(const CLoggerInfo&) = delete;
    CLoggerInfo& operator=(const CLoggerInfo&) = delete;

    // Reads the information block of a logger of `typeCode` from the capture file (the link's
    // own when `fileName` is null); 1 when it was read, else 0. `flag` is the end-record or
    // exact-length requirement of the read (for types 12, 13, ... whether the whole block with
    // its extension is asked for).
    virtual int ReadInfoBlock(CLoggerLink& link, int typeCode, int flag, const char* fileName = nullptr);
    // Makes `typeCode` the logger's type (type 255's row for an unknown code) with the valid
    // flag given.
    virtual void SetLoggerType(int typeCode, std::uint32_t valid);
    std::uint8_t GetLoggerType() const { return m_image->TypeCode(); }

    // Replaces the four site strings with copies of the arguments; a null argument leaves
    // that string null.
    void SetSite(const char* zoneId, const char* zoneText, const char* locationId, const char* locationText);
    // Copies the whole image and the other's zone and location ids where they are not null.
    void CopyFrom(const CLoggerInfo& other);
    const char* GetZoneId() const { return Str(m_zoneId); }
    const char* GetLocationId() const { return Str(m_locationId); }
    const char* GetZoneText() const { return Str(m_zoneText); }
    const char* GetLocationText() const { return Str(m_locationText); }

    LoggerInfoImage& Image() { return *m_image; }
    const LoggerInfoImage& Image() const { return *m_image; }
    CSiteIdCodec& SiteIdCodec() { return m_siteId; }
    const CSiteIdCodec& SiteIdCodec() const { return m_siteId; }

    // Types 14 and 15: the memory areas, each 1 when read.
    int ReadFirmwareId(CLoggerLink& link, int typeCode, const char* fileName = nullptr);
    LoggerFirmwareVersion GetFirmwareId() const;
    int IsFirmwareSupported() const;
    int ReadStatusArea(CLoggerLink& link, int typeCode, const char* fileName = nullptr);
    int ReadAlarmArea(CLoggerLink& link, int typeCode, const char* fileName = nullptr);
    // Reads the setup area and converts it into the setup block; 0 with nothing converted
    // when the read fails.
    int ReadSetupArea(CLoggerLink& link, int typeCode, const char* fileName = nullptr);
    // Reads the run state and applies it to the setup block; 0 when the read fails.
    int ReadRunState(CLoggerLink& link, int typeCode, const char* fileName = nullptr);
    // The conversions of the two reads, on the areas the image holds: the setup area into the
    // setup block (re-typed as `typeCode` with data, 1), and the run state applied to it (after
    // the setup area, whose slot order it uses).
    int ConvertSetupArea(int typeCode);
    void ApplyRunState();

    // Reply blocks kept by the caller; no value when the read failed.
    static std::optional<std::vector<std::uint8_t>> ReadQuarterHourBlock(CLoggerLink& link,
                                                                         const char* fileName = nullptr);
    static std::optional<std::vector<std::uint8_t>> ReadHourlyProfileBlock(CLoggerLink& link,
                                                                           int channelCount,
                                                                           const char* fileName = nullptr);

    // Types 14 and 15: the channel codes in slot order (0 = empty slot), built from the
    // setup area's pair table and code list.
    void BuildChannelSlotOrder(std::span<const std::uint8_t> setupArea);
    // The first slot 0..7 that holds `code`, or -1. `valueSlot` (may be null) gets the code's
    // value slot when the code is among the setup area's listed codes and known, else 0.
    int FindChannelSlot(std::span<const std::uint8_t> setupArea, std::uint32_t code,
                        std::uint32_t* valueSlot) const;
    const std::array<std::uint8_t, kSlotCount>& SlotOrder() const { return m_slotOrder; }

protected:
    static const char* Str(const std::optional<std::string>& s) { return s ? s->c_str() : nullptr; }

    CSiteIdCodec m_siteId;
    std::unique_ptr<LoggerInfoImage> m_image;
    std::optional<std::string> m_zoneId;
    std::optional<std::string> m_zoneText;
    std::optional<std::string> m_locationId;
    std::optional<std::string> m_locationText;
    std::array<std::uint8_t, kSlotCount> m_slotOrder{};
};
