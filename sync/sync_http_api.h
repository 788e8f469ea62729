#pragma once

#include "records/json_text.h"

#include <QCoroTask>
#include <QSslConfiguration>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

class QNetworkAccessManager;

namespace tessaly {

// The sentence of every failure to reach the service.
inline constexpr const char* noConnectionMessage = "No connection. Sync will try again later.";

struct SyncHttpAnswer {
    int status = 0;
    std::string body;
};

// How one request reaches the service. A failure of any kind before the complete answer has
// arrived is thrown, whatever its type.
class SyncTransport {
public:
    virtual ~SyncTransport() = default;
    virtual QCoro::Task<SyncHttpAnswer> post(std::string address, std::string jsonBody) = 0;
};

// HTTPS through Qt Network. Certificates are verified against the system's authorities, or
// against those of the TLS configuration given (tests trust their own authority this way).
// The whole exchange, from sending to the last byte of the answer, has a time limit.
class QtSyncTransport : public SyncTransport {
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit{30'000};

    explicit QtSyncTransport(std::optional<QSslConfiguration> tls = std::nullopt,
                             std::chrono::milliseconds timeLimit = defaultTimeLimit);
    ~QtSyncTransport() override;

    QCoro::Task<SyncHttpAnswer> post(std::string address, std::string jsonBody) override;

private:
    // One manager per TLS configuration: a pooled connection keeps the configuration it began with.
    std::unique_ptr<QNetworkAccessManager> manager_;
    QSslConfiguration tls_;
    std::chrono::milliseconds timeLimit_;
};

// The one operation that talks to the sync service: a JSON object out, a JSON object back.
class SyncHttpApi {
public:
    // baseAddress: an absolute https address whose path ends in "/api/sync/".
    SyncHttpApi(std::shared_ptr<SyncTransport> transport, std::string baseAddress);

    // Posts the body to the operation ("state", "init", "pull", "push") and gives the answer's
    // object. Fails only with SyncError.
    QCoro::Task<json::object> call(std::string operation, json::object body);

    const std::string& baseAddress() const { return baseAddress_; }

private:
    std::shared_ptr<SyncTransport> transport_;
    std::string baseAddress_;
};

// The object of a complete answer (an empty one when the body is no JSON object), or the
// SyncError that its status stands for.
json::object read_sync_answer(const SyncHttpAnswer& answer);

} // namespace tessaly
