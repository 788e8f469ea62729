#include "sync/sync_http_api.h"

#include "platform/crypto_encoding.h"
#include "records/sync_engine.h"
#include "records/text_utils.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <limits>
#include <stdexcept>

namespace tessaly {

namespace {

// How much of an answer Qt may hold ahead of the reading: the reading, not Qt, keeps the body.
constexpr qint64 replyReadBuffer = 256 * 1024;
// Answers at least this large are decoded on a worker thread, so that the screens go on.
constexpr std::size_t decodeOffThreadSize = 1024 * 1024;

// Characters that would make a line of the service's text look like something else: controls,
// line and paragraph separators, and the marks that reorder or hide the text around them.
bool is_unshown_character(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0xfeff ||
           (c >= 0xfff9 && c <= 0xfffb);
}

bool is_whole_number_from_zero(const json::value& v) {
    return (v.is_int64() && v.get_int64() >= 0) ||
           (v.is_uint64() && v.get_uint64() <= std::uint64_t(std::numeric_limits<long long>::max()));
}

// At least as many as the values and member names the JSON text holds: every one after the first
// follows a comma, a colon or an opening bracket outside strings. A pass over the bytes, made
// before the text is decoded.
std::size_t json_values_at_most(std::string_view text) {
    std::size_t count = 1;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ',' || c == ':' || c == '[' || c == '{') {
            ++count;
        }
    }
    return count;
}

[[noreturn]] void unreadable() {
    throw SyncError(unreadableAnswerMessage);
}

} // namespace

QtSyncTransport::QtSyncTransport(std::optional<QSslConfiguration> tls, std::chrono::milliseconds timeLimit)
    : manager_(std::make_unique<QNetworkAccessManager>())
    , tls_(tls ? *tls : QSslConfiguration::defaultConfiguration())
    , timeLimit_(timeLimit) {
    // Peers are always verified; a configuration that asks for less is not taken.
    tls_.setPeerVerifyMode(QSslSocket::VerifyPeer);
}

QtSyncTransport::~QtSyncTransport() = default;

QCoro::Task<SyncHttpAnswer> QtSyncTransport::post(std::string address, std::string jsonBody) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        throw std::runtime_error("sync requests go to https addresses only: " + address);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Nothing is unpacked: blobs don't compress, and an unpacked answer could be any size at all.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    request.setSslConfiguration(tls_);
    // A redirect is an answer like any other: its status is read, and nothing is sent elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(int(timeLimit_.count()));
    QPointer<QNetworkReply> reply =
        manager_->post(request, QByteArray(jsonBody.data(), qsizetype(jsonBody.size())));
    reply->setReadBufferSize(replyReadBuffer);

    // The body is taken as it arrives; past the bound the exchange is given up at once.
    std::string body;
    bool oversized = false;
    QNetworkReply* watched = reply.data();
    auto take = [&body, &oversized, watched] {
        if (oversized) return;
        const QVariant declared = watched->header(QNetworkRequest::ContentLengthHeader);
        bool known = false;
        const qint64 length = declared.toLongLong(&known);
        while (!oversized) {
            const qint64 available = watched->bytesAvailable();
            if ((known && length > qint64(maxSyncAnswerSize)) ||
                body.size() + std::size_t(std::max<qint64>(available, 0)) > maxSyncAnswerSize) {
                oversized = true;
                body = std::string();
                // Not from inside this signal: aborting finishes the reply, which resumes the request.
                QMetaObject::invokeMethod(watched, &QNetworkReply::abort, Qt::QueuedConnection);
                return;
            }
            if (available <= 0) return;
            const QByteArray chunk = watched->read(available);
            body.append(chunk.constData(), std::size_t(chunk.size()));
        }
    };
    const QMetaObject::Connection onHeaders =
        QObject::connect(watched, &QNetworkReply::metaDataChanged, take);
    const QMetaObject::Connection onData = QObject::connect(watched, &QNetworkReply::readyRead, take);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, watched, &QNetworkReply::abort);
    limit.start(timeLimit_);
    co_await watched; // until finished, whether by the answer, an error, the size bound or the limit
    limit.stop();
    if (!reply) throw std::runtime_error("the request was dropped");
    QObject::disconnect(onHeaders);
    QObject::disconnect(onData);
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (oversized && status.isValid()) co_return SyncHttpAnswer{status.toInt(), {}, true};
    // An answer with a status from 400 up carries an error that Qt derives from that status; any
    // other error (of the connection, the protocol or the content) leaves the answer incomplete,
    // even when its status line came.
    if (!status.isValid() || (reply->error() != QNetworkReply::NoError && status.toInt() < 400))
        throw std::runtime_error("no complete answer: " + reply->errorString().toStdString());
    take();
    if (oversized) co_return SyncHttpAnswer{status.toInt(), {}, true};
    co_return SyncHttpAnswer{status.toInt(), std::move(body), false};
}

