#include "logger_image.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/le_bytes.h"

namespace sim {
namespace {

// Channel count of each logger type (2 for a type not listed).
struct TypeChannels {
    std::uint8_t type;
    std::uint8_t channels;
};
constexpr std::array<TypeChannels, 54> kTypeChannels = {{
    {49, 2},  {53, 1}, {66, 2}, {11, 1},  {73, 2},  {8, 1},   {7, 1},   {9, 1},   {4, 1},   {5, 1},   {6, 1},
    {1, 2},   {2, 2},  {48, 1}, {57, 2},  {51, 2},  {52, 2},  {56, 4},  {60, 4},  {63, 2},  {65, 4},  {12, 4},
    {15, 4},  {67, 2}, {68, 4}, {13, 4},  {14, 4},  {72, 2},  {69, 2},  {61, 16}, {62, 16}, {3, 7},   {50, 7},
    {10, 16}, {59, 8}, {71, 1}, {70, 8},  {58, 8},  {77, 2},  {75, 2},  {79, 2},  {83, 2},  {81, 4},  {82, 4},
    {84, 4},  {55, 2}, {64, 2}, {146, 2}, {144, 2}, {145, 2}, {147, 2}, {96, 10}, {97, 10}, {98, 10},
}};
// Types whose level block always holds four channels.
constexpr std::array<int, 5> kFourLevelTypes = {13, 67, 68, 69, 72};

// The part of the information block a type returns (ASCII records, or binary after the 12-byte
// head): 426 bytes from 0 for a binary type not listed, 74 for an ASCII one.
struct InfoPart {
    std::uint8_t type;
    std::uint16_t offset;
    std::uint16_t size;
};
constexpr std::array<InfoPart, 11> kInfoParts = {{
    {3, 0, 184},
    {50, 0, 184},
    {49, 0, 224},
    {53, 0, 224},
    {10, 0, 384},
    {61, 0, 384},
    {62, 0, 384},
    {58, 0, 400},
    {71, 0, 224},
    {75, 512, 252},
    {77, 512, 252},
}};

// Default size of each reply block by its key's letter (the level block: 12 bytes a channel).
struct BlockSize {
    char letter;
    std::size_t size;
};
constexpr std::array<BlockSize, 9> kBlockSizes = {{
    {'T', 256},   // 16 telephone slots of 16 bytes
    {'C', 144},   // short and long comment
    {'O', 64},    // 16 alarm entries
    {'A', 128},   // 32 exceedance records
    {'d', 32},    // 16 differential levels
    {'M', 256},   // min/max of a channel
    {'P', 80},    // occurrences of a channel
    {'p', 1344},  // quarter-hour profile of a channel
    {'Q', 672},   // hourly profile of a channel (binary "P")
}};

// Memory regions of types 14 and 15: status, setup, alarm records, run state, alarm areas.
struct Region {
    std::uint32_t address;
    std::size_t size;
};
constexpr std::array<Region, 4> kRegions = {{
    {0x43F000, 1662},
    {0x43F800, 2048},
    {0x60000000, 234},
    {0x60002000, 3360},
}};

constexpr std::uint16_t kEarlyRecordCount = 4096;
constexpr std::array<int, 5> kWakeUpTypes = {66, 14, 15, 49, 53};
// Types that send the records of an ASCII read straight through, awaiting no ACK.
constexpr std::array<int, 3> kUnacknowledgedTypes = {144, 145, 146};
constexpr std::array<int, 16> kAsciiOnlyTypes = {1, 2, 3, 4, 5, 6, 48, 49, 50, 51, 52, 53, 57, 144, 145, 146};

// Deterministic contents that include every byte the escapings must handle.
void FillPattern(Bytes& b, unsigned seed) {
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>((i * 7 + seed * 13 + (i >> 8)) & 0xFF);
}

// The bytes of the information block that tell a logger's type when it is identified: the
// type byte and the marks of each variant (0: left as the pattern or default has it).
struct IdentityMarks {
    std::uint8_t type;
    std::uint8_t typeByte;
    std::uint8_t byte274;  // variant letter
    std::uint8_t flags55;  // set on top of the binary flag
    std::uint8_t byte1;    // layout marker
    std::uint8_t lowNibble54;
    std::uint8_t byte200;  // variant of the 384-byte block
};
constexpr std::array<IdentityMarks, 13> kIdentityMarks = {{
    {56, 1, '1', 0, 0, 0, 0},
    {65, 1, '3', 0, 0, 0, 0},
    {67, 4, 0, 0, 0, 0, 0},
    {66, 5, 0, 0, 0, 0, 0},
    {11, 5, 0, 0, 0, 7, 0},
    {12, 9, '0', 0x02, 0, 0, 0},
    {84, 9, '0', 0, 23, 0, 0},
    {68, 12, 0, 0, 0, 0, 0},
    {13, 12, 0, 0x02, 0, 0, 0},
    {72, 13, 0, 0, 0, 0, 0},
    {10, 9, 0, 0, 0, 0, '1'},
    {61, 1, 0, 0, 0, 0, '1'},
    {62, 1, 0, 0, 0, 0, '3'},
}};

void MarkIdentity(Bytes& info, int type) {
    info[0] = 1;
    for (const IdentityMarks& m : kIdentityMarks) {
        if (m.type != type) continue;
        info[0] = m.typeByte;
        if (m.byte274) info[274] = m.byte274;
        info[55] |= m.flags55;
        if (m.byte1) info[1] = m.byte1;
        info[54] = static_cast<std::uint8_t>((info[54] & 0xF0) | m.lowNibble54);
        if (m.byte200) info[200] = m.byte200;
    }
}

bool ParseHex(std::istringstream& in, Bytes& out) {
    std::string tok;
    while (in >> tok) {
        if (tok.size() % 2) return false;
        for (std::size_t i = 0; i < tok.size(); i += 2) {
            unsigned v = 0;
            if (std::sscanf(tok.c_str() + i, "%2x", &v) != 1) return false;
            out.push_back(static_cast<std::uint8_t>(v));
        }
    }
    return true;
}

}  // namespace

LoggerImage LoggerImage::Defaults(int type) {
    LoggerImage img;
    img.type_ = type;
    img.info_.assign(kInfoSize, 0);
    FillPattern(img.info_, 1);
    img.info_[1] = 0;
    img.info_[54] = 0;
    img.info_[55] = img.SpeaksBinary() ? 0x01 : 0x00;
    vt::le::PutU16(img.info_, 64, 0);
    img.info_[200] = '1';
    img.info_[219] = img.SpeaksBinary() ? 0x01 : 0x00;
    img.info_[274] = '1';
    vt::le::PutText(img.info_, 8, 12, "SIM-LOGGER");
    MarkIdentity(img.info_, type);
    // The early loggers that answer the type 1 command tell themselves apart by their record
    // count at offset 64; bit 6 of byte 71 marks the type 4 variant.
    if (type == 4 || type == 5 || type == 6) {
        vt::le::PutU16(img.info_, 64, kEarlyRecordCount);
        img.info_[71] = static_cast<std::uint8_t>(type == 4 ? img.info_[71] | 0x40 : img.info_[71] & ~0x40);
    }
    for (const Region& r : kRegions) {
        Bytes area(r.size);
        FillPattern(area, r.address & 0xFF);
        img.memory_[r.address] = area;
    }
    return img;
}

bool LoggerImage::Load(const std::string& path, LoggerImage& out, std::string* error) {
    std::ifstream f(path);
    if (!f) {
        *error = "cannot open " + path;
        return false;
    }
    std::string line;
    int lineNo = 0;
    bool typed = false;
    while (std::getline(f, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        std::string key;
        if (!(in >> key)) continue;
        auto fail = [&](const char* why) {
            *error = path + ":" + std::to_string(lineNo) + ": " + why;
            return false;
        };
        if (key == "type") {
            int t = 0;
            if (!(in >> t) || t < 0 || t > 255) return fail("type needs a number 0-255");
            if (typed) return fail("type given twice");
            out = Defaults(t);
            typed = true;
            continue;
        }
        if (!typed) return fail("the first line must be: type N");
        if (key == "number") {
            if (!(in >> out.number_)) return fail("number needs digits");
        } else if (key == "channels") {
            if (!(in >> out.channels_) || out.channels_ < 1 || out.channels_ > 16)
                return fail("channels needs 1-16");
        } else if (key == "info" || key == "mem" || key == "block") {
            std::string where;
            if (!(in >> where)) return fail("missing offset, address or block key");
            Bytes data;
            if (!ParseHex(in, data)) return fail("bad hex data");
            if (key == "block") {
                out.blocks_[where] = data;
                continue;
            }
            unsigned long at = 0;
            try {
                at = std::stoul(where, nullptr, 16);
            } catch (...) {
                return fail("offset or address must be hex");
            }
            if (key == "info") {
                if (at + data.size() > kInfoSize) return fail("info data past the block's end");
                std::copy(data.begin(), data.end(), out.info_.begin() + static_cast<long>(at));
            } else if (!out.WriteMemory(static_cast<std::uint32_t>(at), data)) {
                out.memory_[static_cast<std::uint32_t>(at)] = data;
            }
        } else {
            return fail("unknown key");
        }
    }
    if (!typed) {
        *error = path + ": empty image file";
        return false;
    }
    return true;
}

bool LoggerImage::SpeaksMemory() const {
    return type_ == 14 || type_ == 15;
}
bool LoggerImage::SpeaksAscii() const {
    return !SpeaksMemory();
}
bool LoggerImage::SpeaksBinary() const {
    return !SpeaksMemory() &&
           std::find(kAsciiOnlyTypes.begin(), kAsciiOnlyTypes.end(), type_) == kAsciiOnlyTypes.end();
}
bool LoggerImage::AwaitsRecordAcks() const {
    return std::find(kUnacknowledgedTypes.begin(), kUnacknowledgedTypes.end(), type_) ==
           kUnacknowledgedTypes.end();
}
bool LoggerImage::AnswersWakeUp() const {
    return std::find(kWakeUpTypes.begin(), kWakeUpTypes.end(), type_) != kWakeUpTypes.end();
}

Bytes& LoggerImage::Block(const std::string& key) {
    auto it = blocks_.find(key);
    if (it != blocks_.end()) return it->second;
    std::size_t size = key == "R" ? 12 * LevelChannels() : 64;
    for (const BlockSize& b : kBlockSizes)
        if (!key.empty() && key[0] == b.letter) size = b.size;
    Bytes data(size);
    unsigned seed = 0;
    for (char c : key) seed = seed * 31 + static_cast<unsigned char>(c);
    FillPattern(data, seed);
    if (key == "T") {
        for (int slot = 0; slot < 16; ++slot) {
            char text[17];
            std::snprintf(text, sizeof text, "ATD0170%04d\r    ", slot + 1);
            std::copy(text, text + 16, data.begin() + slot * 16);
        }
    }
    return blocks_[key] = data;
}

int LoggerImage::Channels() const {
    if (channels_ > 0) return channels_;
    for (const TypeChannels& t : kTypeChannels)
        if (t.type == type_) return t.channels;
    return 2;
}

std::size_t LoggerImage::LevelChannels() const {
    const bool four =
        std::find(kFourLevelTypes.begin(), kFourLevelTypes.end(), type_) != kFourLevelTypes.end();
    return four ? 4 : static_cast<std::size_t>(Channels());
}

Bytes LoggerImage::InfoPart() const {
    std::size_t offset = 0, size = SpeaksBinary() ? 426 : 74;
    for (const auto& p : kInfoParts) {
        if (p.type != type_) continue;
        offset = p.offset;
        size = p.size;
    }
    return Bytes(info_.begin() + static_cast<long>(offset), info_.begin() + static_cast<long>(offset + size));
}

Bytes LoggerImage::AsciiRead(char letter, int digit) {
    if (letter == 'H' || letter == 'h') return InfoPart();
    std::string key(1, letter);
    if (letter == 'M' || letter == 'P' || letter == 'p') key += std::to_string(digit);
    return Block(key);
}

Bytes LoggerImage::BinaryRead(char letter, std::span<const std::uint8_t> params) {
    if (letter == 'H' || letter == 'h') {
        // A 12-byte head before the information block.
        Bytes out(12, 0);
        out[0] = static_cast<std::uint8_t>(letter);
        out[1] = static_cast<std::uint8_t>(type_);
        const Bytes part = InfoPart();
        out.insert(out.end(), part.begin(), part.end());
        return out;
    }
    if (letter == 'P') {
        Bytes out;
        const std::uint8_t mask = params.empty() ? 1 : params[0];
        for (int ch = 1; ch <= 8; ++ch)
            if (mask & (1 << (ch - 1))) {
                const Bytes& b = Block("Q" + std::to_string(ch));
                out.insert(out.end(), b.begin(), b.end());
            }
        return out;
    }
    static constexpr std::string_view kServed = "TCdROA";
    if (kServed.find(letter) == std::string_view::npos) return {};
    return Block(std::string(1, letter));
}

int LoggerImage::ApplyBlocks(std::span<const std::uint8_t> data) {
    int applied = 0;
    std::size_t pos = 0;
    auto put = [this](const std::string& key, std::size_t off, std::span<const std::uint8_t> src) {
        Bytes& b = Block(key);
        if (off + src.size() > b.size()) b.resize(off + src.size());
        std::copy(src.begin(), src.end(), b.begin() + static_cast<long>(off));
    };
    while (pos < data.size()) {
        const std::uint8_t id = data[pos];
        std::span<const std::uint8_t> rest = data.subspan(pos);
        std::size_t used = 0;
        switch (id) {
            case 1:  // quarter-hour profile of one day
                if (rest.size() < 201 || rest[1] < 1 || rest[1] > 16 || rest[2] < 1 || rest[2] > 7) return -1;
                put("p" + std::to_string(rest[1]), (rest[2] - 1) * 192u, rest.subspan(9, 192));
                used = 201;
                break;
            case 2:    // exceedance settings: bytes 6 and 7 of each level record
            case 5: {  // alarm levels
                std::size_t n = 0;
                while (1 + 7 * n < rest.size() && rest[1 + 7 * n] != 255) ++n;
                if (1 + 7 * n >= rest.size()) return -1;
                for (std::size_t c = 0; c < n; ++c) {
                    std::span<const std::uint8_t> e = rest.subspan(1 + 7 * c, 7);
                    if (e[0] < 1 || e[0] > 16) return -1;
                    if (id == 5)
                        put("R", (e[0] - 1) * 12u, e.subspan(1, 6));
                    else
                        put("R", (e[0] - 1) * 12u + 6, e.subspan(1, 2));
                }
                used = 7 * n + 2;
                break;
            }
            case 4: {  // telephone numbers: narrow (17-byte) or wide (18-byte) entries
                const std::size_t entry = rest.size() >= 146 && rest[145] == 255 ? 18 : 17;
                if (rest.size() < 8 * entry + 2 || rest[8 * entry + 1] != 255) return -1;
                for (std::size_t i = 0; i < 8; ++i) {
                    std::span<const std::uint8_t> e = rest.subspan(1 + entry * i, entry);
                    if (e[0] < 1 || e[0] > 16) return -1;
                    put("T", (e[0] - 1) * 16u, e.subspan(1, 16));
                }
                used = 8 * entry + 2;
                break;
            }
            case 6: {  // alarm entries: 16 of 5 bytes; the logger keeps 4 bytes of each
                if (rest.size() < 82 || rest[81] != 255) return -1;
                for (std::size_t i = 0; i < 16; ++i) put("O", i * 4, rest.subspan(1 + 5 * i + 1, 4));
                used = 82;
                break;
            }
            case 7:
                if (rest.size() < 17) return -1;
                put("C", 0, rest.subspan(1, 16));
                used = 17;
                break;
            case 8:
                if (rest.size() < 129) return -1;
                put("C", 16, rest.subspan(1, 128));
                used = 129;
                break;
            case 113:  // profile packet: kept whole under its channel
                if (rest.size() < 99) return -1;
                put("packet" + std::to_string(rest[1]), 0, rest.subspan(0, 99));
                used = 99;
                break;
            case 0x90:  // rate of change of channel c: bytes 6 and 7 of its level record
                if (rest.size() < 4) return -1;
                put("R", rest[1] * 12u + 6, rest.subspan(2, 2));
                used = 4;
                break;
            case 0x77:  // differential level of entry i
                if (rest.size() < 4 || rest[1] > 15) return -1;
                put("d", rest[1] * 2u, rest.subspan(2, 2));
                used = 4;
                break;
            case '_':  // pads that end a block-write payload
                return applied;
            default: return -1;
        }
        pos += used;
        ++applied;
    }
    return applied;
}

bool LoggerImage::ReadMemory(std::uint32_t address, std::size_t count, Bytes& out) const {
    for (const auto& [base, bytes] : memory_) {
        if (address >= base && address - base + count <= bytes.size()) {
            out.assign(bytes.begin() + (address - base), bytes.begin() + (address - base + count));
            return true;
        }
    }
    return false;
}

bool LoggerImage::WriteMemory(std::uint32_t address, std::span<const std::uint8_t> data) {
    for (auto& [base, bytes] : memory_) {
        if (address >= base && address - base + data.size() <= bytes.size()) {
            std::copy(data.begin(), data.end(), bytes.begin() + (address - base));
            return true;
        }
    }
    return false;
}

}  // namespace sim
