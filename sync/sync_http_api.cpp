#include "sync/sync_http_api.h"

#include "records/sync_engine.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <stdexcept>

namespace tessaly {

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
    request.setSslConfiguration(tls_);
    // A redirect is an answer like any other: its status is read, and nothing is sent elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(int(timeLimit_.count()));
    QPointer<QNetworkReply> reply =
        manager_->post(request, QByteArray(jsonBody.data(), qsizetype(jsonBody.size())));
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, reply.data(), &QNetworkReply::abort);
    limit.start(timeLimit_);
    co_await reply.data(); // until finished, whether by the answer, an error or the limit
    limit.stop();
    if (!reply) throw std::runtime_error("the request was dropped");
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // Errors of the connection (below 200) leave the answer incomplete even when its status line
    // came; errors from 200 up are statuses of an answer that arrived whole.
    if (!status.isValid() || (error != QNetworkReply::NoError && int(error) < 200))
        throw std::runtime_error("no complete answer: " + reply->errorString().toStdString());
    const QByteArray body = reply->readAll();
    co_return SyncHttpAnswer{status.toInt(), std::string(body.constData(), std::size_t(body.size()))};
}

SyncHttpApi::SyncHttpApi(std::shared_ptr<SyncTransport> transport, std::string baseAddress)
    : transport_(std::move(transport))
    , baseAddress_(std::move(baseAddress)) {}

json::object read_sync_answer(const SyncHttpAnswer& answer) {
    json::object object;
    if (std::optional<json::value> decoded = parse_json_text(answer.body); decoded && decoded->is_object())
        object = std::move(decoded->get_object());
    if (answer.status < 400) return object;
    if (const json::value* error = object.if_contains("error"); error && !error->is_null())
        throw SyncError(value_text_form(*error));
    throw SyncError("Sync failed (" + std::to_string(answer.status) + ").");
}

QCoro::Task<json::object> SyncHttpApi::call(std::string operation, json::object body) {
    std::string text = to_json_text(body);
    std::optional<SyncHttpAnswer> answer;
    try {
        answer = co_await transport_->post(baseAddress_ + operation, std::move(text));
    } catch (...) {
    }
    if (!answer) throw SyncError(noConnectionMessage);
    co_return read_sync_answer(*answer);
}

} // namespace tessaly
