#pragma once

#include "tests/sync/fake_sync_service.h"

#include <QSslConfiguration>
#include <QTcpServer>
#include <memory>
#include <string>

namespace tessaly::test {

// The fake service over HTTPS on 127.0.0.1, with the test authority's certificate: HTTP/1.1
// requests with a Content-Length, keep-alive, one answer per request. It can also misbehave
// in the ways of the network and of a service that lies (answers that the fake service's
// `tamper` can't give: headers, pacing, endless bodies, other certificates).
class TestSyncServer : public QTcpServer {
public:
    explicit TestSyncServer(FakeSyncService& service);
    ~TestSyncServer() override;

    // "https://127.0.0.1:<port>/api/sync/".
    std::string baseAddress() const;
    // A TLS configuration that trusts the test authority (and the system's), for the client.
    static QSslConfiguration clientTls();

    enum class Misbehaviour {
        none,
        // Takes connections and requests but never answers (the client's time limit).
        silent,
        // 302 to `redirectTarget`.
        redirect,
        // Headers promising a body, then one byte of it every 100 ms.
        drip,
        // A body of `endlessSize` bytes, its length told in the headers.
        hugeBody,
        // A body without end, in chunks of unknown number (no length in the headers).
        endlessChunks,
        // A gzip body that unpacks to `endlessSize` bytes of zeros, in chunks.
        compressedBomb,
    };
    Misbehaviour misbehaviour = Misbehaviour::none;
    // The operation that misbehaves ("state", "pull", "push"); every one when empty.
    std::string misbehaveOn;
    std::string redirectTarget;
    qint64 endlessSize = 200'000'000;

    enum class Certificate { trusted, anotherHost, untrusted };
    // The certificate new connections are shown.
    Certificate certificate = Certificate::trusted;
    // Closes every connection, so that the next request makes a new one.
    void dropConnections();

    int connections = 0;

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    FakeSyncService& service_;
};

} // namespace tessaly::test
