/*
 * Reads the suite's FTP site list, a single fixed-size record of 20 rows, into FtpSite entries.
 * Each text field is copied, cut to fit its buffer, and the numbers are read little-endian. The
 * raw record is wiped with OPENSSL_cleanse after parsing, and the entries, which hold passwords,
 * are wiped when the list is destroyed.
 */
#include "suite/ftp_site_list.h"

#include <openssl/crypto.h>

#include <cstring>
#include <vector>

#include "platform/le_bytes.h"
#include "platform/path.h"
#include "sharedfiles/record_file.h"
#include "suite/file_helpers.h"
#include "suite/suite_config.h"

namespace {

// Copies a text of the file into a field of `size` bytes: cut at the first NUL, at the file
// field's width and so that the terminator fits.
template <std::size_t N>
void CopyText(char (&to)[N], std::span<const std::uint8_t> row, std::size_t offset, std::size_t width) {
    const std::string_view text = vt::le::Text(row, offset, width);
    // Example: the host is 201 bytes in the file and 201 in the entry, so at most 200 characters
    // and the NUL are kept. The 200-byte base URL always fits its 201-byte buffer.
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

}  // namespace

CFtpSiteList::CFtpSiteList()
    : CFtpSiteList(g_suiteConfig != nullptr ? std::string(g_suiteConfig->GetDataFolder()) : std::string()) {}

CFtpSiteList::CFtpSiteList(const std::string& dataFolder) {
    Load(dataFolder);
}

CFtpSiteList::~CFtpSiteList() {
    OPENSSL_cleanse(sites_.data(), sizeof(FtpSite) * sites_.size());
}

void CFtpSiteList::Load(const std::string& dataFolder) {
    for (FtpSite& site : sites_) {
        // Every field is zeroed before the port default is set, so a failed read leaves empty
        // texts and port 21.
        std::memset(&site, 0, sizeof site);
        site.port = kDefaultPort;
    }
    const std::string path = vt::path::Join(vt::path::Normalise(dataFolder), "cvftplist.000");
    if (!FileExists(path.c_str())) return;
    std::vector<std::uint8_t> record(kRecordSize, 0);
    CRecordFile file;
    if (file.ReadRecord(path.c_str(), kRecordType, kRecordTag, record.data(), 1,
                        static_cast<std::int32_t>(kRecordSize), 1) <= 0) {
        return;
    }

    const std::span<const std::uint8_t> all(record);
    for (std::size_t i = 0; i < sites_.size(); ++i) {
        // Row i starts at i * 557 in the record, so row 2 starts at byte 1114.
        const std::span<const std::uint8_t> row = all.subspan(i * kRowSize, kRowSize);
        FtpSite& site = sites_[i];
        CopyText(site.host, row, kHost, kHostSize);
        CopyText(site.remoteFolder, row, kFolder, kShortTextSize);
        CopyText(site.user, row, kUser, kShortTextSize);
        CopyText(site.password, row, kPassword, kShortTextSize);
        // The single byte is widened to an int, 0 to 255.
        site.passive = row[kPassive];
        const std::uint16_t port = vt::le::U16(row, kPort);
        // The stored port is two little-endian bytes, where 0 means the default 21.
        site.port = port == 0 ? kDefaultPort : port;
        CopyText(site.baseUrl, row, kBaseUrl, kBaseUrlSize);
    }
    OPENSSL_cleanse(record.data(), record.size());
}
