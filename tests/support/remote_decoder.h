// A reader of what remote programming hands on, written from the logger's side: the SMS
// requests of the polling program's request file and the command buffer of a command file,
// split into the blocks and records a logger reads from them. Tests compare the parts with what
// the editor shows for the logger, so a part of another logger family shows by its name.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/scratch_folder.h"

namespace vt_test {

using RemoteBytes = std::vector<std::uint8_t>;

// One block or record of a command buffer: a name that says what it carries, and its bytes.
struct RemotePart {
    std::string name;
    RemoteBytes bytes;
};

// The parts of one command block (lead byte 0x04, the parts, '_' and a check byte that makes
// the sum zero). `wideTelephones`: a command file's telephone block of 8 slots, else an SMS's
// of 3. A byte that begins no known part is a failure of the test.
inline std::vector<RemotePart> DecodeCommandBlock(std::span<const std::uint8_t> block, bool wideTelephones) {
    std::vector<RemotePart> parts;
    if (block.size() < 3 || block[0] != 0x04 || block[block.size() - 2] != '_') {
        ADD_FAILURE() << "not a command block";
        return parts;
    }
    unsigned sum = 0;
    for (const std::uint8_t b : block) sum += b;
    EXPECT_EQ(sum % 256, 0u) << "the check byte";
    const std::size_t end = block.size() - 2;
    std::size_t at = 1;
    char name[64];
    const auto take = [&](std::size_t size) {
        if (at + size > end) {
            ADD_FAILURE() << "part " << int(block[at]) << " cut at " << at;
            at = end;
            return false;
        }
        parts.push_back({name, RemoteBytes(block.begin() + static_cast<long>(at),
                                           block.begin() + static_cast<long>(at + size))});
        at += size;
        return true;
    };
    while (at < end) {
        const std::uint8_t code = block[at];
        switch (code) {
            case 0x04:
                std::snprintf(name, sizeof name, "telephones 1-%d", wideTelephones ? 8 : 3);
                take(wideTelephones ? 146 : 56);
                break;
            case 0x05: {
                // 7 bytes a channel, the channels counted from 1; an end byte below 16 channels.
                std::size_t n = 0;
                while (at + 1 + 7 * n < end && block[at + 1 + 7 * n] != 0xFF && n < 16) ++n;
                std::snprintf(name, sizeof name, "levels 1-%zu", n);
                take(1 + 7 * n + (n < 16 ? 1 : 0));
                break;
            }
            case 0x06:
                std::snprintf(name, sizeof name, "alarm entries 1-7");
                take(37);
                break;
            case 0x07:
                std::snprintf(name, sizeof name, "short comment");
                take(17);
                break;
            case 0x71:
                if (at + 3 > end) return parts;
                std::snprintf(name, sizeof name, "hourly profile channel %d days %02X", block[at + 1],
                              block[at + 2]);
                take(99);
                break;
            case 0x77:
                std::snprintf(name, sizeof name, "differential level");
                take(4);
                break;
            case 0x90:
                std::snprintf(name, sizeof name, "rate of change channel %d", block[at + 1] + 1);
                take(4);
                break;
            case 0x93: {
                if (at + 6 > end) return parts;
                const std::uint32_t address = block[at + 1] | block[at + 2] << 8 | block[at + 3] << 16 |
                                              static_cast<std::uint32_t>(block[at + 4]) << 24;
                const char* what = address == 0x43FE26                         ? "memory setup flag"
                                   : address >= 0x60002000                     ? "memory eight-point area"
                                   : address >= 0x43FB00 && address < 0x43FC00 ? "memory alarm record"
                                                                               : "memory write elsewhere";
                std::snprintf(name, sizeof name, "%s", what);
                take(6 + std::size_t{block[at + 5]});
                break;
            }
            default: ADD_FAILURE() << "no part begins with " << int(code) << " at " << at; return parts;
        }
    }
    return parts;
}

// The names of the parts, a run of equal names as "name x n".
inline std::vector<std::string> PartNames(const std::vector<RemotePart>& parts) {
    std::vector<std::string> names;
    std::size_t run = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        ++run;
        if (i + 1 < parts.size() && parts[i + 1].name == parts[i].name) continue;
        names.push_back(run > 1 ? parts[i].name + " x" + std::to_string(run) : parts[i].name);
        run = 0;
    }
    return names;
}

// The 16 bytes of telephone slot `slot` (from 0) in a telephone block, empty when it holds none.
inline std::string SlotInBlock(const RemotePart& block, int slot) {
    // Short and wide blocks alike: the slot's number, its 16 bytes and a zero.
    const std::size_t at = 1 + 18 * static_cast<std::size_t>(slot);
    if (block.bytes.size() < at + 17) return {};
    EXPECT_EQ(block.bytes[at], slot + 1);
    return std::string(block.bytes.begin() + static_cast<long>(at + 1),
                       block.bytes.begin() + static_cast<long>(at + 17));
}

// The SMS payloads queued in a request file (records of 364 bytes, each after a 6-byte head:
// uint16 kind, uint32 length), in file order.
inline std::vector<RemoteBytes> QueuedSmsPayloads(const std::filesystem::path& file) {
    constexpr std::size_t kHead = 6, kRecord = 364, kPayload = 206, kPayloadMax = 140, kLength = 346;
    std::vector<RemoteBytes> payloads;
    if (!std::filesystem::exists(file)) return payloads;
    const RemoteBytes bytes = ReadBytes(file);
    for (std::size_t at = 0; at + kHead + kRecord <= bytes.size(); at += kHead + kRecord) {
        const std::uint8_t* r = bytes.data() + at + kHead;
        EXPECT_EQ(r[0], 'S') << "an SMS request";
        const std::size_t length = std::min<std::size_t>(r[kLength] | r[kLength + 1] << 8, kPayloadMax);
        payloads.emplace_back(r + kPayload, r + kPayload + length);
    }
    return payloads;
}

// The bytes of a command file's text: two hexadecimal digits a byte.
inline RemoteBytes FromHexText(std::string_view text) {
    RemoteBytes bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    return bytes;
}

}  // namespace vt_test
