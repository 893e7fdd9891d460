#include "suite/password_file.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/le_bytes.h"
#include "platform/path.h"

namespace password_file {
namespace {

constexpr int kIterations = 600000;
constexpr std::size_t kSaltBytes = 12;
constexpr std::size_t kKeyBytes = 21;
constexpr std::size_t kSaltChars = 16;  // base64 of 12 bytes, no padding
constexpr std::size_t kKeyChars = 28;   // base64 of 21 bytes, no padding
static_assert(kHashPrefix.size() + kSaltChars + 1 + kKeyChars == kHashTextLength);

bool DeriveKey(std::string_view plain, const std::uint8_t* salt, std::uint8_t* key) {
    return PKCS5_PBKDF2_HMAC(plain.data(), static_cast<int>(plain.size()), salt, static_cast<int>(kSaltBytes),
                             kIterations, EVP_sha256(), static_cast<int>(kKeyBytes), key) == 1;
}

// Decodes exactly `bytes` bytes from `chars` base64 characters; false on any bad character.
bool DecodeBase64(std::string_view text, std::uint8_t* out, std::size_t bytes) {
    std::uint8_t buffer[kKeyChars] = {};  // room for the longest decode (21 bytes from 28 chars)
    for (char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '+' || c == '/';
        if (!ok) return false;
    }
    if (text.size() % 4 != 0 || text.size() / 4 * 3 != bytes || bytes > sizeof buffer) return false;
    if (EVP_DecodeBlock(buffer, reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size())) != static_cast<int>(bytes)) {
        return false;
    }
    std::memcpy(out, buffer, bytes);
    return true;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool MakePasswordHash(std::string_view plain, std::span<char, kPasswordSize> out) {
    std::memset(out.data(), 0, out.size());
    std::uint8_t salt[kSaltBytes];
    std::uint8_t key[kKeyBytes];
    if (RAND_bytes(salt, sizeof salt) != 1 || !DeriveKey(plain, salt, key)) return false;
    char saltText[kSaltChars + 1];
    char keyText[kKeyChars + 1];
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(saltText), salt, sizeof salt);
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(keyText), key, sizeof key);
    OPENSSL_cleanse(key, sizeof key);
    std::snprintf(out.data(), out.size(), "%.*s%s$%s", static_cast<int>(kHashPrefix.size()),
                  kHashPrefix.data(), saltText, keyText);
    return true;
}

bool MakePasswordRecord(const UserEntry& entry, Record& out) {
    out.fill(0);
    std::span<std::uint8_t> r(out);
    r[kKind] = entry.kind;
    r[kUserClass] = entry.userClass;
    vt::le::PutI32(r, kUserValue, entry.userValue);
    if (entry.kind == kKindGroup) {
        vt::le::PutText(r, kGroupName, kGroupNameSize, entry.name);
    } else {
        vt::le::PutText(r, kName, kNameSize, entry.name);
    }
    vt::le::PutText(r, kText1, kTextSize, entry.text1);
    vt::le::PutText(r, kText2, kTextSize, entry.text2);
    r[kUserNumber] = entry.userNumber;
    if (entry.kind != kKindUser) return true;
    std::array<char, kPasswordSize> hash{};
    if (!MakePasswordHash(entry.password, hash)) {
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
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
}

bool WritePasswordFile(const std::string& path, std::int32_t logonFlag, std::span<const UserEntry> entries) {
    std::vector<Record> records(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!MakePasswordRecord(entries[i], records[i])) return false;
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
    const std::string_view text(stored, ::strnlen(stored, kPasswordSize));
    if (text.size() != kHashTextLength || text.substr(0, kHashPrefix.size()) != kHashPrefix ||
        text[kHashPrefix.size() + kSaltChars] != '$') {
        return false;
    }
    std::uint8_t salt[kSaltBytes];
    std::uint8_t expected[kKeyBytes];
    std::uint8_t actual[kKeyBytes];
    if (!DecodeBase64(text.substr(kHashPrefix.size(), kSaltChars), salt, kSaltBytes) ||
        !DecodeBase64(text.substr(kHashPrefix.size() + kSaltChars + 1), expected, kKeyBytes) ||
        !DeriveKey(typed, salt, actual)) {
        return false;
    }
    const bool same = CRYPTO_memcmp(expected, actual, kKeyBytes) == 0;
    OPENSSL_cleanse(actual, sizeof actual);
    return same;
}

bool CheckUserPassword(std::span<const std::uint8_t, password_file::kRecordSize> userRecord,
                       const char* typed) {
    using namespace password_file;
    char stored[kPasswordSize + 1] = {};
    std::memcpy(stored, userRecord.data() + kPassword, kPasswordSize);
    return UnscramblePassword(stored, typed);
}

void ConvertOldUserRecord(std::span<std::uint8_t, password_file::kRecordSize> record) {
    using namespace password_file;
    if (record[kKind] != kKindUser || record[kOldLayoutMark] == 0) return;
    Record converted{};
    const std::string_view name = vt::le::Text(record, kOldName, kOldNameMax);
    std::memcpy(converted.data() + kName, name.data(), name.size());  // NUL at 50 at the latest
    std::memcpy(converted.data() + kText1, record.data() + kOldText1, kTextSize);
    std::memcpy(converted.data() + kText2, record.data() + kOldText2, kTextSize);
    std::memcpy(converted.data() + kPassword, record.data() + kOldPassword, kPasswordSize);
    converted[kUserNumber] = record[kOldUserNumber];
    std::memcpy(record.data(), converted.data(), kRecordSize);
}
