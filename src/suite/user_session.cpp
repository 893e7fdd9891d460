/*
 * Holds the logged-on user's state: five optional texts, which are wiped before they are freed or
 * replaced, the user's class, value and group record, a 12 x 1000 table of right flags and the
 * database list. FindUser scans the password file for a name's user and group records. LoadRights
 * fills one row per module, and HasRight reads the table afterwards. IsLogonRequired reads the
 * password file header's flag for the global session.
 */
#include "suite/user_session.h"

#include <openssl/crypto.h>

#include <cstring>
#include <string_view>

#include "platform/le_bytes.h"
#include "platform/path.h"
#include "sharedfiles/record_file.h"
#include "sharedfiles/retry_file.h"
#include "suite/file_helpers.h"

CUserSession* g_userSession = nullptr;

namespace {

// A suite file of the logon folder, or of the current folder when none is given. The file
// helpers and the retrying file find a name whose case differs.
std::string LogonFilePath(const char* folder, const char* name) {
    return (folder != nullptr && folder[0] != '\0') ? vt::path::Join(vt::path::Normalise(folder), name)
                                                    : std::string(name);
}

void SetText(std::optional<std::string>& slot, const char* text) {
    // OPENSSL_cleanse overwrites the old text before the optional is reset or reassigned, so a
    // replaced password does not stay in freed memory.
    if (slot) OPENSSL_cleanse(slot->data(), slot->size());
    if (text == nullptr) {
        slot.reset();
    } else {
        slot = std::string(text);
    }
}

const char* GetText(const std::optional<std::string>& slot) {
    return slot ? slot->c_str() : nullptr;
}

// The header's title, read as a NUL-terminated text within its field.
bool HasTitle(std::span<const std::uint8_t> header) {
    return vt::le::Text(header, 0, password_file::kTitleSize) == password_file::kTitle;
}

// Terminates each text field of a record copy at its last byte, so that a record from the
// file can always be read as C texts.
void TerminateTexts(password_file::Record& r) {
    using namespace password_file;
    // A name or text that fills its whole field loses its last character to the NUL.
    r[kName + kNameSize - 1] = 0;
    r[kText1 + kTextSize - 1] = 0;
    r[kText2 + kTextSize - 1] = 0;
    r[kPassword + kPasswordSize - 1] = 0;
}

}  // namespace

CUserSession::CUserSession() = default;

CUserSession::~CUserSession() {
    Clear();
    rightsTable_.reset();
    databaseList_.reset();
}

void CUserSession::Clear() {
    SetText(userName_, nullptr);
    SetText(password_, nullptr);
    SetText(userText1_, nullptr);
    SetText(userText2_, nullptr);
    SetText(moduleText_, nullptr);
}

void CUserSession::SetUserName(const char* name) {
    SetText(userName_, name);
}
void CUserSession::SetPassword(const char* password) {
    SetText(password_, password);
}
void CUserSession::SetUserText1(const char* text) {
    SetText(userText1_, text);
}
void CUserSession::SetUserText2(const char* text) {
    SetText(userText2_, text);
}
const char* CUserSession::GetUserName() const {
    return GetText(userName_);
}
const char* CUserSession::GetPassword() const {
    return GetText(password_);
}
const char* CUserSession::GetUserText1() const {
    return GetText(userText1_);
}
const char* CUserSession::GetUserText2() const {
    return GetText(userText2_);
}
const char* CUserSession::GetModuleText() const {
    return GetText(moduleText_);
}

void CUserSession::SetCurrentUser(std::uint8_t userClass, std::int32_t userValue,
                                  const std::uint8_t* groupRecord) {
    userClass_ = userClass;
    userValue_ = userValue;
    // A null record zeroes the stored group record, so an earlier user's group does not carry
    // over. Otherwise exactly 205 bytes are copied, so the caller's buffer must hold at least that
    // many.
    if (groupRecord != nullptr) {
        std::memcpy(groupRecord_.data(), groupRecord, groupRecord_.size());
    } else {
        groupRecord_.fill(0);
    }
}

