#include "tests/sync/test_sync_server.h"

#include "tests/sync/test_certificates.h"

#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <stdexcept>

namespace tessaly::test {

namespace {

const char* reason_of(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    default:
        return "Status";
    }
}

// Reads requests off one connection and answers each.
class Connection : public QObject {
public:
    Connection(QSslSocket* socket, FakeSyncService& service, const bool& silent)
        : QObject(socket)
        , socket_(socket)
        , service_(service)
        , silent_(silent) {
        connect(socket, &QSslSocket::readyRead, this, [this] { read(); });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void read() {
        buffer_ += socket_->readAll();
        for (;;) {
            const qsizetype end = buffer_.indexOf("\r\n\r\n");
            if (end < 0) return;
            const QByteArray head = buffer_.left(end);
            const QList<QByteArray> lines = head.split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            qsizetype length = 0;
            for (const QByteArray& line : lines) {
                const qsizetype colon = line.indexOf(':');
                if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                    length = line.mid(colon + 1).trimmed().toLongLong();
            }
            if (buffer_.size() < end + 4 + length) return;
            const QByteArray body = buffer_.mid(end + 4, length);
            buffer_.remove(0, end + 4 + length);
            if (silent_) continue;
            const QByteArray path = requestLine.value(1);
            SyncHttpAnswer answer{404, "{\"error\":\"Not found.\"}"};
            if (requestLine.value(0) == "POST" && path.startsWith("/api/sync/"))
                answer = service_.handle(path.mid(10).toStdString(), body.toStdString());
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " " +
                               reason_of(answer.status) +
                               "\r\nContent-Type: application/json\r\nContent-Length: " +
                               QByteArray::number(qsizetype(answer.body.size())) + "\r\n\r\n";
            reply += QByteArray(answer.body.data(), qsizetype(answer.body.size()));
            socket_->write(reply);
        }
    }

    QSslSocket* socket_;
    FakeSyncService& service_;
    const bool& silent_;
    QByteArray buffer_;
};

} // namespace

TestSyncServer::TestSyncServer(FakeSyncService& service)
    : service_(service) {
    if (!listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("test server: cannot listen");
}

TestSyncServer::~TestSyncServer() = default;

std::string TestSyncServer::baseAddress() const {
    return "https://127.0.0.1:" + std::to_string(serverPort()) + "/api/sync/";
}

QSslConfiguration TestSyncServer::clientTls() {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromData(test_certificates().authority, QSsl::Pem));
    return tls;
}

void TestSyncServer::incomingConnection(qintptr socketDescriptor) {
    ++connections;
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    const TestCertificates& certs = test_certificates();
    socket->setLocalCertificate(QSslCertificate(certs.server, QSsl::Pem));
    socket->setPrivateKey(QSslKey(certs.serverKey, QSsl::Ec, QSsl::Pem));
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    new Connection(socket, service_, silent);
    socket->startServerEncryption();
}

} // namespace tessaly::test
