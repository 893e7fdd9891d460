/*
 * Runs the HTTP POST and the FTP session operations on libcurl easy handles, making sure libcurl
 * is initialised before each. A POST uses a fresh handle that lives only for that call. The FTP
 * client keeps one Handle from Connect to Disconnect, and each operation resets it with Prepare,
 * adds its own options and runs Perform, which replaces the handle after a failure. Paths are
 * escaped part by part and joined to the login URL, with the folder entered by ChangeRemoteDir put
 * in front of each file name.
 */
#include "remote/curl_transfer.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace {

// libcurl is initialised once for the process, before the first transfer.
void InitCurlOnce() {
    // A function-local static is initialised once even when several threads arrive together; the
    // result is not looked at again, so a failed initialisation is not retried.
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* out) {
    // libcurl treats a return value other than size * count as an error and stops the transfer.
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

std::size_t DiscardBody(char*, std::size_t size, std::size_t count, void*) {
    // Data that FTP replies carry is dropped, but the full count is returned so the transfer does
    // not fail.
    return size * count;
}

void SetTimeouts(CURL* h, const NetOptions& o) {
    // Without NOSIGNAL libcurl may use signals for its time-outs, which a program with several
    // threads cannot allow.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, o.connectTimeoutMillis);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, o.totalTimeoutMillis);
}

// No proxy unless one is chosen: an empty proxy text also keeps libcurl from taking one from
// the environment. The system's settings are the environment's proxy variables; the FTP
// session uses a proxy only when one is given here, tunnelled through it.
void ApplyProxy(CURL* h, const ProxyChoice& p, bool ftp) {
    // In System mode an HTTP handle leaves CURLOPT_PROXY unset, so libcurl reads the environment's
    // proxy variables. For FTP, System mode falls through to the empty proxy below.
    if (p.mode == ProxyChoice::Mode::System && !ftp) return;
    if (p.mode != ProxyChoice::Mode::Manual) {
        curl_easy_setopt(h, CURLOPT_PROXY, "");
        return;
    }
    const std::string proxy = "http://" + p.address;
    // libcurl copies string options, so the local `proxy` and `user` texts need only live until
    // the setopt calls return.
    curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(h, CURLOPT_PROXYPORT, static_cast<long>(p.port));
    curl_easy_setopt(h, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    // Through an HTTP proxy, FTP runs inside a CONNECT tunnel; without it libcurl would send the
    // FTP URL to the proxy as an HTTP request.
    if (ftp) curl_easy_setopt(h, CURLOPT_HTTPPROXYTUNNEL, 1L);
    if (p.login) {
        // A login domain goes in front of the user name, as NTLM proxies expect it.
        const bool domain = !ftp && !p.secondAddress.empty();
        const std::string user = domain ? p.secondAddress + "\\" + p.user : p.user;
        curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, user.c_str());
        curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, p.password.c_str());
        curl_easy_setopt(h, CURLOPT_PROXYAUTH,
                         domain ? static_cast<long>(CURLAUTH_NTLM) : static_cast<long>(CURLAUTH_ANY));
    }
}

std::string ErrorText(CURLcode rc, const char* buffer) {
    std::string text = curl_easy_strerror(rc);
    // The error buffer holds the detail of the last failure and is added as "<text>: <detail>"
    // only when it is not empty.
    if (buffer && *buffer) text += std::string(": ") + buffer;
    return text;
}

// Each part of a remote path escaped for the URL; the separators stay. A leading '/' (a path
// from the server's root) becomes "%2F", as FTP URLs spell it.
std::string EscapePath(CURL* h, const std::string& path) {
    std::string out;
    std::size_t start = 0;
    if (!path.empty() && path[0] == '/') {
        out = "%2F";
        start = 1;
    }
    // Running while start equals the size keeps a trailing '/', and empty parts keep their
    // separators. For example, "a/" stays "a/", "a//b" stays "a//b", and "/a b/c" gives "%2F"
    // followed by "a%20b/c".
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) {
            char* part = curl_easy_escape(h, path.c_str() + start, static_cast<int>(end - start));
            if (part) out += part;
            curl_free(part);
        }
        if (end < path.size()) out += '/';
        start = end + 1;
    }
    return out;
}

}  // namespace

CurlHttpClient::CurlHttpClient(NetOptions options) : options_(std::move(options)) {}

