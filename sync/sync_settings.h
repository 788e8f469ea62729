#pragma once

#include <memory>
#include <string>

namespace tessaly {

class FileStore;
class SyncClient;

// Settings of the build (CMake cache variables TESSALY_SYNC_BASE_ADDRESS and
// TESSALY_SYNC_CHECK_TEXT; see the README).
std::string sync_base_address();
std::string sync_check_text();

// The program's sync client: HTTPS to the built-in service address, the platform's secure
// storage and cryptography, the data folder's state document.
std::unique_ptr<SyncClient> make_sync_client(FileStore& fileStore);

} // namespace tessaly
