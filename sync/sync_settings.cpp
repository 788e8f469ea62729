/*
 * Assembles the sync client from an address and check text fixed at build time, an HTTPS transport
 * with its default TLS configuration and time limit, and the platform's secure storage.
 */
#include "sync/sync_settings.h"

#include "platform/secure_storage.h"
#include "sync/sync_client.h"

namespace tessaly {

std::string sync_base_address() {
    return TESSALY_SYNC_BASE_ADDRESS;
}

std::string sync_check_text() {
    return TESSALY_SYNC_CHECK_TEXT;
}

std::unique_ptr<SyncClient> make_sync_client(FileStore& fileStore) {
    SyncClientSetup setup;
    setup.transport = std::make_shared<QtSyncTransport>();
    setup.baseAddress = sync_base_address();
    setup.checkText = sync_check_text();
    setup.secureStorage = secure_storage();
    return std::make_unique<SyncClient>(fileStore, std::move(setup));
}

} // namespace tessaly
