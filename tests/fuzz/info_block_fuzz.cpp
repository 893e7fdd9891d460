// Arbitrary capture contents read as the information block of each logger type, and by the
// reply-block readers. Input: a type selector byte, a flag byte, then the capture file.
#include <array>
#include <cstring>
#include <string>

#include "fuzz/support/sandbox.h"
#include "link_fuzz_rig.h"
#include "logger/info_block_readers.h"
#include "logger/logger_info.h"

namespace {

// Byte 0 picks one of these 24 types by modulo. For example, 21 selects type 0 and 22 selects
// 0x103.
constexpr std::array<int, 24> kTypes = {1,  2,  3,  4,  10, 11, 12, 13, 14, 15, 49,    50,
                                        53, 56, 58, 66, 71, 75, 77, 84, 7,  0,  0x103, 255};

// An id stored from a logger reply names folders: letters, digits and '_' only.
void CheckId(const char* id) {
    // A missing id passes, and only a present id has its characters checked.
    if (!id) return;
    for (const char* p = id; *p; ++p) {
        const char c = *p;
        vt_fuzz::Check((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static vt_fuzz::Sandbox box("info_block_fuzz");
    // The capture file holds the input after the type selector byte and the flag byte.
    box.Write("input.cap", data + 2, size - 2);
    static const std::string name = box.Path("input.cap");
    const int type = kTypes[data[0] % kTypes.size()];
    const int flag = data[1] & 1;
    linkfuzz::Rig rig;

    CLoggerInfo info;
    const int read = info.ReadInfoBlock(*rig.link, type, flag, name.c_str());
    vt_fuzz::Check(read == 0 || read == 1);
    vt_fuzz::Check(info.Image().valid <= 1);
    CheckId(info.GetZoneId());
    CheckId(info.GetLocationId());

    const auto setup = info.Image().SetupBlock();
    // A reader may return no block at all, but a block it does return must have exactly the
    // expected size.
    const auto check = [](const InfoBlock& b, std::size_t n) { vt_fuzz::Check(!b || b->size() == n); };
    check(ReadTelephoneBlock(*rig.link, type, setup, name.c_str()), 256);
    // The high nibble of byte 1 gives the channel count for the level and hourly readers, so the
    // level block must be a whole number of 12-byte entries.
    const InfoBlock levels = ReadLevelBlock(*rig.link, type, data[1] >> 4, setup, name.c_str());
    vt_fuzz::Check(!levels || levels->size() % 12 == 0);
    check(ReadCommentBlock(*rig.link, type, setup, name.c_str()), 144);
    check(ReadAlarmTableBlock(*rig.link, type, setup, name.c_str()), 64);
    check(ReadDifferentialBlock(*rig.link, name.c_str()), 32);
    check(ReadExceedanceBlock(*rig.link, type, setup, name.c_str()), 128);
    check(ReadMinMaxBlock(*rig.link, type, setup, name.c_str()), 256);
    check(ReadOccurrenceBlock(*rig.link, type, setup, name.c_str()), 80);
    check(CLoggerInfo::ReadQuarterHourBlock(*rig.link, name.c_str()), 1344);
    // The hourly block is 672 bytes per channel. For example, with flag byte 0x41 the flag is 1
    // and there are 4 channels, so 2688 bytes are expected.
    check(CLoggerInfo::ReadHourlyProfileBlock(*rig.link, data[1] >> 4, name.c_str()), 672u * (data[1] >> 4));
    return 0;
}
