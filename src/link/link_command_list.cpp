/*
 * Turns a pager id and a message into the three-node paging dialogue and computes the block
 * checksum that ends it. The id and message are checked before anything is built, so a rejected
 * input gives an empty list, never a partial one.
 */
#include "link/link_command_list.h"

#include "link/dial_text.h"

namespace {

constexpr char kStx = 0x02, kEtx = 0x03, kEsc = 0x1B, kCr = 0x0D, kAck = 0x06;
constexpr int kChecksumBits = 0xFFF;

struct PagerNode {
    std::int32_t tries;
    std::int32_t timeoutSeconds;
};
constexpr PagerNode kWake{10, 3}, kLogOn{2, 3}, kBlock{2, 3};

bool HasControl(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

}  // namespace

std::string PagerChecksum(std::string_view block) {
    unsigned sum = 0;
    for (unsigned char c : block) sum += c;
    sum &= kChecksumBits;
    // Each nibble is added to '0', so 10 to 15 become ':' through '?'. Example: a sum of 0x1A3
    // gives "1:3".
    return {static_cast<char>('0' + (sum >> 8 & 0xF)), static_cast<char>('0' + (sum >> 4 & 0xF)),
            static_cast<char>('0' + (sum & 0xF))};
}

LinkCommandList BuildPagerCommandList(std::string_view pagerId, const char* message) {
    if (pagerId.empty() || !IsDialText(pagerId)) return {};
    // A null message is sent as an empty message field.
    const std::string_view text = message ? std::string_view(message) : std::string_view();
    if (HasControl(text)) return {};
    std::string block;
    block += kStx;
    block += pagerId;
    block += kCr;
    block += text;  // without a message the id's CR is followed by an empty field
    block += kCr;
    block += kEtx;
    LinkCommandList list;
    list.push_back({std::string(1, kCr), std::string("ID=") + kCr, kWake.tries, kWake.timeoutSeconds});
    list.push_back({std::string(1, kEsc) + "PG1" + kCr, std::string(1, kEsc) + "[p" + kCr, kLogOn.tries,
                    kLogOn.timeoutSeconds});
    // The CR after the checksum is outside the sum.
    list.push_back(
        {block + PagerChecksum(block) + kCr, std::string{kAck, kCr}, kBlock.tries, kBlock.timeoutSeconds});
    return list;
}
