/*
 * Builds the HTTP form for a command file and posts it to the message receiver. When the POST is
 * not tried or not accepted, it falls back to an FTP upload through CFtpSession. The free
 * functions derive the pieces: the target URL, the form body, the remote folder and whether a
 * reply counts as accepted. The sender class chains them with the injected clients. Only
 * UploadCommandFile reports a double failure to the user and closes the dialog.
 */
#include "remote/internet_delivery.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "remote/ftp_session.h"
#include "sharedfiles/retry_file.h"
#include "suite/file_helpers.h"
#include "suite/shared_helpers.h"
#include "suite/word_table.h"

namespace {

constexpr std::string_view kReceiverPath = "/httpmessagereceiver.ashx";
constexpr std::string_view kUploadFolder = "upload";
constexpr std::size_t kShortestUrl = 2;
constexpr std::size_t kShortestHost = 2;

struct Scheme {
    std::string_view prefix;
    int port;
    bool tls;
};
// The first entry also serves URLs that give no scheme.
constexpr Scheme kSchemes[] = {{"http://", 80, false}, {"https://", 443, true}};

void ShowSending(IDeliveryView* view) {
    if (!view) return;
    view->SetCaption(WordText(kWordSendingCaption));
    view->SetLine(IDeliveryView::kLine1, WordText(kWordSendingLine1));
    view->SetLine(IDeliveryView::kLine2, WordText(kWordSendingLine2));
    // The third line is cleared so no earlier text stays beside the sending message.
    view->SetLine(IDeliveryView::kLine3, std::string());
}

bool ReadWholeFile(const std::string& name, std::string& text) {
    CRetryFile file;
    if (!file.OpenWithRetry(name.c_str(), CRetryFile::modeRead | CRetryFile::typeText)) return false;
    char buffer[4096];
    std::size_t n;
    while ((n = file.Read(buffer, sizeof buffer)) > 0) text.append(buffer, n);
    // The loop stops when Read gives 0; ferror on the stream separates a read error from the end
    // of the file.
    const bool ok = !std::ferror(file.Stream());
    file.Close();
    return ok;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

HttpTarget MessageReceiverTarget(std::string_view baseUrl) {
    std::string url = Lower(baseUrl);
    const auto notBlank = [](unsigned char c) { return c != ' '; };
    url.erase(url.begin(), std::find_if(url.begin(), url.end(), notBlank));
    url.erase(std::find_if(url.rbegin(), url.rend(), notBlank).base(), url.end());
    while (!url.empty() && (url.back() == '/' || url.back() == '\\')) url.pop_back();

    HttpTarget target;
    std::string_view rest = url;
    bool schemeGiven = false;
    for (const Scheme& s : kSchemes) {
        if (rest.starts_with(s.prefix)) {
            rest.remove_prefix(s.prefix.size());
            target.port = s.port;
            target.tls = s.tls;
            schemeGiven = true;
            break;
        }
    }
    // With no '/' the whole rest is the host part.
    std::string_view host = rest.substr(0, rest.find('/'));
    // The URL's own port, when it gives one, is the one connected to.
    if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
        int port = 0;
        const std::string_view digits = host.substr(colon + 1);
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        if (ec == std::errc() && end == digits.data() + digits.size() && port > 0 && port < 65536) {
            target.port = port;
            host = host.substr(0, colon);
        }
    }
    target.host = std::string(host);
    // The URL itself keeps its port and path; only `host` has the port removed.
    target.url =
        (schemeGiven ? std::string() : std::string(kSchemes[0].prefix)) + url + std::string(kReceiverPath);
    return target;
}

std::string FormNamePart(std::string_view fileName) {
    constexpr std::size_t kPrefix = 6;  // "Upload"
    // At least one character must follow "Upload", so `part` is never empty when front() reads it;
    // "Upload+123_X.txt" gives "123_X".
    if (fileName.size() <= kPrefix + 1) return {};
    std::string_view part = fileName.substr(kPrefix);
    if (part.front() == '+') part.remove_prefix(1);
    // The last four characters, the ".txt" of a command file name, are dropped only when more than
    // four remain.
    if (part.size() > 4) part.remove_suffix(4);
    return std::string(part);
}

std::string CommandFormBody(std::string_view namePart, std::string_view fileText) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string value(namePart);
    value += ',';
    value += fileText;
    std::string body = "command=";
    for (unsigned char c : value) {
        // Letters, digits and "-._~" stay, and every other byte, the comma included, becomes %XX.
        // For example, name part "123" and text "0A1B" give "command=123%2C0A1B".
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            body += static_cast<char>(c);
        } else {
            body += '%';
            body += kHex[c >> 4];
            body += kHex[c & 0x0F];
        }
    }
    return body;
}

