// A logger that holds other bytes wherever an upload writes: every byte of every area an upload
// of its family writes differs from the built-in contents and is no fill byte, and nothing else
// of the logger differs, so it still identifies itself and sends its information block as the
// built-in one.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "loggersim/logger_image.h"

namespace {

using sim::Bytes;
using sim::LoggerImage;

// One area an upload writes: how a read finds it, and how the test puts other bytes there.
struct Area {
    std::string name;
    std::function<Bytes(const LoggerImage&)> read;
    std::function<void(LoggerImage&, const Bytes&)> put;
};

Area MemoryArea(const std::string& name, std::uint32_t address, std::size_t size) {
    return {name,
            [=](const LoggerImage& img) {
                Bytes b;
                return img.ReadMemory(address, size, b) ? b : Bytes{};
            },
            [=](LoggerImage& img, const Bytes& b) { img.WriteMemory(address, b); }};
}

// The areas the uploads of a type's family write.
std::vector<Area> UploadAreas(const LoggerImage& img) {
    if (img.SpeaksMemory()) {
        return {MemoryArea("alarm records", 0x43FB00, 6 * 32),
                MemoryArea("eight-point areas", 0x60002000, 6 * 560),
                MemoryArea("setup flag bytes", 0x43FE26, 2)};
    }
    std::vector<Area> areas = {
        {"telephone slots", [](const LoggerImage& i) { return i.AsciiRead('T', 0); },
         [](LoggerImage& i, const Bytes& b) { i.Tables().telephones = b; }},
        {"levels, exceedance settings and rates of change",
         [](const LoggerImage& i) { return i.AsciiRead('R', 0); },
         [](LoggerImage& i, const Bytes& b) { i.Tables().levels = b; }},
        {"short and long comment", [](const LoggerImage& i) { return i.Comments(); },
         [](LoggerImage& i, const Bytes& b) {
             const std::span<const std::uint8_t> all(b);
             i.SetComments(all.first(LoggerImage::kShortComment), all.subspan(LoggerImage::kShortComment));
         }},
        {"alarm entries", [](const LoggerImage& i) { return i.AsciiRead('O', 0); },
         [](LoggerImage& i, const Bytes& b) { i.Tables().alarms = b; }},
        {"differential levels", [](const LoggerImage& i) { return i.AsciiRead('d', 0); },
         [](LoggerImage& i, const Bytes& b) { i.Tables().differentials = b; }},
    };
    for (int c = 0; c < img.Channels(); ++c) {
        const auto at = static_cast<std::size_t>(c);
        areas.push_back({"quarter-hour profiles of channel " + std::to_string(c + 1),
                         [c](const LoggerImage& i) { return i.AsciiRead('p', c + 1); },
                         [at](LoggerImage& i, const Bytes& b) { i.Tables().quarterHour[at] = b; }});
        areas.push_back({"hourly profiles of channel " + std::to_string(c + 1),
                         [at](const LoggerImage& i) { return i.Tables().hourly[at]; },
                         [at](LoggerImage& i, const Bytes& b) { i.Tables().hourly[at] = b; }});
    }
    return areas;
}

// The first place where two areas hold the same byte, or -1.
long FirstSameByte(const Bytes& a, const Bytes& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] == b[i]) return static_cast<long>(i);
    return -1;
}

TEST(LoggerSimOtherBytes, EveryByteAnUploadWritesDiffersAndNothingElse) {
    // Set 10 with narrow telephone entries (and the comment read of type 1), set 20 with its
    // short comment in the information block, binary loggers with comments at either place of
    // their block (and channel pairs, sixteen channels), the memory loggers.
    for (const int type : {1, 3, 52, 56, 61, 63, 14, 15}) {
        SCOPED_TRACE(type);
        const LoggerImage builtIn = LoggerImage::Defaults(type);
        LoggerImage other = LoggerImage::HoldingOtherBytes(type);
        ASSERT_EQ(other.Type(), type);
        for (const Area& area : UploadAreas(builtIn)) {
            SCOPED_TRACE(area.name);
            const Bytes was = area.read(builtIn), is = area.read(other);
            ASSERT_FALSE(was.empty());
            ASSERT_EQ(is.size(), was.size());
            EXPECT_EQ(FirstSameByte(is, was), -1);
            // An upload sends these for what its configuration does not hold.
            EXPECT_EQ(std::count(is.begin(), is.end(), 0x00) + std::count(is.begin(), is.end(), 0xFF), 0);
            area.put(other, was);
        }
        // With the built-in bytes put back where an upload writes, the logger is the built-in
        // one: its identity, information block, report and the rest of its memory never changed.
        EXPECT_TRUE(other == builtIn);
    }
}

}  // namespace
