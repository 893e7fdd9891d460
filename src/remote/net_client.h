// The two transfers that internet delivery needs, as small interfaces: an HTTP POST and the
// FTP operations of an upload session. The real ones run on libcurl (curl_transfer); tests of
// the delivery logic use fakes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "remote/proxy_settings.h"

// Settings of the real transfers that the configuration does not hold.
struct NetOptions {
    std::string caFile;  // certificate authorities for TLS; empty: the system's
    long connectTimeoutMillis = 15'000;
    long totalTimeoutMillis = 60'000;
};

struct HttpPost {
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;
    ProxyChoice proxy;
};

struct HttpReply {
    bool received = false;  // a response arrived
    long status = 0;
    std::string body;
    std::string error;  // why none arrived
};

class IHttpClient {
public:
    virtual ~IHttpClient() = default;
    virtual HttpReply Post(const HttpPost& request) = 0;
};

struct FtpLogin {
    std::string host;
    int port = 21;
    std::string user;
    std::string password;
    bool passive = true;
    ProxyChoice proxy;
};

class IFtpClient {
public:
    virtual ~IFtpClient() = default;
    // Logs in; the remote folder is the login folder afterwards.
    virtual bool Connect(const FtpLogin& login) = 0;
    virtual bool IsConnected() const = 0;
    virtual void Disconnect() = 0;
    // Folders are relative to the login folder unless they start with '/'.
    virtual bool ChangeRemoteDir(const std::string& folder) = 0;
    virtual bool CreateRemoteDir(const std::string& folder) = 0;
    // The size of a file of the current remote folder; none when there is no such file.
    virtual std::optional<std::int64_t> RemoteFileSize(const std::string& name) = 0;
    // Stores the local file under the name in the current remote folder, replacing any file
    // of that name. True when the transfer completed.
    virtual bool PutFile(const std::string& localPath, const std::string& remoteName) = 0;
    // The last failure in words (never holding the password).
    virtual std::string LastError() const = 0;
};
