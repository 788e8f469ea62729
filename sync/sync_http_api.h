#pragma once

#include "records/json_text.h"

#include <QCoroTask>
#include <QSslConfiguration>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QNetworkAccessManager;

namespace tessaly {

// The sentence of every failure to reach the service.
inline constexpr const char* noConnectionMessage = "No connection. Sync will try again later.";
// The sentence of an answer that is not the one its operation expects (a redirect, a page of a
// proxy, members missing or of the wrong kind).
inline constexpr const char* unreadableAnswerMessage =
    "The sync service gave an answer that Tessaly can't read. Sync will try again later.";
inline constexpr const char* answerTooLargeMessage =
    "The sync service sent an answer too large for Tessaly. Sync will try again later.";

// The most of an answer's body that is read; the reading stops past it. It holds a page of 150
// items of records of 150 KB each, or one record as large as a data file can hold.
inline constexpr std::size_t maxSyncAnswerSize = 32u * 1024 * 1024;
// The most values (and member names) an answer may hold: a page of 150 records holds a few
// thousand, and a page of tiny ones within the size bound about a million. It keeps the memory of
// the decoded answer within a small multiple of the size bound, whatever the answer holds.
inline constexpr std::size_t maxSyncAnswerValues = 2'000'000;
// The longest "error" text of the service that is shown as it is, in UTF-16 code units.
inline constexpr std::size_t maxServiceErrorLength = 200;

struct SyncHttpAnswer {
    int status = 0;
    std::string body;
    // The body went past maxSyncAnswerSize and was not read to its end (body is then empty).
    bool oversized = false;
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
// The whole exchange, from sending to the last byte of the answer, has a time limit, and the
// body is read as it comes and no further than maxSyncAnswerSize.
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
    // object (read_sync_answer; its members are the caller's to check). Fails only with
    // SyncError. A large answer is decoded off the interface thread.
    QCoro::Task<json::object> call(std::string operation, json::object body);

    const std::string& baseAddress() const { return baseAddress_; }

private:
    std::shared_ptr<SyncTransport> transport_;
    std::string baseAddress_;
};

// The object of a complete answer, or the SyncError it stands for: a status from 400 the
// service's "error" text (when it is one short line of printable text) or "Sync failed (N).";
// a body past the size bound or with more values than maxSyncAnswerValues, too large; a status
// below 200 or from 300 to 399, or a body that is no JSON
// object, the answer that can't be read. An operation that reads nothing of its answer ("init")
// passes `bodyRead` false, and then any body of a status from 200 to 299 gives an empty object.
json::object read_sync_answer(const SyncHttpAnswer& answer, bool bodyRead = true);

// The "error" text of a failed answer when it is one line of printable text of at most
// maxServiceErrorLength code units; nothing otherwise.
std::optional<std::string> shown_service_error(const json::value& error);

// Checks that an answer holds the members its operation needs, of their kinds: "ready" true or
// false for "state" (and, when true, "salt" as the Base64 text of 16 bytes and "verifier" as a
// text); "items" a list for "pull"; "accepted" a list for "push"; "seq" a whole number from 0 or
// absent, "more" true, false or absent. Fails with the SyncError of an unreadable answer.
void check_sync_answer(std::string_view operation, const json::object& answer);

} // namespace tessaly
