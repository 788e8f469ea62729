/*
 * Answers HTTP requests on a free loopback port with a scripted answer, driven by the event loop
 * of the thread that made the server. The constructor passes new sockets to serve, which gathers
 * bytes up to the blank line, counts the request, then writes the answer after its delay and
 * closes the connection.
 */
#include "tests/support/http_test_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace tessaly::test {

HttpTestServer::HttpTestServer() {
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection())
            serve(socket);
    });
}

std::string HttpTestServer::address(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(serverPort()) + path;
}

void HttpTestServer::serve(QTcpSocket* socket) {
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        if (!buffer->contains("\r\n\r\n")) return;
        ++requests;
        lastRequestLine = buffer->left(buffer->indexOf("\r\n"));
        buffer->clear();
        // The copy fixes the answer when the request arrives, so a test may script the next one
        // during the delay.
        Answer a = answer;
        QPointer<QTcpSocket> alive(socket);
        QTimer::singleShot(a.delayMs, socket, [alive, a] {
            if (!alive) return;
            QByteArray head =
                "HTTP/1.1 " + QByteArray::number(a.status) + " Scripted\r\n" +
                "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(a.body.size()) +
                "\r\nConnection: close\r\n" + a.headers + "\r\n";
            alive->write(head + a.body);
            alive->disconnectFromHost();
        });
    });
}

} // namespace tessaly::test
