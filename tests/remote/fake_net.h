// Fakes of the HTTP and FTP transfers: an HTTP server that answers from a script and records
// each POST, and an FTP server held in memory with scripted faults. Also the dialog view and
// the words that the senders show.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "remote/internet_delivery.h"
#include "remote/net_client.h"
#include "suite/word_file_writer.h"
#include "suite/word_table.h"

namespace remote_test {

class FakeHttp final : public IHttpClient {
public:
    HttpReply reply{true, 200, "ok", ""};
    std::vector<HttpPost> posts;
    // Runs while the request is on its way, before the reply.
    std::function<void()> whilePosting;
    HttpReply Post(const HttpPost& request) override {
        posts.push_back(request);
        if (whilePosting) whilePosting();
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

// Records what the senders show on the dialog and whether they closed it.
class RecordingView final : public IDeliveryView {
public:
    std::string caption;
    std::map<int, std::string> lines;
    int closes = 0;
    void SetCaption(const std::string& text) override { caption = text; }
    void SetLine(int control, const std::string& text) override { lines[control] = text; }
    void PostClose() override { ++closes; }
    void* Owner() override { return this; }
};

// A word table holding the given words, installed as the program's for a scope.
class ScopedWords {
public:
    ScopedWords(std::initializer_list<std::pair<int, std::string>> words) : saved_(g_wordTable) {
        vt_test::SizeEmptyTable(table_, kOwnWordList.first + kOwnWordList.count);
        for (const auto& [number, text] : words)
            table_.SetWord(text.c_str(), static_cast<int>(text.size()), number);
        g_wordTable = &table_;
    }
    ~ScopedWords() { g_wordTable = saved_; }
    ScopedWords(const ScopedWords&) = delete;
    ScopedWords& operator=(const ScopedWords&) = delete;

private:
    CWordTable table_{nullptr};
    CWordTable* saved_;
};

}  // namespace remote_test
