// The suite's password file "corvane.pwd": a 54-byte header (title text and logon flag) and
// 206-byte user records. The stored password of a user is a salted one-way hash
// (PBKDF2-HMAC-SHA256) that fits the record's 51-byte field; the logon checks the typed
// password against it and no plain password is ever kept in the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace password_file {

inline constexpr std::size_t kTitleSize = 50;
inline constexpr std::size_t kLogonFlagOffset = 50;
inline constexpr std::size_t kHeaderSize = 54;
inline constexpr std::size_t kRecordSize = 206;

// User record, current layout.
inline constexpr std::size_t kKind = 0;
inline constexpr std::size_t kOldLayoutMark = 1;
inline constexpr std::size_t kUserClass = 2;
inline constexpr std::size_t kUserValue = 4;
inline constexpr std::size_t kName = 8;
inline constexpr std::size_t kNameSize = 43;
inline constexpr std::size_t kText1 = 51;
inline constexpr std::size_t kText2 = 102;
inline constexpr std::size_t kTextSize = 51;
inline constexpr std::size_t kPassword = 153;
inline constexpr std::size_t kPasswordSize = 51;
inline constexpr std::size_t kUserNumber = 204;
// A group record (kind 2) holds its name from offset 7 up to the first text.
inline constexpr std::size_t kGroupName = 7;
inline constexpr std::size_t kGroupNameSize = kText1 - kGroupName;

static_assert(kName + kNameSize == kText1);
static_assert(kText1 + kTextSize == kText2);
static_assert(kText2 + kTextSize == kPassword);
static_assert(kPassword + kPasswordSize == kUserNumber);
static_assert(kUserNumber + 2 == kRecordSize);
static_assert(kTitleSize + 4 == kHeaderSize);

// Old layout of a kind-0 record, recognised by a non-zero byte 1.
inline constexpr std::size_t kOldName = 1;
inline constexpr std::size_t kOldNameMax = 42;
inline constexpr std::size_t kOldText1 = 52;
inline constexpr std::size_t kOldText2 = 103;
inline constexpr std::size_t kOldPassword = 154;
inline constexpr std::size_t kOldUserNumber = 205;
static_assert(kOldPassword + kPasswordSize == kOldUserNumber);

enum Kind : std::uint8_t { kKindUser = 0, kKindGroup = 2 };

using Record = std::array<std::uint8_t, kRecordSize>;

// The title text at the start of the file.
inline constexpr std::string_view kTitle = "Wendrix For Windows";

// The stored form of a password, a PBKDF2-HMAC-SHA256 hash that names its round count:
//   "$p3$" ROUNDS "$" SALT "$" KEY
// ROUNDS in decimal without a leading zero, SALT 16 base64 characters of a random 12-byte salt,
// KEY 20 base64 characters of the 15-byte derived key: at most 49 characters and a NUL.
// Files of the earlier form "$p2$" SALT "$" KEY (a 21-byte key in 28 characters) name no count
// and verify at kRounds.
//
// The count stored is the count verified: the password file is written by the suite's
// administrator, who may choose a cost. A count below kMinRounds never matches, so no file can
// make a password cheap to guess, nor the logon cheaper than that; nor does a count above
// kMaxRounds (seven digits), which bounds the time one logon can take.
inline constexpr std::string_view kHashPrefix = "$p3$";
inline constexpr std::string_view kOldHashPrefix = "$p2$";
inline constexpr int kRounds = 600000;
inline constexpr int kMinRounds = 1000;
inline constexpr int kMaxRounds = 9999999;
inline constexpr std::size_t kSaltBytes = 12;
inline constexpr std::size_t kKeyBytes = 15;
inline constexpr std::size_t kOldKeyBytes = 21;
inline constexpr std::size_t kMaxHashTextLength = 49;
static_assert(kMaxHashTextLength < kPasswordSize, "the longest hash and its NUL fit the stored field");

// A stored hash taken apart.
struct PasswordHash {
    int rounds = 0;
    std::array<std::uint8_t, kSaltBytes> salt{};
    std::array<std::uint8_t, kOldKeyBytes> key{};  // the first keySize bytes
    std::size_t keySize = 0;
};

// The parts of a stored hash of either form; nothing when the text is not exactly one of the
// two forms or its count lies outside kMinRounds to kMaxRounds.
std::optional<PasswordHash> ParsePasswordHash(std::string_view stored);

// The stored text of a hash (the earlier form when it has the earlier key's size) into `out`,
// NUL-terminated; false (and an empty text) when its count lies outside kMinRounds to
// kMaxRounds or its key has neither size.
bool FormatPasswordHash(const PasswordHash& hash, std::span<char, kPasswordSize> out);

// Makes the stored form of `plain` with a fresh random salt and `rounds` into `out`
// (NUL-terminated). False when no random salt could be had or `rounds` lies outside
// kMinRounds to kMaxRounds; `out` is then an empty text.
bool MakePasswordHash(std::string_view plain, std::span<char, kPasswordSize> out, int rounds = kRounds);

// A user or group to write into a password file.
struct UserEntry {
    std::uint8_t kind = kKindUser;
    std::string name;  // a group's name for kind 2
    std::string text1;
    std::string text2;
    std::string password;  // plain; only its hash is stored
    std::uint8_t userNumber = 0;
    std::uint8_t userClass = 0;
    std::int32_t userValue = 0;
};

// The 206-byte record of an entry, current layout, its password hashed with `rounds`. Texts
// are cut to their fields. False (and a zero record) when the hash could not be made.
bool MakePasswordRecord(const UserEntry& entry, Record& out, int rounds = kRounds);

// Writes a whole password file: the title, the logon flag and the records. The file is
// written to a temporary name in the same folder with mode 0600 and renamed over `path`;
// false when any step failed (the old file is then left as it was).
bool WritePasswordFile(const std::string& path, std::int32_t logonFlag, std::span<const Record> records);

// Writes a file whose entries are given as UserEntry (hashed on the way with `rounds`).
bool WritePasswordFile(const std::string& path, std::int32_t logonFlag, std::span<const UserEntry> entries,
                       int rounds = kRounds);

}  // namespace password_file

// "corvane.pwd"
const char* GetPasswordFileName();

// Checks a typed password against the stored form of a user record's password field, with the
// stored form's count, in constant time over the derived key. A stored field that is not a
// hash of ours never matches, nor does a missing typed password.
bool UnscramblePassword(const char* stored, const char* typed);

// The typed password checked against the password field of a user record.
bool CheckUserPassword(std::span<const std::uint8_t, password_file::kRecordSize> userRecord,
                       const char* typed);

// Converts a kind-0 record of the old layout (non-zero byte 1) in place; any other record is
// left alone.
void ConvertOldUserRecord(std::span<std::uint8_t, password_file::kRecordSize> record);