bool ReplyAccepted(const HttpReply& reply) {
    if (!reply.received || reply.status < 200 || reply.status > 299) return false;
    // A body of "OK", or of "ok" followed by more text, is accepted; a body of "o" is not.
    return reply.body.size() >= 2 && Lower(std::string_view(reply.body).substr(0, 2)) == "ok";
}

std::string FtpUploadFolder(std::string_view folder) {
    if (folder.empty()) return std::string(kUploadFolder);
    std::string out(folder);
    // "data" and "data/" both give "data/upload", and an empty folder gives "upload", relative to
    // the login folder.
    if (out.back() != '/') out += '/';
    return out + std::string(kUploadFolder);
}

bool CanPostTo(std::string_view baseUrl) {
    return baseUrl.size() >= kShortestUrl;
}

bool CanSendByFtpTo(std::string_view host) {
    return host.size() >= kShortestHost;
}

CCommandFileSender::CCommandFileSender(IHttpClient& http, IFtpClient& ftp, ProxyChoice proxy)
    : http_(http), ftp_(ftp), proxy_(std::move(proxy)) {}

bool CCommandFileSender::PostCommandFile(IDeliveryView* view, const std::string& fileName,
                                         std::string_view baseUrl, bool deleteAfterSending) {
    ShowSending(view);
    // The sending text is shown before these checks, so it appears even when no POST is tried.
    if (!CanPostTo(baseUrl) || !FileExists(fileName.c_str())) return false;
    std::string text;
    if (!ReadWholeFile(fileName, text)) return false;
    HttpPost post;
    post.url = MessageReceiverTarget(baseUrl).url;
    post.headers = {"User-Agent: HTTPTool/1.0", "Content-Type: application/x-www-form-urlencoded"};
    post.body = CommandFormBody(FormNamePart(fileName), text);
    post.proxy = proxy_;
    if (!ReplyAccepted(http_.Post(post))) return false;
    // The file is deleted only after an accepted reply, so a refused POST leaves it for the FTP
    // attempt.
    if (deleteAfterSending) DeleteFileIfPresent(fileName.c_str(), true);
    return true;
}

bool CCommandFileSender::SendCommandFileByFtp(IDeliveryView* view, const std::string& fileName,
                                              const std::string& host, const std::string& folder,
                                              const std::string& user, const std::string& password,
                                              bool passive, int port, bool deleteAfterSending,
                                              bool upperCaseNames) {
    ShowSending(view);
    if (!CanSendByFtpTo(host)) return false;
    const std::string remoteFolder = FtpUploadFolder(folder);
    if (!FileExists(fileName.c_str())) return false;
    // The session's destructor disconnects, so returning after a failed Connect leaves no
    // connection open.
    CFtpSession session(ftp_, host, user, password, remoteFolder, passive, proxy_, port);
    if (!session.Connect()) return false;
    // An empty folder makes the session read the file from the working folder.
    const bool put = session.PutMatchingFiles({}, fileName, upperCaseNames);
    session.Disconnect();
    if (put && deleteAfterSending) DeleteFileIfPresent(fileName.c_str(), true);
    return put;
}

bool CCommandFileSender::SendCommandFile(IDeliveryView* view, const std::string& fileName,
                                         std::string_view baseUrl, const std::string& host,
                                         const std::string& folder, const std::string& user,
                                         const std::string& password, bool passive, int port,
                                         bool deleteAfterSending, bool upperCaseNames) {
    // The FTP attempt runs only when PostCommandFile returned false, so it is never reached after
    // a POST that deleted the file.
    return PostCommandFile(view, fileName, baseUrl, deleteAfterSending) ||
           SendCommandFileByFtp(view, fileName, host, folder, user, password, passive, port,
                                deleteAfterSending, upperCaseNames);
}

bool CCommandFileSender::UploadCommandFile(IDeliveryView* view, const std::string& fileName,
                                           std::string_view baseUrl, const std::string& host,
                                           const std::string& folder, const std::string& user,
                                           const std::string& password, bool passive, int port,
                                           bool deleteAfterSending, bool upperCaseNames) {
    if (SendCommandFile(view, fileName, baseUrl, host, folder, user, password, passive, port,
                        deleteAfterSending, upperCaseNames))
        return true;
    // The word text is passed through "%s", so any '%' in it is printed rather than read as a
    // format.
    ShowErrorBox(view ? view->Owner() : nullptr, "%s", WordText(kWordUploadFailed).c_str());
    if (view) view->PostClose();
    return false;
}
