/*
 * Makes and checks PBKDF2-HMAC-SHA256 password hashes and writes the user password file. A hash is
 * stored as text in one of two forms: the current form carries the round count, a 12-byte salt and
 * a 15-byte key, and the old form has a fixed round count and a 21-byte key. MakePasswordRecord
 * lays out one user entry at fixed offsets and adds a hash only for user entries.
 * WritePasswordFile puts the header in front of the records and replaces the target through a
 * temporary file. UnscramblePassword parses a stored hash and compares it with a key derived from
 * the typed text. ConvertOldUserRecord moves the fields of an old-layout user record to their
 * current places.
 */
#include "suite/password_file.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/le_bytes.h"
#include "platform/path.h"

namespace password_file {
namespace {

constexpr std::size_t kSaltChars = 16;    // base64 of 12 bytes, no padding
constexpr std::size_t kKeyChars = 20;     // base64 of 15 bytes, no padding
constexpr std::size_t kOldKeyChars = 28;  // base64 of 21 bytes, no padding
constexpr std::size_t kMaxRoundsDigits = 7;
// The longest current text, with seven round digits, exactly fills kMaxHashTextLength.
static_assert(kHashPrefix.size() + kMaxRoundsDigits + 1 + kSaltChars + 1 + kKeyChars == kMaxHashTextLength);
static_assert(kOldHashPrefix.size() + kSaltChars + 1 + kOldKeyChars <= kMaxHashTextLength);
static_assert(kMaxRounds == 9999999, "seven digits");

bool DeriveKey(std::string_view plain, const std::uint8_t* salt, int rounds, std::uint8_t* key,
               std::size_t keySize) {
    // False when OpenSSL reports a failure; `keySize` decides how many key bytes are derived.
    return PKCS5_PBKDF2_HMAC(plain.data(), static_cast<int>(plain.size()), salt, static_cast<int>(kSaltBytes),
                             rounds, EVP_sha256(), static_cast<int>(keySize), key) == 1;
}

// Decodes `text` into exactly `bytes` bytes; false on any character outside base64 or a length
// that does not give `bytes` (every field is a whole number of 3-byte groups: no padding).
bool DecodeBase64(std::string_view text, std::uint8_t* out, std::size_t bytes) {
    std::uint8_t buffer[kOldKeyChars] = {};  // room for the longest decode
    for (char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '+' || c == '/';
        if (!ok) return false;
    }
    // A 16-character field gives 12 bytes, 20 gives 15 and 28 gives 21. The character check above
    // has already refused '=' padding.
    if (text.size() % 4 != 0 || text.size() / 4 * 3 != bytes || bytes > sizeof buffer) return false;
    // EVP_DecodeBlock returns the number of decoded bytes, which must equal the expected count.
    if (EVP_DecodeBlock(buffer, reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size())) != static_cast<int>(bytes)) {
        return false;
    }
    std::memcpy(out, buffer, bytes);
    return true;
}

// The decimal count at the start of `text` up to the next '$': one to seven digits, no leading
// zero. Nothing otherwise.
std::optional<int> ParseRounds(std::string_view text, std::size_t& length) {
    length = text.find('$');
    // For "120000$..." the length is 6. Seven digits at most keep the sum within int.
    if (length == std::string_view::npos || length == 0 || length > kMaxRoundsDigits || text[0] == '0')
        return std::nullopt;
    int rounds = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        rounds = rounds * 10 + (text[i] - '0');
    }
    return rounds;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // A write that returns 0 or an error ends the loop with false.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<PasswordHash> ParsePasswordHash(std::string_view stored) {
    PasswordHash hash;
    std::string_view rest;
    if (stored.substr(0, kOldHashPrefix.size()) == kOldHashPrefix) {
        // The old form stores no round count, so the fixed count and the longer key size apply.
        hash.rounds = kRounds;
        hash.keySize = kOldKeyBytes;
        rest = stored.substr(kOldHashPrefix.size());
    } else if (stored.substr(0, kHashPrefix.size()) == kHashPrefix) {
        rest = stored.substr(kHashPrefix.size());
        std::size_t digits = 0;
        const std::optional<int> rounds = ParseRounds(rest, digits);
        if (!rounds || *rounds < kMinRounds || *rounds > kMaxRounds) return std::nullopt;
        hash.rounds = *rounds;
        hash.keySize = kKeyBytes;
        // Skips the digits and the '$' that follows them.
        rest = rest.substr(digits + 1);
    } else {
        return std::nullopt;
    }
    // 15 key bytes give 20 characters, and 21 give 28.
    const std::size_t keyChars = hash.keySize / 3 * 4;
    // The rest must be exactly salt, '$' and key; any extra or missing character refuses the whole
    // hash.
    if (rest.size() != kSaltChars + 1 + keyChars || rest[kSaltChars] != '$' ||
        !DecodeBase64(rest.substr(0, kSaltChars), hash.salt.data(), kSaltBytes) ||
        !DecodeBase64(rest.substr(kSaltChars + 1), hash.key.data(), hash.keySize)) {
        return std::nullopt;
    }
    return hash;
}

