/*
 * Builds new 364-byte requests from caller fields and decides whether two records are the same
 * request. NewPollexRequest fills a zeroed record according to the PollexRequest layout. By type
 * it writes either the telephone or the value block, and either the payload or the text.
 * RequestsMatch reads both records through field-bounded text views and compares only the fields
 * that identify each type. CPollexRequestKeyedFile uses it to find the queued request that a new
 * one replaces.
 */
#include "remote/pollex_request.h"

#include <algorithm>
#include <cstring>

#include "platform/le_bytes.h"

namespace {

using R = PollexRequest;
using Record = std::span<const std::uint8_t, R::kSize>;

// Copies at most `field` bytes of a text into a zeroed field.
void PutText(std::span<std::uint8_t> b, std::size_t off, std::string_view text, std::size_t field) {
    // The copy never runs past the field, and the rest of the field stays zero from the zeroed
    // record; a text of exactly the field's length therefore has no NUL inside the field. For
    // example, "ABCDEFGHI" as a label stores "ABCDEFG".
    const std::size_t n = std::min(text.size(), field);
    if (n) std::memcpy(b.data() + off, text.data(), n);
}

bool UsesValueBlock(std::uint8_t type) {
    return type == R::kTypeValues13 || type == R::kTypeValues14;
}

// The last `digits` characters of a number, or the whole number when it is shorter.
std::string_view Tail(std::string_view number, int digits) {
    // A negative count acts as 0, which makes both tails empty, so any two numbers match. For
    // example, "0123456789" with 9 digits gives "123456789".
    const std::size_t k = digits < 0 ? 0 : static_cast<std::size_t>(digits);
    return number.size() <= k ? number : number.substr(number.size() - k);
}

std::string_view Label(Record r) {
    return vt::le::Text(r, R::kLabel, R::kLabelSize);
}
std::string_view Telephone(Record r) {
    return vt::le::Text(r, R::kTelephone, R::kTelephoneSize);
}
std::string_view RequestText(Record r) {
    return vt::le::Text(r, R::kText, R::kTextSize);
}
bool SameBytes(Record a, Record b, std::size_t off, std::size_t n) {
    return std::memcmp(a.data() + off, b.data() + off, n) == 0;
}

}  // namespace

std::unique_ptr<PollexRequest> NewPollexRequest(const PollexRequestFields& f) {
    auto request = std::make_unique<PollexRequest>();
    std::span<std::uint8_t> b = request->bytes;
    b[R::kType] = f.type;
    PutText(b, R::kLabel, f.text, R::kLabelSize);
    vt::le::PutI32(b, R::kValue, f.value);
    // Types 13 and 14 put their int32 and six-byte groups at offsets 14 to 35, which overlap the
    // telephone field, so a record holds either one or the other.
    if (UsesValueBlock(f.type)) {
        vt::le::PutI32(b, R::kValues13, f.values13);
        if (f.sixA) std::memcpy(b.data() + R::kSixA, f.sixA->data(), R::kSixSize);
        if (f.sixB) std::memcpy(b.data() + R::kSixB, f.sixB->data(), R::kSixSize);
    } else {
        PutText(b, R::kTelephone, f.telephone, R::kTelephoneSize);
    }
    // An SMS payload longer than 140 bytes is cut, and the stored length is the cut length. Types
    // 13 and 14 get neither a payload nor a text.
    if (f.type == R::kTypeSms) {
        const std::size_t n = std::min(f.payload.size(), R::kPayloadMax);
        if (n) std::memcpy(b.data() + R::kPayload, f.payload.data(), n);
        vt::le::PutU16(b, R::kPayloadLength, static_cast<std::uint16_t>(n));
    } else if (!UsesValueBlock(f.type)) {
        PutText(b, R::kText, f.requestText, R::kTextMax);
    }
    // These trailing fields are written for every type.
    vt::le::PutI32(b, R::kTime, f.time);
    vt::le::PutI32(b, R::kInt352, f.int352);
    vt::le::PutI32(b, R::kInt356, f.int356);
    vt::le::PutU16(b, R::kWord360, f.word360);
    vt::le::PutI16(b, R::kCount, f.count);
    return request;
}

bool RequestsMatch(Record a, Record b, int digits) {
    // Records of different types never match, and a type not listed below never matches, not even
    // itself.
    if (a[R::kType] != b[R::kType]) return false;
    switch (a[R::kType]) {
        case R::kTypeAlarm: return Label(a) == Label(b);
        // The value is compared as its four raw bytes at offset 10.
        case R::kTypeMessage: return Label(a) == Label(b) && SameBytes(a, b, R::kValue, 4);
        case R::kTypeSms: {
            // The two stored lengths must be equal as stored, before either is bounded to the
            // field.
            const std::uint16_t length = vt::le::U16(a, R::kPayloadLength);
            if (length != vt::le::U16(b, R::kPayloadLength)) return false;
            if (Tail(Telephone(a), digits) != Tail(Telephone(b), digits)) return false;
            // A stored length beyond the field compares the whole field.
            return SameBytes(a, b, R::kPayload, std::min<std::size_t>(length, R::kPayloadMax));
        }
        case R::kTypeText:
            return RequestText(a) == RequestText(b) &&
                   Tail(Telephone(a), digits) == Tail(Telephone(b), digits);
        case R::kTypeAlarmLower:
        case R::kTypeMessageLower:
            // The int32 at 14, then three 16-bit values at 18 and three at 24: bytes 14 to 29.
            return Label(a) == Label(b) && SameBytes(a, b, 14, 16);
        default: return false;
    }
}
