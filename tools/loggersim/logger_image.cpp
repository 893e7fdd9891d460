/*
 * Holds one simulated logger's state and answers its reads. Questions about the type go to the
 * lookup tables of logger_types, and reads are built from the information block, the tables or the
 * memory regions. Load parses an image file line by line: its "type" line replaces the whole image
 * with that type's defaults, and each later line patches bytes on top. Site ids and comments are
 * stored wherever the type keeps them, which may be the information block, the comments table or
 * setup memory. A memory access succeeds only when it lies wholly inside one region.
 */
#include "logger_image.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/le_bytes.h"

namespace sim {
namespace {

// Site ids are eight characters, padded with the filler or cut to fit.
constexpr std::size_t kSiteIdLength = 8;
constexpr char kSiteFiller = '_';
constexpr std::size_t kSetupAreaSiteId = 2;  // in the setup area of types 14 and 15
constexpr std::uint32_t kSetupAreaAddress = 0x43F800;

// Each whitespace-separated token must have an even length, and each pair of digits becomes one
// byte, so "0A1b ff" gives 0x0A 0x1B 0xFF. On an odd or bad token it fails, but the bytes already
// appended stay in out. A line with no tokens succeeds with no bytes.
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

// The channel (from 0) that a read's channel number names, or -1.
int ChannelIndex(int number) {
    // Channel numbers start at 1: number 3 gives index 2, while 0 or anything above kChannelTables
    // gives -1.
    return number >= 1 && number <= static_cast<int>(kChannelTables) ? number - 1 : -1;
}

// The last two digits of an id as a number (0 when the id holds fewer digits at its end).
unsigned LastTwoDigits(const std::string& id) {
    // Reads digits from the end and stops at the first non-digit or after two digits: "0090" gives
    // 90, "001" gives 1, "A7" gives 7.
    unsigned value = 0, scale = 1;
    for (std::size_t i = id.size(); i > 0 && scale < 100; --i) {
        const unsigned char c = static_cast<unsigned char>(id[i - 1]);
        if (!std::isdigit(c)) break;
        value += (c - '0') * scale;
        scale *= 10;
    }
    return value;
}

}  // namespace

int LoggerImage::Channels() const {
    // channels_ is set only by an image file's "channels" line.
    return channels_ > 0 ? channels_ : ChannelCount(type_);
}

std::size_t LoggerImage::LevelChannels() const {
    return LevelChannelCount(type_, Channels());
}

bool LoggerImage::SpeaksMemory() const {
    return IsMemoryType(type_);
}
bool LoggerImage::SpeaksAsciiSet(std::string_view set) const {
    return sim::SpeaksAsciiSet(type_, set);
}
bool LoggerImage::SpeaksBinary() const {
    // Binary means the type is neither a memory type nor an ASCII-only type.
    return !SpeaksMemory() && !IsAsciiOnlyType(type_);
}
bool LoggerImage::AwaitsRecordAcks() const {
    return AwaitsRecordAcksType(type_);
}
bool LoggerImage::AnswersWakeUp() const {
    return AnswersWakeUpType(type_);
}

bool LoggerImage::PairsChannels() const {
    constexpr std::size_t kLayoutMarker = 1, kSetupFlags = 55;
    constexpr std::uint8_t kPairsLayout = 21, kPairsFlag = 0x08;
    // All three must hold: the type can pair, byte 1 holds layout 21, and bit 0x08 of byte 55 is
    // set.
    return CanPairChannels(type_) && info_[kLayoutMarker] == kPairsLayout &&
           (info_[kSetupFlags] & kPairsFlag);
}

bool LoggerImage::KeepsRatesOfChange() const {
    constexpr std::size_t kSetupFlags = 55, kBlock384Flags = 219;
    // Bit 0 of byte 55 or of byte 219 decides, depending on the type. Types with neither flag
    // never keep rates of change.
    switch (BinarySettingsFlagOf(type_)) {
        case BinaryFlag::kSetupFlags: return info_[kSetupFlags] & 1;
        case BinaryFlag::kBlock384: return info_[kBlock384Flags] & 1;
        case BinaryFlag::kNone: break;
    }
    return false;
}

Bytes LoggerImage::InfoPart() const {
    // info_ must reach offset + size. For example, type 75 takes 252 bytes from offset 512;
    // unlisted types take 426 bytes (binary) or 74 bytes (ASCII) from 0.
    const InfoSpan s = InfoPartOf(type_, SpeaksBinary());
    return Bytes(info_.begin() + static_cast<long>(s.offset),
                 info_.begin() + static_cast<long>(s.offset + s.size));
}

void LoggerImage::SetSite(const std::string& zone, const std::string& location) {
    // A type with no site place is left unchanged.
    const std::optional<SitePlace> place = SitePlaceOf(type_);
    if (!place) return;
    std::string id = zone + location;
    if (place->form == SiteForm::kSerialNumber) {
        vt::le::PutU16(info_, place->offset,
                       static_cast<std::uint16_t>(LastTwoDigits(zone) * 100 + LastTwoDigits(location)));
        return;
    }
    // "0090" + "001" becomes "_0090001" in the text form. Without the filler form it becomes
    // "0090001_" after padding.
    if (place->form == SiteForm::kText) id.insert(id.begin(), kSiteFiller);
    id.resize(kSiteIdLength, kSiteFiller);
    if (place->form == SiteForm::kSetupArea) {
        // Kept as a stored site id: the filler after the seven characters of the ids.
        id = id.substr(0, kSiteIdLength - 1) + kSiteFiller;
        // The write only happens if a memory region already covers 0x43F802. If none does, the
        // call returns false and nothing is stored.
        WriteMemory(kSetupAreaAddress + kSetupAreaSiteId,
                    {reinterpret_cast<const std::uint8_t*>(id.data()), id.size()});
        return;
    }
    std::copy(id.begin(), id.end(), info_.begin() + place->offset);
}

bool LoggerImage::KeepsOnlyShortComment() const {
    // True only for a type with no comment place in its information block whose comments table is
    // exactly 16 bytes long.
    return !CommentPlaceOf(type_) && tables_.comments.size() == kShortComment;
}

Bytes LoggerImage::Comments() const {
    if (KeepsOnlyShortComment()) return tables_.comments;
    Bytes out = tables_.comments;
    // The result is exactly 144 bytes: the table's bytes, cut or zero-padded. The parts the type
    // keeps in its information block are then laid over them.
    out.resize(kShortComment + kLongComment, 0);
    if (const std::optional<CommentPlace> at = CommentPlaceOf(type_)) {
        std::copy_n(info_.begin() + at->shortAt, kShortComment, out.begin());
        // A longAt of 0 means the long comment stays in the table, as for types 3 and 50.
        if (at->longAt) std::copy_n(info_.begin() + at->longAt, kLongComment, out.begin() + kShortComment);
    }
    return out;
}

void LoggerImage::SetComments(std::span<const std::uint8_t> shortComment,
                              std::span<const std::uint8_t> longComment) {
    const std::optional<CommentPlace> at = CommentPlaceOf(type_);
    Bytes& kept = tables_.comments;
    // Computed before the resize below, since growing the table past 16 bytes would change the
    // answer.
    const bool shortOnly = KeepsOnlyShortComment();
    // Grown to at least 144 bytes so that both writes into the table fit.
    if (!shortOnly) kept.resize(std::max(kept.size(), kShortComment + kLongComment), 0);
    const auto put = [](Bytes& to, std::size_t offset, std::span<const std::uint8_t> text, std::size_t size) {
        // Text longer than the field is cut. Shorter text overwrites only the start of the field
        // and leaves the old bytes after it.
        std::copy_n(text.begin(), std::min(size, text.size()), to.begin() + static_cast<long>(offset));
    };
    if (!shortComment.empty()) {
        if (at)
            put(info_, at->shortAt, shortComment, kShortComment);
        else
            put(kept, 0, shortComment, kShortComment);
    }
    // A logger that keeps only a short comment drops the long one.
    if (!longComment.empty() && !shortOnly) {
        if (at && at->longAt)
            put(info_, at->longAt, longComment, kLongComment);
        else
            put(kept, kShortComment, longComment, kLongComment);
    }
}

const Bytes* LoggerImage::Table(const std::string& key) const {
    // The non-const overload changes nothing, so casting away const here only picks the pointer
    // type.
    return const_cast<LoggerImage*>(this)->Table(key);
}

Bytes* LoggerImage::Table(const std::string& key) {
    if (key.empty()) return nullptr;
    // One-letter keys name tables shared by every channel.
    if (key.size() == 1) {
        switch (key[0]) {
            case 'T': return &tables_.telephones;
            case 'R': return &tables_.levels;
            case 'C': return &tables_.comments;
            case 'O': return &tables_.alarms;
            case 'A': return &tables_.exceedances;
            case 'd': return &tables_.differentials;
            default: return nullptr;
        }
    }
    int number = 0;
    try {
        std::size_t used = 0;
        // Two-letter or longer keys are a letter followed by a decimal channel number: "M3" names
        // minMax[2]. "M3x" fails because not every character was used.
        number = std::stoi(key.substr(1), &used);
        if (used + 1 != key.size()) return nullptr;
    } catch (...) {
        return nullptr;
    }
    const int c = ChannelIndex(number);
    if (c < 0) return nullptr;
    const auto i = static_cast<std::size_t>(c);
    switch (key[0]) {
        case 'M': return &tables_.minMax[i];
        case 'P': return &tables_.occurrences[i];
        case 'p': return &tables_.quarterHour[i];
        case 'Q': return &tables_.hourly[i];
        default: return nullptr;
    }
}

Bytes LoggerImage::AsciiRead(char letter, int digit) const {
    switch (letter) {
        case 'H':
        case 'h': return InfoPart();
        // The "20" command set names the comment with the small letter.
        case 'C':
        case 'c': return Comments();
        case 'M':
        case 'P':
        case 'p': {
            // The channel digit picks the table; an out-of-range digit gives an empty answer.
            const Bytes* t = Table(std::string(1, letter) + std::to_string(digit));
            return t ? *t : Bytes{};
        }
        default: {
            const Bytes* t = Table(std::string(1, letter));
            return t ? *t : Bytes{};
        }
    }
}

Bytes LoggerImage::BinaryRead(char letter, std::span<const std::uint8_t> params) const {
    if (letter == 'H' || letter == 'h') {
        // A 12-byte head before the information block.
        Bytes out(12, 0);
        // The head holds the letter at byte 0 and the type at byte 1, and zeros elsewhere.
        out[0] = static_cast<std::uint8_t>(letter);
        out[1] = static_cast<std::uint8_t>(type_);
        const Bytes part = InfoPart();
        out.insert(out.end(), part.begin(), part.end());
        return out;
    }
    if (letter == 'P') {
        // The hourly profiles of each channel the mask names, in channel order.
        constexpr int kMaskChannels = 8;
        // With no parameter, only channel 1 is sent. Mask 0x05 sends the hourly profiles of
        // channels 1 and 3, one after the other.
        const std::uint8_t mask = params.empty() ? 1 : params[0];
        Bytes out;
        for (int ch = 0; ch < std::min({kMaskChannels, Channels(), static_cast<int>(kChannelTables)}); ++ch) {
            if (!(mask & (1 << ch))) continue;
            const Bytes& b = tables_.hourly[static_cast<std::size_t>(ch)];
            out.insert(out.end(), b.begin(), b.end());
        }
        return out;
    }
    if (letter == 'C') return Comments();
    static constexpr std::string_view kServed = "TdROA";
    if (kServed.find(letter) == std::string_view::npos) return {};
    // Each letter in kServed names a one-letter table in Table, so the pointer is not null here.
    return *Table(std::string(1, letter));
}

bool LoggerImage::Load(const std::string& path, LoggerImage& out, std::string* error) {
    std::ifstream f(path);
    // error is written to without a check, so callers must pass a non-null pointer.
    if (!f) {
        *error = "cannot open " + path;
        return false;
    }
    std::string line;
    int lineNo = 0;
    bool typed = false;
    while (std::getline(f, line)) {
        ++lineNo;
        // '#' starts a comment that runs to the end of the line.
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
            // Replaces every earlier value of out, so all the other keys must come after this
            // line.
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
            // One 12-byte record per level channel. Three channels give 36 bytes, but a four-level
            // type gets 48 whatever the channel count.
            out.tables_.levels.resize(kLevelRecord * out.LevelChannels());
        } else if (key == "site") {
            std::string zone, location;
            if (!(in >> zone >> location)) return fail("site needs a zone id and a location id");
            out.SetSite(zone, location);
        } else if (key == "info" || key == "mem" || key == "block") {
            std::string where;
            if (!(in >> where)) return fail("missing offset, address or block key");
            Bytes data;
            if (!ParseHex(in, data)) return fail("bad hex data");
            if (key == "block") {
                if (where == "C" && !CommentPlaceOf(out.type_) && data.size() <= kShortComment) {
                    // A logger that keeps only a short comment: its comment read answers 16 bytes.
                    data.resize(kShortComment, 0);
                    out.tables_.comments = data;
                    continue;
                }
                if (where == "C") {
                    const std::span<const std::uint8_t> all(data);
                    // The first 16 bytes become the short comment and the rest the long one.
                    // Blocks of 16 bytes or fewer leave the long comment unchanged.
                    out.SetComments(all.first(std::min(all.size(), kShortComment)),
                                    all.size() > kShortComment ? all.subspan(kShortComment) : all.last(0));
                    continue;
                }
                Bytes* table = out.Table(where);
                if (!table) return fail("unknown block key");
                *table = data;
                continue;
            }
            unsigned long at = 0;
            try {
                at = std::stoul(where, nullptr, 16);
            } catch (...) {
                return fail("offset or address must be hex");
            }
            if (key == "info") {
                // Rejects data that would run past the fixed-size information block.
                if (at + data.size() > kInfoSize) return fail("info data past the block's end");
                std::copy(data.begin(), data.end(), out.info_.begin() + static_cast<long>(at));
            } else if (!out.WriteMemory(static_cast<std::uint32_t>(at), data)) {
                // Data that does not fit inside an existing region becomes a new region at that
                // address, replacing any region that starts there.
                out.AddMemory(static_cast<std::uint32_t>(at), data);
            }
        } else {
            return fail("unknown key");
        }
    }
    // A file with only blank or comment lines never set a type. On any failure, out may already
    // hold partly loaded values.
    if (!typed) {
        *error = path + ": empty image file";
        return false;
    }
    return true;
}

