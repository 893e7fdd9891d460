/*
 * Drives an IFtpClient through one upload. Connect logs in with the stored settings and enters the
 * remote folder, making it when it is missing. PutMatchingFiles then puts one local file, checking
 * the remote size after each try. A failed login is written to an XML error file with the password
 * masked. The session does not own the client; its destructor only disconnects it.
 */
#include "remote/ftp_session.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/path.h"
#include "sharedfiles/retry_file.h"

namespace {

// Only the four characters that can break element text, or an attribute in double quotes, are
// replaced.
std::string XmlEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::optional<std::int64_t> LocalSize(const std::string& path) {
    struct stat st {};
    // A directory or other non-regular entry counts as missing, so PutMatchingFiles never tries to
    // send it.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::int64_t>(st.st_size);
}

}  // namespace

CFtpSession::CFtpSession(IFtpClient& client, std::string host, std::string user, std::string password,
                         std::string remoteFolder, bool passive, ProxyChoice proxy, int port)
    : client_(client),
      host_(std::move(host)),
      user_(std::move(user)),
      password_(std::move(password)),
      remoteFolder_(std::move(remoteFolder)),
      passive_(passive),
      port_(port),
      proxy_(std::move(proxy)) {}

CFtpSession::~CFtpSession() {
    Disconnect();
}

bool CFtpSession::Connect() {
    if (client_.IsConnected()) client_.Disconnect();
    FtpLogin login{host_, port_, user_, password_, passive_, proxy_};
    if (!client_.Connect(login)) {
        WriteErrorFile(client_.LastError());
        return false;
    }
    return ChangeOrCreateRemoteFolder(remoteFolder_);
}

bool CFtpSession::ChangeOrCreateRemoteFolder(const std::string& folder) {
    if (folder.empty()) return true;
    if (client_.ChangeRemoteDir(folder)) return true;
    // The result is not checked: the change that follows decides, whether the folder was made now
    // or already existed.
    client_.CreateRemoteDir(folder);
    return client_.ChangeRemoteDir(folder);
}

bool CFtpSession::PutOneFile(const std::string& localPath, const std::string& remoteName, std::int64_t size) {
    // A missing remote file gives no value, which never equals a size, so the puts start.
    if (client_.RemoteFileSize(remoteName) == size) return true;
    for (int attempt = 0; attempt < kTriesPerFile; ++attempt)
        if (client_.PutFile(localPath, remoteName) && client_.RemoteFileSize(remoteName) == size) return true;
    return false;
}

bool CFtpSession::PutMatchingFiles(std::string_view localFolder, std::string_view fileName,
                                   bool upperCaseNames) {
    const std::string name(fileName);
    // Names without an extension, and the folder entries, are never sent.
    if (name == "." || name == ".." || name.find('.') == std::string::npos) return false;
    const std::string localPath = localFolder.empty() ? name : vt::path::Join(localFolder, name);
    // Only the name without folders goes to the server.
    std::string remoteName = vt::path::FileName(name);
    if (upperCaseNames)
        std::transform(remoteName.begin(), remoteName.end(), remoteName.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (int pass = 0; pass < kPasses; ++pass) {
        // The local size is read again on each pass, so a file still being written is measured
        // anew, and one that vanished ends with false. At most 5 × 5 = 25 puts are made.
        const std::optional<std::int64_t> size = LocalSize(localPath);
        if (!size) return false;
        if (PutOneFile(localPath, remoteName, *size)) return true;
    }
    return false;
}

void CFtpSession::Disconnect() {
    if (client_.IsConnected()) client_.Disconnect();
}

void CFtpSession::WriteErrorFile(const std::string& error) const {
    CRetryFile file;
    constexpr unsigned kFlags =
        CRetryFile::modeCreate | CRetryFile::modeWrite | CRetryFile::typeBinary | CRetryFile::modePrivate;
    if (!file.OpenWithRetry(kErrorFileName, kFlags)) return;
    // A server or library text that echoes the password must not carry it into the file.
    std::string said = error;
    // The search goes on after the "***" just written, so it cannot loop; "pw" in "bad pw pw"
    // gives "bad *** ***".
    if (!password_.empty())
        for (std::size_t at = said.find(password_); at != std::string::npos;
             at = said.find(password_, at + 3))
            said.replace(at, password_.size(), "***");
    const std::string text = "<FtpConnectError>\n  <Host>" + XmlEscaped(host_) + "</Host>\n  <Port>" +
                             std::to_string(port_) + "</Port>\n  <User>" + XmlEscaped(user_) +
                             "</User>\n  <Error>" + XmlEscaped(said) + "</Error>\n</FtpConnectError>\n";
    // The file only explains a failure that is reported anyway; a failed write adds nothing.
    [[maybe_unused]] const bool written = file.Write(text.data(), text.size());
    file.Close();
}
