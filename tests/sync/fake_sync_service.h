#pragma once

#include "records/json_text.h"
#include "sync/sync_http_api.h"

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tessaly::test {

// A sync service in memory, as small as the client's rules allow: one space per account and
// app with its salt, verifier and items; a sequence number that grows with every accepted
// item; a pushed item is taken when its revision is newer than the one held.
class FakeSyncService {
public:
    struct Item {
        std::string k;
        long long rev = 0;
        bool del = false;
        std::string blob;
        long long seq = 0;
    };
    struct Space {
        std::string salt;
        json::value verifier;
        std::map<std::string, Item> items; // by item key
        long long seq = 0;
    };

    // Answers one request: the operation ("state", "init", "pull", "push") and its JSON body.
    SyncHttpAnswer handle(const std::string& operation, const std::string& body);

    // The one space, for tests that use one account.
    Space* onlySpace();

    std::map<std::string, Space> spaces; // by account and app
    std::size_t pageSize = 500;
    // Every request as it came: the operation and the decoded body.
    std::vector<std::pair<std::string, json::object>> requests;
    // Changes an answer before it goes out (hostile answers); gets the operation and the answer.
    std::function<void(const std::string&, SyncHttpAnswer&)> tamper;

    int count(const std::string& operation) const;
};

// A transport that hands every request to a function, without a network. With no function
// (or one that throws) the request fails as an unreachable service does.
class ScriptedTransport : public SyncTransport {
public:
    using Handler = std::function<SyncHttpAnswer(const std::string& operation, const std::string& body)>;
    explicit ScriptedTransport(Handler handler = {})
        : handler(std::move(handler)) {}

    QCoro::Task<SyncHttpAnswer> post(std::string address, std::string jsonBody) override;

    Handler handler;
    std::vector<std::string> addresses;
    // How long each answer takes to come, on the event loop.
    std::chrono::milliseconds delay{0};
};

// Routes a scripted transport to a service.
std::shared_ptr<ScriptedTransport> transport_to(FakeSyncService& service);

} // namespace tessaly::test