HttpReply CurlHttpClient::Post(const HttpPost& request) {
    InitCurlOnce();
    HttpReply reply;
    CURL* h = curl_easy_init();
    if (!h) {
        reply.error = "no transfer handle";
        return reply;
    }
    char error[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    for (const std::string& field : request.headers) headers = curl_slist_append(headers, field.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    // A URL without a scheme is taken as HTTP, and PROTOCOLS_STR refuses any scheme other than
    // http and https.
    curl_easy_setopt(h, CURLOPT_DEFAULT_PROTOCOL, "http");
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    // The size is set before COPYPOSTFIELDS, so that many bytes are copied rather than the text up
    // to its first zero byte.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply.body);
    if (!options_.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, options_.caFile.c_str());
    SetTimeouts(h, options_);
    ApplyProxy(h, request.proxy, false);
    const CURLcode rc = curl_easy_perform(h);
    if (rc == CURLE_OK) {
        reply.received = true;
        // The status is read only when the exchange completed; after a failure `received` stays
        // false.
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
    } else {
        reply.error = ErrorText(rc, error);
        // Part of a body received before the failure is not handed back.
        reply.body.clear();
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(h);
    return reply;
}

struct CurlFtpClient::Handle {
    CURL* curl = nullptr;
    FtpLogin login;
    std::string folder;  // current remote folder; empty: the login folder
    std::string error;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Handle() {
        if (curl) curl_easy_cleanup(curl);
    }

    std::string Url(const std::string& path) const {
        return "ftp://" + login.host + ":" + std::to_string(login.port) + "/" + path;
    }
    std::string FolderPath(const std::string& f) const {
        // The trailing '/' makes libcurl treat the last part as a folder to change into rather
        // than a file.
        return f.empty() ? std::string() : EscapePath(curl, f) + "/";
    }

    // Resets the handle for one operation; the connection stays cached in it.
    void Prepare(const std::string& url, const NetOptions& o) {
        curl_easy_reset(curl);
        errorBuffer[0] = '\0';
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(curl, CURLOPT_USERNAME, login.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, login.password.c_str());
        // The response time-out is in whole seconds: 30000 ms gives 31 and 500 ms gives 1, so a
        // time-out under a second still gives 1.
        curl_easy_setopt(curl, CURLOPT_FTP_RESPONSE_TIMEOUT, o.totalTimeoutMillis / 1000 + 1);
        // Active mode; "-" lets libcurl pick the local address of the control connection.
        if (!login.passive) curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardBody);
        SetTimeouts(curl, o);
        ApplyProxy(curl, login.proxy, true);
    }
    // After a failure the connection is dropped: libcurl may otherwise believe it is in a
    // folder that a refused MKD never made, and store the next file in the wrong folder.
    bool Perform() {
        const CURLcode rc = curl_easy_perform(curl);
        if (rc == CURLE_OK) return true;
        error = ErrorText(rc, errorBuffer);
        curl_easy_cleanup(curl);
        // curl_easy_init can return null here, which is why every operation checks `handle_->curl`
        // as well as `handle_`.
        curl = curl_easy_init();
        return false;
    }
};

CurlFtpClient::CurlFtpClient(NetOptions options) : options_(std::move(options)) {}

CurlFtpClient::~CurlFtpClient() = default;

bool CurlFtpClient::Connect(const FtpLogin& login) {
    InitCurlOnce();
    Disconnect();
    handle_ = std::make_unique<Handle>();
    handle_->curl = curl_easy_init();
    if (!handle_->curl) {
        handle_.reset();
        return false;
    }
    handle_->login = login;
    handle_->Prepare(handle_->Url(""), options_);
    // NOBODY on the login folder's URL only logs in; no listing is transferred.
    curl_easy_setopt(handle_->curl, CURLOPT_NOBODY, 1L);
    if (handle_->Perform()) return true;
    // The text is copied before the handle goes, since LastError reads lastError_ only while no
    // handle is left.
    const std::string error = handle_->error;
    handle_.reset();
    lastError_ = error;
    return false;
}

bool CurlFtpClient::IsConnected() const {
    return handle_ != nullptr;
}

void CurlFtpClient::Disconnect() {
    handle_.reset();
}

bool CurlFtpClient::ChangeRemoteDir(const std::string& folder) {
    if (!handle_ || !handle_->curl) return false;
    handle_->Prepare(handle_->Url(handle_->FolderPath(folder)), options_);
    curl_easy_setopt(handle_->curl, CURLOPT_NOBODY, 1L);
    if (!handle_->Perform()) return false;
    // The folder is kept only after the server accepted the change. Prepare starts every URL from
    // the login folder, so RemoteFileSize and PutFile put this folder in front of each name.
    handle_->folder = folder;
    return true;
}

bool CurlFtpClient::CreateRemoteDir(const std::string& folder) {
    if (!handle_ || !handle_->curl) return false;
    handle_->Prepare(handle_->Url(handle_->FolderPath(folder)), options_);
    curl_easy_setopt(handle_->curl, CURLOPT_NOBODY, 1L);
    // Makes each missing part of the path. The remembered folder is left as it was, so a
    // ChangeRemoteDir still has to follow.
    curl_easy_setopt(handle_->curl, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR));
    return handle_->Perform();
}

std::optional<std::int64_t> CurlFtpClient::RemoteFileSize(const std::string& name) {
    if (!handle_ || !handle_->curl) return std::nullopt;
    handle_->Prepare(handle_->Url(handle_->FolderPath(handle_->folder) + EscapePath(handle_->curl, name)),
                     options_);
    curl_easy_setopt(handle_->curl, CURLOPT_NOBODY, 1L);
    if (!handle_->Perform()) return std::nullopt;
    curl_off_t size = -1;
    // A missing file already fails Perform above; a size the server did not report reads as -1 and
    // gives no value.
    if (curl_easy_getinfo(handle_->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) != CURLE_OK || size < 0)
        return std::nullopt;
    return static_cast<std::int64_t>(size);
}

bool CurlFtpClient::PutFile(const std::string& localPath, const std::string& remoteName) {
    if (!handle_ || !handle_->curl) return false;
    std::FILE* in = std::fopen(localPath.c_str(), "rb");
    if (!in) {
        handle_->error = "cannot open the local file";
        return false;
    }
    struct stat st {};
    const bool sized = ::fstat(::fileno(in), &st) == 0;
    handle_->Prepare(
        handle_->Url(handle_->FolderPath(handle_->folder) + EscapePath(handle_->curl, remoteName)), options_);
    curl_easy_setopt(handle_->curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(handle_->curl, CURLOPT_READDATA, in);
    if (sized) curl_easy_setopt(handle_->curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(st.st_size));
    const bool ok = handle_->Perform();
    std::fclose(in);
    return ok;
}

std::string CurlFtpClient::LastError() const {
    // While a handle exists its error is the newest; after a failed Connect only lastError_ holds
    // one.
    return handle_ ? handle_->error : lastError_;
}
