/*
 * Packs up to kSiteCount sites into one zero-filled record, with row i starting at i x kRowSize.
 * It writes that record as the only record of "cvftplist.000" in the data folder, then limits the
 * file to reading and writing by its owner.
 */
#include "suitelibs/ftp_site_list_writer.h"

#include <openssl/crypto.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "platform/le_bytes.h"
#include "platform/path.h"
#include "sharedfiles/record_file.h"

namespace {

// strnlen stops at the array's end, so a field that fills its array without a terminator is taken
// whole.
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}

}  // namespace

bool WriteFtpSiteList(const std::string& dataFolder, std::span<const FtpSite> sites) {
    using L = CFtpSiteList;
    // Too many sites fail before any file is touched.
    if (sites.size() > static_cast<std::size_t>(L::kSiteCount)) return false;
    std::vector<std::uint8_t> record(L::kRecordSize, 0);
    for (std::size_t i = 0; i < sites.size(); ++i) {
        const FtpSite& site = sites[i];
        const std::size_t row = i * L::kRowSize;
        vt::le::PutText(record, row + L::kHost, L::kHostSize, FieldText(site.host));
        vt::le::PutText(record, row + L::kFolder, L::kShortTextSize, FieldText(site.remoteFolder));
        vt::le::PutText(record, row + L::kUser, L::kShortTextSize, FieldText(site.user));
        vt::le::PutText(record, row + L::kPassword, L::kShortTextSize, FieldText(site.password));
        // Any nonzero passive flag is stored as 1.
        record[row + L::kPassive] = site.passive != 0 ? 1 : 0;
        vt::le::PutU16(record, row + L::kPort, site.port);
        vt::le::PutText(record, row + L::kBaseUrl, L::kBaseUrlSize, FieldText(site.baseUrl));
    }
    const std::string path = vt::path::Join(vt::path::Normalise(dataFolder), "cvftplist.000");
    RecordRequest node;
    node.type = L::kRecordType;
    node.tag = L::kRecordTag;
    node.data = record.data();
    node.elementSize = 1;
    node.elementCount = static_cast<std::int32_t>(record.size());
    CRecordFile file;
    const bool written = file.WriteRecordList(path.c_str(), &node, 1) == 1;
    // The buffer holds passwords and is wiped whether or not the write succeeded.
    OPENSSL_cleanse(record.data(), record.size());
    return written && chmod(path.c_str(), S_IRUSR | S_IWUSR) == 0;
}
