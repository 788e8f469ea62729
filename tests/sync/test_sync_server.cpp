/*
 * Runs an HTTPS server inside the test process and puts the fake service behind it. Each accepted
 * socket gets a Connection, which collects bytes, cuts complete requests out of them and either
 * lets the service answer or plays the chosen misbehaviour. Bodies too large to write at once go
 * to a BodyPump that refills the socket as it drains. All of these hang below their socket in the
 * QObject tree, so deleting the socket after a disconnect clears them. Misbehaviour settings are
 * read at each request, the certificate only when a connection opens.
 */
#include "tests/sync/test_sync_server.h"

#include "tests/sync/test_certificates.h"

#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>
#include <stdexcept>
#include <zlib.h>

namespace tessaly::test {

namespace {

const char* reason_of(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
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

constexpr qint64 pumpChunk = 64 * 1024;

// Zeros (at most a chunk of them) as a deflate block that stands alone, a full flush ending it,
// and their CRC-32. Blocks of the same zeros are the same bytes.
struct ZeroBlock {
    QByteArray deflated;
    uLong crc = 0;
};

// Size must not exceed pumpChunk, because deflate reads its input from a shared buffer of that
// length. Results can be put one after another in a single stream: each starts with no history and
// ends on a byte boundary.
ZeroBlock zero_block(qint64 size) {
    static const QByteArray zeros(int(pumpChunk), '\0');
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, -15, 9, Z_RLE); // raw deflate: the gzip frame is written here
    QByteArray out(int(deflateBound(&zs, uLong(size))), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
    zs.avail_in = uInt(size);
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    // Z_FULL_FLUSH rather than Z_FINISH: the block isn't marked as the last, so more blocks may
    // follow it.
    deflate(&zs, Z_FULL_FLUSH);
    out.resize(out.size() - qsizetype(zs.avail_out));
    deflateEnd(&zs);
    return {out, crc32(0, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(size))};
}

// Least significant byte first, as the gzip trailer wants: 0x01020304 goes out as 04 03 02 01. The
// mask drops what a 64-bit uLong holds above 32 bits.
void append_le32(QByteArray& out, uLong value) {
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// What one connection still has to send of a body without end, written as the socket drains so
// that neither side holds much of it.
class BodyPump : public QObject {
public:
    // The head of the answer must be written before this is built, since the constructor already
    // sends the first part of the body.
    BodyPump(QSslSocket* socket, TestSyncServer::Misbehaviour kind, qint64 size)
        : QObject(socket)
        , socket_(socket)
        , kind_(kind)
        , size_(size)
        , left_(size) {
        connect(socket, &QSslSocket::encryptedBytesWritten, this, [this] { pump(); });
        pump();
    }

private:
    static constexpr qint64 chunk = pumpChunk;

    // Tops the socket up to about 256 KiB waiting. Both counts matter, one for plain bytes not yet
    // encrypted and one for encrypted bytes not yet sent. Once done_ is set, later signals write
    // nothing.
    void pump() {
        while (socket_->encryptedBytesToWrite() + socket_->bytesToWrite() < 4 * chunk && !done_)
            writeMore();
    }
    void writeMore() {
        QByteArray data;
        if (kind_ == TestSyncServer::Misbehaviour::hugeBody) {
            // The last piece is shorter: 200,000,000 bytes make 3051 pieces of 65,536 and one of
            // 49,664. They go out unframed because the head gave a Content-Length.
            data = QByteArray(int(std::min(chunk, left_)), ' ');
            left_ -= data.size();
            done_ = left_ == 0;
            socket_->write(data);
            return;
        }
        if (kind_ == TestSyncServer::Misbehaviour::endlessChunks) {
            data = QByteArray(int(chunk), ' ');
        } else {
            // The gzip stream of the zeros, made without deflating them all: the same block for
            // each chunk, then the final empty block and the trailer (their CRC-32 and length).
            static const ZeroBlock full = zero_block(chunk);
            // Nothing is counted off yet only on the first call, so the gzip header goes out once.
            // The length is given because the literal contains zero bytes, where a C string would
            // end.
            if (left_ == size_) data = QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10);
            while (data.size() < chunk && left_ > 0) {
                const qint64 n = std::min(chunk, left_);
                const ZeroBlock block = n == chunk ? full : zero_block(n);
                data += block.deflated;
                // Gives the CRC of everything so far followed by this block from the two CRCs and
                // the block's length, without reading the zeros again.
                crc_ = crc32_combine(crc_, block.crc, z_off_t(n));
                left_ -= n;
            }
            done_ = left_ == 0;
            if (done_) {
                data += QByteArray("\x03\0", 2);
                append_le32(data, crc_);
                // gzip keeps the unpacked length modulo 2^32, so 4,294,967,297 bytes would be
                // stored as 1.
                append_le32(data, uLong(size_ & 0xffffffff));
            }
        }
        // Chunk sizes are hexadecimal: 65,536 bytes are announced as 10000. Size 0 ends the body,
        // which is why it is written only when done_ is set; endlessChunks never sets it.
        QByteArray framed = QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
        if (done_) framed += "0\r\n\r\n";
        socket_->write(framed);
    }

    QSslSocket* socket_;
    TestSyncServer::Misbehaviour kind_;
    qint64 size_;
    qint64 left_;
    uLong crc_ = 0;
    bool done_ = false;
};

// Reads requests off one connection and answers each.
class Connection : public QObject {
public:
    Connection(QSslSocket* socket, FakeSyncService& service, const TestSyncServer& server)
        : QObject(socket)
        , socket_(socket)
        , service_(service)
        , server_(server) {
        connect(socket, &QSslSocket::readyRead, this, [this] { read(); });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    using Misbehaviour = TestSyncServer::Misbehaviour;

    // One readyRead may bring part of a request or several. Incomplete input stays in buffer_
    // until more arrives, and the loop goes on until no whole request is left.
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
            const QByteArray path = requestLine.value(1);
            // The prefix has 10 characters, so "/api/sync/pull" gives "pull". Other paths give an
            // empty operation and, unless misbehaving, the 404.
            const std::string operation = path.startsWith("/api/sync/") ? path.mid(10).toStdString() : "";
            if (misbehave(operation)) continue;
            SyncHttpAnswer answer{404, "{\"error\":\"Not found.\"}"};
            if (requestLine.value(0) == "POST" && !operation.empty())
                answer = service_.handle(operation, body.toStdString());
            socket_->write(head_of(answer.status,
                                   "Content-Length: " + QByteArray::number(qsizetype(answer.body.size()))) +
                           QByteArray(answer.body.data(), qsizetype(answer.body.size())));
        }
    }

    // Callers join several headers with CRLF but leave out the last one, which is added here with
    // the blank line.
    static QByteArray head_of(int status, const QByteArray& headers) {
        return "HTTP/1.1 " + QByteArray::number(status) + " " + reason_of(status) +
               "\r\nContent-Type: application/json\r\n" + headers + "\r\n\r\n";
    }

    // Answers the request in the server's wrong way, if it has one for the operation.
    bool misbehave(const std::string& operation) {
        const Misbehaviour kind = server_.misbehaviour;
        if (kind == Misbehaviour::none || (!server_.misbehaveOn.empty() && server_.misbehaveOn != operation))
            return false;
        switch (kind) {
        case Misbehaviour::none:
        case Misbehaviour::silent:
            break;
        case Misbehaviour::redirect:
            socket_->write(head_of(302, "Location: " + QByteArray::fromStdString(server_.redirectTarget) +
                                            "\r\nContent-Length: 0"));
            break;
        case Misbehaviour::drip: {
            // At ten bytes a second this body would take 100,000 seconds, more than 27 hours.
            socket_->write(head_of(200, "Content-Length: 1000000"));
            auto* timer = new QTimer(this);
            QPointer<QSslSocket> socket(socket_);
            connect(timer, &QTimer::timeout, this, [socket, timer] {
                if (socket && socket->state() == QAbstractSocket::ConnectedState)
                    socket->write(" ");
                else
                    timer->stop();
            });
            timer->start(100);
            break;
        }
        case Misbehaviour::hugeBody:
            socket_->write(head_of(200, "Content-Length: " + QByteArray::number(server_.endlessSize)));
            new BodyPump(socket_, kind, server_.endlessSize);
            break;
        case Misbehaviour::endlessChunks:
            socket_->write(head_of(200, "Transfer-Encoding: chunked"));
            new BodyPump(socket_, kind, 0);
            break;
        case Misbehaviour::compressedBomb:
            socket_->write(head_of(200, "Content-Encoding: gzip\r\nTransfer-Encoding: chunked"));
            new BodyPump(socket_, kind, server_.endlessSize);
            break;
        }
        return true;
    }

    QSslSocket* socket_;
    FakeSyncService& service_;
    const TestSyncServer& server_;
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

void TestSyncServer::dropConnections() {
    // abort() drops unsent data and closes at once; the disconnected handler only schedules
    // deletion, so the loop doesn't lose a socket under it.
    for (QSslSocket* socket : findChildren<QSslSocket*>())
        socket->abort();
}

void TestSyncServer::incomingConnection(qintptr socketDescriptor) {
    ++connections;
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    const TestCertificates& certs = test_certificates();
    const QByteArray& shown = certificate == Certificate::anotherHost ? certs.anotherHost
                              : certificate == Certificate::untrusted ? certs.untrusted
                                                                      : certs.server;
    socket->setLocalCertificate(QSslCertificate(shown, QSsl::Pem));
    socket->setPrivateKey(QSslKey(certs.serverKey, QSsl::Ec, QSsl::Pem));
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    // Connected before the handshake starts, so no decrypted request can arrive unheard.
    new Connection(socket, service_, *this);
    socket->startServerEncryption();
}

} // namespace tessaly::test
