// The information block of one logger of each protocol family, read end to end: the simulated
// logger answers the request over the pseudo-terminal, the link writes its capture file, and
// the model reads the block (and for the memory loggers the areas and their conversion) from
// that file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/exchange_fixture.h"
#include "link/logger_connection.h"
#include "logger/logger_info.h"
#include "loggersim/logger_image.h"
#include "platform/le_bytes.h"
#include "support/scratch_folder.h"

namespace e2e {
namespace {

constexpr int kTimeout = 2;

std::string Hex(const Bytes& bytes) {
    std::string s;
    char buf[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        s += buf;
    }
    return s;
}

Bytes Text(const char* s) {
    return Bytes(s, s + std::char_traits<char>::length(s));
}

// A simulator image file: the type line, then "info" lines at block offsets and "mem" lines
// at logger addresses.
struct ImageFile {
    vt_test::ScratchFolder folder;
    std::string path = folder / "logger.img";
    std::ofstream out{path};

    explicit ImageFile(int type) { out << "type " << type << "\n"; }
    ImageFile& Info(std::size_t offset, const Bytes& bytes) {
        char at[16];
        std::snprintf(at, sizeof at, "%zX", offset);
        out << "info " << at << " " << Hex(bytes) << "\n";
        return *this;
    }
    ImageFile& Mem(std::uint32_t address, const Bytes& bytes) {
        char at[16];
        std::snprintf(at, sizeof at, "%X", address);
        out << "mem " << at << " " << Hex(bytes) << "\n";
        return *this;
    }
    std::vector<std::string> Args() {
        out.flush();
        return {"--image", path};
    }
};

// What the simulator sends as the block, loaded from the same file.
sim::LoggerImage Loaded(const std::string& path) {
    sim::LoggerImage img;
    std::string error;
    EXPECT_TRUE(sim::LoggerImage::Load(path, img, &error)) << error;
    return img;
}

TEST(InfoBlockExchange, AsciiLogger) {
    ImageFile image(1);
    image.Info(0, {0x01, 0x05}).Info(9, {124}).Info(43, {99});  // serial 0x0501, two years
    Exchange ex(image.Args(), 1, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    Request r = AsciiRead('H', kTimeout, 100, 20);
    ASSERT_EQ(ex.Run(r.Get(), 8000), LINK_OK);

    CLoggerInfo info;
    info.SetLoggerType(56, 0);
    ASSERT_EQ(info.ReadInfoBlock(ex.Link(), 1, 1), 1);
    EXPECT_EQ(info.GetLoggerType(), 1);
    EXPECT_EQ(info.Image().valid, 1u);
    EXPECT_STREQ(info.GetZoneId(), "__12");  // 1281
    EXPECT_STREQ(info.GetLocationId(), "_81");
    Bytes expected = Loaded(image.path).AsciiRead('H', 0);
    ASSERT_EQ(expected.size(), 74u);
    expected[9] = 24;
    expected[57] %= 100;
    EXPECT_EQ(Bytes(info.Image().block.begin(), info.Image().block.begin() + 74), expected);
}

TEST(InfoBlockExchange, BinaryLogger) {
    ImageFile image(56);
    image.Info(38, Text("_ZN01007")).Info(51, {150}).Info(13, {101});
    Exchange ex(image.Args(), 1, kTimeout);
    ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
    Request r = BinaryRead('H', {0x00}, kTimeout);
    ASSERT_EQ(ex.Run(r.Get(), 8000), LINK_OK);

    CLoggerInfo info;
    ASSERT_EQ(info.ReadInfoBlock(ex.Link(), 56, 1), 1);
    EXPECT_EQ(info.GetLoggerType(), 56);
    EXPECT_EQ(info.Image().valid, 1u);
    EXPECT_STREQ(info.GetZoneId(), "ZN01");
    EXPECT_STREQ(info.GetLocationId(), "007");
    Bytes expected = Loaded(image.path).InfoPart();
    ASSERT_EQ(expected.size(), 426u);
    for (std::size_t y : {51, 13, 19, 7}) expected[y] %= 100;
    EXPECT_EQ(Bytes(info.Image().block.begin(), info.Image().block.begin() + 426), expected);
    EXPECT_EQ(info.Image().block[51], 50);
    // The logger sent no extension: it reads as zeros.
    for (std::uint8_t b : info.Image().SetupExtension()) ASSERT_EQ(b, 0);
}

// Runs one memory request to its end and reads its capture with `read`.
template <class Read>
void MemoryStep(Exchange& ex, int started, Read read) {
    ASSERT_EQ(ex.Finish(started, 10000), LINK_OK);
    EXPECT_EQ(read(), 1);
}

TEST(InfoBlockExchange, MemoryLoggers) {
    for (const int type : {14, 15}) {
        SCOPED_TRACE(type);
        // Setup area: site, pair 0 a counting channel (code 9), pair 1 a plain one (code 1).
        Bytes setup(120, 0);
        std::copy_n("AB12007_", 8, setup.begin() + 2);
        setup[90] = 1;
        setup[91] = 9;
        setup[92] = 1;
        setup[93] = 1;
        vt::le::PutU32(setup, 106, 60);
        Bytes codes = {9, 1};
        Bytes runState(80, 0);
        vt::le::PutU32(runState, 0, 1'700'000'000);
        runState[68] = 10;
        vt::le::PutU16(runState, 70, 0x8032);
        ImageFile image(type);
        image.Mem(LOGGER_SETUP_AREA_ADDR, setup)
            .Mem(LOGGER_SETUP_AREA_ADDR + 224, codes)
            .Mem(LOGGER_RUN_STATE_ADDR, runState);
        Exchange ex(image.Args(), 1, kTimeout);
        ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
        LinkHost& link = ex.Link();
        CLoggerInfo info;

        link.Arm();
        ASSERT_EQ(
            ex.Finish(link.SendMemoryCommand(CLoggerConnection::kMemIdentity, nullptr, 0, 0, 0, 100), 5000),
            LINK_OK);
        ASSERT_EQ(info.ReadInfoBlock(link, 14, 1), 1);
        EXPECT_EQ(info.GetLoggerType(), type);
        EXPECT_EQ(info.Image().valid, 0u);
        EXPECT_EQ(info.IsFirmwareSupported(), 1);

        link.Arm();
        MemoryStep(ex, link.RequestStatusArea(info.GetLoggerType()),
                   [&] { return info.ReadStatusArea(link, type); });
        link.Arm();
        MemoryStep(ex, link.RequestSetupArea(info.GetLoggerType()),
                   [&] { return info.ReadSetupArea(link, type); });
        link.Arm();
        MemoryStep(ex, link.RequestRunState(info.GetLoggerType(), 0, 100),
                   [&] { return info.ReadRunState(link, type); });
        link.Arm();
        MemoryStep(ex, link.RequestAlarmArea(info.GetLoggerType(), 0, 0x60002000, 3360, 100),
                   [&] { return info.ReadAlarmArea(link, type); });

        sim::LoggerImage img = Loaded(image.path);
        sim::Bytes status, alarms;
        ASSERT_TRUE(img.ReadMemory(LOGGER_STATUS_AREA_ADDR, 1662, status));
        ASSERT_TRUE(img.ReadMemory(0x60002000, 3360, alarms));
        const auto st = info.Image().StatusArea();
        const auto al = info.Image().AlarmArea();
        EXPECT_TRUE(std::equal(status.begin(), status.end(), st.begin()));
        EXPECT_TRUE(std::equal(alarms.begin(), alarms.end(), al.begin()));

        EXPECT_EQ(info.GetLoggerType(), type);
        EXPECT_EQ(info.Image().valid, 1u);
        EXPECT_STREQ(info.GetZoneId(), "AB12");
        EXPECT_STREQ(info.GetLocationId(), "007");
        EXPECT_EQ(info.SlotOrder()[0], 9);
        EXPECT_EQ(info.SlotOrder()[1], 1);
        const auto block = info.Image().Block();
        EXPECT_EQ(block[56] & 0x80, 0x80);  // both channels enabled
        EXPECT_EQ(block[58] & 0x80, 0x80);
        EXPECT_EQ(vt::le::U16(block, 72), 60);  // counting channel: the interval
        EXPECT_EQ(block[23], 50);
        LoggerTime clock;
        CSiteIdCodec::SecondsToLoggerTime(1'700'000'000, &clock);
        EXPECT_EQ(LoggerTime::FromBytes(block, 46), clock);
    }
}

// The site a simulated logger is started for, as the program takes it from the block each
// family keeps it in: the 8-character site id, the serial number of the loggers that hold one
// (the last two digits of each id), the setup area of types 14 and 15.
TEST(InfoBlockExchange, SiteTheLoggerStandsFor) {
    struct Case {
        int type;
        const char* zone;
        const char* location;
        const char* wantZone;
        const char* wantLocation;
    };
    const Case cases[] = {
        {56, "0001", "001", "0001", "001"}, {60, "0001", "002", "0001", "002"},
        {3, "0001", "001", "0001", "001"},  {52, "0001", "002", "__01", "_02"},
        {14, "AB12", "007", "AB12", "007"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Exchange ex({"--type", std::to_string(c.type), "--zone", c.zone, "--location", c.location}, 1,
                    kTimeout);
        ASSERT_TRUE(ex.Ready()) << ex.OpenResult();
        LinkHost& link = ex.Link();
        CLoggerInfo info;
        info.SetLoggerType(c.type, 0);
        link.Arm();
        if (c.type == 14) {
            ASSERT_EQ(ex.Finish(link.RequestSetupArea(14), 10000), LINK_OK);
            ASSERT_EQ(info.ReadSetupArea(link, 14), 1);
        } else {
            const auto type = static_cast<std::uint8_t>(c.type);
            ASSERT_EQ(ex.Finish(link.RequestInfoBlock(type, info.Image().Block(), true, 100, true), 10000),
                      LINK_OK);
            ASSERT_EQ(info.ReadInfoBlock(link, c.type, 1), 1);
        }
        EXPECT_STREQ(info.GetZoneId(), c.wantZone);
        EXPECT_STREQ(info.GetLocationId(), c.wantLocation);
    }
}

}  // namespace
}  // namespace e2e
