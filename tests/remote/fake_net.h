// Fakes of the HTTP and FTP transfers: an HTTP server that answers from a script and records
// each POST, and an FTP server held in memory with scripted faults.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "remote/net_client.h"

namespace remote_test {

class FakeHttp final : public IHttpClient {
public:
    HttpReply reply{true, 200, "ok", ""};
    std::vector<HttpPost> posts;
    HttpReply Post(const HttpPost& request) override {
        posts.push_back(request);
        return reply;
    }
};

class FakeFtp final : public IFtpClient {
public:
    // Server side.
    std::set<std::string> folders{""};
    std::map<std::string, std::string> files;  // "folder/name" -> content
    bool refuseLogin = false;
    bool refuseMakeFolder = false;
    int brokenPuts = 0;  // this many puts store half the file and fail
    std::string loginError = "530 Login incorrect";

    // What the client did.
    std::vector<FtpLogin> logins;
    int puts = 0;
    int disconnects = 0;

    bool Connect(const FtpLogin& login) override {
        logins.push_back(login);
        if (refuseLogin) {
            error_ = loginError;
            return false;
        }
        connected_ = true;
        folder_.clear();
        return true;
    }
    bool IsConnected() const override { return connected_; }
    void Disconnect() override {
        connected_ = false;
        ++disconnects;
    }
    bool ChangeRemoteDir(const std::string& folder) override {
        if (!connected_ || !folders.count(folder)) return false;
        folder_ = folder;
        return true;
    }
    bool CreateRemoteDir(const std::string& folder) override {
        if (!connected_ || refuseMakeFolder) return false;
        folders.insert(folder);
        return true;
    }
    std::optional<std::int64_t> RemoteFileSize(const std::string& name) override {
        auto it = files.find(Key(name));
        if (!connected_ || it == files.end()) return std::nullopt;
        return static_cast<std::int64_t>(it->second.size());
    }
    bool PutFile(const std::string& localPath, const std::string& remoteName) override {
        if (!connected_) return false;
        ++puts;
        std::ifstream in(localPath, std::ios::binary);
        if (!in) return false;
        std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (brokenPuts > 0) {
            --brokenPuts;
            files[Key(remoteName)] = content.substr(0, content.size() / 2);
            error_ = "426 Connection closed; transfer aborted";
            return false;
        }
        files[Key(remoteName)] = content;
        return true;
    }
    std::string LastError() const override { return error_; }

    std::string Key(const std::string& name) const { return folder_ + "/" + name; }

private:
    bool connected_ = false;
    std::string folder_;
    std::string error_;
};

}  // namespace remote_test
