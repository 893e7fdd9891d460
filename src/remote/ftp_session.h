// An FTP upload session of command files: connect and log in, change into (or make) the
// remote folder, put files, disconnect.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "remote/net_client.h"

class CFtpSession {
public:
    static constexpr int kPasses = 5;
    static constexpr int kTriesPerFile = 5;
    static constexpr const char* kErrorFileName = "FTPConnectError.xml";

    CFtpSession(IFtpClient& client, std::string host, std::string user, std::string password,
                std::string remoteFolder, bool passive, ProxyChoice proxy, int port);
    ~CFtpSession();
    CFtpSession(const CFtpSession&) = delete;
    CFtpSession& operator=(const CFtpSession&) = delete;

    // Logs in and enters the remote folder. A failed login leaves "FTPConnectError.xml" in the
    // working folder with the host, port, user and error (never the password).
    bool Connect();
    // An empty folder succeeds; a missing one is made.
    bool ChangeOrCreateRemoteFolder(const std::string& folder);
    // Puts the one named file (no pattern) from the local folder (empty: the working folder)
    // into the remote folder, in up to 5 passes of up to 5 tries. A remote file of the same
    // name and size counts as put; one of another size (left by a broken try) is replaced.
    // True only when the remote file ends with the local file's size.
    bool PutMatchingFiles(std::string_view localFolder, std::string_view fileName, bool upperCaseNames);
    void Disconnect();

private:
    bool PutOneFile(const std::string& localPath, const std::string& remoteName, std::int64_t size);
    void WriteErrorFile(const std::string& error) const;

    IFtpClient& client_;
    std::string host_;
    std::string user_;
    std::string password_;
    std::string remoteFolder_;
    bool passive_;
    int port_;
    ProxyChoice proxy_;
};
