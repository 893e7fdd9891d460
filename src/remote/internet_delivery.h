// Internet delivery of a command file from the working folder: an HTTP POST to the suite's web
// service first, and when that fails an FTP upload into the "upload" folder of the configured
// FTP folder. The remote programming dialog shows what is being done and is closed when both
// fail.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "remote/net_client.h"

// What the senders show and do on the dialog that called them.
class IDeliveryView {
public:
    static constexpr int kLine1 = 1154;
    static constexpr int kLine2 = 1155;
    static constexpr int kLine3 = 1156;

    virtual ~IDeliveryView() = default;
    virtual void SetCaption(const std::string& text) = 0;
    virtual void SetLine(int control, const std::string& text) = 0;
    // Ends the dialog once its own handlers have run.
    virtual void PostClose() = 0;
    // The native window that owns boxes; may be null.
    virtual void* Owner() = 0;
};

// Words shown by the senders.
inline constexpr int kWordSendingCaption = 1041;
inline constexpr int kWordSendingLine1 = 1042;
inline constexpr int kWordSendingLine2 = 1043;
inline constexpr int kWordUploadFailed = 1044;

// Where the POST goes: the base URL lower-cased, trimmed of blanks and of trailing '/' and
// '\', followed by "/httpmessagereceiver.ashx"; a URL without a scheme is plain HTTP. The
// host, port (the URL's own when it gives one) and whether TLS is used come with it.
struct HttpTarget {
    std::string url;
    std::string host;
    int port = 80;
    bool tls = false;
};
HttpTarget MessageReceiverTarget(std::string_view baseUrl);

// The name part of the form value: the command file's name after "Upload" (and after a '+'
// that follows it), without ".txt".
std::string FormNamePart(std::string_view fileName);
// "command=" and the escaped "<name part>,<file text>".
std::string CommandFormBody(std::string_view namePart, std::string_view fileText);
// A delivery counts only with a 2xx status and a reply body that starts with "ok" (any case).
bool ReplyAccepted(const HttpReply& reply);
// The remote folder of the FTP upload: the configured folder followed by "/upload".
std::string FtpUploadFolder(std::string_view folder);
// Whether a base URL, or an FTP host, is long enough for its sender to try it: a delivery
// without either has nowhere to go.
bool CanPostTo(std::string_view baseUrl);
bool CanSendByFtpTo(std::string_view host);

class CCommandFileSender {
public:
    // `proxy` is what the configuration's first server row sets.
    CCommandFileSender(IHttpClient& http, IFtpClient& ftp, ProxyChoice proxy);

    // The POST of the command file; deletes the local file on success when asked.
    bool PostCommandFile(IDeliveryView* view, const std::string& fileName, std::string_view baseUrl,
                         bool deleteAfterSending);
    // The FTP upload of the command file; deletes the local file on success when asked.
    bool SendCommandFileByFtp(IDeliveryView* view, const std::string& fileName, const std::string& host,
                              const std::string& folder, const std::string& user, const std::string& password,
                              bool passive, int port, bool deleteAfterSending, bool upperCaseNames);
    // POST, else FTP; nothing is shown when both fail.
    bool SendCommandFile(IDeliveryView* view, const std::string& fileName, std::string_view baseUrl,
                         const std::string& host, const std::string& folder, const std::string& user,
                         const std::string& password, bool passive, int port, bool deleteAfterSending,
                         bool upperCaseNames);
    // POST, else FTP; when both fail an error box (word 1044) and the dialog is closed. The
    // local file stays unless it was delivered and its deletion was asked for.
    bool UploadCommandFile(IDeliveryView* view, const std::string& fileName, std::string_view baseUrl,
                           const std::string& host, const std::string& folder, const std::string& user,
                           const std::string& password, bool passive, int port, bool deleteAfterSending,
                           bool upperCaseNames);

private:
    IHttpClient& http_;
    IFtpClient& ftp_;
    ProxyChoice proxy_;
};
