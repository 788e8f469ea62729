// Runs inside a private D-Bus session with its own keyring (see keychain_test.cpp): writes,
// reads back and reads a missing key through the real secure storage, and prints what it got.
#include "platform/secure_storage.h"

#include <QCoreApplication>
#include <cstdio>

using namespace tessaly;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    set_secure_storage(std::make_shared<KeychainSecureStorage>("TessalyTest"));
    auto probe = []() -> QCoro::Task<int> {
        try {
            co_await secure_storage()->write("vm.lang.v1", "ur");
            auto value = co_await secure_storage_read_or_null("vm.lang.v1");
            auto missing = co_await secure_storage_read_or_null("vm.missing.v1");
            std::printf("value=%s missing=%s\n", value ? value->c_str() : "-",
                        missing ? missing->c_str() : "-");
            co_return 0;
        } catch (const std::exception& e) {
            std::printf("error=%s\n", e.what());
            co_return 1;
        }
    };
    return QCoro::waitFor(probe());
}