SyncHttpApi::SyncHttpApi(std::shared_ptr<SyncTransport> transport, std::string baseAddress)
    : transport_(std::move(transport))
    , baseAddress_(std::move(baseAddress)) {}

std::optional<std::string> shown_service_error(const json::value& error) {
    // A list or a map is no line of text.
    if (error.is_null() || error.is_array() || error.is_object()) return std::nullopt;
    std::string text = value_text_form(error);
    if (trim_view(text).empty() || utf16_length(text) > maxServiceErrorLength) return std::nullopt;
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Step step = decode_utf8_at(text, pos);
        if (!step.valid || is_unshown_character(step.code_point)) return std::nullopt;
        pos += step.length;
    }
    return text;
}

json::object read_sync_answer(const SyncHttpAnswer& answer, bool bodyRead) {
    if (answer.oversized || answer.body.size() > maxSyncAnswerSize ||
        json_values_at_most(answer.body) > maxSyncAnswerValues)
        throw SyncError(answerTooLargeMessage);
    std::optional<json::value> decoded = parse_json_text(answer.body);
    const bool isObject = decoded && decoded->is_object();
    if (answer.status >= 400) {
        if (const json::value* error = isObject ? decoded->get_object().if_contains("error") : nullptr)
            if (std::optional<std::string> text = shown_service_error(*error)) throw SyncError(*text);
        throw SyncError("Sync failed (" + std::to_string(answer.status) + ").");
    }
    // A redirect or an interim answer is no answer of the service's operation.
    if (answer.status < 200 || answer.status >= 300) unreadable();
    if (!isObject) {
        if (bodyRead) unreadable();
        return {};
    }
    return std::move(decoded->get_object());
}

void check_sync_answer(std::string_view operation, const json::object& answer) {
    const auto member = [&answer](std::string_view key) -> const json::value* {
        const json::value* v = answer.if_contains(key);
        return v && !v->is_null() ? v : nullptr;
    };
    if (const json::value* seq = member("seq"); seq && !is_whole_number_from_zero(*seq)) unreadable();
    if (const json::value* more = member("more"); more && !more->is_bool()) unreadable();
    if (operation == "state") {
        const json::value* ready = member("ready");
        if (!ready || !ready->is_bool()) unreadable();
        if (!ready->get_bool()) return;
        const json::value* salt = member("salt");
        const json::value* verifier = member("verifier");
        if (!salt || !salt->is_string() || !verifier || !verifier->is_string()) unreadable();
        std::optional<Bytes> bytes = base64_decode(salt->get_string());
        if (!bytes || bytes->size() != 16) unreadable();
    } else if (operation == "pull") {
        const json::value* items = member("items");
        if (!items || !items->is_array()) unreadable();
    } else if (operation == "push") {
        const json::value* accepted = member("accepted");
        if (!accepted || !accepted->is_array()) unreadable();
    }
}

QCoro::Task<json::object> SyncHttpApi::call(std::string operation, json::object body) {
    std::string text = to_json_text(body);
    std::optional<SyncHttpAnswer> answer;
    try {
        answer = co_await transport_->post(baseAddress_ + operation, std::move(text));
    } catch (...) {
    }
    if (!answer) throw SyncError(noConnectionMessage);
    // Only the status of "init" counts; every other operation reads members of its answer.
    const bool bodyRead = operation != "init";
    if (answer->body.size() < decodeOffThreadSize) co_return read_sync_answer(*answer, bodyRead);
    struct Decoded {
        json::object object;
        std::optional<std::string> failure;
    };
    auto held = std::make_shared<const SyncHttpAnswer>(std::move(*answer));
    auto decode = [held, bodyRead] {
        auto out = std::make_shared<Decoded>();
        try {
            out->object = read_sync_answer(*held, bodyRead);
        } catch (const SyncError& e) {
            out->failure = e.message();
        }
        return out;
    };
    QFuture<std::shared_ptr<Decoded>> decoding = QtConcurrent::run(std::move(decode));
    std::shared_ptr<Decoded> decoded = co_await decoding;
    if (decoded->failure) throw SyncError(*decoded->failure);
    co_return std::move(decoded->object);
}

} // namespace tessaly
