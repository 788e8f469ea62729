/*
 * Forwards each plug-in registration to the call that installs its service; no engine or registrar
 * is involved, so repeating one repeats the installation.
 */
#include "app/app_plugins.h"

#include "platform/secure_storage.h"
#include "platform/ui/url_opener.h"
#include "ui/reports/document_printing.h"

namespace tessaly {

void register_secure_storage_plugin() {
    set_secure_storage(make_platform_secure_storage());
}

void register_printing_plugin() {
    install_document_printing();
}

void register_url_launcher_plugin() {
    set_url_opener(nullptr); // the desktop's opener
}

} // namespace tessaly
