// The user of the running program: the name and password typed at logon, the user's texts
// and records from the suite's password file, the rights table of the suite's twelve
// modules and the suite's database list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "suite/password_file.h"

class IFileOpener;

// One row of right flags per module.
struct ModuleRightsFile {
    const char* fileName;
    int flagCount;
};

class CUserSession {
public:
    // FindUser results.
    enum : int {
        kUserFound = 0,
        kNoPasswordFile = 251,
        kWrongHeader = 252,
        kShortHeader = 253,
        kCannotOpen = 254,
        kUserNotFound = 255,
    };

    static constexpr int kModuleCount = 12;
    static constexpr int kRightsPerModule = 1000;
    static constexpr std::size_t kRightsTableSize = kModuleCount * kRightsPerModule;
    static constexpr std::size_t kRightsRecordSize = 1200;
    static constexpr std::size_t kRightsTextSize = 200;
    static constexpr std::uint8_t kRightsRecordKind = 82;  // 'R'
    static constexpr std::size_t kDatabaseListSize = 19296;
    static constexpr std::uint8_t kDatabaseListKind = 87;  // 'W'
    static constexpr std::uint8_t kDatabaseListTag = 1;
    static constexpr std::size_t kGroupRecordSize = 205;
    static constexpr int kThisModule = 8;

    // The twelve modules' rights files and the flags taken from each.
    static constexpr std::array<ModuleRightsFile, kModuleCount> kModules = {{
        {"sebrik.prf", 1},
        {"dokmar.prf", 45},
        {"ferrix.prf", 12},
        {"glimor.prf", 22},
        {"pollex.prf", 10},
        {"wardex.prf", 5},
        {"ormel.prf", 1},
        {"sembrin.prf", 1},
        {"vantrix.prf", 4},
        {"naplix.prf", 1},
        {"quibon.prf", 1},
        {"plavon.prf", 1},
    }};

    CUserSession();
    ~CUserSession();
    CUserSession(const CUserSession&) = delete;
    CUserSession& operator=(const CUserSession&) = delete;

    // Frees the five texts.
    void Clear();

    void SetUserName(const char* name);
    void SetPassword(const char* password);
    void SetUserText1(const char* text);
    void SetUserText2(const char* text);
    const char* GetUserName() const;
    const char* GetPassword() const;
    const char* GetUserText1() const;
    const char* GetUserText2() const;
    const char* GetModuleText() const;

    void SetLogonRequired(std::uint8_t flag) { logonRequired_ = flag; }
    std::uint8_t GetLogonRequired() const { return logonRequired_; }

    // Stores the user class, the user value and the group record (its first 205 bytes).
    void SetCurrentUser(std::uint8_t userClass, std::int32_t userValue, const std::uint8_t* groupRecord);
    std::uint8_t GetUserClass() const { return userClass_; }
    std::int32_t GetUserValue() const { return userValue_; }
    const std::array<std::uint8_t, kGroupRecordSize>& GetGroupRecord() const { return groupRecord_; }

    static const char* GetPasswordFileTitle();

    // The opener behind the password file's retrying open (the real one unless a test sets
    // another; null restores the real one).
    void SetFileOpener(IFileOpener* opener) { opener_ = opener; }

    // Looks the user up in "corvane.pwd" of the logon folder (or the current folder). The
    // user record out keeps the stored password form; the logon checks the typed password
    // against it with CheckUserPassword. Answers one of the result codes above.
    int FindUser(const char* folder, const char* userName, password_file::Record& userRecord,
                 password_file::Record& groupRecord);

    // Loads the rights of every module for a user number; 1 when any module loaded.
    int LoadRights(const char* folder, int userNumber);
    // Reads one module's rights record into a 1000-byte row; true when the record was read.
    bool LoadModuleRights(const char* folder, const char* fileName, int userNumber,
                          std::span<std::uint8_t, kRightsPerModule> row, int flagCount);

    // The flag of a right; 1 when no rights table is loaded or the module is not one of the
    // twelve; 0 for a position outside 0 to 999.
    std::uint8_t HasRight(int module, int position) const;

    // The table (12 x 1000 flags) and its size, or null and 0 before the first rights load.
    const std::uint8_t* GetRightsTable(std::size_t* size) const;

    // Reads the suite's database list; 0 when read, -1 when not.
    int LoadDatabaseList(const char* folder);
    const std::uint8_t* GetDatabaseList() const { return databaseList_.get(); }

    // Takes "username=" and "password=" values from the command line (arguments after the
    // program name); hands back the stored values or null.
    void ParseLogonArguments(const char* const* arguments, int count, const char** userName,
                             const char** password);

private:
    std::optional<std::string> userName_;
    std::optional<std::string> password_;
    std::optional<std::string> userText1_;
    std::optional<std::string> userText2_;
    std::optional<std::string> moduleText_;
    std::uint8_t logonRequired_ = 1;
    std::uint8_t userClass_ = 0;
    std::int32_t userValue_ = 0;
    std::array<std::uint8_t, kGroupRecordSize> groupRecord_{};
    std::unique_ptr<std::uint8_t[]> rightsTable_;
    std::unique_ptr<std::uint8_t[]> databaseList_;
    IFileOpener* opener_ = nullptr;
};

// The program's one session, created by the start-up.
extern CUserSession* g_userSession;

// True unless "corvane.pwd" in the current folder opens, has a full header with the title
// and says that no logon is required; false when no session exists.
bool IsLogonRequired();
