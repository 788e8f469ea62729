#pragma once

#include <QByteArray>

namespace tessaly::test {

// A certificate authority made for one test run, and a certificate it signed for 127.0.0.1
// and localhost, with the server's private key, all in PEM. Nothing of it is committed.
struct TestCertificates {
    QByteArray authority;
    QByteArray server;
    QByteArray serverKey;
    // A second authority: trusting it alone must not be enough.
    QByteArray stranger;
    // Certificates with the server's key: one the test authority signed for another host
    // (sync.other.example), and one for 127.0.0.1 that the second authority signed.
    QByteArray anotherHost;
    QByteArray untrusted;
};

const TestCertificates& test_certificates();

} // namespace tessaly::test
