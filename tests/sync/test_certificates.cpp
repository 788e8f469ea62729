/*
 * Makes the certificates for tests of encrypted connections in memory with OpenSSL, so no key
 * files are needed. make_all() creates the keys, has make_certificate() build and sign each
 * certificate, and turns the results into PEM text. Besides a server certificate that fits, there
 * is one for another host and one from an authority the first knows nothing of, so each way to
 * fail can be tested alone. test_certificates() keeps the one set that all callers share.
 */
#include "tests/sync/test_certificates.h"

#include <memory>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace tessaly::test {

namespace {

// One deleter with an overload for each OpenSSL type, so that Owned frees its object when a failed
// check() throws.
struct Freer {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
};
template <typename T> using Owned = std::unique_ptr<T, Freer>;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificates: ") + what);
}

Owned<EVP_PKEY> new_key() {
    Owned<EVP_PKEY> key(EVP_EC_gen("P-256"));
    check(bool(key), "EVP_EC_gen");
    return key;
}

void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
    // The context names issuer and subject, which the values "hash" and "keyid" need to work out
    // their key identifiers.
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "X509V3_EXT_conf_nid");
    // X509_add_ext stores a copy, so the extension made here is still ours to free.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// Without an issuer the certificate signs itself with its own key, so issuer and issuerKey are
// given together or both left null.
Owned<X509> make_certificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                             bool authority, long serial, const char* names = "IP:127.0.0.1,DNS:localhost") {
    Owned<X509> cert(X509_new());
    check(bool(cert), "X509_new");
    // Versions count from zero: 2 means version 3, the one that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from an hour ago, so a small difference between clocks does no harm.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
    // Set before the extensions, as "hash" is worked out from this key.
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (authority) {
        add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        add_extension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        add_extension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
        add_extension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        add_extension(cert.get(), signer, NID_subject_alt_name, names);
        // Refers to the issuer's key identifier, which is why authorities get one above.
        add_extension(cert.get(), signer, NID_authority_key_identifier, "keyid");
    }
    // Signing comes last, because the signature covers everything set before it.
    check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "X509_sign");
    return cert;
}

QByteArray pem_of(X509* cert) {
    Owned<BIO> bio(BIO_new(BIO_s_mem()));
    check(PEM_write_bio_X509(bio.get(), cert) == 1, "PEM_write_bio_X509");
    char* data = nullptr;
    long n = BIO_get_mem_data(bio.get(), &data);
    // Copies the bytes, as they belong to the BIO, which is freed on return.
    return QByteArray(data, int(n));
}

QByteArray pem_of(EVP_PKEY* key) {
    Owned<BIO> bio(BIO_new(BIO_s_mem()));
    // No cipher is given, so the key is written unencrypted and can be loaded without a password.
    check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "PEM_write_bio_PrivateKey");
    char* data = nullptr;
    long n = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(n));
}

TestCertificates make_all() {
    Owned<EVP_PKEY> caKey = new_key();
    Owned<X509> ca = make_certificate(caKey.get(), "Tessaly test authority", nullptr, nullptr, true, 1);
    Owned<EVP_PKEY> serverKey = new_key();
    Owned<X509> server = make_certificate(serverKey.get(), "127.0.0.1", ca.get(), caKey.get(), false, 2);
    Owned<EVP_PKEY> strangerKey = new_key();
    Owned<X509> stranger =
        make_certificate(strangerKey.get(), "Some other authority", nullptr, nullptr, true, 3);
    // Right authority, wrong host. It uses the server's key, as does the next one, so one private
    // key serves all three server certificates.
    Owned<X509> anotherHost = make_certificate(serverKey.get(), "sync.other.example", ca.get(), caKey.get(),
                                               false, 4, "DNS:sync.other.example");
    // Right host, wrong authority: the reverse of the case above.
    Owned<X509> untrusted =
        make_certificate(serverKey.get(), "127.0.0.1", stranger.get(), strangerKey.get(), false, 5);
    return {pem_of(ca.get()),       pem_of(server.get()),      pem_of(serverKey.get()),
            pem_of(stranger.get()), pem_of(anotherHost.get()), pem_of(untrusted.get())};
}

} // namespace

// Made at the first call and kept until the process ends, so the authority a client trusts matches
// the server's certificate wherever the two are fetched.
const TestCertificates& test_certificates() {
    static const TestCertificates certificates = make_all();
    return certificates;
}

} // namespace tessaly::test
