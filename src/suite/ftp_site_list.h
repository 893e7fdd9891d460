// The suite's shared list of up to 20 FTP sites, with the web upload address of each, read
// from "cvftplist.000" in the data folder. The program only reads it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct FtpSite {
    char host[201];
    char remoteFolder[51];
    char user[51];
    char password[51];
    std::int32_t passive;
    std::uint16_t port;
    char baseUrl[201];
};

class CFtpSiteList {
public:
    static constexpr int kSiteCount = 20;
    static constexpr std::uint8_t kRecordType = 84;  // 'T'
    static constexpr std::uint8_t kRecordTag = 2;
    static constexpr std::size_t kRowSize = 557;
    static constexpr std::size_t kRecordSize = kSiteCount * kRowSize;
    static constexpr std::uint16_t kDefaultPort = 21;

    // Row layout in the file.
    static constexpr std::size_t kHost = 0;
    static constexpr std::size_t kHostSize = 201;
    static constexpr std::size_t kFolder = 201;
    static constexpr std::size_t kUser = 252;
    static constexpr std::size_t kPassword = 303;
    static constexpr std::size_t kShortTextSize = 51;
    static constexpr std::size_t kPassive = 354;
    static constexpr std::size_t kPort = 355;
    static constexpr std::size_t kBaseUrl = 357;
    static constexpr std::size_t kBaseUrlSize = 200;
    static_assert(kHost + kHostSize == kFolder && kFolder + kShortTextSize == kUser &&
                  kUser + kShortTextSize == kPassword && kPassword + kShortTextSize == kPassive &&
                  kPassive + 1 == kPort && kPort + 2 == kBaseUrl && kBaseUrl + kBaseUrlSize == kRowSize);
    static_assert(kRecordSize == 11140);

    // Loads the list of the configuration's data folder.
    CFtpSiteList();
    // Loads the list of the given data folder.
    explicit CFtpSiteList(const std::string& dataFolder);
    ~CFtpSiteList();
    CFtpSiteList(const CFtpSiteList&) = delete;
    CFtpSiteList& operator=(const CFtpSiteList&) = delete;

    // Clears every entry (port 21), then fills the entries from the file's record; a missing
    // or unreadable file leaves them empty.
    void Load(const std::string& dataFolder);

    const FtpSite& operator[](int index) const { return sites_[static_cast<std::size_t>(index)]; }
    const FtpSite* Entries() const { return sites_.data(); }

private:
    std::array<FtpSite, kSiteCount> sites_{};
};
