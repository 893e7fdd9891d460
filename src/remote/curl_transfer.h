// The HTTP and FTP transfers on libcurl: the only code of remote programming that talks to the
// network. Both block until done or until their time-outs pass.
#pragma once

#include <memory>
#include <string>

#include "remote/net_client.h"

class CurlHttpClient final : public IHttpClient {
public:
    explicit CurlHttpClient(NetOptions options = {});
    HttpReply Post(const HttpPost& request) override;

private:
    NetOptions options_;
};

class CurlFtpClient final : public IFtpClient {
public:
    explicit CurlFtpClient(NetOptions options = {});
    ~CurlFtpClient() override;
    CurlFtpClient(const CurlFtpClient&) = delete;
    CurlFtpClient& operator=(const CurlFtpClient&) = delete;

    bool Connect(const FtpLogin& login) override;
    bool IsConnected() const override;
    void Disconnect() override;
    bool ChangeRemoteDir(const std::string& folder) override;
    bool CreateRemoteDir(const std::string& folder) override;
    std::optional<std::int64_t> RemoteFileSize(const std::string& name) override;
    bool PutFile(const std::string& localPath, const std::string& remoteName) override;
    std::string LastError() const override;

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    NetOptions options_;
    std::string lastError_;  // of a failed connect, after which no handle is left
};
