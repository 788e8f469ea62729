#pragma once

namespace tessaly {

// Installs the desktop's print service, with its texts in the interface language, and hands the
// record detail page's document buttons to print_record_document. Called once by the entry point.
void install_document_printing();

} // namespace tessaly