const char* CUserSession::GetPasswordFileTitle() {
    return password_file::kTitle.data();  // a literal, so NUL-terminated
}

int CUserSession::FindUser(const char* folder, const char* userName, password_file::Record& userRecord,
                           password_file::Record& groupRecord) {
    using namespace password_file;
    userRecord.fill(0);
    groupRecord.fill(0);
    // The result starts as not found and changes to found only when a user record matches. A
    // matching group record alone leaves it not found.
    int result = kUserNotFound;
    const std::string path = LogonFilePath(folder, GetPasswordFileName());
    if (!FileExists(path.c_str())) return kNoPasswordFile;

    CRetryFile file(opener_ != nullptr ? *opener_ : RealFileOpener());
    if (!file.OpenWithRetry(path.c_str(), CRetryFile::modeRead | CRetryFile::typeBinary)) return kCannotOpen;
    std::array<std::uint8_t, kHeaderSize> header{};
    if (file.Read(header.data(), header.size()) < header.size()) {
        file.Close();
        return kShortHeader;
    }
    if (!HasTitle(header)) {
        file.Close();
        return kWrongHeader;
    }
    const std::string_view wanted = userName != nullptr ? std::string_view(userName) : std::string_view();
    Record record{};
    // Records are read until a short read, and a trailing partial record is ignored. The scan does
    // not stop at a match, so if a name occurs twice, the last matching record of each kind is
    // kept.
    while (file.Read(record.data(), record.size()) == record.size()) {
        if (record[kKind] == kKindUser) {
            ConvertOldUserRecord(record);
            // A null user name matches nothing: the file is still read to its end, both out
            // records stay zero and the result is not found.
            if (userName != nullptr && vt::le::Text(record, kName, kNameSize) == wanted) {
                userRecord = record;
                TerminateTexts(userRecord);
                result = kUserFound;
            }
        } else if (record[kKind] == kKindGroup) {
            if (userName != nullptr && vt::le::Text(record, kGroupName, kGroupNameSize) == wanted) {
                groupRecord = record;
            }
        }
    }
    // The scratch record may hold another user's stored password form, so it is wiped before it
    // goes out of scope.
    OPENSSL_cleanse(record.data(), record.size());
    file.Close();
    return result;
}

int CUserSession::LoadRights(const char* folder, int userNumber) {
    // The table is allocated on the first load and reused after that. Each load zeroes it, so
    // rights from an earlier user never remain.
    if (!rightsTable_) rightsTable_ = std::make_unique<std::uint8_t[]>(kRightsTableSize);
    std::memset(rightsTable_.get(), 0, kRightsTableSize);
    int loaded = 0;
    // Row m starts at byte m x 1000. For example, module 2 (12 flags) fills bytes 2000 to 2011 and
    // leaves the rest of its row zero.
    for (int module = 0; module < kModuleCount; ++module) {
        std::span<std::uint8_t, kRightsPerModule> row(rightsTable_.get() + module * kRightsPerModule,
                                                      kRightsPerModule);
        if (LoadModuleRights(folder, kModules[module].fileName, userNumber, row,
                             kModules[module].flagCount)) {
            loaded = 1;
        }
    }
    return loaded;
}

