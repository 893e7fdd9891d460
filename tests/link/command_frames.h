// The binary command frame as the logger reads it, written here from the logger's side:
// "....TOLBSC", SYN, then kind 2, address 0, length, data and two check bytes (running sum and
// sum of sums, the first chosen so that the receiver's sums come out zero), escaped with DLE
// (+0x20), then EOT CR.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace linktest {

inline std::vector<std::uint8_t> Frame(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> body{0x02, 0, 0, 0, static_cast<std::uint8_t>(data.size())};
    body.insert(body.end(), data.begin(), data.end());
    unsigned a = 0, b = 0;
    for (std::uint8_t x : body) {
        a = (a + x) & 0xFF;
        b = (b + a) & 0xFF;
    }
    body.push_back(static_cast<std::uint8_t>(0x200 - a - b));
    body.push_back(static_cast<std::uint8_t>(b));
    const std::string lead = "....TOLBSC\x16";
    std::vector<std::uint8_t> out(lead.begin(), lead.end());
    for (std::uint8_t x : body) {
        if (x == 0x04 || x == 0x0D || x == 0x10 || x == 0x16) {
            out.push_back(0x10);
            x = static_cast<std::uint8_t>(x + 0x20);
        }
        out.push_back(x);
    }
    out.push_back(0x04);
    out.push_back(0x0D);
    return out;
}

}  // namespace linktest
