#pragma once

namespace tessaly {

// The native plug-ins that a host registers with the engine: each installs the platform's own
// service for the application.
void register_secure_storage_plugin(); // the Credential Manager on Windows, the keyring elsewhere
void register_printing_plugin();       // the system's print dialog with the preview
void register_url_launcher_plugin();   // the user's browser

} // namespace tessaly