bool FormatPasswordHash(const PasswordHash& hash, std::span<char, kPasswordSize> out) {
    // The output is cleared first, so a refusal leaves an all-zero field.
    std::memset(out.data(), 0, out.size());
    const bool old = hash.keySize == kOldKeyBytes;
    // The old form can only carry kRounds, since its text has no count.
    if (hash.rounds < kMinRounds || hash.rounds > kMaxRounds || (!old && hash.keySize != kKeyBytes) ||
        (old && hash.rounds != kRounds)) {
        return false;
    }
    char saltText[kSaltChars + 1];
    // Sized for the longest key text plus the NUL that EVP_EncodeBlock writes.
    char keyText[kOldKeyChars + 1];
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(saltText), hash.salt.data(), kSaltBytes);
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(keyText), hash.key.data(),
                    static_cast<int>(hash.keySize));
    const std::string text =
        old ? std::string(kOldHashPrefix) + saltText + "$" + keyText
            : std::string(kHashPrefix) + std::to_string(hash.rounds) + "$" + saltText + "$" + keyText;
    if (text.size() > kMaxHashTextLength) return false;
    std::memcpy(out.data(), text.data(), text.size());
    return true;
}

bool MakePasswordHash(std::string_view plain, std::span<char, kPasswordSize> out, int rounds) {
    std::memset(out.data(), 0, out.size());
    if (rounds < kMinRounds || rounds > kMaxRounds) return false;
    PasswordHash hash;
    hash.rounds = rounds;
    hash.keySize = kKeyBytes;
    // Each stage runs only when the one before it succeeded; the salt is fresh random bytes from
    // OpenSSL.
    const bool made = RAND_bytes(hash.salt.data(), static_cast<int>(kSaltBytes)) == 1 &&
                      DeriveKey(plain, hash.salt.data(), rounds, hash.key.data(), kKeyBytes) &&
                      FormatPasswordHash(hash, out);
    // The derived key is wiped from the stack in every case; only its encoded copy remains in
    // `out`.
    OPENSSL_cleanse(hash.key.data(), hash.key.size());
    return made;
}

bool MakePasswordRecord(const UserEntry& entry, Record& out, int rounds) {
    out.fill(0);
    std::span<std::uint8_t> r(out);
    r[kKind] = entry.kind;
    r[kUserClass] = entry.userClass;
    vt::le::PutI32(r, kUserValue, entry.userValue);
    if (entry.kind == kKindGroup) {
        // Group entries keep their name in a separate field of their own size.
        vt::le::PutText(r, kGroupName, kGroupNameSize, entry.name);
    } else {
        vt::le::PutText(r, kName, kNameSize, entry.name);
    }
    vt::le::PutText(r, kText1, kTextSize, entry.text1);
    vt::le::PutText(r, kText2, kTextSize, entry.text2);
    r[kUserNumber] = entry.userNumber;
    // Only user entries get a hash; other kinds keep an all-zero password field.
    if (entry.kind != kKindUser) return true;
    std::array<char, kPasswordSize> hash{};
    if (!MakePasswordHash(entry.password, hash, rounds)) {
        // On failure the half-built record is cleared as well.
        out.fill(0);
        return false;
    }
    std::memcpy(out.data() + kPassword, hash.data(), hash.size());
    return true;
}

