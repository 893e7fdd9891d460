// What a logger puts on the line, written here from the logger's side for the tests: Intel HEX
// records, binary block frames and escaped memory replies.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace linktest {

// ":LLAAAATT<data>CC" with the standard Intel HEX checksum (optionally spoiled).
inline std::string HexRecord(unsigned address, unsigned type, const std::vector<std::uint8_t>& data,
                             int checksumDelta = 0) {
    unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
    char buf[16];
    std::snprintf(buf, sizeof buf, ":%02X%04X%02X", static_cast<unsigned>(data.size()), address & 0xFFFF,
                  type);
    std::string s = buf;
    for (std::uint8_t b : data) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        s += buf;
        sum += b;
    }
    std::snprintf(buf, sizeof buf, "%02X", (0x100 - (sum & 0xFF) + checksumDelta) & 0xFF);
    return s + buf;
}

inline std::vector<std::uint8_t> Series(int n, int first = 0) {
    std::vector<std::uint8_t> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(first + i);
    return v;
}

// A block frame as the logger sends it: SYN, kind, 24-bit address, length (1, 2 or 3 bytes by
// kind), data, check bytes; everything after SYN escaped with DLE.
inline std::vector<std::uint8_t> BlockFrame(std::uint8_t kind, std::uint32_t address,
                                            const std::vector<std::uint8_t>& data, int checkDelta = 0) {
    std::vector<std::uint8_t> body{kind, static_cast<std::uint8_t>(address),
                                   static_cast<std::uint8_t>(address >> 8),
                                   static_cast<std::uint8_t>(address >> 16)};
    const int lengthBytes = kind == 64 ? 2 : kind == 128 ? 3 : 1;
    for (int i = 0; i < lengthBytes; ++i) body.push_back(static_cast<std::uint8_t>(data.size() >> (8 * i)));
    body.insert(body.end(), data.begin(), data.end());
    std::uint8_t sum = 0, total = 0;
    for (std::uint8_t b : body) {
        sum = static_cast<std::uint8_t>(sum + b);
        total = static_cast<std::uint8_t>(total + sum);
    }
    body.push_back(static_cast<std::uint8_t>(-(sum + total) + checkDelta));
    body.push_back(total);
    std::vector<std::uint8_t> out{0x16};
    for (std::uint8_t b : body) {
        if (b == 0x04 || b == 0x0D || b == 0x10 || b == 0x16) {
            out.push_back(0x10);
            out.push_back(static_cast<std::uint8_t>(b + 0x20));
        } else {
            out.push_back(b);
        }
    }
    return out;
}

// LF, code, escaped payload and check byte, CR.
inline std::vector<std::uint8_t> MemoryReply(std::uint8_t code, const std::vector<std::uint8_t>& payload,
                                             int checkDelta = 0) {
    std::uint8_t sum = code;
    for (std::uint8_t b : payload) sum = static_cast<std::uint8_t>(sum + b);
    std::vector<std::uint8_t> body = payload;
    body.push_back(static_cast<std::uint8_t>(-sum + checkDelta));
    std::vector<std::uint8_t> out{0x0A, code};
    for (std::uint8_t b : body) {
        if (b == 0x0A || b == 0x0D || b == 0x1B) {
            out.push_back(0x1B);
            out.push_back(static_cast<std::uint8_t>(~b));
        } else {
            out.push_back(b);
        }
    }
    out.push_back(0x0D);
    return out;
}

// Decodes an escaped memory request frame (after the four LF, up to CR): the command and fields.
inline std::vector<std::uint8_t> UnescapeMemoryRequest(const std::vector<std::uint8_t>& frame) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 4; i < frame.size() && frame[i] != 0x0D; ++i) {
        if (frame[i] == 0x1B && i + 1 < frame.size()) {
            out.push_back(static_cast<std::uint8_t>(~frame[++i]));
        } else {
            out.push_back(frame[i]);
        }
    }
    return out;
}

}  // namespace linktest
