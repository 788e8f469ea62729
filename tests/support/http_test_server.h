#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <functional>
#include <string>

namespace tessaly::test {

// A tiny HTTP/1.1 server on 127.0.0.1 for tests: every request gets the scripted answer.
class HttpTestServer : public QTcpServer {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        int delayMs = 0;    // before the answer is sent; the connection stays open meanwhile
        QByteArray headers; // further header lines, each ended by "\r\n"
    };

    HttpTestServer();
    // "http://127.0.0.1:<port>" + path.
    std::string address(const std::string& path = "/") const;

    Answer answer;
    int requests = 0;
    QByteArray lastRequestLine;

private:
    void serve(QTcpSocket* socket);
};

} // namespace tessaly::test