Bytes LoggerImage::Contents() const {
    Bytes out = info_;
    const auto put = [&out](const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); };
    for (const Bytes* t : {&tables_.telephones, &tables_.levels, &tables_.comments, &tables_.alarms,
                           &tables_.differentials, &tables_.exceedances})
        put(*t);
    for (std::size_t c = 0; c < kChannelTables; ++c)
        for (const Bytes* t :
             {&tables_.minMax[c], &tables_.occurrences[c], &tables_.quarterHour[c], &tables_.hourly[c]})
            put(*t);
    // std::map yields the regions in ascending address order, which keeps the layout the same for
    // each type.
    for (const auto& [address, bytes] : memory_) put(bytes);
    return out;
}

bool LoggerImage::ReadMemory(std::uint32_t address, std::size_t count, Bytes& out) const {
    for (const auto& [base, bytes] : memory_) {
        // The first region that wholly contains the span answers. With a 16-byte region at 0x1000,
        // address 0x100C with count 4 succeeds but count 5 fails, even if another region follows.
        // On failure out is left untouched.
        if (address >= base && address - base + count <= bytes.size()) {
            out.assign(bytes.begin() + (address - base), bytes.begin() + (address - base + count));
            return true;
        }
    }
    return false;
}

bool LoggerImage::WriteMemory(std::uint32_t address, std::span<const std::uint8_t> data) {
    for (auto& [base, bytes] : memory_) {
        // Same containment rule as ReadMemory. A write that would cross a region's end changes
        // nothing and returns false.
        if (address >= base && address - base + data.size() <= bytes.size()) {
            std::copy(data.begin(), data.end(), bytes.begin() + (address - base));
            return true;
        }
    }
    return false;
}

}  // namespace sim