bool CUserSession::LoadModuleRights(const char* folder, const char* fileName, int userNumber,
                                    std::span<std::uint8_t, kRightsPerModule> row, int flagCount) {
    std::memset(row.data(), 0, row.size());
    // The row is cleared before the range check, so a user number that cannot be the one-byte
    // record key leaves a zero row.
    if (userNumber < 0 || userNumber > 255) return false;
    std::array<std::uint8_t, kRightsRecordSize> record{};
    CRecordFile file;
    const std::string path = LogonFilePath(folder, fileName);
    const std::int32_t read =
        file.ReadRecord(path.c_str(), kRightsRecordKind, static_cast<std::uint8_t>(userNumber), record.data(),
                        1, static_cast<std::int32_t>(record.size()), 1);
    if (read <= 0) return false;
    // A negative flag count copies nothing, and a count above 1000 is cut to the row's width. The
    // flags start right after the record's 200-byte text.
    std::size_t count = flagCount < 0 ? 0 : static_cast<std::size_t>(flagCount);
    if (count > row.size()) count = row.size();
    std::memcpy(row.data(), record.data() + kRightsTextSize, count);
    // Each loaded module replaces the module text, so after LoadRights it holds the text of the
    // last module whose record was read.
    SetText(moduleText_, std::string(vt::le::Text(record, 0, kRightsTextSize)).c_str());
    return true;
}

std::uint8_t CUserSession::HasRight(int module, int position) const {
    // The module check comes first, so an unknown module grants the right even for an out-of-range
    // position.
    if (!rightsTable_ || module < 0 || module >= kModuleCount) return 1;
    if (position < 0 || position >= kRightsPerModule) return 0;
    return rightsTable_[static_cast<std::size_t>(module) * kRightsPerModule +
                        static_cast<std::size_t>(position)];
}

const std::uint8_t* CUserSession::GetRightsTable(std::size_t* size) const {
    if (size != nullptr) *size = rightsTable_ ? kRightsTableSize : 0;
    return rightsTable_.get();
}

int CUserSession::LoadDatabaseList(const char* folder) {
    if (!databaseList_) databaseList_ = std::make_unique<std::uint8_t[]>(kDatabaseListSize);
    CRecordFile file;
    const std::string path = LogonFilePath(folder, "corvane.dbs");
    return file.ReadRecord(path.c_str(), kDatabaseListKind, kDatabaseListTag, databaseList_.get(), 1,
                           static_cast<std::int32_t>(kDatabaseListSize), 1) > 0
               ? 0
               : -1;
}

void CUserSession::ParseLogonArguments(const char* const* arguments, int count, const char** userName,
                                       const char** password) {
    constexpr std::string_view kUserKey = "username=";
    constexpr std::string_view kPasswordKey = "password=";
    SetText(userName_, nullptr);
    SetText(password_, nullptr);
    // Index 0 is skipped as the program name. A null arguments array, or a count of 1 or less,
    // leaves both values null.
    for (int i = 1; arguments != nullptr && i < count; ++i) {
        if (arguments[i] == nullptr) continue;
        const std::string_view arg(arguments[i]);
        // The value must be non-empty, so a bare "username=" is ignored. If a key repeats, the
        // last value wins.
        if (arg.size() > kUserKey.size() && arg.substr(0, kUserKey.size()) == kUserKey) {
            SetUserName(arguments[i] + kUserKey.size());
        } else if (arg.size() > kPasswordKey.size() && arg.substr(0, kPasswordKey.size()) == kPasswordKey) {
            SetPassword(arguments[i] + kPasswordKey.size());
        }
    }
    if (userName != nullptr) *userName = GetUserName();
    if (password != nullptr) *password = GetPassword();
}

bool IsLogonRequired() {
    if (g_userSession == nullptr) return false;
    const std::string path = LogonFilePath(nullptr, GetPasswordFileName());
    CRetryFile file;
    if (!FileExists(path.c_str()) ||
        !file.OpenWithRetry(path.c_str(), CRetryFile::modeRead | CRetryFile::typeBinary)) {
        return true;
    }
    std::array<std::uint8_t, password_file::kHeaderSize> header{};
    const bool full = file.Read(header.data(), header.size()) == header.size();
    file.Close();
    if (!full || !HasTitle(header)) return true;
    // The flag is the little-endian 32-bit value at the header's logon flag offset; any non-zero
    // value requires a logon.
    return vt::le::I32(header, password_file::kLogonFlagOffset) != 0;
}
