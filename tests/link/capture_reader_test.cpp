// Readers of the capture files, on files written here record by record.
#include "link_harness.h"
#include "peer_frames.h"

namespace linktest {
namespace {

// Opens the named file for binary writing on construction and closes it on destruction. Each test
// scopes a writer in its own block, so the file is complete and closed before a reader opens it by
// name.
struct FileWriter {
    explicit FileWriter(const char* name) : f(std::fopen(name, "wb")) {}
    ~FileWriter() { std::fclose(f); }
    // Writes the bytes exactly as given, so each test builds whole records, padding included,
    // before passing them in.
    void Put(const std::vector<std::uint8_t>& b) { std::fwrite(b.data(), 1, b.size(), f); }
    std::FILE* f;
};

// Builds one fixed 42-byte record: data length in byte 0, address low then high in bytes 2 and 3,
// type in byte 4, data from byte 6, the rest zero. For example HexRec(16, 0, b) sets byte 0 to 16
// and byte 2 to 0x10; type 1 with no data marks the end in the cases below.
std::vector<std::uint8_t> HexRec(std::uint16_t address, std::uint16_t type,
                                 const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> r(42, 0);
    r[0] = static_cast<std::uint8_t>(data.size());
    r[2] = static_cast<std::uint8_t>(address);
    r[3] = static_cast<std::uint8_t>(address >> 8);
    r[4] = static_cast<std::uint8_t>(type);
    std::copy(data.begin(), data.end(), r.begin() + 6);
    return r;
}

// Builds a record of 8201 bytes for kinds 64 and 128 and 264 bytes for any other kind: kind in
// byte 0, address and length as four bytes each, low first, from bytes 1 and 5, data from byte 9.
// A lengthField other than 0xFFFFFFFF is written instead of the data size, so a record can claim
// more than it holds, as 300 in a 264-byte record.
std::vector<std::uint8_t> BlockRec(std::uint8_t kind, std::uint32_t address,
                                   const std::vector<std::uint8_t>& data,
                                   std::uint32_t lengthField = 0xFFFFFFFF) {
    std::vector<std::uint8_t> r(kind == 64 || kind == 128 ? 8201 : 264, 0);
    r[0] = kind;
    const std::uint32_t length =
        lengthField == 0xFFFFFFFF ? static_cast<std::uint32_t>(data.size()) : lengthField;
    for (int i = 0; i < 4; ++i) {
        r[1 + i] = static_cast<std::uint8_t>(address >> (8 * i));
        r[5 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    }
    std::copy(data.begin(), data.end(), r.begin() + 9);
    return r;
}

// Members start in declaration order, so the clock and sleeper exist before the link takes their
// addresses; each case builds a fresh rig and writes its file anew.
struct ReaderRig {
    vt_test::ScratchFolder folder{vt_test::ScratchFolder::kEnter};
    vt::FakeClock clock;
    vt::FakeSleeper sleeper{&clock};
    BareLink link{1, std::make_unique<vt::FakeSerialPort>(clock), &clock, &sleeper};
};

TEST(CaptureRecords, DataOfDataRecordsInFileOrder) {
    struct Case {
        const char* legend;
        std::vector<std::vector<std::uint8_t>> records;
        int n;
        bool requireEnd;
        int result;
        std::vector<std::uint8_t> data;
    };
    const auto a = Series(16), b = Series(16, 16);
    // In "repeat taken once" the second copy of the record at address 0 adds nothing, so 32 bytes
    // still come out. "too short" has 16 bytes for 20 and returns 255 after filling the 16. The
    // cases without an end record fail only when requireEnd is set, and they still deliver their
    // data.
    const std::vector<Case> cases = {
        {"two records and the end",
         {HexRec(0, 0, a), HexRec(16, 0, b), HexRec(0, 1, {})},
         32,
         true,
         0,
         Series(32)},
        {"repeat taken once",
         {HexRec(0, 0, a), HexRec(0, 0, a), HexRec(16, 0, b), HexRec(0, 1, {})},
         32,
         true,
         0,
         Series(32)},
        {"cut at n", {HexRec(0, 0, a), HexRec(16, 0, b), HexRec(0, 1, {})}, 20, true, 0, Series(20)},
        {"no end record", {HexRec(0, 0, a), HexRec(16, 0, b)}, 32, true, 255, Series(32)},
        {"no end record, not required", {HexRec(0, 0, a), HexRec(16, 0, b)}, 32, false, 0, Series(32)},
        {"too short", {HexRec(0, 0, a), HexRec(0, 1, {})}, 20, true, 255, Series(16)},
        {"length beyond the record",
         {HexRec(0, 0, a), HexRec(16, 0, Series(34)), HexRec(0, 1, {})},
         16,
         true,
         255,
         Series(16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        ReaderRig rig;
        {
            FileWriter w("capture.tmp");
            for (const auto& r : c.records) w.Put(r);
            std::fputs("junk", w.f);  // a partial record at the end is not a record
        }
        // Filled with 0xEE so bytes the reader leaves alone stand out; only the first
        // c.data.size() bytes are compared.
        std::vector<std::uint8_t> got(static_cast<std::size_t>(c.n), 0xEE);
        EXPECT_EQ(rig.link.ReadCaptureRecords(got.data(), c.n, c.requireEnd, "capture.tmp"), c.result);
        EXPECT_EQ(std::vector<std::uint8_t>(got.begin(), got.begin() + static_cast<long>(c.data.size())),
                  c.data);
    }
}

// Each reader reports a missing file as a failure: 255 from the record, address-range and block
// readers, -1 from the raw reader.
TEST(CaptureRecords, MissingFileFails) {
    ReaderRig rig;
    std::uint8_t buf[4];
    EXPECT_EQ(rig.link.ReadCaptureRecords(buf, 4, false, "absent.tmp"), 255);
    EXPECT_EQ(rig.link.ReadCaptureRaw(buf, 4, "absent.tmp"), -1);
    EXPECT_EQ(rig.link.ReadCaptureAddressRange(buf, 4, false, "absent.tmp", false, nullptr, 0, nullptr), 255);
    EXPECT_EQ(rig.link.ReadCaptureBlocks(buf, 4, "absent.tmp"), 255);
}

// The file holds six bytes: a read of six returns 0 with the bytes copied in order, while a read
// of seven returns -1. buf has seven bytes so both calls fit.
TEST(CaptureRaw, FirstBytesOrFailureWhenShort) {
    ReaderRig rig;
    {
        FileWriter w("raw.tmp");
        w.Put({0x8A, 0x06, 1, 2, 3, 4});
    }
    std::uint8_t buf[7] = {};
    EXPECT_EQ(rig.link.ReadCaptureRaw(buf, 6, "raw.tmp"), 0);
    EXPECT_EQ(buf[1], 0x06);
    EXPECT_EQ(rig.link.ReadCaptureRaw(buf, 7, "raw.tmp"), -1);
}

// In "head skipped" the records carry 200 + 238 = 438 stream bytes, and skipHead drops the first
// 12, leaving exactly the 426 asked from offset 12. With exact set, 200 bytes for 100 asked fails;
// without it the read succeeds and the 64 bytes after the first 100 go to extra. A missing end
// block fails even without exact.
TEST(CaptureAddressRange, BlockDataAsOneStream) {
    const auto s = Series(500);
    auto part = [&](int from, int n) {
        return std::vector<std::uint8_t>(s.begin() + from, s.begin() + from + n);
    };
    struct Case {
        const char* legend;
        std::vector<std::vector<std::uint8_t>> records;
        int n;
        bool exact;
        bool skipHead;
        int result;
        int from;  // stream offset of the first byte expected
        int extras;
    };
    const std::vector<Case> cases = {
        {"head skipped, 426 bytes",
         {BlockRec(0, 0, part(0, 200)), BlockRec(64, 200, part(200, 238)), BlockRec(1, 438, {})},
         426,
         true,
         true,
         0,
         12,
         0},
        {"more data than asked, exact",
         {BlockRec(0, 0, part(0, 200)), BlockRec(1, 200, {})},
         100,
         true,
         false,
         255,
         0,
         0},
        {"more data than asked goes to extra",
         {BlockRec(0, 0, part(0, 200)), BlockRec(1, 200, {})},
         100,
         false,
         false,
         0,
         0,
         64},
        {"no end block", {BlockRec(0, 0, part(0, 200))}, 100, false, false, 255, 0, 64},
        {"status blocks add nothing",
         {BlockRec(5, 0, {9, 9, 9}), BlockRec(0, 0, part(0, 100)), BlockRec(1, 100, {})},
         100,
         true,
         false,
         0,
         0,
         0},
        {"repeated short block skipped",
         {BlockRec(0, 0, part(0, 50)), BlockRec(0, 0, part(0, 50)), BlockRec(0, 50, part(50, 50)),
          BlockRec(1, 100, {})},
         100,
         true,
         false,
         0,
         0,
         0},
        {"too little data", {BlockRec(0, 0, part(0, 50)), BlockRec(1, 50, {})}, 100, false, false, 255, 0, 0},
        {"length beyond a short record",
         {BlockRec(0, 0, part(0, 50), 300), BlockRec(1, 50, {})},
         50,
         false,
         false,
         255,
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        ReaderRig rig;
        {
            FileWriter w("blocks.tmp");
            for (const auto& r : c.records) w.Put(r);
        }
        std::vector<std::uint8_t> got(static_cast<std::size_t>(c.n), 0xEE);
        std::vector<std::uint8_t> extra(64);
        // Starts at -1 so a successful read that never sets the count fails the comparison.
        std::int32_t extras = -1;
        EXPECT_EQ(rig.link.ReadCaptureAddressRange(got.data(), c.n, c.exact, "blocks.tmp", c.skipHead,
                                                   extra.data(), 64, &extras),
                  c.result);
        // The failing cases state no expected content, so buffers are compared only on success.
        if (c.result == 0) {
            EXPECT_EQ(got, part(c.from, c.n));
            EXPECT_EQ(extras, c.extras);
        }
        if (c.extras > 0 && c.result == 0) {
            EXPECT_EQ(extra, part(c.n, 64));
        }
    }
}

// The second empty kind-0 record at address 0 is dropped. Both 300-byte kind-64 copies are kept,
// and so are the two one-byte kind-0 records whose data differ. rec[9] is the first data byte,
// which is zero padding for an empty record.
TEST(CaptureBlockCursor, RepeatsOfShortRecordsAreSkippedButNotTheFirstOrLongOnes) {
    ReaderRig rig;
    {
        FileWriter w("blocks.tmp");
        w.Put(BlockRec(0, 0, {}));
        w.Put(BlockRec(0, 0, {}));
        w.Put(BlockRec(64, 0, Series(300)));
        w.Put(BlockRec(64, 0, Series(300)));
        w.Put(BlockRec(0, 0, {1}));
        w.Put(BlockRec(0, 0, {2}));
    }
    std::FILE* f = std::fopen("blocks.tmp", "rb");
    BlockRecordCursor cursor{f, {}};
    // Sized for the largest record, 8201 bytes, since a kind-64 record is read whole into it.
    std::vector<std::uint8_t> rec(8201);
    std::vector<std::pair<int, int>> seen;  // kind, first data byte
    while (ReadNextBlockRecord(rec.data(), cursor)) seen.emplace_back(rec[0], rec[9]);
    std::fclose(f);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 0}, {64, 0}, {64, 0}, {0, 1}, {0, 2}}));
}

// The payloads of a read's parts, each cut by the length its part asked for: 500, 499, 498 and
// 165 data bytes for the 1662-byte status area.
TEST(CaptureBlocks, MemoryPayloadsWithoutTheirLeadingAndTrailingBytes) {
    ReaderRig rig;
    const auto data = Series(1662);
    {
        FileWriter w("mem.tmp");
        int off = 0;
        for (const int n : {500, 499, 498, 165}) {
            // Each part is written as one 0x01 byte, its data and four trailing bytes, so 505,
            // 504, 503 and 170 bytes in all; the reader keeps only the data between them.
            std::vector<std::uint8_t> payload{0x01};
            payload.insert(payload.end(), data.begin() + off, data.begin() + off + n);
            payload.insert(payload.end(), {0xE1, 0xE2, 0xE3, 0xE4});
            w.Put(payload);
            off += n;
        }
    }
    std::vector<std::uint8_t> got(1662);
    EXPECT_EQ(rig.link.ReadCaptureBlocks(got.data(), 1662, "mem.tmp"), 0);
    EXPECT_EQ(got, data);
    // The head of the area reads alone, the first 600 bytes as 500 and the first 100 of 499.
    std::vector<std::uint8_t> head(600);
    EXPECT_EQ(rig.link.ReadCaptureBlocks(head.data(), 600, "mem.tmp"), 0);
    EXPECT_EQ(head, std::vector<std::uint8_t>(data.begin(), data.begin() + 600));
    std::vector<std::uint8_t> more(1663);
    // Asking for one byte more than the four parts carry together fails with 255.
    EXPECT_EQ(rig.link.ReadCaptureBlocks(more.data(), 1663, "mem.tmp"), 255);
}

// Two exchanges use the same request, the first carrying eight bytes and the second four. Reading
// 4 gives the second reply's data and reading 5 fails, so only the second reply remains in the
// capture.
TEST(CaptureFiles, ASecondExchangeOverwritesTheFirst) {
    Rig<> rig;
    LinkReplySpec spec;
    spec.kind = REPLY_HEX_CAPTURE;
    const LinkRequest r = CommandRequest(spec);
    for (int round = 0; round < 2; ++round) {
        // Round 0 sends Series(8, 0) and round 1 sends Series(4, 100), each as one data record
        // followed by the hex end record.
        const std::string reply = HexRecord(0, 0, Series(8 - 4 * round, 100 * round)) + ":00000001FF";
        rig.port->SetPeer(
            [reply](vt::FakeSerialPort& p, std::span<const std::uint8_t>) { p.Deliver(100, reply); });
        rig.link->StartRequest(r);
        rig.Run();
        EXPECT_EQ(rig.link->Result(), LINK_OK);
    }
    std::vector<std::uint8_t> got(4);
    EXPECT_EQ(rig.link->ReadCaptureRecords(got.data(), 4, true), 0);
    EXPECT_EQ(got, Series(4, 100));
    std::vector<std::uint8_t> five(5);
    EXPECT_EQ(rig.link->ReadCaptureRecords(five.data(), 5, true), 255);
}

}  // namespace
}  // namespace linktest