bool WritePasswordFile(const std::string& path, std::int32_t logonFlag, std::span<const Record> records) {
    std::array<std::uint8_t, kHeaderSize> header{};
    vt::le::PutText(header, 0, kTitleSize, kTitle);
    vt::le::PutI32(header, kLogonFlagOffset, logonFlag);
    std::vector<std::uint8_t> data(header.begin(), header.end());
    for (const Record& record : records) data.insert(data.end(), record.begin(), record.end());

    // A unique temporary name beside the target, created exclusively and private to the user,
    // then renamed over the target so a failed write never leaves a half-written file.
    std::string temp = path + ".XXXXXX";
    // mkstemp replaces the XXXXXX with a unique suffix and opens the file exclusively.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
    // The file is always closed, and a failed close also fails the write.
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
}

bool WritePasswordFile(const std::string& path, std::int32_t logonFlag, std::span<const UserEntry> entries,
                       int rounds) {
    std::vector<Record> records(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // All records are built before the file is touched, so one failed hash writes nothing.
        if (!MakePasswordRecord(entries[i], records[i], rounds)) return false;
    }
    return WritePasswordFile(path, logonFlag, std::span<const Record>(records));
}

}  // namespace password_file

const char* GetPasswordFileName() {
    return "corvane.pwd";
}

bool UnscramblePassword(const char* stored, const char* typed) {
    using namespace password_file;
    if (stored == nullptr || typed == nullptr) return false;
    const std::optional<PasswordHash> hash =
        ParsePasswordHash(std::string_view(stored, ::strnlen(stored, kPasswordSize)));
    if (!hash) return false;
    // Sized for the old key, the longer of the two, so both key sizes fit.
    std::uint8_t actual[kOldKeyBytes];
    if (!DeriveKey(typed, hash->salt.data(), hash->rounds, actual, hash->keySize)) return false;
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    const bool same = CRYPTO_memcmp(hash->key.data(), actual, hash->keySize) == 0;
    OPENSSL_cleanse(actual, sizeof actual);
    return same;
}

bool CheckUserPassword(std::span<const std::uint8_t, password_file::kRecordSize> userRecord,
                       const char* typed) {
    using namespace password_file;
    // The extra zero byte ensures a terminator after the copied field.
    char stored[kPasswordSize + 1] = {};
    std::memcpy(stored, userRecord.data() + kPassword, kPasswordSize);
    return UnscramblePassword(stored, typed);
}

void ConvertOldUserRecord(std::span<std::uint8_t, password_file::kRecordSize> record) {
    using namespace password_file;
    // Only user records whose old-layout mark is set are converted.
    if (record[kKind] != kKindUser || record[kOldLayoutMark] == 0) return;
    Record converted{};
    const std::string_view name = vt::le::Text(record, kOldName, kOldNameMax);
    std::memcpy(converted.data() + kName, name.data(), name.size());  // NUL at 50 at the latest
    std::memcpy(converted.data() + kText1, record.data() + kOldText1, kTextSize);
    std::memcpy(converted.data() + kText2, record.data() + kOldText2, kTextSize);
    std::memcpy(converted.data() + kPassword, record.data() + kOldPassword, kPasswordSize);
    converted[kUserNumber] = record[kOldUserNumber];
    // Only the name, both texts, the password and the user number are carried into their new
    // places before the whole record is overwritten.
    std::memcpy(record.data(), converted.data(), kRecordSize);
}
