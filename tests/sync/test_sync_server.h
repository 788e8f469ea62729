#pragma once

#include "tests/sync/fake_sync_service.h"

#include <QSslConfiguration>
#include <QTcpServer>
#include <memory>
#include <string>

namespace tessaly::test {

// The fake service over HTTPS on 127.0.0.1, with the test authority's certificate: HTTP/1.1
// requests with a Content-Length, keep-alive, one answer per request.
class TestSyncServer : public QTcpServer {
public:
    explicit TestSyncServer(FakeSyncService& service);
    ~TestSyncServer() override;

    // "https://127.0.0.1:<port>/api/sync/".
    std::string baseAddress() const;
    // A TLS configuration that trusts the test authority (and the system's), for the client.
    static QSslConfiguration clientTls();

    // Takes connections and requests but never answers (the client's time limit).
    bool silent = false;
    int connections = 0;

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    FakeSyncService& service_;
};

} // namespace tessaly::test
